// sfxgen: turns a small parameter file into a mono Ogg Vorbis file (or a 16-bit WAV file).
//
//   sfxgen IN.sfx OUT.ogg     a sound effect: one or more [voice] sections mixed together
//   sfxgen IN.song OUT.ogg    a music loop: [track] sections of note patterns, rendered as an
//                             exact loop (release tails wrap around to the start)
//
// An OUT ending in .wav gets the same samples uncompressed, to compare the encoding against.
// Parameters are "key = value" lines; "#" starts a comment. See assets/sounds/README.md.
// The output is deterministic: the noise generator is seeded from the input file's name, and the
// Ogg stream has a fixed serial number, so a build makes the same bytes every time.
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

#include <vorbis/vorbisenc.h>

namespace {

// Parses the input into sections, mixes every voice or note into one buffer of doubles, scales it
// by the master volume and encodes it. Section 0 holds the global settings, and the later ones
// each describe a sound source. Voice::Render only adds to the buffer, so main must size and zero
// it first. One Noise generator is passed through all the renders, which makes their order part of
// the result: reordering noise voices changes the output. Bad input ends the process through Die,
// before an output file is opened.
constexpr double kPi = 3.14159265358979323846;

// One block of settings. A key given twice keeps its last value, and a key that no code looks up
// is stored without complaint, so a misspelt one leaves the default in force.
struct Section {
    std::string kind;  // "", "voice" or "track"
    std::map<std::string, std::string> values;
    // The line of the section header, used in error messages; it stays 0 for the settings above
    // the first header.
    int line = 0;
};

// Being noreturn lets Num, WaveOf and NoteFrequency end in a call to it without returning a value.
[[noreturn]] void Die(const std::string& file, int line, const std::string& what) {
    std::cerr << "sfxgen: " << file << ":" << line << ": " << what << "\n";
    std::exit(1);
}

std::vector<Section> Parse(const std::string& file) {
    std::ifstream in(file);
    if (!in) Die(file, 0, "cannot read the file");
    // Starts with one unnamed section, so keys before the first header have a home and main can
    // read sections[0] even for an empty file.
    std::vector<Section> out(1);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        if (auto h = raw.find('#'); h != std::string::npos) raw.resize(h);
        // On an all-blank string the first erase removes everything, and the second starts at npos
        // + 1, which is 0, so the result is empty rather than an exception.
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
            // The front and back characters differ here, so the line has at least two characters
            // and the length cannot go below zero.
            s.kind = line.substr(1, line.size() - 2);
            if (s.kind != "voice" && s.kind != "track") Die(file, n, "unknown section [" + s.kind + "]");
            s.line = n;
            out.push_back(s);
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos) Die(file, n, "expected key = value");
        // Splits at the first "=" only; later ones stay in the value. Keys go to the most recently
        // opened section.
        out.back().values[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return out;
}

// A typed view of one section. It holds references, so the section list and the file name must
// outlive it and the list must not grow meanwhile.
struct Params {
    const Section& s;
    const std::string& file;
    double Num(const char* key, double def) const {
        auto it = s.values.find(key);
        if (it == s.values.end()) return def;
        try {
            std::size_t used = 0;
            double v = std::stod(it->second, &used);
            // Rejects trailing text: "0.5s" parses as 0.5 but uses 3 of 4 characters. The throw
            // lands in the handler below, together with the exceptions of stod.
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
    // Must not be 0: the shifts and xors would then give 0 for ever.
    std::uint32_t state;
    // Steps the state and maps it from 1..2^32-1 onto -1..1, so the order of calls decides which
    // value a caller gets.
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
    // The slide is in octaves per second, and duty is the share of each square cycle spent high.
    double freq = 440, slide = 0, minFreq = 20, duty = 0.5;
    // Vibrato depth is in semitones either side of the pitch, its rate in cycles per second.
    double vibDepth = 0, vibRate = 6;
    // After arpStep seconds the pitch is multiplied by arpMult once and stays there; 0 turns the
    // jump off.
    double arpStep = 0, arpMult = 1;
    // Times in seconds. Punch is the extra level at the start of the hold.
    double attack = 0.01, sustain = 0.1, decay = 0.2, punch = 0;
    // Filter cutoffs in Hz, where 0 switches the filter off.
    double lowpass = 0, highpass = 0, volume = 1;

    // Passes each number's present value as its default, so on a fresh Voice the member
    // initialisers are the documented defaults.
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
    // Rises linearly to 1, jumps to 1 + punch and sinks back to 1 over the hold, then falls as a
    // square. With attack 0.01, hold 0.1, decay 0.2 and punch 0.5, the level is 1.25 at 0.06 s and
    // 0.25 at 0.21 s.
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
    // Must cover the same three stages as Envelope: Render stops here and main sizes the effect
    // buffer by it.
    double Length(double hold) const { return attack + hold + decay; }

    // Adds this voice, sounding `hold` seconds at `baseFreq`, into out from sample `at`, wrapping
    // around when `wrap` is set.
    void Render(std::vector<double>& out, int rate, std::size_t at, double baseFreq, double hold, Noise& noise, bool wrap) const {
        double len = Length(hold);
        std::size_t n = static_cast<std::size_t>(len * rate);
        // Oscillator and filter state starts from zero in each call, so one note leaves nothing
        // behind in the next.
        double phase = 0, lp = 0, hpIn = 0, hpOut = 0, held = 0;
        // The share of the gap to the input that the low-pass closes per sample: 1000 Hz at a rate
        // of 22050 gives about 0.248. With the filter off it is 1, which passes the input
        // unchanged.
        double lpA = lowpass > 0 ? 1 - std::exp(-2 * kPi * lowpass / rate) : 1;
        double hpA = highpass > 0 ? std::exp(-2 * kPi * highpass / rate) : 0;
        for (std::size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / rate;
            double f = baseFreq * std::pow(2.0, slide * t);
            if (arpStep > 0 && t >= arpStep) f *= arpMult;
            if (vibDepth > 0) f *= std::pow(2.0, vibDepth / 12.0 * std::sin(2 * kPi * vibRate * t));
            // Applied last, so neither slide, jump nor vibrato can go below the floor; a falling
            // slide levels out there and the voice keeps sounding.
            f = std::max(f, minFreq);
            double prev = phase;
            // Adding up the phase keeps the wave continuous while the pitch moves; computing it
            // from f * t would make it jump whenever f changes.
            phase += f / rate;
            phase -= std::floor(phase);
            double s = 0;
            switch (wave) {
                case Wave::Square: s = phase < duty ? 1 : -1; break;
                case Wave::Saw: s = 2 * phase - 1; break;
                case Wave::Sine: s = std::sin(2 * kPi * phase); break;
                case Wave::Triangle: s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; break;
                case Wave::Noise:
                    // Holds one random value per cycle, so the frequency sets how coarse the noise
                    // is: 2205 Hz at a rate of 22050 draws about every tenth sample. The first
                    // sample draws too, or the voice would begin silent.
                    if (phase < prev || i == 0) held = noise.Next();
                    s = held;
                    break;
            }
            lp += (s - lp) * lpA;
            s = lp;
            if (highpass > 0) {
                // Needs the previous input, so hpIn is updated only afterwards. A steady input
                // fades to zero.
                hpOut = hpA * (hpOut + s - hpIn);
                hpIn = s;
                s = hpOut;
            }
            std::size_t k = at + i;
            if (k >= out.size()) {
                // An effect is cut at the end of the buffer. A loop carries on from its start, and
                // the modulo copes with tails longer than the whole loop.
                if (!wrap) break;
                k %= out.size();
            }
            out[k] += s * Envelope(t, hold) * volume;
        }
    }
};

// Counts semitones from A4 = 440 Hz. "Bb3" is 2 - 1 for the flat B and -12 for the octave, so 440
// * 2^(-11/12) = 233.08 Hz.
double NoteFrequency(const std::string& tok, const std::string& file, int line) {
    // Octave numbers change at C, so C to G lie below the A of the same octave and only B lies
    // above it.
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

// The sample as it is stored: a soft limit, so loud layers never wrap around.
double Limited(double s) { return std::tanh(s); }

// Written beside the output and renamed over it, so a failed run never leaves half a file.
void Commit(std::ofstream& out, const std::string& tmp, const std::string& path) {
    out.close();
    if (!out || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        std::cerr << "sfxgen: cannot write " << path << "\n";
        std::exit(1);
    }
}

void WriteWav(const std::string& path, const std::vector<double>& samples, int rate) {
    std::string tmp = path + ".tmp";
    std::ofstream out(tmp, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8, plus the data.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, PCM, one channel, then the sample rate, bytes per second,
    // bytes per frame and bits per sample. The order is fixed by the format.
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // The limiter keeps values within -1 to 1, so the product fits 16 bits. A mixed sample of 1.0
    // is stored as 24955.
    for (double s : samples) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(Limited(s) * 32767))));
    Commit(out, tmp, path);
}

// Variable bit rate quality (-0.1 to 1). At 0.4 the music of 22050 Hz mono takes 40 to 45 kbit/s (an
// eighth of the WAV) and decodes 25 to 34 dB under the sound it was made from, the tonal effects 27 dB
// or better; 0.1 gives up 4 to 6 dB of that for a third less music. The effects are mostly their
// ~4 KB of codebooks, so a lower quality would save little on them.
constexpr float kVorbisQuality = 0.4f;
// Any fixed number: a serial drawn at random would make every build's files differ.
constexpr int kOggSerial = 0x52424157;
constexpr int kEncodeBlock = 1024;  // samples handed to the encoder at a time

void WriteOgg(const std::string& path, const std::vector<double>& samples, int rate) {
    std::string tmp = path + ".tmp";
    std::ofstream out(tmp, std::ios::binary);
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rate, kVorbisQuality) != 0) {
        vorbis_info_clear(&vi);
        out.close();
        std::remove(tmp.c_str());
        std::cerr << "sfxgen: the Vorbis encoder cannot take " << rate << " Hz mono\n";
        std::exit(1);
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, kOggSerial);
    ogg_page og;
    auto page = [&] { out.write(reinterpret_cast<const char*>(og.header), og.header_len).write(reinterpret_cast<const char*>(og.body), og.body_len); };

