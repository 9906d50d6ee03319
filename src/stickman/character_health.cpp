#include "stickman/character_health.h"

#include "stickman/character_fighting.h"
#include "stickman/character_information.h"
#include "stickman/character_looks.h"
#include "weapons/weapon.h"

namespace rb {

RB_REFLECT_RECORD(DamageInfomation) {
    t.Field("attacker", &DamageInfomation::attacker);
    t.Field("totalDamage", &DamageInfomation::totalDamage);
}

DamageInfomation::DamageInfomation(CharacterInformation* a) : attacker(a) {}

// ---------------------------------------------------------------------------------------------
// CharacterHealth
// ---------------------------------------------------------------------------------------------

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
    if (sinceSpawn < kSpawnGrace || damage < 1 || !info->isAlive || (damage < kWindowBreaker && sinceDamage <= kHitWindow) ||
        EndingGame)
        return;
    info->PlayGetHit();
    if (!CanTakeDamage) return;
    if (attacker) attacker->damage += damage;
    info->ShowHit();
    sinceDamage = 0;
    if (attacker) {
        sinceLastEnemyAttack = 0;
        lastEnemyAttack = attacker;
    }
    if (isHeadShot) {
        damage *= headshotMultiplier;
        if (attacker) attacker->headShots += 1;
    }
    if (!info->isDemo) currentHealth -= damage * damageReduceMultiplier;
    ShowHealthBar();
    if (currentHealth <= 0) Die(attacker);
    OnStickmanTakeDamage.Invoke(attacker, damage);
}

void CharacterHealth::Die(CharacterInformation* attacker) {
    info->PlayDie();
    info->isAlive = false;
    if (fighting) fighting->DropWeapon();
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
    lastEnemyAttack = nullptr;
    if (info) info->isAlive = true;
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
    maxHealth = (1.0f + static_cast<float>(info->activeOutfit.hpModifier) / 100.0f) * value;
}

void CharacterHealth::HealStickman() {
    currentHealth = maxHealth;
    ShowHealthBar();
}

void CharacterHealth::ShowHealthBar() {
    if (hpGroup) hpGroup->SetActive(currentHealth > 0);
    if (hpBar) {
        float x = maxHealth > 0 ? Mathf::Clamp(kBarLength * currentHealth / maxHealth, 0.0f, kBarLength) : 0;
        hpBar->transform()->SetLocalScale({x, 0.3f, 1});
    }
    OnHealthChange.Invoke(currentHealth, maxHealth);
}

void CharacterHealth::SetHealthBar(float scale, Color color) {
    if (hpGroup) hpGroup->transform()->SetLocalScale({scale, scale, scale});
    if (hpBar) {
        hpBar->color = color;
        hpBar->transform()->SetLocalScale({kBarLength, 0.3f, 1});
    }
}

// ---------------------------------------------------------------------------------------------
// CharacterPart
// ---------------------------------------------------------------------------------------------

RB_REFLECT(CharacterPart, Component) {
    t.Field("maxHp", &CharacterPart::maxHp);
    t.Field("multiplier", &CharacterPart::multiplier);
    t.Field("physicsMultiplier", &CharacterPart::physicsMultiplier);
    t.Field("weakness", &CharacterPart::weakness);
    t.Field("isGun", &CharacterPart::isGun);
    t.Field("gunHp", &CharacterPart::gunHp);
    t.Field("parts", &CharacterPart::parts);
    t.Field("isHead", &CharacterPart::isHead);
}

void CharacterPart::Start() {
    fighting = GetComponentInParent<CharacterFighting>();
    if (!fighting) {
        // The fighting component sits on the stickman's root, beside the health.
        if (auto* h = GetComponentInParent<CharacterHealth>()) fighting = h->GetComponent<CharacterFighting>();
    }
    health = GetComponentInParent<CharacterHealth>();
    rig = GetComponent<Rigidbody>();
    if (rig) rig->maxAngularVelocity = 30;
}

void CharacterPart::OnCollisionEnter(const Collision& c) {
    if (!health || !health->info || !health->info->isAlive || !c.gameObject) return;
    if (c.gameObject->CompareTag("KillOnTouch")) {
        health->TakeDamage(1000, nullptr, false);
        const std::string& edge = c.gameObject->name;
        float a = edge == "Left" ? 180.0f : edge == "Right" ? 0.0f : edge == "Top" ? 90.0f : edge == "Bottom" ? -90.0f : 999.0f;
        if (a != 999.0f && !c.contacts.empty())
            if (CharacterParticles* p = health->info->particles()) p->PlayFalloutEffect(c.contacts.front().point, {a, 0, 0});
        return;
    }
    if (c.rigidbody && fighting && !fighting->hasWeapon())
        if (Weapon* w = c.rigidbody->GetComponent<Weapon>(); w && !w->owner) fighting->PickupWeapon(w, false);
}

void CharacterPart::LateUpdate() {
    if (rig) lastVelocity = rig->velocity();
}

void CharacterPart::TakeDamage(float damage, CharacterInformation* attacker, Vector3 force) {
    if (!health) return;
    health->TakeDamage(damage, attacker, isHead);
    if (force.magnitude() > 1) {
        if (rig) rig->AddForce(force * 0.5f, ForceMode::Impulse);
        if (health->info)
            if (CharacterParticles* p = health->info->particles()) p->PlayTakeDamageEffect(transform()->position(), force);
    }
}

}  // namespace rb
