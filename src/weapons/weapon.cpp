#include "weapons/weapon.h"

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