    ogg_packet id, comment, codebooks;
    // Decoders need these three packets first and in this order: identification, comment,
    // codebooks.
    vorbis_analysis_headerout(&vd, &vc, &id, &comment, &codebooks);
    ogg_stream_packetin(&os, &id);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &og) != 0) page();  // the audio starts on a page of its own

    std::size_t done = 0;
    bool ended = false;
    while (!ended) {
        // The last block may be short: 2500 samples go in as 1024, 1024 and 452, and the following
        // pass finds 0 and closes the stream.
        int n = static_cast<int>(std::min<std::size_t>(kEncodeBlock, samples.size() - done));
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);  // the end of the stream
        } else {
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i) buf[0][i] = static_cast<float>(Limited(samples[done + static_cast<std::size_t>(i)]));
            vorbis_analysis_wrote(&vd, n);
            done += static_cast<std::size_t>(n);
        }
        // One write may yield no block or several, because the encoder buffers ahead, so it is
        // drained until it has nothing more to give.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // The null packet goes with the bitrate calls below, which hand out the finished
            // packets instead.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
                ogg_stream_packetin(&os, &op);
                // Gives a page only once enough data has gathered; the remainder waits for a later
                // pass or the flush after the loop.
                while (ogg_stream_pageout(&os, &og) != 0) {
                    page();
                    if (ogg_page_eos(&og)) ended = true;
                }
            }
        }
        // Ends the loop even if no page marked as last came out, since nothing is left to feed.
        if (n == 0) ended = true;
    }
    while (ogg_stream_flush(&os, &og) != 0) page();
    // Torn down in the reverse order of setup, and after the last page is written, because pages
    // point into the stream's memory.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    Commit(out, tmp, path);
}

