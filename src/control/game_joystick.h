// A floating touch stick: invisible until a finger touches its area, it shows its ring and knob under
// the finger, lets the knob follow within `radius` of the ring, and hides again on release.
//
// It sits on the object of the touch area (`joyBackground`, which carries the hit area), and the
// ring and knob are children of that area, so touch points in the area's local space are their
// local positions.
#pragma once

#include "platform/core.h"
#include "platform/widgets.h"

namespace rb {

// One pointer report: where the pointer is on the screen (pixels, bottom left).
struct PointerEvent {
    Vector2 position;
};

class GameJoystick : public Component, public UITouchHandler {
    RB_TYPE(GameJoystick)
public:
    // Scene fields
    Ref<UIWidget> joyBackground;  // the touch area
    Ref<UIWidget> joyButton;      // the knob
    Ref<UIWidget> joyBase;        // the ring under the knob
    float radius = 80;            // the knob's largest offset from the ring, in the area's local units

    // Runtime state
    bool isButtonDown = false;

    // The knob's offset from the ring; over the radius while a finger is down, else (0, 0).
    Vector2 RawValue() const;
    Vector2 Value() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Pointer reports: a press is handled as a drag; a report whose point is not in the area's
    // local space (no such point) is ignored.
    void OnPointerDown(const PointerEvent& e);
    void OnDrag(const PointerEvent& e);
    void OnPointerUp(const PointerEvent& e);

    // The toolkit's reports for the touch area, turned into the pointer reports above.
    void OnPress(bool pressed) override;
    void OnDrag(Vector2 deltaReference) override;

    static constexpr Color kHidden = Color(1, 1, 1, 0);
    static constexpr Color kKnobShown = Color(1, 1, 1, 1);
    static constexpr Color kRingShown = Color::Bytes(255, 255, 255, 60);

private:
    void Hide();
    bool ToLocal(const PointerEvent& e, Vector2& local) const;
};

}  // namespace rb
