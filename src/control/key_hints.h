// The keys beside the control panel's buttons. Once a keyboard or a pad is used, every button that
// a bound key presses shows that key at its top corner ("A", "J", "1"; "X", "LB" for a pad, the
// device last used); a panel set to show them from the start (the tutorial's controls page on a
// desktop) shows the keyboard's at once. While keys drive the fight and no touch has been seen, the
// buttons fade when no key is in use and come back with the next key (or a click). A finger's touch
// hides the hints and stops the fading for the rest of the run: that player uses the screen.
//
// It reads the bindings table on its own object and labels the UIButtons under it that carry one
// of its actions; the labels are made when it starts.
#pragma once

#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/input.h"
#include "platform/widgets.h"

namespace rb {

class KeyHints : public Component {
    RB_TYPE(KeyHints)
public:
    // Scene fields
    bool showBeforeKeys = false;   // show the keyboard's keys before any key is used
    Ref<GameObject> fadeGroup;     // the buttons that fade while keys drive the fight and none is in use

    // Seconds after the last key before the buttons fade, the faded alpha, and how fast they change.
    static constexpr float kFadeAfter = 2.0f, kFadedAlpha = 0.3f, kFadePerSecond = 2.5f;
    // The hints' look: reference units.
    static constexpr int kFontSize = 22;
    // Where on the button a hint sits, as a share of its size from the centre: on the rim of a round
    // button, toward its top corner.
    static constexpr float kCorner = 0.36f;

    enum class Device { None, Keyboard, Pad };
    Device device() const { return device_; }
    // A finger touched the screen while a control panel was up, this run (every panel shares it:
    // the player is the same).
    static bool touchSeen();

    void Start() override;
    // Device changes, touches and the fade: on every frame, the clock stopped or not.
    void Update() override;
    void OnDisable() override;

    // The text a hint shows for `action` with `device`'s keys, from a binding table: keyboard keys as
    // printed on them, pad buttons by their letters; "" when none is bound.
    static std::string HintFor(const std::vector<KeyBinding>& bindings, const std::string& action, Device device);

private:
    struct Hint {
        Ref<UILabel> label;
        std::string action;
    };
    struct Faded {
        Ref<UIWidget> widget;
        float alpha = 1;  // as authored
    };
    void Relabel();
    void SetFade(float f);

    std::vector<Hint> hints_;
    std::vector<Faded> faded_;
    std::vector<KeyBinding> bindings_;
    Device device_ = Device::None;
    bool keysUsed_ = false;  // a bound key went down on this panel: keys drive the fight
    float lastKeyAt_ = -100;
    float fade_ = 1;
};

}  // namespace rb
