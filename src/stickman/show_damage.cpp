#include "stickman/show_damage.h"

namespace rb {

// ---------------------------------------------------------------------------------------------
// ShowDamage
// ---------------------------------------------------------------------------------------------

RB_REFLECT(ShowDamage, Component) {
    t.Field("sampleLabel", &ShowDamage::sampleLabel);
    t.Field("moveAmount", &ShowDamage::moveAmount);
    t.Field("rotateMin", &ShowDamage::rotateMin);
    t.Field("rotateMax", &ShowDamage::rotateMax);
    t.Field("duration", &ShowDamage::duration);
    t.Field("gameMainCamera", &ShowDamage::gameMainCamera);
}

Vector2 ShowDamage::ScreenToLayout(Vector2 s, int w, int h) {
    s.x -= static_cast<float>(w / 2);
    s.y -= static_cast<float>(h / 2);
    return {s.x * 1280.0f / static_cast<float>(w), s.y * 720.0f / static_cast<float>(h)};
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
    label->fontSize = isCritical ? 50 : 30;
    label->text = sampleLabel->text + std::to_string(damage);
    label->color = isCritical ? Color::yellow() : Color::white();
    copy->transform()->SetLocalPosition({position.x, position.y, 0});
    if (auto* move = copy->GetComponent<TweenPosition>()) {
        float dx = Random::Range(-moveAmount.x, moveAmount.x);
        move->from = {position.x, position.y, 0};
        move->to = {position.x + dx, position.y + moveAmount.y, 0};
        move->duration = duration * 0.75f;
        move->ResetToBeginning();
        move->PlayForward();
    }
    if (auto* fade = copy->GetComponent<TweenAlpha>()) {
        fade->duration = duration;
        fade->ResetToBeginning();
        fade->PlayForward();
    }
    Destroy(copy, duration * 1.25f);
}

}  // namespace rb
