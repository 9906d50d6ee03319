// Fighting: unarmed, an attack swings a hand (alternating on the ground) or the left knee (in the
// air) toward the aim target and the limb's CharacterPunch turns a fast contact into damage; armed,
// the weapon is held by a joint on the right hand, steered toward the aim each frame and fired.
#pragma once

#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class CharacterInformation;
class CharacterRotation;
class CharacterPunch;
class Weapon;

// The stickman's aim: a target node the controllers move, and the direction toward it.
class AimHelper : public Component {
    RB_TYPE(AimHelper)
public:
    Ref<Transform> aimTarget;
    Ref<Transform> aimPosition;
    float aimAccuracy = 3;

    // The unit vector from this node to the target.
    Vector3 Value() const;
    void TargetAim(Vector3 targetPosition);
    void JoystickAim(Vector2 value);
};

class CharacterFighting : public Component {
    RB_TYPE(CharacterFighting)
public:
    Ref<AimHelper> aimHelper;
    Ref<Weapon> weapon;
    Ref<ConfigurableJoint> holdWeaponJoint;
    float rotationHoldForce = 500;
    float positionHoldForce = 100;
    Ref<Rigidbody> leftHand, rightHand, leftKnee, rightKnee, rightElbow, torso, rightArm;
    Ref<CharacterPunch> leftHandPunch, rightHandPunch, leftKneePunch;
    Ref<Transform> holdPosition;
    Ref<CharacterInformation> info;
    float sincePunch = 10;
    float punchCD = 0;
    float counter = 0;
    bool stopHit = false;
    bool isSwinging = false;
    float punchForce = 0;
    float punchTime = 0.3f;
    AnimationCurve punchCurve;
    bool hitLeft = false;
    Ref<CharacterRotation> rotation;
    Event<bool> OnWeaponChange;

    bool hasWeapon() const { return static_cast<bool>(weapon); }

    void Awake() override;
    void Update() override;

    void Attack();
    bool DoPunch();
    bool DoShoot();
    void PickupWeapon(Weapon* w, bool forcePick);
    void DropWeapon();
    int GetWeaponCurrentAmmo() const;
    void SetWeaponLayer(int layer, Weapon* w);
    ConfigurableJoint* AttachHand(Rigidbody* startRig, Rigidbody* endRig);
    void HoldWeaponPosition(Rigidbody* rig, Vector3 position, float force);
    void HoldWeaponRotation(Rigidbody* rig, Vector3 aimDir, float force);

    static constexpr float kPunchEvery = 0.5f;

private:
    Routine DoPunch(Ref<Rigidbody> rig, float multiplier, float timeToPunch, AnimationCurve curve,
                    Ref<CharacterPunch> punchPart);
    Routine FalseIgnorer(float delay, Ref<Weapon> w);
};

// A punching limb's hit detector.
class CharacterPunch : public Component {
    RB_TYPE(CharacterPunch)
public:
    Ref<AimHelper> aimHelper;
    Ref<CharacterFighting> fighting;
    Ref<CharacterInformation> info;
    float forceMultiplier = 1;
    bool isSetPunch = false;

    void Awake() override;
    void OnCollisionEnter(const Collision& c) override;

    static constexpr float kMinHitSpeed = 5.0f;
    static constexpr float kHitWindow = 0.2f;
    static constexpr float kBareHandDamage = 20.0f;
};

}  // namespace rb
