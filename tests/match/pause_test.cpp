// The pause of a match on the real "Gameplay" scene: the button, Escape and P, a lost focus; the
// fight and the count-down stand while real time goes on; going on, and leaving for the menu; and the
// confirm keys, which press the results' replay.
#include <cmath>
#include <string>

#include "control/controller.h"
#include "engine/input/input_system.h"
#include "match/game.h"
#include "match/ingame_ui.h"
#include "match/pause_panel.h"
#include "match/quickplay_mode.h"
#include "menu/menu_ui.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "stickman/character_information.h"
#include "support/scenes.h"
#include "support/store.h"

namespace rb::test {
namespace {

// Queues keys and presses buttons by name against an opened scene, then reads the outcome from the
// panel, the time scale, the player's controller and the HUD's texts. Each test begins in the
// menu, gets a match through Play or the Return key, and calls FightOn when it needs the fight
// itself. Waits are counts of stepped frames, 60 to the second. The time scale is shared state
// that a pause sets to 0, so the teardown puts it back.
constexpr int kFps = 60;

class Pause : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        game = test::OpenGameplay(1);
        ASSERT_NE(game, nullptr);
        hud = game->ingameUI.get();
        pause = FindObjectOfType<PausePanel>(true);
        ASSERT_NE(pause, nullptr) << "the scene has a pause panel";
    }
    void TearDown() override {
        // A failed ASSERT leaves the test body at once, possibly with the match still paused, so
        // the scale is restored here and not at the end of each test.
        Time::SetTimeScale(1);
        StoreTest::TearDown();
    }
    // The opponents are switched on, so bodies move during a fight and a frozen fight can be told
    // from a running one.
    void Play() {
        game->AllowComputer = true;
        game->LoadGameplay(Game::GameplayMode::QUICK_PLAY, -1);
    }
    // Rounds to the nearest frame, so a product just under a whole number does not lose one: 0.3 s
    // is 18 frames, 3.2 s is 192.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * kFps))); }
    // Steps one frame at a time for at most 600 frames, ten seconds, and returns at once if the
    // fight is already on. False means the time ran out, so callers assert the result.
    bool FightOn() {
        for (int i = 0; i < 10 * kFps && !game->allowSpawn; ++i) Frames(1);
        return game->allowSpawn;
    }
    // Press and release each get a frame of their own, so the key is seen down and is up again
    // before the next call. One call therefore costs two frames. A lost focus is sent the same
    // way.
    void Key(KeyCode k) {
        InputSystem::Get().QueueKey(k, true);
        Frames(1);
        InputSystem::Get().QueueKey(k, false);
        Frames(1);
    }
    bool PanelUp() const { return pause->Panel && pause->Panel->activeSelf(); }
    // Where every body of every fighter is: a frozen fight leaves it as it was.
    std::vector<Vector3> Bodies() const {
        std::vector<Vector3> out;
        // Empty slots are skipped, so an index means the same body in two lists only while the
        // same fighters and bodies exist.
        for (const auto& f : game->players)
            if (f)
                for (const Ref<Rigidbody>& r : f->rigidbodies)
                    if (r) out.push_back(r->position());
        return out;
    }
    // A missing label reads as empty text, which fails a comparison with "3" without a null
    // access.
    std::string CentreText() const { return hud->lbTime ? hud->lbTime->text : std::string(); }

    Game* game = nullptr;
    IngameUI* hud = nullptr;
    PausePanel* pause = nullptr;
};

TEST_F(Pause, TheFightStandsWhileRealTimeGoesOnAndGoesOnAfter) {
    EXPECT_FALSE(pause->pauseButton->activeSelf()) << "no pause in the menu";
    Key(KeyCode::Escape);
    EXPECT_FALSE(PanelUp());
    Play();
    ASSERT_TRUE(FightOn());
    Seconds(1);
    EXPECT_TRUE(pause->pauseButton->activeSelf()) << "the HUD's pause button shows during the fight";

    PressButton("ButtonPause");
    ASSERT_TRUE(PanelUp());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(game->playerController->canControl);
    EXPECT_FALSE(pause->pauseButton->activeSelf());
    // Taken once the pause holds, so no running frame slips in. The same game time is the base
    // again after going on.
    const float gameTime = Time::time(), realTime = Time::unscaledTime();
    const std::vector<Vector3> before = Bodies();
    ASSERT_FALSE(before.empty());
    Seconds(3);
    EXPECT_FLOAT_EQ(Time::time(), gameTime) << "game time stands";
    EXPECT_NEAR(Time::unscaledTime() - realTime, 3, 0.05) << "real time goes on";
    const std::vector<Vector3> still = Bodies();
    // The loop below indexes both lists by the first one's size, so a mismatch has to stop the
    // test here.
    ASSERT_EQ(still.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_LT(Vector3::Distance(still[i], before[i]), 1e-4f) << "body " << i;

    // Escape goes on, as P and a pad's Start do.
    Key(KeyCode::Escape);
    EXPECT_FALSE(PanelUp());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(game->playerController->canControl);
    Seconds(1);
    // The time paused must not be caught up: three real seconds passed, yet only about one is
    // added. The margin of 0.1 takes in the frames of the Escape key.
    EXPECT_NEAR(Time::time() - gameTime, 1, 0.1);
    float moved = 0;
    const std::vector<Vector3> after = Bodies();
    // One body that moved is enough, so the largest shift counts; the loop ends with the shorter
    // list.
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) moved = std::max(moved, Vector3::Distance(after[i], before[i]));
    EXPECT_GT(moved, 0.01f) << "the fight goes on";

    for (KeyCode k : {KeyCode::P, KeyCode::PadStart}) {
        Key(k);
        EXPECT_TRUE(PanelUp()) << Input::KeyName(k);
        Key(k);
        EXPECT_FALSE(PanelUp()) << Input::KeyName(k);
    }
}

