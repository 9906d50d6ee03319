// Rigid-body physics in three dimensions, as the game sees it: bodies, colliders, joints, constant
// forces, contact reports and the world queries. The fight stays on the plane x = 0 (see math.h);
// bodies can be held there with Rigidbody::constraints.
//
// [SECTION] Values     — force modes, per-axis locks, joint limits, springs and drives.
// [SECTION] Contacts   — ContactPoint, Collision, RaycastHit.
// [SECTION] Rigidbody  — mass, drag, kinematic and gravity switches, velocities, forces.
// [SECTION] Colliders  — Collider and its box, sphere and capsule shapes.
// [SECTION] Joints     — ConfigurableJoint, CharacterJoint, HingeJoint.
// [SECTION] ConstantForce
// [SECTION] Physics    — gravity, the layer collision matrix, ignored pairs, ray casts, overlaps.
//
// The physics step runs inside every fixed step, right after all FixedUpdate calls:
//  1. settings written since the last step take effect; transforms that game code moved are pushed
//     to their bodies (static and kinematic colliders follow their objects, also when a parent moved);
//  2. joints that are new (or whose bodies came back) take hold, from the poses at that moment;
//  3. continuous forces, accelerations and ConstantForce components act, once per step; drag takes
//     its share and angular speeds meet their caps before the solver starts (an acceleration that
//     asks for more spin than the cap never reaches a joint);
//  4. one simulation step of exactly Time::fixedDeltaTime;
//  5. angular speeds are clamped, bodies with a non-finite state are logged once and put back to
//     rest, dynamic bodies write their poses back (parents first);
//  6. contact events: OnCollisionEnter / Stay / Exit per pair of colliders, to both sides.
// Routines waiting on NextFixedStep() resume after that.
//
// What a contact callback may do: destroy any object (its colliders and bodies leave the world at
// once; events of this step still pending for it are dropped; the other side of each of its
// touching pairs gets OnCollisionExit at the end of this step's events); deactivate objects or
// disable colliders (the same); instantiate (the copy's bodies join the next step); add forces, set
// velocities, make bodies kinematic; run queries. A Collision and its contact points are valid
// during the callback only.
// Contact events go to every component of the receiving objects, enabled or not, so that a
// disabled component can switch itself on in response.
// A collider that leaves the world outside the contact callbacks (destroyed or disabled in Update,
// say) ends its touches too: the other sides get OnCollisionExit at the next step, with collider,
// rigidbody, gameObject and transform null when the departed objects are freed by then.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "math.h"
#include "object.h"
#include "reflect.h"

