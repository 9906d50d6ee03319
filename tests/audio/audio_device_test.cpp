// Sound through a real device: SDL's disk driver plays into a file, which is read back. The device
// opens on a thread of its own; what plays before it is open must still be heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/audio/audio_system.h"
#include "platform/audio.h"
#include "platform/core.h"
#include "support/support.h"

namespace rb::test {
namespace {

EngineOptions Windowed() {
    EngineOptions o;
    o.headless = false;
    return o;
}

// Frames in real time until `done` or the time limit.
template <class Done>
void FramesUntil(Done done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < until) {
        Runtime::Get().Frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Root mean square of the 16-bit samples in a raw file, 0 when it is empty.
double Loudness(const std::string& raw) {
    const std::size_t n = raw.size() / 2;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::int16_t s;
        std::memcpy(&s, raw.data() + 2 * i, 2);
        sum += static_cast<double>(s) * s;
    }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

class AudioDevice : public World {
protected:
    void TearDown() override {
        AudioSystem::Get().Init(EngineOptions{});  // closes the device: headless again
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        World::TearDown();
    }
};

TEST_F(AudioDevice, SoundPlayedWhileTheDeviceOpensIsHeard) {
    TempDir dir;
    const std::string out = dir / "played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    // A run that ends before its device has opened closes it cleanly.
    AudioSystem::Get().Init(Windowed());
    AudioSystem::Get().Shutdown();

    AudioSystem::Get().Init(Windowed());
    GameObject* go = GameObject::Create("Source");
    auto* src = go->AddComponent<AudioSource>();
    src->PlayOneShot("blast");  // at once: the device is still opening
    EXPECT_TRUE(rb::Audio::isAudible()) << "the disk driver is a device";
    EXPECT_TRUE(src->isPlaying());
    FramesUntil([&] { return !src->isPlaying(); }, 5);
    EXPECT_FALSE(src->isPlaying()) << "the clip should have ended on the device";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the mixer's last buffers
    AudioSystem::Get().Shutdown();
    const std::string raw = ReadFile(out);
    // 44.1 kHz, two channels, 16 bits: the blast's length at least, and not silence.
    EXPECT_GE(static_cast<double>(raw.size()), rb::Audio::ClipLength("blast") * 44100 * 4 * 0.9);
    EXPECT_GT(Loudness(raw), 300) << raw.size() << " bytes";
    EXPECT_FALSE(log->Warned("sound"));
}

TEST_F(AudioDevice, NoDeviceIsSaidOnceAndPlaysSilently) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    AudioSystem::Get().Init(Windowed());
    GameObject* go = GameObject::Create("Source");
    auto* src = go->AddComponent<AudioSource>();
    src->PlayOneShot("pickup");
    src->PlayOneShot("hit");
    EXPECT_FALSE(rb::Audio::isAudible());
    EXPECT_EQ(std::count_if(log->warnings.begin(), log->warnings.end(),
                            [](const std::string& w) { return w.find("no sound device") != std::string::npos; }),
              1);
    // The silent voices still last as long as their clips.
    EXPECT_TRUE(src->isPlaying());
    FramesUntil([&] { return !src->isPlaying(); }, 5);
    EXPECT_FALSE(src->isPlaying());
}

}  // namespace
}  // namespace rb::test
