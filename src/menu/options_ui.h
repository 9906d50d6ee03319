// The options panel: sound effects and music on and off (a knob that slides to the side of the
// setting), and the language, stepped through the names authored in the scene.
#pragma once

#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/widgets.h"
#include "ui/game_ui.h"

namespace rb {

class OptionsUI : public GameUI {
    RB_TYPE(OptionsUI)
public:
    // Scene fields
    Ref<Transform> soundTransform;  // the knobs of the two switches
    Ref<Transform> musicTransform;
    Ref<UILabel> lbLanguage;
    std::vector<std::string> allLanguages;
    Ref<TweenScale> tweener;        // the panel's entrance

    // Local x of a switch's knob when the setting is on; off sits at the mirror position.
    static constexpr float kKnobOnX = 45;

    // --- bound to the panel's buttons
    void ClickShow();
    // Back to the menu through the match controller, then the panel goes.
    void ClickHide();
    void SoundButton();
    void MusicButton();
    void NextLanguageButton();

    void checkShowSound();
    void checkShowMusic();
    // A stored index outside the names (only an edited store has one) shows the first name.
    void checkShowLanguage();
    // The three above.
    void Refresh() override;

    void Start() override;

private:
    static void PlaceKnob(Transform* knob, bool on);
};

}  // namespace rb
