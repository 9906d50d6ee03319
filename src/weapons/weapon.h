// A pick-up weapon: at once the catalogue's record of a weapon kind (the template the catalogue
// lists) and the live copy that drops into the arena. The upgrade level scales damage, fire rate,
// recoil, ammunition and the upgrade price.
//
// This file holds the record: the authored fields, the level and the levelled values. The live
// behaviour (cool-down timer, the upright turn while held, Shoot and the five firing patterns,
// recoil and DropAndDestroy) joins this class once projectiles and bodies exist; its fields are
// marked below where they go.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio.h"
#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class CharacterInformation;

enum class Weapon_Attack_Type : std::int32_t { Single = 0, Multiple = 1, Burst = 2, Grenade = 3, Bounce = 4 };
RB_ENUM_NAMES(Weapon_Attack_Type, "Single", "Multiple", "Burst", "Grenade", "Bounce")

class Weapon : public Component {
    RB_TYPE(Weapon)
public:
    // --- record, from the template
    int id = 0;                 // catalogue identifier; spawners look templates up by it
    std::string itemName;       // shop name
    int priceCoin = 0;          // coin price at level 0; 0 or less: not sold for coins
    int baseAmmo = 1;           // shots at level 0
    int upgradeAmmo = 0;        // extra shots per level
    std::string sprName;        // interface picture
    int Level = 0;              // upgrade level of this copy; set by SetLevel
    float damage = 0;           // base damage of one projectile
    float shootCooldown = 1;    // base seconds between two shots
    float recoilForce = 0;      // base recoil impulse on the holder
    float spread = 0;           // degrees, half-width of the Single kind's random deviation
    float sinceShoot = 0;       // runtime: seconds since the last shot
    Weapon_Attack_Type attackType = Weapon_Attack_Type::Single;
    bool canShoot = false;      // runtime: the cool-down is over
    Ref<Transform> muzzleTransform;  // projectiles start here; its forward axis is the firing direction
    // (firing) bulletTemplate, grenadeTemplate go here.
    Ref<CharacterInformation> owner;  // the holding stickman; empty while the weapon lies free
    int currentAmmo = 0;        // runtime: shots left
    // (firing) muzzleFlash goes here.
    int multipleShotCount = 1;  // projectiles per shot of the Multiple kind
    int burstShotCount = 1;     // projectiles per burst of the Burst kind
    Ref<AudioSource> source;    // made when the object is created
    // (firing) shootSound goes here.
    std::vector<Ref<Collider>> cols;  // every collider of the tree, moved between layers by the holder

    // The weapon object's own rigid body.
    Rigidbody* body() const { return GetComponent<Rigidbody>(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    // While held, the weapon is turned upright for the side its owner aims at.
    void FixedUpdate() override;

    // Level = level, then a full magazine for it. Any level is accepted: the shop shows an unowned
    // weapon at level -1.
    void SetLevel(int level);

    // --- levelled values; powers and products in single precision
    // baseAmmo + upgradeAmmo × Level, held inside the 32-bit range for absurd stored levels.
    int MaxAmmo() const;
    float WeaponBaseDamage() const { return damage; }
    float WeaponDamage() const;
    float WeaponBaseShootCooldown() const { return shootCooldown; }
    float WeaponShootCooldown() const;
    float WeaponBaseRecoilForce() const { return recoilForce; }
    float WeaponRecoilForce() const;
    // priceCoin × 1.25^Level rounded half to even; a price past the 32-bit range (around level 90
    // for a price in the thousands) stays at the largest integer rather than wrapping.
    int PriceUpgrade() const;
    bool CanBuyWithCoin() const { return priceCoin > 0; }
};

}  // namespace rb