namespace rb {

class Rigidbody;
class Collider;
class Joint;

namespace detail {
struct BodyState;
struct ColliderState;
struct JointState;
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// [SECTION] Values
// ---------------------------------------------------------------------------------------------

// How AddForce / AddTorque act on a body of mass m during a step of length dt:
//   Force           velocity change F·dt/m, applied by the next step (accumulates until then);
//   Acceleration    velocity change a·dt, mass (and inertia) ignored, applied by the next step;
//   Impulse         velocity change J/m, at once;
//   VelocityChange  velocity change v, mass ignored, at once.
enum class ForceMode : std::int32_t { Force, Acceleration, Impulse, VelocityChange };
RB_ENUM_NAMES(ForceMode, "Force", "Acceleration", "Impulse", "VelocityChange")

// Discrete: overlaps are looked for at the end of each step only. Continuous: a body that moves more
// than half its thickness in one step is swept, so a fast small body cannot pass through a wall.
// A body made of several colliders is always discrete.
enum class CollisionDetectionMode : std::int32_t { Discrete, Continuous };
RB_ENUM_NAMES(CollisionDetectionMode, "Discrete", "Continuous")

// Locks in world axes. The arena's plane x = 0: freezePositionX with freezeRotationY and
// freezeRotationZ keeps a body on it.
struct RigidbodyConstraints {
    RB_RECORD(RigidbodyConstraints)
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    bool operator==(const RigidbodyConstraints&) const = default;
};

enum class ConfigurableJointMotion : std::int32_t { Locked, Limited, Free };
RB_ENUM_NAMES(ConfigurableJointMotion, "Locked", "Limited", "Free")

enum class RotationDriveMode : std::int32_t { XYAndZ, Slerp };
RB_ENUM_NAMES(RotationDriveMode, "XYAndZ", "Slerp")

enum class JointProjectionMode : std::int32_t { None, PositionAndRotation };
RB_ENUM_NAMES(JointProjectionMode, "None", "PositionAndRotation")

// What a character joint's twistLimitSpring (and swingLimitSpring) does:
//   SoftLimit   the limits themselves become springs: free inside them, pulled back beyond them
//               (spring 0 means hard limits);
//   TowardRest  hard limits, plus a spring that pulls the joint toward its starting pose (angle 0).
enum class JointSpringMode : std::int32_t { SoftLimit, TowardRest };
RB_ENUM_NAMES(JointSpringMode, "SoftLimit", "TowardRest")

// An angle limit in degrees (a distance for linear limits) with the rebound at the stop.
struct SoftJointLimit {
    RB_RECORD(SoftJointLimit)
    float limit = 0;
    float bounciness = 0;
    bool operator==(const SoftJointLimit&) const = default;
};

// Stiffness (per radian, or per unit for linear axes) and damping (per radian per second).
struct SoftJointLimitSpring {
    RB_RECORD(SoftJointLimitSpring)
    float spring = 0;
    float damper = 0;
    bool operator==(const SoftJointLimitSpring&) const = default;
};

// A spring-damper drive toward the joint's target; nothing acts while both are 0.
struct JointDrive {
    RB_RECORD(JointDrive)
    float positionSpring = 0;
    float positionDamper = 0;
    bool operator==(const JointDrive&) const = default;
};

// Hinge limits in degrees.
struct JointLimits {
    RB_RECORD(JointLimits)
    float min = 0;
    float max = 0;
    float bounciness = 0;
    bool operator==(const JointLimits&) const = default;
};

// A hinge spring toward targetPosition (degrees).
struct JointSpring {
    RB_RECORD(JointSpring)
    float spring = 0;
    float damper = 0;
    float targetPosition = 0;
    bool operator==(const JointSpring&) const = default;
};

// A hinge motor: targetVelocity in degrees per second, reached with at most `force`.
struct JointMotor {
    RB_RECORD(JointMotor)
    float targetVelocity = 0;
    float force = 0;
    bool operator==(const JointMotor&) const = default;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Contacts
// ---------------------------------------------------------------------------------------------

struct ContactPoint {
    Vector3 point;             // world position, midway between the two surfaces
    Vector3 normal;            // unit, pointing toward the receiving collider
    float separation = 0;      // negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter / Stay / Exit receive. The "other" side is the collider touched; a receiver
// whose collider sits on a child of its body gets the same report on the body's object too.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // its body; null for a static collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;    // the other body's transform, or the collider's when static
    Collider* thisCollider = nullptr;  // the receiving side's collider
    // Velocity of the other side relative to the receiver (other − self), from the velocities the
    // bodies had before the step, so an impact reads its closing speed.
    Vector3 relativeVelocity;
    Vector3 impulse;  // total contact impulse of the step on the receiver
    std::span<const ContactPoint> contacts;  // empty in OnCollisionExit

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts[static_cast<std::size_t>(i)]; }
};

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, if any
    Transform* transform() const;    // the body's transform, else the collider's
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Rigidbody
// ---------------------------------------------------------------------------------------------

// A simulated body. Its shape is made of the colliders on its object and on child objects that have
// no body of their own (a compound shape); its centre of mass is their volume-weighted centre.
// Settings fields are scene data: written at run time they take effect at the next physics step.
// Live state (velocity, position) goes through the methods.
class Rigidbody final : public Component {
    RB_TYPE(Rigidbody)
public:
    float mass = 1;
    float drag = 0;            // per second: each step v ← v · max(0, 1 − drag · dt)
    float angularDrag = 0.05f; // the same for the angular velocity
    bool useGravity = true;
    bool isKinematic = false;  // moved only by its transform; pushes dynamic bodies, is never pushed
    float maxAngularVelocity = 7;  // rad/s, enforced before the solver and after every step
    RigidbodyConstraints constraints;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Continuous;
    // Mass-normalised kinetic energy below which a body left alone for 2 s falls asleep; any force,
    // velocity change or touch by a moving body wakes it. 0 keeps it awake.
    float sleepThreshold = 0.005f;
    // Kinds of bodies that go through each other whatever their layers, as bits: this body passes
    // every body whose passClass shares a bit with its passes, and is passed by every body whose
    // passes share a bit with its passClass (a shot passes weapons, for one). Set in code (Awake),
    // not in scene data; 0, the default, passes nothing. The solver never sees such a pair, so
    // neither is pushed or slowed, and neither gets a contact.
    std::uint32_t passClass = 0;
    std::uint32_t passes = 0;

