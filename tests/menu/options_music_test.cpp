// The options panel from its real prefab, the background music and the animation sound hook, on
// their own: switches, the language cycle, music off and on, track order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "menu/music_box.h"
#include "menu/options_ui.h"
#include "menu/play_sound_script.h"
#include "platform/audio.h"
#include "platform/core.h"
#include "platform/widgets.h"
#include "progress/persisten_data.h"
#include "support/store.h"

namespace rb {
namespace {

// Each test stores the settings it needs, builds a panel with Make, calls the button handlers
// directly and compares the stored values with what the panel displays. Settings have to be stored
// before Make, because the panel picks them up in the one frame that Make runs.
class Options : public test::StoreTest {
protected:
    OptionsUI* Make() {
        GameObject* tpl = LoadPrefab("Options");
        // EXPECT rather than ASSERT, since ASSERT can only return from a function without a
        // result.
        EXPECT_NE(tpl, nullptr);
        auto* o = Instantiate(tpl)->GetComponent<OptionsUI>();
        EXPECT_NE(o, nullptr);
        Frames(1);  // its first frame sets the switches and the language
        return o;
    }
    // The knob's local x tells the state of a switch: 45 is on, -45 is off.
    static float KnobX(const Ref<Transform>& knob) { return knob->localPosition().x; }
};

TEST_F(Options, SwitchesStartWhereTheStoredSettingsAre) {
    PersistenData::SetSound(false);
    OptionsUI* o = Make();
    EXPECT_FLOAT_EQ(KnobX(o->soundTransform), -45);
    EXPECT_FLOAT_EQ(KnobX(o->musicTransform), 45);
}

TEST_F(Options, SoundAndMusicSwitchesFlipOnlyTheirOwnSetting) {
    OptionsUI* o = Make();
    o->SoundButton();
    EXPECT_FALSE(PersistenData::Sound());
    EXPECT_TRUE(PersistenData::Music());
    EXPECT_FLOAT_EQ(KnobX(o->soundTransform), -45);
    EXPECT_FLOAT_EQ(KnobX(o->musicTransform), 45);

    std::vector<bool> heard;
    // The listener writes to a local vector by reference, so it has to be removed before that
    // vector goes out of scope.
    auto token = PersistenData::OnMusicChange.Add([&](bool on) { heard.push_back(on); });
    o->MusicButton();
    o->MusicButton();
    PersistenData::OnMusicChange.Remove(token);
    // Two presses must give exactly two notices, each with the new value: off, then on.
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    EXPECT_TRUE(PersistenData::Music());
    EXPECT_FLOAT_EQ(KnobX(o->musicTransform), 45);

    o->SoundButton();
    EXPECT_TRUE(PersistenData::Sound());
    EXPECT_FLOAT_EQ(KnobX(o->soundTransform), 45);
}

TEST_F(Options, TheLanguageButtonCyclesThroughTheNamesAndBack) {
    PersistenData::SetLanguage(0);  // a player who chose 中文
    OptionsUI* o = Make();
    // The table below is written for three names; with another count its wrap from 2 to 0 would be
    // wrong.
    ASSERT_EQ(o->allLanguages.size(), 3u);
    const struct {
        int stored;
        const char* shown;
    } steps[] = {{1, "English"}, {2, "Tiếng Việt"}, {0, "中文"}, {1, "English"}};
    EXPECT_EQ(o->lbLanguage->text, "中文");
    for (const auto& s : steps) {
        o->NextLanguageButton();
        EXPECT_EQ(PersistenData::Language(), s.stored);
        EXPECT_EQ(o->lbLanguage->text, s.shown);
        EXPECT_EQ(Texts::Language(), s.stored) << "the texts follow the choice at once";
        EXPECT_EQ(o->lbLanguage->ShownText(), s.shown) << "each language's name is its own";
    }
}

// With three names, a stored 7 is out of range. The press must store 0, whereas plain counting on
// would give (7 + 1) % 3 = 2.
TEST_F(Options, AStoredLanguageBeyondTheNamesShowsTheFirstAndThePressWrapsToIt) {
    PersistenData::SetLanguage(7);
    OptionsUI* o = Make();
    EXPECT_EQ(o->lbLanguage->text, "中文");
    o->NextLanguageButton();
    EXPECT_EQ(PersistenData::Language(), 0);
    o->NextLanguageButton();
    EXPECT_EQ(o->lbLanguage->text, "English");
}

TEST_F(Options, ShowingItPopsTheWindowIn) {
    OptionsUI* o = Make();
    EXPECT_FALSE(o->Panel->activeSelf());
    o->ClickShow();
    EXPECT_TRUE(o->Panel->activeSelf());
    Frames(1);
    // One frame in, the window must still be smaller than full size, which shows that it grows and
    // does not just appear.
    EXPECT_LT(o->tweener->transform()->localScale().x, 1.0f);
    Frames(30);
    EXPECT_FLOAT_EQ(o->tweener->transform()->localScale().x, 1.0f);
}

// ---------------------------------------------------------------------------------------------

const std::vector<std::string> kTracks = {"menu_calm", "fight_drive", "fight_push"};

class Music : public test::StoreTest {
protected:
    // The box gets its source and its clips while inactive, so both are there when it wakes.
    // TheStartingTrackIsDrawnAtRandom reads currentIndex straight after this call, so the track
    // must be drawn by the time SetActive(true) returns.
    MusicBox* Make() {
        GameObject* go = GameObject::Create("Music");
        go->SetActive(false);  // fields first, then it wakes as a scene object would
        go->AddComponent<AudioSource>();
        auto* box = go->AddComponent<MusicBox>();
        box->clips = kTracks;
        go->SetActive(true);
        return box;
    }
};

TEST_F(Music, SwitchingMusicOffStopsAtOnceAndOnStartsATrack) {
    MusicBox* box = Make();
    Frames(1);
    ASSERT_TRUE(box->musicSource->isPlaying()) << "music is on on a fresh install";

    PersistenData::SetMusic(false);
    // No frame runs between the setting and this check: the change has to reach the box within
    // SetMusic itself.
    EXPECT_FALSE(box->musicSource->isPlaying());
    Frames(120);
    EXPECT_FALSE(box->musicSource->isPlaying()) << "with music off nothing starts by itself";

    PersistenData::SetMusic(true);
    EXPECT_TRUE(box->musicSource->isPlaying());
    // The track is random, so only its range is checked: 0 to 2 for three clips.
    EXPECT_GE(box->currentIndex, 0);
    EXPECT_LT(box->currentIndex, 3);
}

TEST_F(Music, StoredOffStaysSilentFromTheStart) {
    PersistenData::SetMusic(false);
    MusicBox* box = Make();
    Frames(120);
    EXPECT_FALSE(box->musicSource->isPlaying());
}

TEST_F(Music, TheStartingTrackIsDrawnAtRandom) {
    std::vector<int> seen(3, 0);
    for (int seed = 1; seed <= 40; ++seed) {
        // Fixed seeds make the draws repeatable. With an even draw, the chance that 40 tries miss
        // one of three tracks is below one in a million.
        Random::InitState(static_cast<std::uint32_t>(seed));
        MusicBox* box = Make();
        ++seen[static_cast<std::size_t>(box->currentIndex)];
        Destroy(box->gameObject());
        // Lets the destroyed box go before the next one is made.
        Frames(1);
    }
    for (int n : seen) EXPECT_GT(n, 0);
}

TEST_F(Music, TracksFollowInListOrderAndWrap) {
    MusicBox* box = Make();
    box->PlayMusic(1);
    std::vector<int> order{box->currentIndex};
    for (int track = 0; track < 3; ++track) {
        float left = Audio::ClipLength(kTracks[static_cast<std::size_t>(box->currentIndex)]);
        ASSERT_GT(left, 0) << "the track is in assets/music";
        // Runs just past the end of the track in quarter-second frames. A track of 10.1 s needs
        // ceil(40.4) = 41 frames, plus 2 to spare: 43 frames or 10.75 s, so the next track has
        // begun.
        Frames(static_cast<int>(std::ceil(left * 4)) + 2, 0.25);
        order.push_back(box->currentIndex);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1}));
}

