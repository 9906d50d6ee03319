// The pilot's reading of the tutorial, a person's first run: which of its panels is up, by the
// buttons and texts on it, and which button to press there. The battle itself is a fight like any
// other; the first panel's button, the battle button once its count-down has run out and the end
// panel's button are pressed when they have settled, as the menus' are.
//
// It also keeps the route of the run for the report: the game time at which each scene was last
// opened (scene_<Name>_s), how many scene changes there were (scene_changes) and when each step of
// the tutorial was first seen (tutorial_first_s, tutorial_second_s, tutorial_battle_s, tutorial_end_s).
#pragma once

#include <string>

#include "autopilot/screen_view.h"

namespace rb {

class TutorialPilot {
public:
    enum class Step { None, First, Second, Battle, End };

    // The tutorial's buttons by name.
    static constexpr const char* kNextButton = "ButtonNext";
    static constexpr const char* kBattleButton = "ButtonToBattle";
    static constexpr const char* kFinishButton = "ButtonFinish";
    // The battle button's text: drawn from the second panel on, its button pressable only once the
    // count-down has run out.
    static constexpr const char* kBattleText = "ButtonToBattle/Label";

    // The tutorial's panel on screen, or None outside the tutorial and during its battle. `fighting`:
    // the fight's buttons are on screen.
    static Step Recognise(const ScreenView& view, const std::string& scene, bool fighting);
    // The button to press on a panel, or null where none is.
    static const char* ButtonFor(Step step);

    void Reset();
    // Notes the scene and the step this frame; `now` is the unscaled clock.
    void Note(const std::string& scene, Step step, float now);

private:
    std::string scene_;
    int sceneChanges_ = 0;
    bool seen_[5] = {};
};

}  // namespace rb
