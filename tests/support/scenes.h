// Reaching into the real scenes: the "Gameplay" scene opened, buttons pressed by name, objects counted.
#pragma once

#include <string>

#include "support/store.h"

namespace rb {
class Game;
}

namespace rb::test {

// Loads the real "Gameplay" scene and runs `frames` frames of 1/60 s; its game, or null (the test
// failed) when the scene or its game is missing. Unless the store holds a daily-reward record, today's
// reward counts as taken, so the calendar stays shut.
Game* OpenGameplay(int frames);

// The "Gameplay" scene from a fresh store past the tutorial, drawn off-screen at 1280 × 720 (as
// `--headless --capture` draws), its menu up.
class DrawnGameplay : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;
    Game* game = nullptr;
};

// From the menu into a quick-play fight with the opponents standing idle, every panel that opened by
// itself put away: true once the count-down is over and the fighters are let go.
bool StartIdleFight(Game* game);

// For a person looking into a failure: with RB_TEST_FRAMES=DIR, the last frame drawn is kept there
// as NAME.png.
void KeepFrame(const std::string& name);

// Presses the named button as a player or an --input script would, then runs the two frames of
// 1/60 s the press and its release take.
void PressButton(const std::string& button);

// Objects of the runtime with this name, woken or not (a scene built and dropped must not linger).
int ObjectsNamed(const std::string& name);

}  // namespace rb::test
