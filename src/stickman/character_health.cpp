/*
 * Runs one stickman's health on three clocks that Update advances and that hits and respawns set
 * back to zero. A hit enters through TakeDamage, which filters it, scores it, subtracts it,
 * redraws the bar and, at zero or below, hands over to Die. Die marks the hub dead, and Respawn
 * reverses that on the same component, so the object serves life after life. Tallies and the alive
 * flag live in the CharacterInformation hub, so without one no hit is taken.
 */
#include "stickman/character_health.h"

#include "stickman/character_fighting.h"
#include "stickman/character_information.h"

namespace rb {

namespace {
// Hits under one point are grazes: no sound, no score, no flash.
constexpr float kMinDamage = 1;
// The health bar's thickness, in the bar's own units.
constexpr float kBarHeight = 0.3f;
}  // namespace

RB_REFLECT(CharacterHealth, Component) {
    t.Field("maxHealth", &CharacterHealth::maxHealth);
    t.Field("info", &CharacterHealth::info);
    t.Field("fighting", &CharacterHealth::fighting);
    t.Field("CanTakeDamage", &CharacterHealth::CanTakeDamage);
    t.Field("EndingGame", &CharacterHealth::EndingGame);
    t.Field("headshotMultiplier", &CharacterHealth::headshotMultiplier);
    t.Field("damageReduceMultiplier", &CharacterHealth::damageReduceMultiplier);
    t.Field("hpGroup", &CharacterHealth::hpGroup);
    t.Field("hpBar", &CharacterHealth::hpBar);
    t.Op("HealStickman", &CharacterHealth::HealStickman);
    t.Op("Respawn", &CharacterHealth::Respawn);
}

void CharacterHealth::Update() {
    float dt = Time::deltaTime();
    sinceSpawn += dt;
    sinceDamage += dt;
    sinceLastEnemyAttack += dt;
}

void CharacterHealth::TakeDamage(float damage, CharacterInformation* attacker, bool isHeadShot) {
    if (!info) return;
    // Refused hits return before sinceDamage is zeroed, so a stream of them cannot stretch the
    // window. A hit of 30 coming 0.05 s after the last is dropped, while an edge's 1000 passes the
    // window but not the spawn grace.
    if (sinceSpawn < kSpawnGrace || damage < kMinDamage || !info->isAlive ||
        (damage < kWindowBreaker && sinceDamage <= kHitWindow) || EndingGame)
        return;
    info->PlayGetHit();
    // Tested after the sound, so an immortal stickman is still heard being hit but gives no score,
    // flash or new window.
    if (!CanTakeDamage) return;
    OnAnyDamageDealt.Invoke(attacker, damage, isHeadShot);
    if (attacker) attacker->damage += damage;
    info->ShowHit();
    sinceDamage = 0;
    if (attacker) {
        sinceLastEnemyAttack = 0;
        lastEnemyAttack = attacker;
    }
    // Attacker tally and OnAnyDamageDealt already have the raw figure. With a multiplier of 1.8
    // and a reduction of 0.5, a head hit of 20 scores 20, costs 18 health and reaches
    // OnStickmanTakeDamage as 36.
    if (isHeadShot) {
        damage *= headshotMultiplier;
        if (attacker) attacker->headShots += 1;
    }
    if (!info->isDemo) {
        currentHealth -= damage * damageReduceMultiplier;
        // The floating number: the match shows it, else the tutorial.
        if (info->headTransform) OnAnyDamageShown.Invoke(damage * damageReduceMultiplier, isHeadShot, info->headTransform->position());
    }
    ShowHealthBar();
    if (currentHealth <= 0) Die(attacker);
    OnStickmanTakeDamage.Invoke(attacker, damage);
}

// Needs a non-null info, which TakeDamage has checked. Clearing isAlive makes TakeDamage refuse
// later hits, so one death is not counted twice.
void CharacterHealth::Die(CharacterInformation* attacker) {
    info->PlayDie();
    info->isAlive = false;
    if (fighting) fighting->DropWeapon();
    // The body lies where it fell, out of the living fighters' way.
    for (const Ref<Rigidbody>& r : info->rigidbodies)
        if (r) r->gameObject()->SetLayer(Physics::FallenFighterLayer);
    // A death without an attacker, such as touching a deadly edge, goes to the last enemy who hit
    // within the window: 3 s ago earns the kill, 5 s does not. Otherwise listeners get a null
    // attacker.
    if (attacker) {
        attacker->kills += 1;
    } else if (lastEnemyAttack && sinceLastEnemyAttack < kKillCreditWindow) {
        lastEnemyAttack->kills += 1;
        attacker = lastEnemyAttack.get();
    }
    OnStickmanDie.Invoke(info.get(), attacker);
}

void CharacterHealth::Respawn(float newHealth) {
    sinceLastEnemyAttack = 0;
    // Forgotten so that a fall in the new life cannot credit an enemy from the old one.
    lastEnemyAttack = nullptr;
    if (info) {
        info->isAlive = true;
        // Back on the fighter's own layer, the one its whole tree carries.
        for (const Ref<Rigidbody>& r : info->rigidbodies)
            if (r) r->gameObject()->SetLayer(info->gameObject()->layer());
    }
    // Must come before currentHealth is filled from maxHealth. Zero or less keeps the present
    // maximum.
    if (newHealth > 0) SetMaxHealth(newHealth);
    sinceSpawn = 0;
    sinceDamage = 0;
    currentHealth = maxHealth;
    if (info) info->isFallen = 0;
    ShowHealthBar();
}

void CharacterHealth::SetMaxHealth(float value) {
    // Without an outfit record the maximum stays as it was.
    if (!info || !info->hasOutfit) return;
    // The modifier is a percentage: 20 on a value of 100 gives 120. Current health is left for the
    // caller to refill.
    maxHealth = (1.0f + static_cast<float>(info->activeOutfit.hpModifier) / 100.0f) * value;
}

void CharacterHealth::HealStickman() {
    currentHealth = maxHealth;
    ShowHealthBar();
}

void CharacterHealth::ShowHealthBar() {
    if (hpGroup) hpGroup->SetActive(currentHealth > 0);
    if (hpBar) {
        // At 50 of 100 the bar is 0.95 long. The clamp keeps overkill from giving a negative
        // scale, and the test avoids dividing by a zero maximum.
        float x = maxHealth > 0 ? Mathf::Clamp(kBarLength * currentHealth / maxHealth, 0.0f, kBarLength) : 0;
        hpBar->transform()->SetLocalScale({x, kBarHeight, 1});
    }
    OnHealthChange.Invoke(currentHealth, maxHealth);
}

// Draws a full bar whatever the current health; the next ShowHealthBar puts the true length back.
void CharacterHealth::SetHealthBar(float scale, Color color) {
    if (hpGroup) hpGroup->transform()->SetLocalScale({scale, scale, scale});
    if (hpBar) {
        hpBar->color = color;
        hpBar->transform()->SetLocalScale({kBarLength, kBarHeight, 1});
    }
}

}  // namespace rb