// ---------------------------------------------------------------------------------------------

using AnimationSound = test::StoreTest;

TEST_F(AnimationSound, PlaysOnceWhenItsAnimationStartsWhateverTheSoundSetting) {
    PersistenData::SetSound(false);
    GameObject* go = GameObject::Create("Animated");
    go->SetActive(false);
    auto* hook = go->AddComponent<PlaySoundScript>();
    hook->soundClip = "button_click";
    auto* tween = go->AddComponent<TweenScale>();
    tween->duration = 2;
    // The sound hangs on the tween's onPlay event, which calls the hook's OnStateEnter by name.
    tween->onPlay.push_back(EventDelegate{Ref<Component>(hook), "OnStateEnter", ""});
    // Switched off before the object wakes, so that the tween does not start by itself and the
    // check for silence means something.
    tween->SetEnabled(false);
    go->SetActive(true);
    Frames(5);
    EXPECT_EQ(Audio::activeVoices(), 0) << "a tween at rest plays nothing";

    tween->PlayForward();
    Frames(1);
    EXPECT_EQ(Audio::activeVoices(), 1);
    int most = 0;
    // The tween lasts 2 s, or 120 frames at 60 a second, so 130 frames cover all of it and a
    // little rest after it.
    for (int i = 0; i < 130; ++i) {
        Frames(1);
        most = std::max(most, Audio::activeVoices());
    }
    EXPECT_LE(most, 1) << "one sound per play, not one per frame";
    EXPECT_FALSE(tween->enabled()) << "the tween has ended";

    // Rewinds the ended tween, so that the second play runs from the start.
    tween->ResetToBeginning();
    tween->PlayForward();
    Frames(1);
    EXPECT_EQ(Audio::activeVoices(), 1) << "a new play sounds again";
}

}  // namespace
}  // namespace rb
