// What a stickman holds in its right hand, as the stickman sees it: CharacterFighting fastens it to
// the hand, steers it toward the aim and pulls its trigger; a free one touched by a body part is
// picked up. What a shot does (projectiles, recoil, ammunition by level) is the weapon's own
// (weapons/weapon.h derives from this), so the stickman folder never reaches the weapons folder.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class CharacterInformation;

class HeldWeapon : public Component {
    RB_TYPE(HeldWeapon)
public:
    // Runtime state, shared by the holder and the weapon
    Ref<CharacterInformation> owner;  // the holding stickman; empty while the weapon lies free
    int currentAmmo = 0;              // shots left
    std::vector<Ref<Collider>> cols;  // every collider of the tree, moved between layers by the holder
    float sinceShoot = 0;             // seconds since the last shot (or since the weapon was made)

    // The weapon object's own rigid body.
    Rigidbody* body() const { return GetComponent<Rigidbody>(); }

    // Fires once when the cool-down is over and a shot is left; true when it fired. The direction
    // is the muzzle's forward axis: the target only tells where the holder aims. May make objects
    // (projectiles) and push the holder (recoil); never destroys the holder.
    virtual bool Shoot(Vector3 target) = 0;
};

}  // namespace rb
