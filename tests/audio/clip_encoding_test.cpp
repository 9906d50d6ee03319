// The clips as the synthesiser encodes them: decoded back, they are the samples it made, as long,
// and the same bytes on every build; the audio system reads their length from the file alone.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio.h"
#include "support/support.h"

extern char** environ;

namespace rb::test {
namespace {

using Clips = World;

constexpr int kRate = 22050;         // the clips' sample rate
constexpr std::size_t kWavHeader = 44;  // the synthesiser's WAV files: RIFF, fmt and data headers only

// The synthesiser's exit status, run without a shell.
int Sfxgen(const std::string& in, const std::string& out) {
    std::vector<std::string> args{RB_SFXGEN, in, out};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::vector<double> WavSamples(const std::string& path) {
    const std::string bytes = ReadFile(path);
    std::vector<double> out;
    for (std::size_t at = kWavHeader; at + 2 <= bytes.size(); at += 2) {
        std::int16_t s;
        std::memcpy(&s, bytes.data() + at, 2);
        out.push_back(s / 32768.0);
    }
    return out;
}

// Decoded with libvorbisfile, the reference decoder; empty when the file does not open as Vorbis.
std::vector<double> OggSamples(const std::string& path, int* rate = nullptr) {
    OggVorbis_File vf;
    std::vector<double> out;
    if (ov_fopen(path.c_str(), &vf) != 0) return out;
    if (rate) *rate = static_cast<int>(ov_info(&vf, -1)->rate);
    char buf[4096];
    int section = 0;
    for (long n; (n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0;)
        for (long at = 0; at + 2 <= n; at += 2) {
            std::int16_t s;
            std::memcpy(&s, buf + at, 2);
            out.push_back(s / 32768.0);
        }
    ov_clear(&vf);
    return out;
}

double Rms(const std::vector<double>& v) {
    double sum = 0;
    for (double s : v) sum += s * s;
    return v.empty() ? 0 : std::sqrt(sum / static_cast<double>(v.size()));
}

TEST_F(Clips, DecodeToTheSynthesisedSamples) {
    // A tonal effect and a song. The bounds are the RMS error over the clip's own RMS: 0.06 and 0.03
    // (24 and 30 dB under the sound) are what the chosen quality holds with a margin of about 1.4,
    // and what a quality of 0.1 or lower, or a decode one sample out of step or 5% off in level, breaks.
    // Noise bursts are left out: the encoder keeps their spectrum, not their waveform.
    struct Case {
        const char* params;
        double errorToLoudness;  // the largest RMS error over the RMS of the clip
    } cases[] = {
        {"assets/sounds/pickup.sfx", 0.06},
        {"assets/music/menu_calm.song", 0.03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        TempDir dir;
        ASSERT_EQ(Sfxgen(Source(c.params), dir / "clip.wav"), 0);
        ASSERT_EQ(Sfxgen(Source(c.params), dir / "clip.ogg"), 0);
        const std::vector<double> pcm = WavSamples(dir / "clip.wav");
        int rate = 0;
        const std::vector<double> decoded = OggSamples(dir / "clip.ogg", &rate);
        ASSERT_FALSE(pcm.empty());
        EXPECT_EQ(rate, kRate);
        EXPECT_NEAR(static_cast<double>(decoded.size()), static_cast<double>(pcm.size()), 1);
        std::vector<double> error(std::min(pcm.size(), decoded.size()));
        for (std::size_t i = 0; i < error.size(); ++i) error[i] = decoded[i] - pcm[i];
        const double loudness = Rms(pcm);
        ASSERT_GT(loudness, 0.01) << "a silent clip proves nothing";
        EXPECT_LT(Rms(error) / loudness, c.errorToLoudness) << "RMS error " << Rms(error) << ", loudness " << loudness;
        // Compressed to well under the WAV (16 bits a sample), or the encoding is not worth it.
        EXPECT_LT(ReadFile(dir / "clip.ogg").size(), ReadFile(dir / "clip.wav").size() / 3);

        ASSERT_EQ(Sfxgen(Source(c.params), dir / "again.ogg"), 0);
        EXPECT_EQ(ReadFile(dir / "again.ogg"), ReadFile(dir / "clip.ogg")) << "the same parameters make the same bytes";
    }
}

TEST_F(Clips, LengthIsReadFromTheFileAsTheDecoderCountsIt) {
    for (const char* name : {"blast", "pickup", "menu_calm", "fight_drive"}) {
        SCOPED_TRACE(name);
        std::string path = Source(std::string("assets/sounds/") + name + ".ogg");
        if (!fs::exists(path)) path = Source(std::string("assets/music/") + name + ".ogg");
        int rate = 0;
        const std::vector<double> decoded = OggSamples(path, &rate);
        ASSERT_FALSE(decoded.empty()) << path;
        EXPECT_NEAR(rb::Audio::ClipLength(name), static_cast<double>(decoded.size()) / rate, 1.0 / rate);
    }
    EXPECT_FALSE(log->Warned("sound"));
}

TEST_F(Clips, AFileThatIsNotOggVorbisWarnsAndPlaysNothing) {
    OwnAssets();
    fs::create_directories(assets_ / "sounds");
    const std::string real = ReadFile(Source("assets/sounds/blast.ogg"));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "not a sound at all"},
        {"wav", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20)},
        {"cut_short", real.substr(0, real.size() / 2)},  // the last page is gone
        {"header_only", real.substr(0, 58)},  // the first page alone: no audio
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAsset(std::string("sounds/") + c.name + ".ogg", c.bytes);
        EXPECT_EQ(rb::Audio::ClipLength(c.name), 0);
        EXPECT_TRUE(log->Warned(std::string("'") + c.name + "'")) << "the warning names the clip";
        EXPECT_TRUE(log->Warned("not an Ogg Vorbis file"));
    }
}

}  // namespace
}  // namespace rb::test
