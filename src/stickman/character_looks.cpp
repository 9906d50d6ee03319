/*
 * Colours a stickman, draws its limbs and plays its particle effects. CharacterRenderer holds a
 * lasting colour and lets a hit flash cover it: the flash starts a countdown, and Update turns
 * what is left of it into a blend back. PartRenderer feeds the positions of a list of transforms
 * to a line renderer each frame, so the limb follows whatever moves them. CharacterParticles
 * places an effect where something happened and then starts it; an effect left unset is skipped.
 */
#include "stickman/character_looks.h"

namespace rb {

// ---------------------------------------------------------------------------------------------
// CharacterRenderer
// ---------------------------------------------------------------------------------------------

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
    // The share of the flash still left: with hitTime 0.5 and 0.4 s to go, k is 0.8, mostly
    // hitColor. The clamp matters on the last step, where lerping drops below zero and k = 0 lands
    // on baseColor.
    float k = hitTime > 0 ? Mathf::Clamp01(lerping / hitTime) : 0;
    SetColor(Color::Lerp(baseColor, hitColor, k), false);
}

void CharacterRenderer::SetColor(Color c, bool init) {
    // Only an init call changes the colour that flashes fade back to; the flash passes false, or
    // its own tint would become the base.
    if (init) baseColor = c;
    for (auto& l : lines) {
        if (!l) continue;
        l->startColor = c;
        l->endColor = c;
        l->sortingLayerName = "默认";
        l->sortingOrder = 1;
    }
    if (headRend) {
        headRend->sortingLayerName = "默认";
        headRend->sortingOrder = 1;
        headRend->color = c;
    }
}

void CharacterRenderer::FlashColorOnHit() {
    lerping = hitTime;
    SetColor(hitColor, false);
}

// ---------------------------------------------------------------------------------------------
// PartRenderer
// ---------------------------------------------------------------------------------------------

RB_REFLECT(PartRenderer, Component) { t.Field("transforms", &PartRenderer::transforms); }

void PartRenderer::Start() {
    line = GetComponent<LineRenderer>();
    // The point count is fixed here, so a list that grows later also needs a new count before Draw
    // writes the extra indices.
    if (line) line->SetPositionCount(static_cast<int>(transforms.size()));
    Draw();
}

void PartRenderer::Update() { Draw(); }

void PartRenderer::Draw() {
    if (!line) return;
    for (std::size_t i = 0; i < transforms.size(); ++i) {
        // A missing transform leaves its point as it was last set; the other points keep their
        // indices.
        if (!transforms[i]) continue;
        Vector3 p = transforms[i]->position();
        line->SetPosition(static_cast<int>(i), {0, p.y, p.z});
    }
    // Runs on every draw, so switching the line off elsewhere lasts only until the next Update.
    line->SetEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// CharacterParticles
// ---------------------------------------------------------------------------------------------

RB_REFLECT(CharacterParticles, Component) {
    t.Field("fallOutEffect", &CharacterParticles::fallOutEffect);
    t.Field("footEffect", &CharacterParticles::footEffect);
    t.Field("jumpEffect", &CharacterParticles::jumpEffect);
    t.Field("punchEffect", &CharacterParticles::punchEffect);
    t.Field("takeDamageEffect", &CharacterParticles::takeDamageEffect);
    t.Field("healEffect", &CharacterParticles::healEffect);
    t.Field("immoEffect", &CharacterParticles::immoEffect);
    t.Field("freezeEffect", &CharacterParticles::freezeEffect);
}

namespace {
void PlayAt(ParticleSystem* p, Vector3 position) {
    if (!p) return;
    p->transform()->SetPosition(position);
    p->Play(true);
}
}  // namespace

void CharacterParticles::SetParticleColors(Color c) {
    if (fallOutEffect) fallOutEffect->SetStartColor(c);
    if (takeDamageEffect) takeDamageEffect->SetStartColor(c);
}

void CharacterParticles::PlayJumpEffect(Vector3 position) { PlayAt(jumpEffect.get(), position); }

void CharacterParticles::PlayPunchEffect(Vector3 position, Vector3 target) {
    if (!punchEffect) return;
    punchEffect->transform()->SetPosition(position);
    // LookAt measures from the effect's current place, so the move has to come first.
    punchEffect->transform()->LookAt(target);
    punchEffect->Play(true);
}

void CharacterParticles::PlayTakeDamageEffect(Vector3 position, Vector3 direction) {
    if (!takeDamageEffect) return;
    takeDamageEffect->transform()->SetPosition(position);
    takeDamageEffect->transform()->LookAt(position + direction.normalized() * 5.0f);
    takeDamageEffect->Play(true);
}

void CharacterParticles::PlayFalloutEffect(Vector3 position, Vector3 euler) {
    if (!fallOutEffect) return;
    fallOutEffect->transform()->SetPosition(position);
    fallOutEffect->transform()->SetEulerAngles(euler);
    fallOutEffect->Play(true);
}

void CharacterParticles::PlayHealthEffect(Vector3 position) { PlayAt(healEffect.get(), position); }
void CharacterParticles::PlayImmoEffect() {
    if (immoEffect) immoEffect->Play(true);
}
void CharacterParticles::StopImmoEffect() {
    // StopEmitting lets the particles already out live to their end.
    if (immoEffect) immoEffect->Stop(true, ParticleStopBehavior::StopEmitting);
}
void CharacterParticles::PlayFreezeEffect(Vector3 position) { PlayAt(freezeEffect.get(), position); }

}  // namespace rb