bool EndsWith(const std::string& s, const std::string& tail) {
    // The length test comes first, as the unsigned subtraction would wrap for a string shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || !(EndsWith(argv[2], ".ogg") || EndsWith(argv[2], ".wav"))) {
        std::cerr << "usage: sfxgen IN.sfx|IN.song OUT.ogg|OUT.wav\n";
        return 2;
    }
    std::string file = argv[1];
    std::vector<Section> sections = Parse(file);
    Params global{sections[0], file};
    int rate = static_cast<int>(global.Num("sample_rate", 22050));
    double master = global.Num("volume", 0.8);
    Noise noise{2166136261u};
    // Hashes the path exactly as typed, so naming the same file by another path gives different
    // noise.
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
            // A first pass finds when the last voice ends, so that the buffer has its full size
            // before any rendering.
            total = std::max(total, start + v.Length(v.sustain));
            voices.emplace_back(v, start);
        }
        if (voices.empty()) Die(file, 0, "no [voice] section");
        // The extra sample keeps the buffer from being empty when the voices have no length.
        samples.assign(static_cast<std::size_t>(total * rate) + 1, 0.0);
        for (auto& [v, start] : voices) v.Render(samples, rate, static_cast<std::size_t>(start * rate), v.freq, v.sustain, noise, false);
    } else {
        double tempo = global.Num("tempo", 120);
        int stepsPerBeat = static_cast<int>(global.Num("steps_per_beat", 4));
        // Seconds per step: at tempo 120 with 4 steps per beat, 0.125 s.
        double step = 60.0 / tempo / stepsPerBeat;
        struct Track {
            Voice v;
            std::vector<std::string> notes;
            // The share of a note's steps taken up by attack and hold; the decay comes after it.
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
            // The longest track sets the loop length; a shorter one is silent after its last note
            // unless its repeat fills the gap.
            longest = std::max(longest, t.notes.size());
            tracks.push_back(t);
        }
        if (tracks.empty() || longest == 0) Die(file, 0, "no [track] with notes");
        samples.assign(static_cast<std::size_t>(static_cast<double>(longest) * step * rate), 0.0);
        for (const Track& t : tracks) {
            for (std::size_t i = 0; i < t.notes.size(); ++i) {
                const std::string& tok = t.notes[i];
                // A "-" was already counted by the note before it. One that follows a rest or
                // opens the track is silent.
                if (tok == "." || tok == "-") continue;
                std::size_t len = 1;
                while (i + len < t.notes.size() && t.notes[i + len] == "-") ++len;
                // An "x" plays the track's own freq, which suits unpitched sounds.
                double f = tok == "x" ? t.v.freq : NoteFrequency(tok, file, t.line);
                // Three steps of 0.125 s with gate 0.8 and attack 0.01 hold for 0.29 s. An attack
                // longer than the gated time leaves no hold.
                double hold = std::max(0.0, static_cast<double>(len) * step * t.gate - t.v.attack);
                // The start is worked out from the step index, so rounding down to a sample does
                // not build up along the track.
                t.v.Render(samples, rate, static_cast<std::size_t>(static_cast<double>(i) * step * rate), f, hold, noise, true);
            }
        }
    }
    // Scaling comes before the limiter in the writers, so a higher master volume also means more
    // limiting.
    for (double& s : samples) s *= master;
    if (samples.empty()) Die(file, 0, "the sound is no samples long");
    if (EndsWith(argv[2], ".wav"))
        WriteWav(argv[2], samples, rate);
    else
        WriteOgg(argv[2], samples, rate);
    return 0;
}
