// The physics facility on Bullet: one dynamics world, the state behind each physics component,
// the step (sync in, simulate, sync out, contacts) and the queries. Engine-internal; game code sees
// src/platform/physics.h.
//
// [SECTION] Component state — what each Rigidbody, Collider and Joint keeps next to its Bullet objects.
// [SECTION] PhysicsWorld    — the EngineSystem; members grouped by the file that implements them:
//                             physics_world.cpp (world, step, sync), bodies.cpp, colliders.cpp,
//                             joints.cpp, contacts.cpp, queries.cpp.
//
// Cost rules: the step walks dense vectors of state pointers (no lookups by object), keeps its
// buffers between steps (no allocation in a steady state) and skips bodies that sleep.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/system.h"
#include "platform/physics.h"

namespace rb {

namespace detail {
struct RayHits;

inline btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 Rb(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion Rb(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline bool Finite(const btVector3& v) { return std::isfinite(v.x() + v.y() + v.z()); }

// The world's settings until the game changes them, and their bounds.
// Earth's, in metres per second squared, pulling toward -y.
inline constexpr float kEarthGravity = 9.81f;
// Bullet's own default number of solver passes a step.
inline constexpr int kDefaultSolverIterations = 10;
// A step's cost grows with its passes: this bounds what one setting may cost.
inline constexpr int kMaxSolverIterations = 200;
// Layers are the bits of a 32-bit mask.
inline constexpr int kLayerCount = 32;
// One layer per fighter: a fighter's own parts do not collide with each other, other fighters' do.
inline constexpr int kFirstFighterLayer = 9, kLastFighterLayer = 12;

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule };

// The fields a shape is built from; a change rebuilds it.
struct ShapeKey {
    ShapeKind kind = ShapeKind::Box;
    Vector3 size;     // box size; sphere (radius, 0, 0); capsule (radius, height, direction)
    Vector3 center;
    Vector3 scale;    // lossy scale of the collider's object
    bool operator==(const ShapeKey&) const = default;
};

struct ColliderState {
    Collider* owner = nullptr;
    std::uint32_t slot = 0;  // stable while the component lives: key of pairs and ignores
    int index = -1;          // in PhysicsWorld::colliders_ while in the world
    bool inWorld = false;
    Rigidbody* body = nullptr;  // the body whose shape this is part of, null while static
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // while static
    ShapeKey key;
    float volume = 0;
    float friction = 0, bounciness = 0;  // as applied
    int layer = 0;
    int ignoreCount = 0;
    std::uint32_t queryStamp = 0;
    // Pose of the shape's centre in the body's object frame (position and rotation, no scale), as
    // last built into the body; a child collider that moved relative to its body rebuilds it.
    Vector3 relPos;
    Quaternion relRot;
    Transform* parentSeen = nullptr;  // reparenting re-homes the collider
};

// The settings of a Rigidbody as last applied to Bullet.
struct BodySettings {
    float mass = -1, drag = -1, angularDrag = -1;
    bool useGravity = true, isKinematic = false;
    RigidbodyConstraints constraints;
    CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
    float sleepThreshold = -1;
    bool operator==(const BodySettings&) const = default;
};

struct BodyState {
    Rigidbody* owner = nullptr;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<Collider*> colliders;
    std::vector<JointState*> joints;  // constraints that hold this body (either side)
    int index = -1;                   // in PhysicsWorld::bodies_
    int depth = 0;                    // ancestors: write-back goes parents first
    bool inWorld = false;
    bool kinematic = false;           // as applied
    bool pending = false;             // has accumulated forces
    bool warnedNonFinite = false;
    bool velocitySet = false;         // game code set a velocity since the last step
    bool moveRequested = false;       // MovePosition / MoveRotation since the last step
    bool mixedMaterial = false;
    bool shapeDirty = false;          // a collider joined, left or changed: rebuilt before the step
    bool direct = false;              // the single collider's shape is the body's shape
    btVector3 com{0, 0, 0};           // centre of mass in the object's rotation frame
    btVector3 inertiaPerMass{1, 1, 1};
    float inscribedRadius = 0;        // of the direct shape: sizes the swept test
    BodySettings applied;
    btVector3 force{0, 0, 0}, torque{0, 0, 0}, accel{0, 0, 0}, angAccel{0, 0, 0};
    // Share of the linear and angular velocity each step keeps (1 − drag·dt, at least 0). The
    // world applies it itself: as Bullet's own damping, 1 − keep^(1/dt) rounds to 1 in single
    // precision for a drag above about 15/s at 60 steps a second, and Bullet then stops the body
    // dead every step (a held weapon's angular drag of 20 froze its every turn).
    float keepLinear = 1, keepAngular = 1;
    btVector3 vBefore{0, 0, 0};       // linear velocity as the step began
    btVector3 dvExternal{0, 0, 0};    // velocity change that gravity and forces ask for this step
    btTransform lastGood = btTransform::getIdentity();
    Vector3 pendingVelocity, pendingAngular;  // set before the body joined the world
    unsigned group = 0, mask = 0;
};

// The fields that make a joint; a change re-makes it from the current poses.
struct JointFrameKey {
    ObjectId connected;
    Vector3 anchor, axis, secondary, connectedAnchor;
    bool autoConfigure = true, enableCollision = false;
    bool operator==(const JointFrameKey&) const = default;
};

struct JointState {
    Joint* owner = nullptr;
    int index = -1;  // in PhysicsWorld::joints_
    std::unique_ptr<btGeneric6DofSpring2Constraint> c;
    Rigidbody* self = nullptr;   // while built
    Rigidbody* other = nullptr;  // null: held to the world
    btTransform frameSelf, frameOther;  // joint frames in each object's rotation frame (world for none)
    JointFrameKey key;
    JointTarget want;
    bool softLimits = false;     // an axis whose limit is a spring: toggled each step
    bool warned = false;
};

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// [SECTION] PhysicsWorld
// ---------------------------------------------------------------------------------------------

class PhysicsWorld final : public EngineSystem {
public:
    static PhysicsWorld& Get();
    PhysicsWorld();
    ~PhysicsWorld() override;

    const char* Name() const override { return "physics"; }
    void Simulate(float dt) override;
    void OnReset() override;

    // --- bodies.cpp
    detail::BodyState& StateOf(Rigidbody* b);  // made on first use, out of the world
    void AddBody(Rigidbody* b);
    void RemoveBody(Rigidbody* b);
    void ForgetBody(Rigidbody* b);  // the component is being freed
    void AddForce(Rigidbody* b, Vector3 f, ForceMode mode);
    void AddTorque(Rigidbody* b, Vector3 t, ForceMode mode);
    void AddForceAtPosition(Rigidbody* b, Vector3 f, Vector3 p, ForceMode mode);
    bool RejectNonFinite(Rigidbody* b, bool finite, const char* what);
    detail::BodyState* Live(Rigidbody* b);  // in the world, with a pending kinematic switch applied

    // --- colliders.cpp
    detail::ColliderState& StateOf(Collider* c);  // made on first use
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void ForgetCollider(Collider* c);
    Vector3 ClosestPoint(const Collider* c, Vector3 p) const;

    // --- joints.cpp
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);
    void ForgetJoint(Joint* j);
    float HingeAngle(const Joint* j);

    void AddConstantForce(ConstantForce* f);
    void RemoveConstantForce(ConstantForce* f);

    // --- queries.cpp and the world's settings
    void SyncForQuery();
    bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask);
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask);
    // The ray test both casts share; false when the ray is not a ray.
    bool CastRay(const Ray& ray, float maxDistance, int layerMask, detail::RayHits& cb);
    std::vector<Collider*> OverlapSphere(Vector3 centre, float radius, int layerMask);
    Vector3 gravity() const { return gravity_; }
    void SetGravity(Vector3 g);
    int solverIterations() const { return iterations_; }
    void SetSolverIterations(int n);
    unsigned LayerMask(int layer) const { return matrix_[layer & (detail::kLayerCount - 1)]; }
    int LayerOf(const Collider* c) const { return c->state_ ? c->state_->layer : c->gameObject()->layer(); }
    void SetLayerCollision(int a, int b, bool collide);
    void IgnorePair(Collider* a, Collider* b, bool ignore);
    bool IsIgnored(const Collider* a, const Collider* b) const;
    // Bullet's filters ask these.
    bool ShapesCollide(const btCollisionShape* a, const btCollisionShape* b) const;
    bool ObjectsCollide(const btCollisionObject* a, const btCollisionObject* b) const;

