// Fighting: unarmed, an attack swings a hand (alternating on the ground) or the left knee (in the
// air) toward the aim target and the limb's CharacterPunch turns a fast contact into damage; armed,
// the weapon is held by a joint on the right hand, steered toward the aim each frame and fired.
#pragma once

#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class AimHelper;
class CharacterInformation;
class CharacterPunch;
class HeldWeapon;

class CharacterFighting : public Component {
    RB_TYPE(CharacterFighting)
public:
    // Scene fields
    Ref<AimHelper> aimHelper;
    float rotationHoldForce = 500;
    float positionHoldForce = 100;
    Ref<Rigidbody> leftHand, rightHand, leftKnee, rightKnee, rightElbow, torso, rightArm;
    Ref<Transform> holdPosition;
    Ref<CharacterInformation> info;
    float punchForce = 0;
    float punchTime = 0.25f;
    AnimationCurve punchCurve;

    // Runtime state
    Ref<HeldWeapon> weapon;
    Ref<ConfigurableJoint> holdWeaponJoint;
    Ref<CharacterPunch> leftHandPunch, rightHandPunch, leftKneePunch;
    float sincePunch = 10;
    bool stopHit = false;     // the swing met something without a body: it ends at the next step
    bool isSwinging = false;  // the swing's curve has started pushing
    bool hitLeft = false;     // the next ground punch is the left hand's
    Event<bool> OnWeaponChange;

    // Every stickman's pick-ups (the daily missions count the player's): raised as a weapon goes
    // into `who`'s hands, before it is fastened. A listener may read the stickman; it must not drop
    // or destroy the weapon.
    static inline Event<CharacterInformation*> OnAnyPickUp;

    bool hasWeapon() const;

    void Awake() override;
    void Update() override;

    void Attack() { BeginAttack(); }
    // Attack, and say whether a punch, kick or shot began.
    bool BeginAttack();
    bool DoPunch();
    bool DoShoot();
    void PickupWeapon(HeldWeapon* w, bool forcePick);
    void DropWeapon();
    int GetWeaponCurrentAmmo() const;
    void SetWeaponLayer(int layer, HeldWeapon* w);
    ConfigurableJoint* AttachHand(Rigidbody* startRig, Rigidbody* endRig);
    void HoldWeaponPosition(Rigidbody* rig, Vector3 position, float force);
    void HoldWeaponRotation(Rigidbody* rig, Vector3 aimDir, float force);

    static constexpr float kPunchEvery = 0.5f;

private:
    Routine DoPunch(Ref<Rigidbody> rig, float multiplier, float timeToPunch, AnimationCurve curve,
                    Ref<CharacterPunch> punchPart);
    Routine FalseIgnorer(float delay, Ref<HeldWeapon> w);
};

}  // namespace rb
