#include "stickman/character_renderer.h"

#include <algorithm>
#include <cmath>

namespace rb {

namespace {
// Fighters draw on the default sorting layer, over the arena's own drawing there.
constexpr const char* kSortingLayer = "默认";
constexpr int kSortingOrder = 1;
// The sides swap once the hip has turned this far past side-on (its right axis' share along x), so
// a fighter wobbling about the middle of a turn does not flicker.
constexpr float kSideSwap = 0.2f;
}  // namespace

RB_REFLECT(CharacterRenderer, Component) {
    t.Field("baseColor", &CharacterRenderer::baseColor);
    t.Field("lines", &CharacterRenderer::lines);
    t.Field("headRend", &CharacterRenderer::headRend);
    t.Field("hitColor", &CharacterRenderer::hitColor);
    t.Field("hitTime", &CharacterRenderer::hitTime);
    t.Field("hitColorReduce", &CharacterRenderer::hitColorReduce);
    t.Field("facing", &CharacterRenderer::facing);
    t.Field("leftLines", &CharacterRenderer::leftLines);
    t.Field("rightLines", &CharacterRenderer::rightLines);
    t.Field("farShade", &CharacterRenderer::farShade);
    t.Op("FlashColorOnHit", &CharacterRenderer::FlashColorOnHit);
}

void CharacterRenderer::Update() {
    if (lerping > 0) {
        lerping -= Time::deltaTime();
        float k = hitTime > 0 ? Mathf::Clamp01(lerping / hitTime) : 0;
        SetColor(Color::Lerp(baseColor, hitColor, k), false);
    }
    // The camera looks along +x: the side whose axis points to +x is the far one.
    if (facing) {
        float x = facing->right().x;
        if (std::fabs(x) > kSideSwap && (x > 0) != rightIsFar) {
            rightIsFar = x > 0;
            SetColor(shown_, false);
        }
    }
}

Color CharacterRenderer::Shaded(Color c) const { return {c.r * farShade, c.g * farShade, c.b * farShade, c.a}; }

bool CharacterRenderer::IsFar(const LineRenderer* l) const {
    const auto& far = rightIsFar ? rightLines : leftLines;
    return std::any_of(far.begin(), far.end(), [l](const Ref<LineRenderer>& f) { return f.get() == l; });
}

void CharacterRenderer::SetColor(Color c, bool init) {
    if (init) baseColor = c;
    shown_ = c;
    for (auto& l : lines) {
        if (!l) continue;
        Color lc = IsFar(l.get()) ? Shaded(c) : c;
        l->startColor = lc;
        l->endColor = lc;
        l->sortingLayerName = kSortingLayer;
        l->sortingOrder = kSortingOrder;
    }
    if (headRend) {
        headRend->sortingLayerName = kSortingLayer;
        headRend->sortingOrder = kSortingOrder;
        headRend->color = c;
    }
}

void CharacterRenderer::FlashColorOnHit() {
    lerping = hitTime;
    SetColor(hitColor, false);
}

}  // namespace rb