    Rigidbody();
    ~Rigidbody() override;

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;  // rad/s, world axes
    void SetAngularVelocity(Vector3 w);
    // The pose of the body's object as the simulation has it; setting it teleports the body and
    // moves the object.
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    // For kinematic bodies: move there during the next step, pushing what is in the way.
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);
    Vector3 worldCenterOfMass() const;
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
    // A push away from `centre`, falling linearly from `force` at the centre to 0 at `radius`
    // (radius 0: full force at any distance), measured to the body's closest point. The direction
    // is taken from a point `upwardsModifier` below the centre, so a positive value lifts.
    void AddExplosionForce(float force, Vector3 centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnDetach() override;

private:
    friend struct detail::BodyState;
    friend class PhysicsWorld;
    detail::BodyState* state_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Colliders
// ---------------------------------------------------------------------------------------------

// A shape on an object. With a Rigidbody on its object or on a parent it is part of that body;
// otherwise it is static geometry that follows its object when the object is moved. Its collision
// layer is its object's layer. Enable / disable adds it to and removes it from the world.
class Collider : public Component {
    RB_TYPE(Collider)
public:
    Vector3 center;          // in the object's local space
    float friction = 0.6f;   // combined with the other side's by their average
    float bounciness = 0;    // 0 … 1, combined by the average

    ~Collider() override;
    Rigidbody* attachedRigidbody() const;
    // The point of the shape nearest to `worldPoint` (the point itself when inside).
    Vector3 ClosestPoint(Vector3 worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider();
    void OnDetach() override;

private:
    friend struct detail::ColliderState;
    friend class PhysicsWorld;
    detail::ColliderState* state_ = nullptr;
};

class BoxCollider final : public Collider {
    RB_TYPE(BoxCollider)
public:
    Vector3 size{1, 1, 1};
};

class SphereCollider final : public Collider {
    RB_TYPE(SphereCollider)
public:
    float radius = 0.5f;
};

class CapsuleCollider final : public Collider {
    RB_TYPE(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2;   // end to end, caps included
    int direction = 1;  // the long axis: 0 = x, 1 = y, 2 = z
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Joints
// ---------------------------------------------------------------------------------------------

namespace detail {
// What a joint asks of the solver, filled from a joint component's fields; axes 0–2 are linear
// along the joint frame's x, y, z, axes 3–5 the rotations about them (radians).
struct JointAxis {
    ConfigurableJointMotion motion = ConfigurableJointMotion::Locked;
    float lo = 0, hi = 0;  // while Limited
    float bounce = 0;
    enum class Spring : std::uint8_t { None, Drive, SoftLimit } spring = Spring::None;
    float stiffness = 0, damping = 0, target = 0;
    float motorVelocity = 0, motorForce = 0;  // motor on when motorForce > 0
    bool operator==(const JointAxis&) const = default;
};
struct JointTarget {
    JointAxis axes[6];
    Quaternion targetRotation;  // drives of axes 3–5 toward this, when they have one
    bool projectPosition = false, projectRotation = false;
    float projectionDistance = 0, projectionAngle = 0;
    bool operator==(const JointTarget&) const = default;
};
}  // namespace detail

// A joint holds this object's Rigidbody to `connectedBody` (to a fixed point in the world when
// that is empty). It takes hold at the physics step after it is enabled, from the poses the two
// bodies have at that moment; angles are those of this body relative to the connected one, about
// the joint's axes. Limits, springs and drives may be changed at run time (they apply at the next
// step); changing the anchors, axes or connected body re-makes the joint from the current poses.
// The joint lets go while either body is out of the world.
class Joint : public Component {
    RB_TYPE(Joint)
public:
    Ref<Rigidbody> connectedBody;
    Vector3 anchor;                  // in this object's local space
    Vector3 axis{1, 0, 0};           // the primary axis, local
    // On: connectedAnchor is computed when the joint takes hold (and written back here).
    bool autoConfigureConnectedAnchor = true;
    Vector3 connectedAnchor;         // in the connected object's local space (world when none)
    bool enableCollision = false;    // between the two joined bodies

    ~Joint() override;
    Rigidbody* body() const;         // this object's body

    void OnEnable() override;
    void OnDisable() override;

protected:
    Joint() = default;
    void OnDetach() override;
    virtual Vector3 SecondaryAxis() const { return {0, 1, 0}; }
    virtual void Describe(detail::JointTarget& want) const = 0;

private:
    friend struct detail::JointState;
    friend class PhysicsWorld;
    detail::JointState* state_ = nullptr;
};

// Every linear and angular motion locked, limited or free, with position and rotation drives.
// Linear limits are per axis (a box of half-size linearLimit.limit). With projection on, a body
// whose anchor has drifted more than projectionDistance from the connected anchor (or turned more
// than projectionAngle degrees, when all rotations are locked) is moved back after the step.
class ConfigurableJoint final : public Joint {
    RB_TYPE(ConfigurableJoint)
public:
    Vector3 secondaryAxis{0, 1, 0};
    ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
    SoftJointLimit linearLimit;
    SoftJointLimit lowAngularXLimit;
    SoftJointLimit highAngularXLimit;
    SoftJointLimit angularYLimit;  // ± this; below 90 degrees
    SoftJointLimit angularZLimit;  // ± this
    JointDrive xDrive, yDrive, zDrive;
    Vector3 targetPosition;        // of the anchor, in the joint frame
    RotationDriveMode rotationDriveMode = RotationDriveMode::XYAndZ;
    JointDrive angularXDrive, angularYZDrive, slerpDrive;
    Quaternion targetRotation;     // of this body relative to its starting pose, joint frame
    JointProjectionMode projectionMode = JointProjectionMode::None;
    float projectionDistance = 0.005f;
    float projectionAngle = 5;

protected:
    Vector3 SecondaryAxis() const override { return secondaryAxis; }
    void Describe(detail::JointTarget& want) const override;
};

// A ball joint with a twist range about `axis` and swing ranges about `swingAxis` (swing1, under
// 90 degrees) and about axis × swingAxis (swing2). A swing limit of 0 locks that swing.
class CharacterJoint final : public Joint {
    RB_TYPE(CharacterJoint)
public:
    Vector3 swingAxis{0, 1, 0};
    SoftJointLimit lowTwistLimit{-20, 0};
    SoftJointLimit highTwistLimit{70, 0};
    SoftJointLimit swing1Limit{40, 0};
    SoftJointLimit swing2Limit{40, 0};
    SoftJointLimitSpring twistLimitSpring;
    SoftJointLimitSpring swingLimitSpring;
    JointSpringMode springMode = JointSpringMode::SoftLimit;
    bool enableProjection = false;
    float projectionDistance = 0.005f;
    float projectionAngle = 5;

protected:
    Vector3 SecondaryAxis() const override { return swingAxis; }
    void Describe(detail::JointTarget& want) const override;
};

// One rotation about `axis`, optionally limited, sprung and motorised.
class HingeJoint final : public Joint {
    RB_TYPE(HingeJoint)
public:
    bool useLimits = false;
    JointLimits limits;
    bool useSpring = false;
    JointSpring spring;
    bool useMotor = false;
    JointMotor motor;

    float angle() const;  // degrees, this body relative to the connected one
protected:
    void Describe(detail::JointTarget& want) const override;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] ConstantForce
// ---------------------------------------------------------------------------------------------

// Pushes this object's Rigidbody every step while enabled, as continuous forces (ForceMode::Force);
// the relative ones are in the body's local axes.
class ConstantForce final : public Component {
    RB_TYPE(ConstantForce)
public:
    Vector3 force;
    Vector3 relativeForce;
    Vector3 torque;
    Vector3 relativeTorque;

    ~ConstantForce() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnDetach() override;

private:
    friend class PhysicsWorld;
    int slot_ = -1;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Physics
// ---------------------------------------------------------------------------------------------

class Physics {
public:
    static constexpr int AllLayers = -1;
    // The layer of a fallen fighter's bodies: they lie on the stage and meet what lies or flies
    // loose on it, but not the fighters' layers nor each other, so nobody is held down by a corpse.
    static constexpr int FallenFighterLayer = 14;

    static Vector3 gravity();  // (0, −9.81, 0) by default
    static void SetGravity(Vector3 g);
    // Solver passes per step (10 by default); more makes joints stiffer and costs time.
    static int solverIterations();
    static void SetSolverIterations(int n);

    // The layer collision matrix. By default everything collides except each fighter layer (9–12)
    // with itself.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // The layers that `layer` collides with, as a mask.
    static int GetLayerCollisionMask(int layer);
    // One pair of colliders; kept while both exist.
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider* a, const Collider* b);

    // The nearest collider on a layer in `layerMask` along the ray, within maxDistance. A ray that
    // starts inside a collider does not hit that collider.
    static bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity, int layerMask = AllLayers);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = AllLayers);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = AllLayers);
    // Every collider along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                              int layerMask = AllLayers);
    // Every collider on a layer in `layerMask` that overlaps or touches the sphere.
    static std::vector<Collider*> OverlapSphere(Vector3 centre, float radius, int layerMask = AllLayers);
};

}  // namespace rb