    btDiscreteDynamicsWorld& world() { Ensure(); return *world_; }
    std::size_t bodyCount() const { return bodies_.size(); }

private:
    using BodyState = detail::BodyState;
    using ColliderState = detail::ColliderState;
    using JointState = detail::JointState;
    using BodySettings = detail::BodySettings;

    // physics_world.cpp
    void Ensure();
    void CreateWorld();
    void DestroyWorld();
    void SyncIn();        // settings, moved transforms, shapes, joints: before a step or a query
    void PreTick(float dt);
    void AfterStep(float dt);
    void WriteBack();
    static void PreTickThunk(btDynamicsWorld* w, btScalar dt);

    // bodies.cpp
    void BuildBodyShape(BodyState& s);
    void RebuildBody(BodyState& s);  // shape, mass, filters; out of the world and back
    void ApplySettings(BodyState& s, bool force);
    void ApplyDamping(BodyState& s);
    void ApplyMass(BodyState& s);
    void ApplyContinuous(BodyState& s);

    void UpdateBodyFilter(BodyState& s);
    void PushBodyPose(BodyState& s, bool teleport);
    void RestoreNonFinite(BodyState& s);
    void SortWriteOrder();
    void AttachCollider(BodyState& s, Collider* c);
    Rigidbody* FindBodyFor(const Collider* c, const Rigidbody* except) const;
    btTransform ObjectPose(const Transform* t, const btVector3& com) const;

