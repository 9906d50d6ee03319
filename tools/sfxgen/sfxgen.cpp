// sfxgen: turns a small parameter file into a 16-bit mono WAV file.
//
//   sfxgen IN.sfx OUT.wav     a sound effect: one or more [voice] sections mixed together
//   sfxgen IN.song OUT.wav    a music loop: [track] sections of note patterns, rendered as an
//                             exact loop (release tails wrap around to the start)
//
// Parameters are "key = value" lines; "#" starts a comment. See assets/sounds/README.md.
// The output is deterministic: the noise generator is seeded from the file's name.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Section {
    std::string kind;  // "", "voice" or "track"
    std::map<std::string, std::string> values;
    int line = 0;
};

[[noreturn]] void Die(const std::string& file, int line, const std::string& what) {
    std::cerr << "sfxgen: " << file << ":" << line << ": " << what << "\n";
    std::exit(1);
}

std::vector<Section> Parse(const std::string& file) {
    std::ifstream in(file);
    if (!in) Die(file, 0, "cannot read the file");
    std::vector<Section> out(1);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        if (auto h = raw.find('#'); h != std::string::npos) raw.resize(h);
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(" \t\r"));
            s.erase(s.find_last_not_of(" \t\r") + 1);
            return s;
        };
        std::string line = trim(raw);
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']') Die(file, n, "a section header is [voice] or [track]");
            Section s;
            s.kind = line.substr(1, line.size() - 2);
            if (s.kind != "voice" && s.kind != "track") Die(file, n, "unknown section [" + s.kind + "]");
            s.line = n;
            out.push_back(s);
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos) Die(file, n, "expected key = value");
        out.back().values[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return out;
}

struct Params {
    const Section& s;
    const std::string& file;
    double Num(const char* key, double def) const {
        auto it = s.values.find(key);
        if (it == s.values.end()) return def;
        try {
            std::size_t used = 0;
            double v = std::stod(it->second, &used);
            if (used != it->second.size()) throw 0;
            return v;
        } catch (...) {
            Die(file, s.line, std::string("'") + key + "' is a number, got '" + it->second + "'");
        }
    }
    std::string Text(const char* key, const std::string& def) const {
        auto it = s.values.find(key);
        return it == s.values.end() ? def : it->second;
    }
};

// A deterministic noise source.
struct Noise {
    std::uint32_t state;
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 4294967295.0 * 2.0 - 1.0;
    }
};

enum class Wave { Square, Saw, Sine, Triangle, Noise };

Wave WaveOf(const std::string& w, const std::string& file, int line) {
    if (w == "square") return Wave::Square;
    if (w == "saw") return Wave::Saw;
    if (w == "sine") return Wave::Sine;
    if (w == "triangle") return Wave::Triangle;
    if (w == "noise") return Wave::Noise;
    Die(file, line, "wave is square, saw, sine, triangle or noise, got '" + w + "'");
}

// One oscillator with an envelope and filters; sfxr in spirit.
struct Voice {
    Wave wave = Wave::Square;
    double freq = 440, slide = 0, minFreq = 20, duty = 0.5;
    double vibDepth = 0, vibRate = 6;
    double arpStep = 0, arpMult = 1;
    double attack = 0.01, sustain = 0.1, decay = 0.2, punch = 0;
    double lowpass = 0, highpass = 0, volume = 1;

    void Load(const Params& p) {
        wave = WaveOf(p.Text("wave", "square"), p.file, p.s.line);
        freq = p.Num("freq", freq);
        slide = p.Num("slide", slide);
        minFreq = p.Num("min_freq", minFreq);
        duty = p.Num("duty", duty);
        vibDepth = p.Num("vibrato_depth", vibDepth);
        vibRate = p.Num("vibrato_rate", vibRate);
        arpStep = p.Num("arp_step", arpStep);
        arpMult = p.Num("arp_mult", arpMult);
        attack = p.Num("attack", attack);
        sustain = p.Num("sustain", sustain);
        decay = p.Num("decay", decay);
        punch = p.Num("punch", punch);
        lowpass = p.Num("lowpass", lowpass);
        highpass = p.Num("highpass", highpass);
        volume = p.Num("volume", volume);
    }
    double Envelope(double t, double hold) const {
        if (t < 0) return 0;
        if (t < attack) return t / std::max(attack, 1e-6);
        t -= attack;
        if (t < hold) return 1 + punch * (1 - t / std::max(hold, 1e-6));
        t -= hold;
        if (t < decay) {
            double f = 1 - t / std::max(decay, 1e-6);
            return f * f;
        }
        return 0;
    }
    double Length(double hold) const { return attack + hold + decay; }

    // Adds this voice, sounding `hold` seconds at `baseFreq`, into out from sample `at`, wrapping
    // around when `wrap` is set.
    void Render(std::vector<double>& out, int rate, std::size_t at, double baseFreq, double hold, Noise& noise, bool wrap) const {
        double len = Length(hold);
        std::size_t n = static_cast<std::size_t>(len * rate);
        double phase = 0, lp = 0, hpIn = 0, hpOut = 0, held = 0;
        double lpA = lowpass > 0 ? 1 - std::exp(-2 * kPi * lowpass / rate) : 1;
        double hpA = highpass > 0 ? std::exp(-2 * kPi * highpass / rate) : 0;
        for (std::size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / rate;
            double f = baseFreq * std::pow(2.0, slide * t);
            if (arpStep > 0 && t >= arpStep) f *= arpMult;
            if (vibDepth > 0) f *= std::pow(2.0, vibDepth / 12.0 * std::sin(2 * kPi * vibRate * t));
            f = std::max(f, minFreq);
            double prev = phase;
            phase += f / rate;
            phase -= std::floor(phase);
            double s = 0;
            switch (wave) {
                case Wave::Square: s = phase < duty ? 1 : -1; break;
                case Wave::Saw: s = 2 * phase - 1; break;
                case Wave::Sine: s = std::sin(2 * kPi * phase); break;
                case Wave::Triangle: s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; break;
                case Wave::Noise:
                    if (phase < prev || i == 0) held = noise.Next();
                    s = held;
                    break;
            }
            lp += (s - lp) * lpA;
            s = lp;
            if (highpass > 0) {
                hpOut = hpA * (hpOut + s - hpIn);
                hpIn = s;
                s = hpOut;
            }
            std::size_t k = at + i;
            if (k >= out.size()) {
                if (!wrap) break;
                k %= out.size();
            }
            out[k] += s * Envelope(t, hold) * volume;
        }
    }
};

