/*
 * Steers a knob around a fixed centre and keeps two arrows in step with it. A press records the
 * owning finger, and drags from other fingers are then ignored. The knob's local position is the
 * only store of the direction: ProccessJoystick writes it, and Value and CheckShowNum read it, so
 * the arrows must be refreshed after the knob has moved.
 */
#include "control/ui_game_pad.h"

#include "platform/render.h"

namespace rb {

RB_REFLECT(UIGamePad, Component) {
    t.Field("center", &UIGamePad::center);
    t.Field("joystickNum", &UIGamePad::joystickNum);
    t.Field("joystickRadius", &UIGamePad::joystickRadius);
    t.Field("sprLeft", &UIGamePad::sprLeft);
    t.Field("sprRight", &UIGamePad::sprRight);
    t.Op("ResetJoyStick", &UIGamePad::ResetJoyStick);
}

Vector2 UIGamePad::RawValue() const {
    if (!joystickNum) return {};
    Vector3 p = joystickNum->localPosition();
    return {p.x, p.y};
}

Vector2 UIGamePad::Value() const {
    if (joystickRadius <= 0) return {};
    return RawValue() * (1 / joystickRadius);
}

void UIGamePad::Start() { ResetJoyStick(); }

void UIGamePad::OnPress(bool pressed) {
    if (pressed) {
        // A second finger cannot take a stick that one already owns.
        if (!mPressed) {
            mPressed = true;
            // OnDrag compares against this id, so it is taken only by the press that claims the
            // stick.
            mTouchID = UICamera::currentTouchID();
            ProccessJoystick();
        }
        CheckShowNum();
    } else {
        mPressed = false;
        ResetJoyStick();
    }
}

void UIGamePad::OnDrag(Vector2) {
    if (!mPressed || UICamera::currentTouchID() != mTouchID) return;
    ProccessJoystick();
    CheckShowNum();
}

void UIGamePad::ProccessJoystick() {
    const UITouch* touch = UICamera::currentTouch();
    if (!touch || !center || !joystickNum) return;
    UICamera::MarkCurrentAsDrag();  // steering is never a click
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    Vector2 p = touch->position - Vector2{w * 0.5f, h * 0.5f};
    Vector3 c3 = center->localPosition();
    // The touch is measured from the middle of the screen, so the centre is scaled from the layout
    // to pixels. On a 1920 × 1080 screen a centre at (-400, -200) becomes (-600, -300). A touch at
    // (400, 240) is (-560, -300) from the middle, which puts the knob at (40, 0), and with radius
    // 80 Value gives (0.5, 0).
    Vector2 c{c3.x * w / kReferenceWidth, c3.y * h / kReferenceHeight};
    Vector2 d = p - c;
    // Limiting the length, not each axis, keeps the direction and holds Value within length 1.
    float m = Mathf::Clamp(d.magnitude(), 0.0f, joystickRadius);
    Vector2 knob = d.normalized() * m;
    joystickNum->SetLocalPosition({knob.x, knob.y, 0});
}

void UIGamePad::ShowArrow(const Ref<UISprite>& arrow, bool lit) {
    if (!arrow) return;
    arrow->SetColor(lit ? kArrowLit : kArrowIdle);
    arrow->transform()->SetLocalScale(Vector3::one() * (lit ? kArrowLitScale : 1.0f));
}

void UIGamePad::CheckShowNum() {
    // Both tests are strict, so a knob at x = 0 leaves both arrows idle, even when it is pushed
    // straight up or down.
    float x = RawValue().x;
    ShowArrow(sprLeft, x < 0);
    ShowArrow(sprRight, x > 0);
}

void UIGamePad::ResetJoyStick() {
    if (joystickNum) joystickNum->SetLocalPosition(Vector3::zero());
    ShowArrow(sprLeft, false);
    ShowArrow(sprRight, false);
}

}  // namespace rb
