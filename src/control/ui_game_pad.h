// A fixed touch stick of the widget toolkit: a knob that follows the owning finger inside a circle
// around a fixed centre, and a left and a right arrow that light up on the side the knob leans to.
//
// It sits on the object that carries the stick's hit area (the toolkit reports that area's touches
// to it); `center` is placed in the 1280 × 720 reference layout and the knob is a child of it.
// The knob's offset is measured in screen pixels around the centre scaled to the screen, so it
// matches the reference units exactly on a 1280 × 720 screen.
#pragma once

#include "platform/core.h"
#include "platform/widgets.h"

namespace rb {

class UIGamePad : public Component, public UITouchHandler {
    RB_TYPE(UIGamePad)
public:
    // Scene fields
    Ref<Transform> center;
    Ref<Transform> joystickNum;   // the knob; its local position is the raw value
    float joystickRadius = 80;    // reference units
    Ref<UISprite> sprLeft, sprRight;

    // Runtime state
    int mTouchID = -1;
    bool mPressed = false;

    // The knob's offset, and that offset over the radius (length at most 1).
    Vector2 RawValue() const;
    Vector2 Value() const;

    void Start() override;  // idle: knob centred, arrows faded
    void OnPress(bool pressed) override;
    void OnDrag(Vector2 delta) override;

    void ResetJoyStick();
    void ProccessJoystick();
    void CheckShowNum();

    // An arrow on the side the knob leans to: opaque and pressed in; the other one faded.
    static constexpr Color kArrowLit = Color(1, 1, 1, 1);
    static constexpr Color kArrowIdle = Color(1, 1, 1, 0.5f);
    static constexpr float kArrowLitScale = 0.8f;
    // The reference layout the centre is placed in.
    static constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

private:
    static void ShowArrow(const Ref<UISprite>& arrow, bool lit);
};

}  // namespace rb