double NoteFrequency(const std::string& tok, const std::string& file, int line) {
    static const std::map<char, int> semis = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4}, {'G', -2}, {'A', 0}, {'B', 2}};
    if (tok.size() < 2 || !semis.count(static_cast<char>(std::toupper(tok[0])))) Die(file, line, "bad note '" + tok + "'");
    int s = semis.at(static_cast<char>(std::toupper(tok[0])));
    std::size_t i = 1;
    if (tok[i] == '#') { ++s; ++i; }
    else if (tok[i] == 'b') { --s; ++i; }
    if (i >= tok.size() || !std::isdigit(static_cast<unsigned char>(tok[i]))) Die(file, line, "bad note '" + tok + "'");
    int octave = std::stoi(tok.substr(i));
    return 440.0 * std::pow(2.0, (s + (octave - 4) * 12) / 12.0);
}

void WriteWav(const std::string& path, const std::vector<double>& samples, int rate) {
    std::string tmp = path + ".tmp";
    std::ofstream out(tmp, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (double s : samples) {
        double c = std::tanh(s);  // soft limit: loud layers never wrap around
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767))));
    }
    out.close();
    if (!out || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::cerr << "sfxgen: cannot write " << path << "\n";
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: sfxgen IN.sfx|IN.song OUT.wav\n";
        return 2;
    }
    std::string file = argv[1];
    std::vector<Section> sections = Parse(file);
    Params global{sections[0], file};
    int rate = static_cast<int>(global.Num("sample_rate", 22050));
    double master = global.Num("volume", 0.8);
    Noise noise{2166136261u};
    for (char ch : file) noise.state = (noise.state ^ static_cast<unsigned char>(ch)) * 16777619u;
    if (noise.state == 0) noise.state = 1;
    std::vector<double> samples;
    bool song = file.size() > 5 && file.substr(file.size() - 5) == ".song";
    if (!song) {
        double total = 0;
        std::vector<std::pair<Voice, double>> voices;
        for (std::size_t i = 1; i < sections.size(); ++i) {
            if (sections[i].kind != "voice") Die(file, sections[i].line, "a sound effect has [voice] sections");
            Params p{sections[i], file};
            Voice v;
            v.Load(p);
            double start = p.Num("start", 0);
            total = std::max(total, start + v.Length(v.sustain));
            voices.emplace_back(v, start);
        }
        if (voices.empty()) Die(file, 0, "no [voice] section");
        samples.assign(static_cast<std::size_t>(total * rate) + 1, 0.0);
        for (auto& [v, start] : voices) v.Render(samples, rate, static_cast<std::size_t>(start * rate), v.freq, v.sustain, noise, false);
    } else {
        double tempo = global.Num("tempo", 120);
        int stepsPerBeat = static_cast<int>(global.Num("steps_per_beat", 4));
        double step = 60.0 / tempo / stepsPerBeat;
        struct Track {
            Voice v;
            std::vector<std::string> notes;
            double gate;
            int line;
        };
        std::vector<Track> tracks;
        std::size_t longest = 0;
        for (std::size_t i = 1; i < sections.size(); ++i) {
            if (sections[i].kind != "track") Die(file, sections[i].line, "a song has [track] sections");
            Params p{sections[i], file};
            Track t;
            t.v.Load(p);
            t.line = sections[i].line;
            t.gate = p.Num("gate", 0.8);
            std::istringstream ns(p.Text("notes", ""));
            std::vector<std::string> pattern;
            for (std::string tok; ns >> tok;)
                if (tok != "|") pattern.push_back(tok);
            int repeat = static_cast<int>(p.Num("repeat", 1));
            for (int r = 0; r < repeat; ++r) t.notes.insert(t.notes.end(), pattern.begin(), pattern.end());
            longest = std::max(longest, t.notes.size());
            tracks.push_back(t);
        }
        if (tracks.empty() || longest == 0) Die(file, 0, "no [track] with notes");
        samples.assign(static_cast<std::size_t>(static_cast<double>(longest) * step * rate), 0.0);
        for (const Track& t : tracks) {
            for (std::size_t i = 0; i < t.notes.size(); ++i) {
                const std::string& tok = t.notes[i];
                if (tok == "." || tok == "-") continue;
                std::size_t len = 1;
                while (i + len < t.notes.size() && t.notes[i + len] == "-") ++len;
                double f = tok == "x" ? t.v.freq : NoteFrequency(tok, file, t.line);
                double hold = std::max(0.0, static_cast<double>(len) * step * t.gate - t.v.attack);
                t.v.Render(samples, rate, static_cast<std::size_t>(static_cast<double>(i) * step * rate), f, hold, noise, true);
            }
        }
    }
    for (double& s : samples) s *= master;
    WriteWav(argv[2], samples, rate);
    return 0;
}
