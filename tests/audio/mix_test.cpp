// The mix as a player hears it: captured from real runs (`--capture-audio`, or SDL's disk driver in
// a window) and measured, the way frames are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "platform/audio.h"
#include "support/support.h"

namespace rb::test {
namespace {

constexpr int kRate = 44100;
constexpr double kFullScale = 32767;

// The samples of a 16-bit stereo WAV file as the mixer writes it (a 44-byte header).
std::vector<std::int16_t> WavSamples(const std::string& path) {
    const std::string bytes = ReadFile(path);
    std::vector<std::int16_t> s;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0) return s;
    s.resize((bytes.size() - 44) / 2);
    std::memcpy(s.data(), bytes.data() + 44, s.size() * 2);
    return s;
}

std::vector<std::int16_t> RawSamples(const std::string& path) {
    const std::string bytes = ReadFile(path);
    std::vector<std::int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

double Dbfs(double rms) { return rms > 0 ? 20 * std::log10(rms / kFullScale) : -200; }

double Rms(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// The loudest stretch of `seconds`, in dBFS RMS, over windows a quarter of that apart.
double LoudestDbfs(const std::vector<std::int16_t>& s, double seconds) {
    const std::size_t window = static_cast<std::size_t>(seconds * kRate) * 2, step = window / 4;
    double loudest = 0;
    for (std::size_t at = 0; at + window <= s.size(); at += step) loudest = std::max(loudest, Rms(s, at, at + window));
    return Dbfs(loudest);
}

std::size_t AtFullScale(const std::vector<std::int16_t>& s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](std::int16_t x) { return std::abs(x) >= kFullScale; }));
}

// Four fighters with weapons of every kind and two crates: shots, hits, blasts and jumps at once,
// the moment that saturated the sum before the mix had headroom and a limiter.
TEST(SoundMix, ADenseFightNeverReachesFullScale) {
    TempDir dir;
    const std::string wav = dir / "fight.wav";
    GameRun run = RunGame({"--scene", "FightLab", "--seconds", "20", "--seed", "2", "--capture-audio", wav});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::int16_t> s = WavSamples(wav);
    // Headless, the capture holds exactly one frame's sound per frame.
    ASSERT_EQ(s.size(), 20u * kRate * 2);
    EXPECT_EQ(AtFullScale(s), 0u);
    const double peak = *std::max_element(s.begin(), s.end(), [](auto a, auto b) { return std::abs(a) < std::abs(b); });
    EXPECT_LT(std::abs(peak), 0.9 * kFullScale);
    const double whole = Dbfs(Rms(s, 0, s.size())), loudest = LoudestDbfs(s, 2);
    EXPECT_GT(whole, -30) << "the fight should be heard";
    EXPECT_LT(whole, -12);
    EXPECT_GT(loudest, -24);
    EXPECT_LE(loudest, -6) << "the loudest two seconds";
    EXPECT_EQ(run.output.find("cannot load sound clip"), std::string::npos) << run.output;
}

TEST(SoundMix, ASeededRunCapturesTheSameSound) {
    TempDir dir;
    auto capture = [&](const std::string& name) {
        GameRun run = RunGame({"--scene", "FightLab", "--seconds", "4", "--seed", "5", "--capture-audio", dir / name});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return ReadFile(dir / name);
    };
    const std::string first = capture("a.wav");
    EXPECT_GT(first.size(), 4u * kRate * 4);
    EXPECT_TRUE(first == capture("b.wav"));
}

// Every clip the game plays is decoded and heard through the mix, each where it was played: a
// headless capture, one clip a second.
class SoundMixClips : public World {
protected:
    void TearDown() override {
        AudioSystem::Get().Init(EngineOptions{});  // headless and silent again
        World::TearDown();
    }
};

