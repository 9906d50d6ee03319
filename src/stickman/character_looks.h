// How a stickman looks: limb lines flattened onto the arena plane, one colour per fighter with a
// hit flash that fades back over hitTime, its particle effects, and floating damage numbers.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/render.h"
#include "platform/widgets.h"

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

// Floating damage numbers over the stickman that was hit.
class ShowDamage : public Component {
    RB_TYPE(ShowDamage)
public:
    Ref<Label> sampleLabel;
    Vector2 moveAmount{40, 120};
    float rotateMin = 0, rotateMax = 0;
    float duration = 1;
    Ref<Camera> gameMainCamera;

    void OnTakeDamage(float damage, bool isHeadshot, Vector3 worldPosition);
    void Show(int damage, bool isCritical, Vector2 position);
    // Screen pixels (origin bottom left) to the 1280 × 720 reference layout (origin at the centre).
    static Vector2 ScreenToLayout(Vector2 screen, int screenWidth, int screenHeight);
};

}  // namespace rb
