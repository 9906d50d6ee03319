/*
 * Turns a hit into a floating label: the world point goes through the camera to screen pixels and
 * then to layout units, and the rounded damage is written on a copy of sampleLabel. The copy's own
 * tweens move and fade it and a timed Destroy removes it, so no list of live numbers is kept.
 */
#include "stickman/show_damage.h"

#include <string>

namespace rb {

namespace {
// The interface's reference layout, which the widget toolkit scales to the screen.
constexpr float kLayoutWidth = 1280.0f;
constexpr float kLayoutHeight = 720.0f;
// Head shots stand out: bigger and yellow.
constexpr int kFontSize = 30;
constexpr int kCriticalFontSize = 50;
// A number rises over the first three quarters of its time, fades over all of it, and is removed
// a quarter after.
constexpr float kRiseShare = 0.75f;
constexpr float kRemoveAfterShare = 1.25f;
}  // namespace

RB_REFLECT(ShowDamage, Component) {
    t.Field("sampleLabel", &ShowDamage::sampleLabel);
    t.Field("moveAmount", &ShowDamage::moveAmount);
    t.Field("rotateMin", &ShowDamage::rotateMin);
    t.Field("rotateMax", &ShowDamage::rotateMax);
    t.Field("duration", &ShowDamage::duration);
    t.Field("gameMainCamera", &ShowDamage::gameMainCamera);
}

// The centre is subtracted first, then each axis is scaled on its own: on a 1920 × 1080 screen the
// pixel (1440, 810) is (480, 270) from the centre and becomes (320, 180). Both screen sizes must
// be above zero.
Vector2 ShowDamage::ScreenToLayout(Vector2 s, int w, int h) {
    s.x -= static_cast<float>(w / 2);
    s.y -= static_cast<float>(h / 2);
    return {s.x * kLayoutWidth / static_cast<float>(w), s.y * kLayoutHeight / static_cast<float>(h)};
}

void ShowDamage::OnTakeDamage(float damage, bool isHeadshot, Vector3 worldPosition) {
    if (!gameMainCamera) return;
    Vector3 s = gameMainCamera->WorldToScreenPoint(worldPosition);
    Vector2 p = ScreenToLayout({s.x, s.y}, Screen::width(), Screen::height());
    Show(Mathf::RoundToInt(damage), isHeadshot, p);
}

void ShowDamage::Show(int damage, bool isCritical, Vector2 position) {
    if (!sampleLabel) return;
    GameObject* copy = Instantiate(sampleLabel->gameObject(), transform());
    copy->SetActive(true);
    auto* label = copy->GetComponent<UILabel>();
    label->fontSize = isCritical ? kCriticalFontSize : kFontSize;
    // The sample's own text stays in front of the number as a prefix.
    label->text = sampleLabel->text + std::to_string(damage);
    label->color = isCritical ? Color::yellow() : Color::white();
    copy->transform()->SetLocalPosition({position.x, position.y, 0});
    if (auto* move = copy->GetComponent<TweenPosition>()) {
        float dx = Random::Range(-moveAmount.x, moveAmount.x);
        move->from = {position.x, position.y, 0};
        move->to = {position.x + dx, position.y + moveAmount.y, 0};
        move->duration = duration * kRiseShare;
        move->ResetToBeginning();
        move->PlayForward();
    }
    if (auto* fade = copy->GetComponent<TweenAlpha>()) {
        fade->duration = duration;
        fade->ResetToBeginning();
        fade->PlayForward();
    }
    // With the default duration of 1, the rise ends at 0.75 s, the fade at 1 s, and the copy goes
    // at 1.25 s.
    Destroy(copy, duration * kRemoveAfterShare);
}

}  // namespace rb
