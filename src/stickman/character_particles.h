// A stickman's particle effects: jump, punch, hit, fall-out, heal, immortality and freeze.
#pragma once

#include "platform/core.h"
#include "platform/render.h"

namespace rb {

class CharacterParticles : public Component {
    RB_TYPE(CharacterParticles)
public:
    // Scene fields
    Ref<ParticleSystem> fallOutEffect, footEffect, jumpEffect, punchEffect, takeDamageEffect, healEffect,
        immoEffect, freezeEffect;

    void SetParticleColors(Color c);
    void PlayJumpEffect(Vector3 position);
    void PlayPunchEffect(Vector3 position, Vector3 target);
    void PlayTakeDamageEffect(Vector3 position, Vector3 direction);
    void PlayFalloutEffect(Vector3 position, Vector3 euler);
    void PlayHealthEffect(Vector3 position);
    void PlayImmoEffect();
    void StopImmoEffect();
    void PlayFreezeEffect(Vector3 position);
};

}  // namespace rb
