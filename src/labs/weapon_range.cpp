#include "labs/weapon_range.h"

#include <cmath>

#include "platform/physics.h"
#include "stickman/aim_helper.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "weapons/bullet.h"
#include "weapons/weapon.h"

namespace rb {

RB_REFLECT(WeaponRange, Component) {
    t.Field("shooter", &WeaponRange::shooter);
    t.Field("target", &WeaponRange::target);
    t.Field("shooterWeapon", &WeaponRange::shooterWeapon);
    t.Field("fireFrom", &WeaponRange::fireFrom);
    t.Field("fireUntil", &WeaponRange::fireUntil);
    t.Field("turrets", &WeaponRange::turrets);
    t.Field("turretTimes", &WeaponRange::turretTimes);
    t.Field("swarmTemplate", &WeaponRange::swarmTemplate);
    t.Field("swarmCount", &WeaponRange::swarmCount);
    t.Field("swarmAt", &WeaponRange::swarmAt);
}

namespace {
// The shooter and the target take the first two fighter layers.
constexpr int kShooterLayer = 9, kTargetLayer = 10;
// Blasts ask for this camera shake (and nothing else does).
constexpr Vector3 kBlastShake{0, 4, 0};
// A swarm shot flies for good: it never runs out of bounces in a timing run.
constexpr int kEndlessBounces = 1 << 30;
// The swarm starts inside this part of the arena (y, then z), away from the floor and walls.
constexpr float kSwarmLow = 1.5f, kSwarmHigh = 6, kSwarmHalfWidth = 6;
}  // namespace

void WeaponRange::Awake() {
    if (shooter) shooter->gameObject()->SetLayerRecursively(kShooterLayer);
    if (target) target->gameObject()->SetLayerRecursively(kTargetLayer);
}

void WeaponRange::Start() {
    for (CharacterInformation* s : {shooter.get(), target.get()}) {
        if (!s) continue;
        s->SetOutFit(OutfitData{});
        if (s->characterHealth) s->characterHealth->Respawn(100);
    }
    if (shooter && target) shooter->SetColor(Color::Bytes(34, 214, 31));
    if (target) target->SetColor(Color::Bytes(218, 55, 53));
    if (shooter && shooterWeapon && shooter->headTransform) {
        Weapon* w = Instantiate(shooterWeapon.get(), shooter->headTransform->position(), Quaternion::Euler(0, 90, 0));
        w->SetLevel(0);
        if (auto* f = shooter->GetComponentInChildren<CharacterFighting>()) f->PickupWeapon(w, true);
    }
    for (auto& t : turrets) {
        if (!t) continue;
        if (t->body()) t->body()->isKinematic = true;
        // Fired in the shooter's name: a fan's projectiles then share a fighter's layer and pass
        // through each other at the muzzle, as a held weapon's do.
        t->owner = shooter;
    }
    turretFired_.assign(turrets.size(), false);
    if (target && target->characterHealth)
        hitToken_ = target->characterHealth->OnStickmanTakeDamage.Add([this](CharacterInformation*, float) {
            Application::SetProbe("hits_on_target", ++hits_);
        });
    shakeToken_ = CharacterInformation::OnCameraShake.Add([this](Vector3 v) {
        if (v == kBlastShake) Application::SetProbe("blasts", ++blasts_);
    });
    Application::SetProbe("shots", 0);
    Application::SetProbe("hits_on_target", 0);
    Application::SetProbe("blasts", 0);
}

void WeaponRange::OnDestroy() {
    if (target && target->characterHealth) target->characterHealth->OnStickmanTakeDamage.Remove(hitToken_);
    CharacterInformation::OnCameraShake.Remove(shakeToken_);
}

// The trigger is pulled each physics step, as the player's controller does.
void WeaponRange::FixedUpdate() {
    if (!shooter || !target || clock_ < fireFrom || clock_ > fireUntil) return;
    auto* f = shooter->GetComponentInChildren<CharacterFighting>();
    if (!f || !f->hasWeapon()) return;
    if (shooter->aimHelper && target->mainRig) shooter->aimHelper->TargetAim(target->holderRig ? target->holderRig->position() : target->mainRig->position());
    int before = f->GetWeaponCurrentAmmo();
    f->Attack();
    if (!f->hasWeapon() || f->GetWeaponCurrentAmmo() != before) Application::SetProbe("shots", ++shots_);
}

void WeaponRange::Update() {
    clock_ += Time::deltaTime();
    for (std::size_t i = 0; i < turrets.size(); ++i) {
        if (turretFired_[i] || i >= turretTimes.size() || clock_ < turretTimes[i] || !turrets[i]) continue;
        turretFired_[i] = true;
        turrets[i]->canShoot = true;
        turrets[i]->Shoot({});
    }
    if (!swarmLaunched_ && swarmTemplate && swarmCount > 0 && clock_ >= swarmAt) LaunchSwarm();
    int inFlight = static_cast<int>(FindObjectsOfType<Bullet>().size());
    if (inFlight > mostInFlight_) mostInFlight_ = inFlight;
    Application::SetProbe("projectiles_in_flight", inFlight);
    Application::SetProbe("projectiles_most", mostInFlight_);
}

void WeaponRange::LaunchSwarm() {
    swarmLaunched_ = true;
    for (int i = 0; i < swarmCount; ++i) {
        Vector3 at{0, Random::Range(kSwarmLow, kSwarmHigh), Random::Range(-kSwarmHalfWidth, kSwarmHalfWidth)};
        float a = Random::Range(0.0f, 360.0f) * Mathf::Deg2Rad;
        Bullet* b = Instantiate(swarmTemplate.get(), at, Quaternion::LookRotation({0, std::sin(a), std::cos(a)}, Vector3::up()));
        if (auto* bounce = dynamic_cast<BounceBullet*>(b)) bounce->bounceCount = kEndlessBounces;
        // In the shooter's name: the swarm passes through the shooter and through itself.
        b->SetBullet(0, shooter.get());
    }
}

}  // namespace rb
