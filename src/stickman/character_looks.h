// How a stickman looks: limb lines flattened onto the arena plane, one colour per fighter with a
// hit flash that fades back over hitTime, and its particle effects.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/render.h"

namespace rb {

class CharacterRenderer : public Component {
    RB_TYPE(CharacterRenderer)
public:
    Color baseColor = Color::white();
    std::vector<Ref<LineRenderer>> lines;
    Ref<SpriteRenderer> headRend;
    float lerping = 0;
    Color hitColor = Color::white();
    float hitTime = 0.5f;
    float hitColorReduce = 0.5f;

    void Update() override;
    void SetColor(Color c, bool init);
    void FlashColorOnHit();
};

class PartRenderer : public Component {
    RB_TYPE(PartRenderer)
public:
    std::vector<Ref<Transform>> transforms;
    Ref<LineRenderer> line;

    void Start() override;
    void Update() override;

private:
    void Draw();
};

class CharacterParticles : public Component {
    RB_TYPE(CharacterParticles)
public:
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