TEST_F(SoundMixClips, EveryClipIsHeardWhenItPlays) {
    const std::vector<std::string> clips = {"shot_pistol", "shot_rifle", "shot_shotgun", "shot_smg", "shot_sniper", "shot_burst",
                                            "shot_bounce", "shot_grenade", "hit", "swing", "blast", "jump", "pickup", "death",
                                            "saw_hit", "button_click", "coin_tick", "menu_calm", "fight_drive", "fight_push"};
    TempDir dir;
    EngineOptions o;
    o.audioCapture = dir / "clips.wav";
    AudioSystem::Get().Init(o);
    ASSERT_TRUE(rb::Audio::isAudible()) << "a capture is a device";
    GameObject* go = GameObject::Create("Source");
    auto* src = go->AddComponent<AudioSource>();
    for (const std::string& clip : clips) {
        src->Stop();
        src->PlayOneShot(clip);
        Frames(60);
    }
    src->Stop();
    AudioSystem::Get().Init(EngineOptions{});  // closes the capture
    const std::vector<std::int16_t> s = WavSamples(dir / "clips.wav");
    ASSERT_GE(s.size(), clips.size() * kRate * 2);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        // The first half second after the clip was played; silence would be 0.
        const std::size_t from = i * kRate * 2, to = from + kRate;
        EXPECT_GT(Dbfs(Rms(s, from, to)), -40) << clips[i];
    }
    EXPECT_EQ(AtFullScale(s), 0u);
    EXPECT_FALSE(log->Warned("sound"));
}

// A clip of a constant full-scale level, for the mixer alone.
struct LoudClip {
    ClipInfo info;
    std::vector<std::int16_t> samples = std::vector<std::int16_t>(2 * kRate, 30000);
    AudioMixer::Voice Voice(int id) {
        AudioMixer::Voice v;
        v.id = id;
        v.clip = &info;
        v.samples = samples.data();
        v.frames = samples.size() / 2;
        return v;
    }
};

TEST(SoundMix, ABurstOfOneSoundStacksThreeVoicesAndStaysUnderTheCeiling) {
    AudioMixer mixer;
    LoudClip shot, blast;
    for (int i = 1; i <= 6; ++i) mixer.Add(shot.Voice(i));
    EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::kMaxVoicesPerClip);
    EXPECT_FALSE(mixer.Playing(1)) << "the oldest voices give way";
    EXPECT_TRUE(mixer.Playing(6));
    mixer.Add(blast.Voice(7));
    EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::kMaxVoicesPerClip + 1) << "another clip is not limited by the first";
    // Four full-scale voices sum far over full scale; the mix stays under it, and is not silenced.
    std::vector<std::int16_t> out(2 * kRate / 2);
    mixer.Render(out.data(), kRate / 2);
    EXPECT_EQ(AtFullScale(out), 0u);
    const std::int16_t peak = *std::max_element(out.begin(), out.end());
    EXPECT_LT(peak, 0.9 * kFullScale);
    EXPECT_GT(peak, 0.8 * kFullScale);
}

// Windowed starts (SDL's off-screen video and disk sound), each of which must load and play its
// clips. The sound device opens on its own thread while the first frame draws its texts; when both
// were SDL's first callers of its CPU detection, about one start in ten lost every clip. A race,
// so this counts over many starts: without the mend most runs of this test see at least one.
TEST(SoundStart, EveryWindowedStartLoadsItsClips) {
    constexpr int kStarts = 24, kAtOnce = 4;
    TempDir dir;
    auto start = [&](int i) {
        GameArgs how;
        how.headless = false;
        const std::string raw = dir / ("mix" + std::to_string(i) + ".raw");
        how.args = {"--autoplay", "--seconds", "3", "--seed", std::to_string(i + 1), "--data-dir", dir / ("data" + std::to_string(i))};
        // The GL driver behind the off-screen video keeps what it allocates: not this test's concern.
        how.env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw, "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
        GameRun run = RunGame(how);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("cannot load sound clip"), std::string::npos) << "start " << i << ":\n" << run.output;
        return Rms(RawSamples(raw), 0, RawSamples(raw).size());
    };
    int silent = 0;
    for (int batch = 0; batch < kStarts; batch += kAtOnce) {
        std::vector<std::future<double>> runs;
        for (int i = batch; i < batch + kAtOnce; ++i) runs.push_back(std::async(std::launch::async, start, i));
        for (auto& r : runs) silent += r.get() < 30 ? 1 : 0;
    }
    EXPECT_EQ(silent, 0);
}

}  // namespace
}  // namespace rb::test
