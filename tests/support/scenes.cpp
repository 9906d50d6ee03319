/*
 * Drives the real scenes inside the test process, from loading the gameplay scene to a running
 * fight. A test starts from OpenGameplay or the DrawnGameplay fixture built on it, and
 * StartIdleFight carries on from the menu they leave. Waits are counted in frames of 1/60 s rather
 * than in wall-clock time.
 */
#include "support/scenes.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "match/game.h"
#include "match/ingame_ui.h"
#include "platform/core.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "progress/persisten_data.h"
#include "progress/stored_keys.h"
#include "support/support.h"
#include "ui/game_ui.h"

namespace rb::test {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

void RunFrames(int n) {
    for (int i = 0; i < n; ++i) Runtime::Get().Frame(kFrameSeconds);
}

}  // namespace

Game* OpenGameplay(int frames) {
    // As if the day's reward were taken already, so that its calendar does not cover the menu; a
    // test that stored a record of its own keeps it.
    if (!Prefs::HasKey(stored::DailyRewardDay.name)) PersistenData::SaveRewardProgress(-1);
    if (!SceneManager::LoadScene("Gameplay")) {
        ADD_FAILURE() << "the Gameplay scene did not load";
        return nullptr;
    }
    RunFrames(frames);
    Game* game = Game::instance();
    EXPECT_NE(game, nullptr) << "the Gameplay scene has no game";
    return game;
}

void DrawnGameplay::SetUp() {
    StoreTest::SetUp();
    StartDrawing(1280, 720);
    PersistenData::SetTutorialCompleted(true);
    // The base SetUp has to run before this, as OpenGameplay asks Prefs for a reward record. 90
    // frames are 1.5 s of game time.
    game = OpenGameplay(90);
    ASSERT_NE(game, nullptr);
}

void DrawnGameplay::TearDown() {
    StopDrawing();
    StoreTest::TearDown();
}

bool StartIdleFight(Game* game) {
    if (!game) return false;
    for (GameUI* ui : FindObjectsOfType<GameUI>())
        if (ui != game->ingameUI.get()) ui->Hide();
    game->AllowComputer = false;
    game->LoadGameplay(Game::GameplayMode::QUICK_PLAY, -1);
    // Stops at the first frame that allows spawning and gives up after 600 frames, 10 s of game
    // time, in which case the caller gets false.
    for (int i = 0; i < 600 && !game->allowSpawn; ++i) RunFrames(1);
    return game->allowSpawn;
}

void KeepFrame(const std::string& name) {
    // Does nothing when the variable is unset or no frame can be read, so calls may stay in a
    // test.
    if (const char* dir = std::getenv("RB_TEST_FRAMES"))
        if (auto frame = ScreenCapture::ReadScreenPixels()) frame->Save(std::string(dir) + "/" + name + ".png");
}

void PressButton(const std::string& button) {
    std::string error;
    // A script that fails to load marks the test failed with the loader's message, but the two
    // frames run all the same.
    EXPECT_TRUE(InputSystem::Get().LoadScript("0 button " + button + "\n", "press.input", &error)) << error;
    RunFrames(2);
}

int ObjectsNamed(const std::string& name) {
    int n = 0;
    for (GameObject* go : Runtime::Get().AllObjects())
        if (go->name == name) ++n;
    return n;
}

}  // namespace rb::test
