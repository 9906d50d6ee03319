/*
 * Moves a stickman's particle effects to the spot of an event, turns the directed ones, and starts
 * them. Every effect is optional: a call for one that is unset does nothing.
 */
#include "stickman/character_particles.h"

namespace rb {

namespace {
// The hit effect looks along the push from a point this far ahead, so it sprays the way the
// blow went.
constexpr float kLookAhead = 5.0f;

// For effects with no direction to show; they keep the rotation they already have.
void PlayAt(ParticleSystem* p, Vector3 position) {
    if (!p) return;
    p->transform()->SetPosition(position);
    p->Play(true);
}
}  // namespace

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

void CharacterParticles::SetParticleColors(Color c) {
    // Just these two take the given colour; the rest keep the colours they were set up with.
    if (fallOutEffect) fallOutEffect->SetStartColor(c);
    if (takeDamageEffect) takeDamageEffect->SetStartColor(c);
}

void CharacterParticles::PlayJumpEffect(Vector3 position) { PlayAt(jumpEffect.get(), position); }

void CharacterParticles::PlayPunchEffect(Vector3 position, Vector3 target) {
    if (!punchEffect) return;
    punchEffect->transform()->SetPosition(position);
    punchEffect->transform()->LookAt(target);
    punchEffect->Play(true);
}

void CharacterParticles::PlayTakeDamageEffect(Vector3 position, Vector3 direction) {
    if (!takeDamageEffect) return;
    takeDamageEffect->transform()->SetPosition(position);
    // Normalizing makes only the direction count, not the strength of the blow: a push of (0, 0,
    // 30) at (0, 1, 0) looks at (0, 1, 5). CharacterPart calls this only for pushes longer than 1,
    // so there is a direction to take.
    takeDamageEffect->transform()->LookAt(position + direction.normalized() * kLookAhead);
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
    // No position is set, so it plays wherever its transform is.
    if (immoEffect) immoEffect->Play(true);
}
void CharacterParticles::StopImmoEffect() {
    if (immoEffect) immoEffect->Stop(true, ParticleStopBehavior::StopEmitting);
}
void CharacterParticles::PlayFreezeEffect(Vector3 position) { PlayAt(freezeEffect.get(), position); }

}  // namespace rb
