#include "stickman/character_renderer.h"

namespace rb {

namespace {
// Fighters draw on the default sorting layer, over the arena's own drawing there.
constexpr const char* kSortingLayer = "默认";
constexpr int kSortingOrder = 1;
}  // namespace

RB_REFLECT(CharacterRenderer, Component) {
    t.Field("baseColor", &CharacterRenderer::baseColor);
    t.Field("lines", &CharacterRenderer::lines);
    t.Field("headRend", &CharacterRenderer::headRend);
    t.Field("hitColor", &CharacterRenderer::hitColor);
    t.Field("hitTime", &CharacterRenderer::hitTime);
    t.Field("hitColorReduce", &CharacterRenderer::hitColorReduce);
    t.Op("FlashColorOnHit", &CharacterRenderer::FlashColorOnHit);
}

void CharacterRenderer::Update() {
    if (lerping <= 0) return;
    lerping -= Time::deltaTime();
    float k = hitTime > 0 ? Mathf::Clamp01(lerping / hitTime) : 0;
    SetColor(Color::Lerp(baseColor, hitColor, k), false);
}

void CharacterRenderer::SetColor(Color c, bool init) {
    if (init) baseColor = c;
    for (auto& l : lines) {
        if (!l) continue;
        l->startColor = c;
        l->endColor = c;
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
