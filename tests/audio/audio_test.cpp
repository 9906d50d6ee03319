/*
 * Starts clips through AudioSource and Music, steps the runtime in fixed 1/60 s frames, and checks
 * when the voices end. Playback time is measured by counting frames until isPlaying turns false,
 * so the results don't depend on how fast the machine runs. The voice count is shared by the whole
 * audio system, which is how leftovers from a stopped or destroyed source show up.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio.h"
#include "platform/core.h"
#include "support/support.h"

namespace rb::test {
namespace {

// The fixture is named after the suite, so the facility itself is spelled rb::Audio below.
using Audio = World;

TEST_F(Audio, SilentBackendFollowsTheClipLength) {
    float len = rb::Audio::ClipLength("pickup");
    ASSERT_GT(len, 0.2f);
    ASSERT_LT(len, 1.0f);
    GameObject* go = GameObject::Create("Source");
    auto* src = go->AddComponent<AudioSource>();
    EXPECT_FALSE(src->isPlaying());
    src->PlayOneShot("pickup");
    EXPECT_TRUE(src->isPlaying());
    int frames = 0;
    // The cap of 600 frames, ten seconds of game time, makes a voice that never ends fail the
    // length check below instead of hanging the test.
    while (src->isPlaying() && frames < 600) {
        Runtime::Get().Frame(1.0 / 60);
        ++frames;
    }
    // A voice can only be seen to end on a whole frame, hence the tolerance of one and a half
    // frames (25 ms): a 0.51 s clip would take 31 frames, 0.517 s.
    EXPECT_NEAR(frames / 60.0, len, 1.5 / 60);
    // A looping clip plays until stopped; Stop ends one-shots too.
    src->clip = "hit";
    src->loop = true;
    src->Play();
    src->PlayOneShot("blast");
    for (int i = 0; i < 120; ++i) Runtime::Get().Frame(1.0 / 60);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    // Counted over the whole system, so neither the loop nor the one-shot may linger.
    EXPECT_EQ(rb::Audio::activeVoices(), 0);
}

TEST_F(Audio, TimeScaleDoesNotStretchSound) {
    GameObject* go = GameObject::Create("Source");
    auto* src = go->AddComponent<AudioSource>();
    // At scale 0 a voice driven by scaled time would never advance, and the loop would run to its
    // cap.
    Time::SetTimeScale(0);
    src->PlayOneShot("hit");
    int frames = 0;
    while (src->isPlaying() && frames < 600) {
        Runtime::Get().Frame(1.0 / 60);
        ++frames;
    }
    Time::SetTimeScale(1);
    EXPECT_NEAR(frames / 60.0, rb::Audio::ClipLength("hit"), 1.5 / 60);
}

TEST_F(Audio, MissingClipWarnsOnceAndPlaysNothing) {
    GameObject* go = GameObject::Create("Source");
    auto* src = go->AddComponent<AudioSource>();
    src->PlayOneShot("no_such_clip");
    src->PlayOneShot("no_such_clip");
    AudioSource::PlayClipAtPoint("no_such_clip", {0, 0, 0});
    Music::Play("../sounds/hit");  // names are names, never paths
    // Both one-shots and the clip at a point share a single warning; the filter leaves out
    // whatever the music request logs.
    const auto warnings = std::count_if(log->warnings.begin(), log->warnings.end(),
                                        [](const std::string& w) { return w.find("no_such_clip") != std::string::npos; });
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_FALSE(Music::isPlaying());
    EXPECT_EQ(rb::Audio::ClipLength("no_such_clip"), 0);
}

TEST_F(Audio, MusicTracksAndDestroyedSourcesStop) {
    Music::Play("menu_calm", false);
    EXPECT_TRUE(Music::isPlaying());
    EXPECT_EQ(Music::current(), "menu_calm");
    Music::Stop();
    EXPECT_FALSE(Music::isPlaying());
    GameObject* go = GameObject::Create("Source");
    auto* src = go->AddComponent<AudioSource>();
    src->PlayOneShot("blast");
    EXPECT_EQ(rb::Audio::activeVoices(), 1);
    Destroy(go);
    // The count is read a frame after Destroy: the voice must go with its object.
    Runtime::Get().Frame(1.0 / 60);
    EXPECT_EQ(rb::Audio::activeVoices(), 0);
}

}  // namespace
}  // namespace rb::test