    // colliders.cpp
    void BuildShape(ColliderState& s);
    void MakeStatic(ColliderState& s);
    void DropStatic(ColliderState& s);
    void PushStaticPose(ColliderState& s);
    void Rehome(Collider* c, const Rigidbody* except);
    void UpdateStaticFilter(ColliderState& s);
    void UpdateBodyMaterial(BodyState& s);
    void WakeAround(const btCollisionObject& o);
    void SyncColliders();
    detail::ShapeKey KeyOf(const Collider* c) const;

    // joints.cpp
    void BuildJoint(JointState& j);
    void DestroyConstraint(JointState& j);
    void ApplyTarget(JointState& j, bool toggleOnly);
    void SyncJoints();
    void ProjectJoints();
    // The body's angular speed down to its maxAngularVelocity.
    static void CapSpin(BodyState& b);
    detail::JointFrameKey FrameKeyOf(const Joint* j) const;

    // contacts.cpp
    struct RawPoint {
        btVector3 onA, onB, normalOnB;  // normal from B toward A
        float distance, impulse;
    };
    struct Touch {
        std::uint64_t key;  // (lower slot << 32) | higher slot
        Collider* a;        // the collider with the lower slot
        Collider* b;
        std::uint32_t first, count;  // in points_
    };
    enum class EventKind : std::uint8_t { Enter, Stay, Exit };
    struct Event {
        EventKind kind;
        Collider* a;
        Collider* b;
        std::uint32_t first, count;
        btVector3 velA, velB;
    };
    struct Departure {  // the other side left the world while touching
        Collider* survivor;
        Collider* departed;
        Rigidbody* departedBody;
    };
    void CollectContacts();
    void GatherTouches();
    void MergeTouchesPerPair();
    void DiffTouches();
    void DeliverContacts();
    void DeliverDepartures();
    void Deliver(EventKind kind, Collider* self, Collider* other, Rigidbody* otherBody,
                 const RawPoint* pts, std::uint32_t count, bool selfIsA, btVector3 relVel);
    void DropPairsOf(ColliderState& s);
    btVector3 VelocityBefore(const Collider* c) const;
    void ResetLayerMatrix();

    // Bullet
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btCompoundShape> emptyShape_;

    // the world's members, dense
    std::vector<BodyState*> bodies_;
    std::vector<BodyState*> writeOrder_;  // dynamic bodies, parents first
    bool orderDirty_ = true;
    std::vector<ColliderState*> colliders_;
    std::vector<JointState*> joints_;
    struct ForceSlot {
        ConstantForce* component;
        Ref<Rigidbody> body;
    };
    std::vector<ForceSlot> constantForces_;
    std::vector<ColliderState*> bySlot_;  // index: slot
    std::vector<std::uint32_t> freeSlots_;
    std::uint32_t nextSlot_ = 1;
    std::uint32_t queryStamp_ = 0;

    // settings
    Vector3 gravity_{0, -detail::kEarthGravity, 0};
    int iterations_ = detail::kDefaultSolverIterations;
    unsigned matrix_[detail::kLayerCount];
    std::unordered_set<std::uint64_t> ignored_;
    float dt_ = 0;  // the step the dampings were computed for
    bool aabbsStale_ = false;
    bool inStep_ = false;

    // contacts
    std::vector<RawPoint> points_;
    std::vector<Touch> touches_, previous_;
    std::vector<Event> events_;
    std::vector<Departure> departures_, delivering_;
    std::vector<ContactPoint> scratch_;
};

}  // namespace rb
