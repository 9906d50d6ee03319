#include "weapons/weapon.h"

#include <cmath>
#include <limits>

#include "platform/render.h"
#include "progress/persisten_data.h"
#include "stickman/aim_helper.h"
#include "stickman/character_fighting.h"
#include "stickman/character_information.h"
#include "weapons/bullet.h"

namespace rb {

namespace {
// A weapon spins no faster than this: the speed a dropped weapon tumbles at.
constexpr float kMaxSpin = 15;
// Weapons draw over the fighters.
constexpr const char* kSortingLayer = "Top";
constexpr int kSortingOrder = 100;
// The upright turn per degree off upright, as an acceleration: every weapon turns alike,
// whatever its mass.
constexpr float kUprightTorque = 500.0f;
// Each upgrade level multiplies damage, cool-down, recoil and the upgrade price by these.
constexpr float kDamagePerLevel = 1.03f;
constexpr float kCooldownPerLevel = 0.97f;
constexpr float kRecoilPerLevel = 0.98f;
constexpr float kPricePerLevel = 1.25f;
// Every trigger pull kicks the weapon itself back this hard. The gun hangs on its holder's hand,
// so the kick reaches the holder whole: kept small beside each weapon's own recoil, it makes the
// gun jump (2 units/s on a one-kilogram pistol) without throwing the shooter across the arena
// (the README's notes on tuning the fighters give the measurement against the full kick).
constexpr float kWeaponKick = 2;
// Each projectile of a burst kicks the weapon once more.
constexpr float kBurstKick = 3;
constexpr float kBurstInterval = 0.05f;
// A spread shot throws the whole fighter back: the holder's recoil times this, on its main body.
constexpr float kFanBodyKick = 20;
// The projectiles of a fan lie this many degrees apart.
constexpr float kFanStep = 10;
// A grenade is lobbed: on top of its own speed it gets this impulse along the barrel.
constexpr float kGrenadeLob = 15;

float Power(float base, int level) { return std::pow(base, static_cast<float>(level)); }
}  // namespace

RB_REFLECT(Weapon, HeldWeapon) {
    t.Field("id", &Weapon::id);
    t.Field("itemName", &Weapon::itemName);
    t.Field("priceCoin", &Weapon::priceCoin);
    t.Field("baseAmmo", &Weapon::baseAmmo);
    t.Field("upgradeAmmo", &Weapon::upgradeAmmo);
    t.Field("sprName", &Weapon::sprName);
    t.Field("Level", &Weapon::Level);
    t.Field("damage", &Weapon::damage);
    t.Field("shootCooldown", &Weapon::shootCooldown);
    t.Field("recoilForce", &Weapon::recoilForce);
    t.Field("spread", &Weapon::spread);
    t.Field("attackType", &Weapon::attackType);
    t.Field("muzzleTransform", &Weapon::muzzleTransform);
    t.Field("bulletTemplate", &Weapon::bulletTemplate);
    t.Field("grenadeTemplate", &Weapon::grenadeTemplate);
    t.Field("muzzleFlash", &Weapon::muzzleFlash);
    t.Field("multipleShotCount", &Weapon::multipleShotCount);
    t.Field("burstShotCount", &Weapon::burstShotCount);
    t.Field("shootSound", &Weapon::shootSound);
    t.Op("SetLevel", &Weapon::SetLevel);
    t.Op("DropAndDestroy", &Weapon::DropAndDestroy);
}

void Weapon::Awake() {
    AudioSource* s = gameObject()->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->loop = false;
    source = s;
    cols.clear();
    for (Collider* c : GetComponentsInChildren<Collider>(true)) cols.emplace_back(c);
    if (Rigidbody* b = body()) b->passClass |= kPassClass;
    if (Renderer* r = GetComponentInChildren<Renderer>(true)) {
        r->sortingLayerName = kSortingLayer;
        r->sortingOrder = kSortingOrder;
    }
}

void Weapon::Start() {
    if (Rigidbody* b = body()) b->maxAngularVelocity = kMaxSpin;
    currentAmmo = MaxAmmo();
}

void Weapon::Update() {
    sinceShoot += Time::deltaTime();
    canShoot = WeaponShootCooldown() < sinceShoot;
}

void Weapon::FixedUpdate() {
    if (!owner || !owner->aimHelper || !owner->aimHelper->aimTarget) return;
    Rigidbody* b = body();
    if (!b) return;
    float s = owner->aimHelper->aimTarget->localPosition().z >= 0 ? 1.0f : -1.0f;
    Vector3 r = transform()->right();
    Vector3 u = Vector3::Cross(-s * r, -Vector3::right());
    Vector3 up = transform()->up();
    float a = Vector3::Angle(up, u);
    b->AddTorque(Vector3::Cross(up, u) * a * kUprightTorque, ForceMode::Acceleration);
}

bool Weapon::Shoot(Vector3 /*target*/) {
    if (!canShoot || currentAmmo < 1) return false;
    if (source && !shootSound.empty() && PersistenData::Sound()) source->PlayOneShot(shootSound);
    if (muzzleFlash) muzzleFlash->Play();
    switch (attackType) {
        case Weapon_Attack_Type::Single: --currentAmmo; SingleShoot(); break;
        case Weapon_Attack_Type::Multiple: --currentAmmo; MultipleShoot(multipleShotCount); break;
        case Weapon_Attack_Type::Burst:
            // The whole burst is paid at once, even past the last shot.
            currentAmmo -= burstShotCount;
            StartRoutine(coroBurstShot(burstShotCount), "coroBurstShot");
            break;
        case Weapon_Attack_Type::Grenade: --currentAmmo; GrenadeShoot(); break;
        case Weapon_Attack_Type::Bounce: --currentAmmo; BounceShoot(); break;
        default: Debug::LogWarning("Why here?"); break;
    }
    sinceShoot = 0;
    if (currentAmmo <= 0) DropAndDestroy();
    return true;
}

void Weapon::DropAndDestroy() {
    if (owner)
        if (auto* f = owner->GetComponentInChildren<CharacterFighting>(true)) f->DropWeapon();
    Destroy(gameObject(), kRemoveAfterLastShot);
}

Vector3 Weapon::MuzzleForward() const { return (muzzleTransform ? muzzleTransform.get() : transform())->forward(); }

Bullet* Weapon::MakeProjectile(const Bullet* tpl) {
    if (!tpl) return nullptr;
    Transform* m = muzzleTransform ? muzzleTransform.get() : transform();
    return Instantiate(tpl, m->position(), m->rotation());
}

void Weapon::SingleShoot() {
    Bullet* b = MakeProjectile(bulletTemplate.get());
    if (b) {
        if (spread != 0) b->transform()->Rotate({Random::Range(-spread, spread), 0, 0});
        b->SetBullet(WeaponDamage(), owner.get());
    }
    RecoilForce();
}

void Weapon::MultipleShoot(int count) {
    RecoilForce();
    // The fan starts ⌊n/2⌋ steps to one side and walks across, so an even count leans that way.
    for (int k = 0; k < count; ++k) {
        Bullet* b = MakeProjectile(bulletTemplate.get());
        if (!b) continue;
        b->SetBullet(WeaponDamage(), owner.get());
        b->transform()->Rotate({-kFanStep * static_cast<float>(count / 2) + kFanStep * static_cast<float>(k), 0, 0});
    }
    if (owner && owner->mainRig) owner->mainRig->AddForce(-MuzzleForward() * WeaponRecoilForce() * kFanBodyKick, ForceMode::Impulse);
}

Routine Weapon::coroBurstShot(int count) {
    RecoilForce();
    for (int i = 0; i < count; ++i) {
        if (Rigidbody* b = body()) b->AddForce(-MuzzleForward() * kBurstKick, ForceMode::Impulse);
        // The holder of this moment: a burst that emptied the weapon goes on from the dropped weapon.
        if (Bullet* p = MakeProjectile(bulletTemplate.get())) p->SetBullet(WeaponDamage(), owner.get());
        co_await Wait(kBurstInterval);
    }
}

void Weapon::GrenadeShoot() {
    if (Bullet* g = MakeProjectile(grenadeTemplate.get())) {
        g->SetBullet(WeaponDamage(), owner.get());
        if (Rigidbody* b = g->body()) {
            b->useGravity = true;
            b->AddForce(g->transform()->forward() * kGrenadeLob, ForceMode::Impulse);
        }
    }
    RecoilForce();
}

void Weapon::BounceShoot() {
    if (Bullet* b = MakeProjectile(bulletTemplate.get())) b->SetBullet(WeaponDamage(), owner.get());
    RecoilForce();
}

void Weapon::RecoilForce() {
    Vector3 back = -MuzzleForward();
    if (Rigidbody* b = body()) b->AddForce(back * kWeaponKick, ForceMode::Impulse);
    if (owner && owner->holderRig) owner->holderRig->AddForce(back * WeaponRecoilForce(), ForceMode::Impulse);
}

void Weapon::SetLevel(int level) {
    Level = level;
    currentAmmo = MaxAmmo();
}

int Weapon::MaxAmmo() const {
    long long ammo = static_cast<long long>(baseAmmo) + static_cast<long long>(upgradeAmmo) * Level;
    if (ammo > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (ammo < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(ammo);
}

float Weapon::WeaponDamage() const { return damage * Power(kDamagePerLevel, Level); }
float Weapon::WeaponShootCooldown() const { return shootCooldown * Power(kCooldownPerLevel, Level); }
float Weapon::WeaponRecoilForce() const { return recoilForce * Power(kRecoilPerLevel, Level); }

int Weapon::PriceUpgrade() const {
    float price = std::nearbyint(static_cast<float>(priceCoin) * Power(kPricePerLevel, Level));
    // 2^31 is exact in float; everything from there on is out of range.
    constexpr float kLimit = 2147483648.0f;
    if (!(price < kLimit)) return std::numeric_limits<int>::max();
    if (price < -kLimit) return std::numeric_limits<int>::min();
    return static_cast<int>(price);
}

}  // namespace rb
