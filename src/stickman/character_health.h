// The damage model: body parts forward hits to the stickman's one health, which refuses hits in
// the spawn grace time, the hit window and while immortal, multiplies head hits, reduces the
// player's damage, keeps score, shows the hit, kills at zero and tells listeners.
#pragma once

#include "platform/core.h"
#include "platform/render.h"

namespace rb {

class CharacterInformation;
class CharacterFighting;

class CharacterHealth : public Component {
    RB_TYPE(CharacterHealth)
public:
    // Scene fields
    float maxHealth = 100;
    Ref<CharacterInformation> info;
    Ref<CharacterFighting> fighting;
    bool CanTakeDamage = true;
    bool EndingGame = false;
    float headshotMultiplier = 1.8f;
    float damageReduceMultiplier = 1;
    Ref<GameObject> hpGroup;
    Ref<SpriteRenderer> hpBar;

    // Runtime state
    float currentHealth = 100;
    float sinceSpawn = 0;
    float sinceDamage = 0;
    float sinceLastEnemyAttack = 0;
    Ref<CharacterInformation> lastEnemyAttack;
    Event<float, float> OnHealthChange;
    Event<CharacterInformation*, float> OnStickmanTakeDamage;
    Event<CharacterInformation*, CharacterInformation*> OnStickmanDie;

    // Every stickman's hits, for whoever keeps count or shows them (the daily missions, the
    // match's and the tutorial's floating numbers); listeners only read and count.
    // A hit that counts, before any multiplier: `attacker` (may be null) dealt `damage`.
    inline static Event<CharacterInformation*, float, bool> OnAnyDamageDealt;
    // The health a non-demo stickman lost to one hit, and where its head was.
    inline static Event<float, bool, Vector3> OnAnyDamageShown;

    void Update() override;
    void TakeDamage(float damage, CharacterInformation* attacker, bool isHeadShot);
    void Die(CharacterInformation* attacker);
    void Respawn(float newHealth);
    void SetMaxHealth(float value);
    void HealStickman();
    void ShowHealthBar();
    void SetHealthBar(float scale, Color color);

    static constexpr float kSpawnGrace = 0.5f;
    static constexpr float kHitWindow = 0.1f;
    static constexpr float kWindowBreaker = 500.0f;  // hits this big pass the hit window
    static constexpr float kKillCreditWindow = 5.0f;
    static constexpr float kBarLength = 1.9f;
};

}  // namespace rb
