// The pause of a match: a small button at a top corner of the fight's HUD, Escape, P or a pad's
// Start, and the window losing the focus (another window, a minimised window, a hidden browser
// tab, the app sent to the background) stop the fight through the match controller's PauseGame;
// the panel then offers to go on, the sound and music switches, the language, and the way back to
// the menu, where the match counts as lost as leaving it always does (the stored level stays).
//
// A match can be paused while its fight or count-down runs at normal speed: not in the weapon
// choice, the wave change's slow motion, the continue offer, the verdict or the results, which
// own the clock themselves. Going on restores the controls as the pause found them, so a pause in
// the count-down does not hand the fighter over early.
#pragma once

#include "platform/core.h"
#include "ui/game_ui.h"

namespace rb {

class Game;

class PausePanel : public GameUI {
    RB_TYPE(PausePanel)
public:
    // Scene fields
    Ref<Game> game;
    Ref<GameUI> options;          // the switches and the language row inside the panel
    Ref<GameObject> pauseButton;  // the HUD's button, shown while a pause is possible

    // --- bound to the buttons (and the keys)
    void Pause();
    void Resume();
    // Back to the menu; the match is given up.
    void ToMenu();

    bool paused() const { return paused_; }
    // The fight or its count-down runs at normal speed with nothing over it.
    bool CanPause() const;

    void Start() override;
    // Keys and the focus: read every frame, the clock stopped or not.
    void Update() override;
    void OnDestroy() override;

private:
    bool paused_ = false;
    bool controlsWereOn_ = false;  // the player steered when the pause came
};

}  // namespace rb
