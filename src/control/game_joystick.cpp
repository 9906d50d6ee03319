/*
 * Turns touches on an area into a stick direction by moving two widgets, whose positions are
 * themselves the stick's state. The toolkit's press and drag reports are rebuilt as pointer events
 * from the current touch and converted to the area's local space. The first report sets ring and
 * knob on the same point, later ones move only the knob, and the value is read back as the
 * distance between the two.
 */
#include "control/game_joystick.h"

namespace rb {

RB_REFLECT(GameJoystick, Component) {
    t.Field("joyBackground", &GameJoystick::joyBackground);
    t.Field("joyButton", &GameJoystick::joyButton);
    t.Field("joyBase", &GameJoystick::joyBase);
    t.Field("radius", &GameJoystick::radius);
}

namespace {
Vector2 LocalXY(const Ref<UIWidget>& w) {
    if (!w) return {};
    Vector3 p = w->transform()->localPosition();
    return {p.x, p.y};
}
void Place(const Ref<UIWidget>& w, Vector2 local) {
    if (w) w->transform()->SetLocalPosition({local.x, local.y, 0});
}
void Paint(const Ref<UIWidget>& w, Color c) {
    if (w) w->SetColor(c);
}
}  // namespace

Vector2 GameJoystick::RawValue() const { return LocalXY(joyButton) - LocalXY(joyBase); }

Vector2 GameJoystick::Value() const {
    // The flag matters after a release: the knob goes back to the origin while the ring stays, so
    // with the ring at (100, 50) RawValue gives (-100, -50) although nothing is held. The radius
    // test keeps the division below valid.
    if (!isButtonDown || radius <= 0) return {};
    return RawValue() * (1 / radius);
}

void GameJoystick::Start() {
    // The knob shows under the finger: it must not take the touches meant for the area.
    if (joyButton)
        if (auto* hit = joyButton->GetComponent<UIBoxCollider>()) hit->SetEnabled(false);
}

void GameJoystick::OnEnable() { Hide(); }
void GameJoystick::OnDisable() { Hide(); }

void GameJoystick::Hide() {
    Paint(joyButton, kHidden);
    Paint(joyBase, kHidden);
    Place(joyButton, {});
    Place(joyBase, {});
}

bool GameJoystick::ToLocal(const PointerEvent& e, Vector2& local) const {
    return joyBackground && UIRoot::ScreenToLocal(joyBackground->transform(), e.position, local);
}

void GameJoystick::OnPointerDown(const PointerEvent& e) { OnDrag(e); }

void GameJoystick::OnDrag(const PointerEvent& e) {
    Vector2 point;
    if (!ToLocal(e, point)) return;
    // The first report of a touch only anchors the stick. Ring and knob share the point, so the
    // value starts at (0, 0) wherever the finger lands.
    if (!isButtonDown) {
        Paint(joyButton, kKnobShown);
        Paint(joyBase, kRingShown);
        Place(joyButton, point);
        Place(joyBase, point);
        isButtonDown = true;
        return;
    }
    Vector2 ring = LocalXY(joyBase);
    Vector2 v = point - ring;
    // Beyond the radius the knob stays on the circle in the finger's direction. With radius 80,
    // the ring at (100, 50) and the finger at (300, 50), the knob stops at (180, 50) and Value
    // gives (1, 0).
    if (v.magnitude() >= radius) point = ring + v.normalized() * radius;
    Place(joyButton, point);
}

void GameJoystick::OnPointerUp(const PointerEvent& e) {
    Vector2 point;
    if (!ToLocal(e, point)) return;
    isButtonDown = false;
    // The ring stays where it was last placed; only the knob recentres.
    Place(joyButton, {});
    Paint(joyButton, kHidden);
    Paint(joyBase, kHidden);
}

void GameJoystick::OnPress(bool pressed) {
    const UITouch* touch = UICamera::currentTouch();
    if (!touch) return;
    if (pressed) OnPointerDown({touch->position});
    else OnPointerUp({touch->position});
}

void GameJoystick::OnDrag(Vector2) {
    // The delta is ignored in favour of the absolute position, so no error builds up. PointerEvent
    // is named to pick the other overload, as bare braces would fit both.
    if (const UITouch* touch = UICamera::currentTouch()) OnDrag(PointerEvent{touch->position});
}

}  // namespace rb