TEST_F(Pause, TheCountDownStandsAndHandsTheFighterOverOnlyAtFight) {
    Play();
    // 18 frames in, the count still shows its first number and the player has no control yet.
    Seconds(0.3f);
    ASSERT_EQ(CentreText(), "3");
    ASSERT_FALSE(game->playerController->canControl);
    Key(KeyCode::P);
    ASSERT_TRUE(PanelUp()) << "the count-down may be paused";
    // Long enough to show a count that ignored the pause: 0.3 s before it and 1.2 s after it are
    // enough to leave the "3".
    Seconds(4);
    EXPECT_EQ(CentreText(), "3") << "the count-down waits";
    EXPECT_FALSE(game->allowSpawn);
    PressButton("ButtonResume");
    EXPECT_FALSE(PanelUp());
    EXPECT_FALSE(game->playerController->canControl) << "going on in the count-down keeps the controls off";
    Seconds(1.2f);
    EXPECT_NE(CentreText(), "3");
    EXPECT_FALSE(game->allowSpawn);
    ASSERT_TRUE(FightOn());
    EXPECT_TRUE(game->playerController->canControl);
}

TEST_F(Pause, ALostFocusPausesAFightButNotTheMenuOrTheResults) {
    Key(KeyCode::FocusLost);
    EXPECT_FALSE(PanelUp()) << "the menu has nothing to pause";
    Play();
    ASSERT_TRUE(FightOn());
    Key(KeyCode::FocusLost);
    EXPECT_TRUE(PanelUp());
    EXPECT_EQ(Time::timeScale(), 0);
    // Unlike P or Escape, a second lost focus must not toggle the pause off.
    Key(KeyCode::FocusLost);
    EXPECT_TRUE(PanelUp()) << "it stays paused until the player goes on";
    Key(KeyCode::Return);
    EXPECT_FALSE(PanelUp()) << "Return presses the panel's main button: go on";
    EXPECT_EQ(Time::timeScale(), 1);

    // The developer key ends the match: the verdict and the results own the screen.
    Key(KeyCode::H);
    Seconds(0.5f);
    Key(KeyCode::FocusLost);
    EXPECT_FALSE(PanelUp()) << "the verdict is not paused";
    // Half a second after the key sampled the verdict; these three seconds bring up the results
    // panel, where Escape is tried as well.
    Seconds(3);
    ASSERT_TRUE(hud->panelPostGame->activeSelf());
    Key(KeyCode::Escape);
    EXPECT_FALSE(PanelUp());
    EXPECT_FALSE(pause->pauseButton->activeSelf());
}

TEST_F(Pause, TheMenuButtonGivesTheMatchUp) {
    Play();
    ASSERT_TRUE(FightOn());
    Key(KeyCode::Escape);
    ASSERT_TRUE(PanelUp());
    PressButton("ButtonPauseMenu");
    EXPECT_FALSE(PanelUp());
    // Leaving from the pause has to restore the scale too, or the menu would run with game time at
    // 0.
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(game->menuUI->Panel->activeSelf());
    EXPECT_FALSE(game->inGameplay);
    EXPECT_FALSE(game->playerController->gameObject()->activeSelf()) << "the touch controls go with the match";
    EXPECT_EQ(QuickplayMode::Level(), 0) << "a match left is not won";
    Seconds(2);
    EXPECT_GT(Time::time(), 0);
}

TEST_F(Pause, ReturnPressesEachScreensMainButtonAndReplaysFromTheResults) {
    // The menu's play button.
    Seconds(2);
    Key(KeyCode::Return);
    ASSERT_TRUE(game->inGameplay) << "Return starts a match from the menu";
    ASSERT_TRUE(FightOn());
    Key(KeyCode::H);
    Seconds(3.2f);
    ASSERT_TRUE(hud->panelPostGame->activeSelf());
    ASSERT_FALSE(game->inGameplay);
    Seconds(1);
    Key(KeyCode::Return);
    EXPECT_FALSE(hud->panelPostGame->activeSelf()) << "Return replays";
    EXPECT_TRUE(game->inGameplay);
    EXPECT_TRUE(hud->panelInplay->activeSelf());
    // Space and a pad's A do the same; in a fight they jump and press nothing else.
    ASSERT_TRUE(FightOn());
    Key(KeyCode::Space);
    EXPECT_TRUE(game->inGameplay);
    EXPECT_FALSE(PanelUp());
}

}  // namespace
}  // namespace rb::test
