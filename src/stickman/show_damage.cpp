#include "stickman/show_damage.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/time.h"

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
// A number crowds the place it landed for the first half of its life: one landing within a line of
// it (reference units) steps up a line, leaning aside, at most a few times.
constexpr float kCrowdShare = 0.5f;
constexpr float kSpreadAcross = 60;
constexpr float kSpreadUp = 34;
constexpr float kSpreadLean = 26;
constexpr int kSpreadSteps = 4;
}  // namespace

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
    // The layout keeps its proportions: one scale, the smaller, for both sides.
    float k = std::min(static_cast<float>(w) / kLayoutWidth, static_cast<float>(h) / kLayoutHeight);
    if (k <= 0) return {};
    return {s.x / k, s.y / k};
}

Vector2 ShowDamage::Spread(Vector2 p, const std::vector<Vector2>& recent) {
    auto crowded = [&](Vector2 at) {
        for (Vector2 r : recent)
            if (std::fabs(r.x - at.x) < kSpreadAcross && std::fabs(r.y - at.y) < kSpreadUp) return true;
        return false;
    };
    // Up a line at a time, leaning alternately right and left, until it stands clear.
    Vector2 at = p;
    for (int step = 1; step <= kSpreadSteps && crowded(at); ++step)
        at = {p.x + (step % 2 ? kSpreadLean : -kSpreadLean), p.y + kSpreadUp * static_cast<float>(step)};
    return at;
}

void ShowDamage::OnTakeDamage(float damage, bool isHeadshot, Vector3 worldPosition) {
    if (!gameMainCamera) return;
    Vector3 s = gameMainCamera->WorldToScreenPoint(worldPosition);
    Vector2 p = ScreenToLayout({s.x, s.y}, Screen::width(), Screen::height());
    Show(Mathf::RoundToInt(damage), isHeadshot, p);
}

void ShowDamage::Show(int damage, bool isCritical, Vector2 position) {
    if (!sampleLabel) return;
    const float now = Time::time();
    std::vector<Vector2> standing;
    for (auto it = recent.begin(); it != recent.end();)
        if (now - it->time > duration * kCrowdShare) {
            it = recent.erase(it);
        } else {
            standing.push_back(it->at);
            ++it;
        }
    position = Spread(position, standing);
    recent.push_back({position, now});
    GameObject* copy = Instantiate(sampleLabel->gameObject(), transform());
    copy->SetActive(true);
    auto* label = copy->GetComponent<UILabel>();
    label->fontSize = isCritical ? kCriticalFontSize : kFontSize;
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
    Destroy(copy, duration * kRemoveAfterShare);
}

}  // namespace rb
