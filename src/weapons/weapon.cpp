#include "weapons/weapon.h"

#include "platform/render.h"
#include "stickman/character_fighting.h"
#include "stickman/character_information.h"

#include <cmath>
#include <limits>

namespace rb {

RB_REFLECT(Weapon, Component) {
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
    t.Field("multipleShotCount", &Weapon::multipleShotCount);
    t.Field("burstShotCount", &Weapon::burstShotCount);
    t.Op("SetLevel", &Weapon::SetLevel);
}

void Weapon::Awake() {
    AudioSource* s = gameObject()->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->loop = false;
    source = s;
    cols.clear();
    for (Collider* c : GetComponentsInChildren<Collider>(true)) cols.emplace_back(c);
    // Weapons draw over the fighters.
    if (Renderer* r = GetComponentInChildren<Renderer>(true)) {
        r->sortingLayerName = "Top";
        r->sortingOrder = 100;
    }
}

void Weapon::Start() {
    if (Rigidbody* b = body()) b->maxAngularVelocity = 15;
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
    b->AddTorque(Vector3::Cross(up, u) * a * 500.0f, ForceMode::Acceleration);
}

namespace {
float Power(float base, int level) { return std::pow(base, static_cast<float>(level)); }
}  // namespace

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

float Weapon::WeaponDamage() const { return damage * Power(1.03f, Level); }
float Weapon::WeaponShootCooldown() const { return shootCooldown * Power(0.97f, Level); }
float Weapon::WeaponRecoilForce() const { return recoilForce * Power(0.98f, Level); }

int Weapon::PriceUpgrade() const {
    float price = std::nearbyint(static_cast<float>(priceCoin) * Power(1.25f, Level));
    // 2^31 is exact in float; everything from there on is out of range.
    constexpr float kLimit = 2147483648.0f;
    if (!(price < kLimit)) return std::numeric_limits<int>::max();
    if (price < -kLimit) return std::numeric_limits<int>::min();
    return static_cast<int>(price);
}

}  // namespace rb
