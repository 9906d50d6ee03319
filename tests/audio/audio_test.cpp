#include <gtest/gtest.h>

#include "helpers.h"
#include "platform/audio.h"
#include "platform/core.h"

using namespace rb;

TEST(Audio, SilentBackendFollowsTheClipLength) {
    rbtest::FreshWorld();
    float len = Audio::ClipLength("pickup");
    ASSERT_GT(len, 0.2f);
    ASSERT_LT(len, 1.0f);
    GameObject* go = GameObject::Create("Source");
    auto* src = go->AddComponent<AudioSource>();
    EXPECT_FALSE(src->isPlaying());
    src->PlayOneShot("pickup");
    EXPECT_TRUE(src->isPlaying());
    int frames = 0;
    while (src->isPlaying() && frames < 600) {
        Runtime::Get().Frame(1.0 / 60);
        ++frames;
    }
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
    EXPECT_EQ(Audio::activeVoices(), 0);
}

TEST(Audio, TimeScaleDoesNotStretchSound) {
    rbtest::FreshWorld();
    GameObject* go = GameObject::Create("Source");
    auto* src = go->AddComponent<AudioSource>();
    Time::SetTimeScale(0);
    src->PlayOneShot("hit");
    int frames = 0;
    while (src->isPlaying() && frames < 600) {
        Runtime::Get().Frame(1.0 / 60);
        ++frames;
    }
    Time::SetTimeScale(1);
    EXPECT_NEAR(frames / 60.0, Audio::ClipLength("hit"), 1.5 / 60);
}

TEST(Audio, MissingClipWarnsOnceAndPlaysNothing) {
    rbtest::FreshWorld();
    int warnings = 0;
    Debug::SetSink([&](LogKind k, std::string_view line) {
        if (k == LogKind::Warning && line.find("no_such_clip") != std::string_view::npos) ++warnings;
    });
    GameObject* go = GameObject::Create("Source");
    auto* src = go->AddComponent<AudioSource>();
    src->PlayOneShot("no_such_clip");
    src->PlayOneShot("no_such_clip");
    AudioSource::PlayClipAtPoint("no_such_clip", {0, 0, 0});
    Music::Play("../sounds/hit");  // names are names, never paths
    Debug::SetSink(nullptr);
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_FALSE(Music::isPlaying());
    EXPECT_EQ(Audio::ClipLength("no_such_clip"), 0);
}

TEST(Audio, MusicTracksAndDestroyedSourcesStop) {
    rbtest::FreshWorld();
    Music::Play("menu_calm", false);
    EXPECT_TRUE(Music::isPlaying());
    EXPECT_EQ(Music::current(), "menu_calm");
    Music::Stop();
    EXPECT_FALSE(Music::isPlaying());
    GameObject* go = GameObject::Create("Source");
    auto* src = go->AddComponent<AudioSource>();
    src->PlayOneShot("blast");
    EXPECT_EQ(Audio::activeVoices(), 1);
    Destroy(go);
    Runtime::Get().Frame(1.0 / 60);
    EXPECT_EQ(Audio::activeVoices(), 0);
}
