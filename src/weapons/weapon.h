// A pick-up weapon: at once the catalogue's record of a weapon kind (the template the catalogue
// lists) and the live copy that drops into the arena. The upgrade level scales damage, fire rate,
// recoil, ammunition and the upgrade price.
//
// The live weapon is held (CharacterFighting fastens it to a hand), turned upright for the side
// its holder aims at, and fired: Shoot spends ammunition, plays the shot and the muzzle flash and
// makes projectiles at the muzzle in one of five patterns, each with its recoil. The last shot
// drops the weapon and removes it a second later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/core.h"
#include "platform/physics.h"
#include "stickman/held_weapon.h"

namespace rb {

class Bullet;
class CharacterInformation;
class Grenade;
class ParticleSystem;

enum class Weapon_Attack_Type : std::int32_t { Single = 0, Multiple = 1, Burst = 2, Grenade = 3, Bounce = 4 };
RB_ENUM_NAMES(Weapon_Attack_Type, "Single", "Multiple", "Burst", "Grenade", "Bounce")

class Weapon : public HeldWeapon {
    RB_TYPE(Weapon)
public:
    // Scene fields: the record, from the template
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
    Weapon_Attack_Type attackType = Weapon_Attack_Type::Single;
    Ref<Transform> muzzleTransform;  // projectiles start here; its forward axis is the firing direction
    Ref<Bullet> bulletTemplate;      // Single, Multiple, Burst; a BounceBullet for Bounce
    Ref<Grenade> grenadeTemplate;    // the Grenade kind
    Ref<ParticleSystem> muzzleFlash; // played on every shot
    int multipleShotCount = 1;  // projectiles per shot of the Multiple kind
    int burstShotCount = 1;     // projectiles per burst of the Burst kind
    std::string shootSound;     // clip played once per shot

    // Runtime state (the holder's share is HeldWeapon's: owner, currentAmmo, cols, sinceShoot)
    Ref<AudioSource> source;          // made when the object is created; the shots play on it
    bool canShoot = false;            // the cool-down is over; refreshed once a frame

    void Awake() override;
    void Start() override;
    // The cool-down runs held or not.
    void Update() override;
    // While held, the weapon is turned upright for the side its owner aims at.
    void FixedUpdate() override;

    // Fires once when the cool-down is over and a shot is left; true when it fired.
    bool Shoot(Vector3 target) override;
    // The holder lets go and the weapon is removed a second later.
    void DropAndDestroy();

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

private:
    // The firing patterns, used only by Shoot.
    void SingleShoot();
    void MultipleShoot(int count);
    Routine coroBurstShot(int count);
    void GrenadeShoot();
    void BounceShoot();
    // The recoil every trigger pull gives: the weapon kicks back, and so does the holder's arm.
    void RecoilForce();
    // A copy of `tpl` at the muzzle, turned as the muzzle is; the caller arms it.
    Bullet* MakeProjectile(const Bullet* tpl);
    Vector3 MuzzleForward() const;
    // An emptied weapon stays this long after it is dropped, so it is seen to fall away.
    static constexpr float kRemoveAfterLastShot = 1;

public:
    // The pass class of a weapon's body (Rigidbody::passClass): a straight shot goes through a
    // weapon, lying or held, without a touch, so it neither stops short nor shoves it.
    static constexpr std::uint32_t kPassClass = 1u << 0;
};

}  // namespace rb
