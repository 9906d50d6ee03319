// Four 13-body humanoid chains (48 joints) held upright on a floor, stepped at 60 Hz: once through
// the physics facility (a whole frame: FixedUpdate, sync, step, write-back, contact events) and once
// written directly against Bullet (there also 16 and 64 of them, the floor of BM_FightLab/N). Both report the median and 99th percentile of one step; the
// facility's run also reports its median over the bare one ("x_bare").
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/runtime.h"
#include "platform/core.h"
#include "platform/physics.h"

namespace rb {
namespace {

// ---------------------------------------------------------------------------------------------
// The figure: shapes, masses and joints of a fighter (feet at y = 0), as PHYSICS-NOTES.md lists.
// ---------------------------------------------------------------------------------------------

enum class Kind { Sphere, Capsule };
// Both runs build their figures from this one table, so a change here alters both alike and keeps
// them comparable. The span from y0 to y1 is a capsule's whole length, round ends included.
struct PartDef {
    const char* name;
    Kind kind;
    float radius;
    float x, y0, y1;  // capsule from y0 to y1; a sphere's centre at y0
    float mass;
    bool core;        // held on the plane (x locked)
};
// The order of rows matters: kJoints, kTorso and kHip refer to parts by their index here. The
// masses add up to 13.2, which kTotalMass repeats.
constexpr PartDef kParts[] = {
    {"Head", Kind::Sphere, 0.15f, 0, 1.87f, 1.87f, 1.0f, true},
    {"Torso", Kind::Capsule, 0.10f, 0, 1.20f, 1.70f, 3.0f, true},
    {"Hip", Kind::Capsule, 0.10f, 0, 1.00f, 1.20f, 2.0f, true},
    {"UpperArmL", Kind::Capsule, 0.05f, 0.16f, 1.35f, 1.65f, 0.6f, false},
    {"UpperArmR", Kind::Capsule, 0.05f, -0.16f, 1.35f, 1.65f, 0.6f, false},
    {"ForearmL", Kind::Capsule, 0.05f, 0.16f, 1.10f, 1.35f, 0.5f, false},
    {"ForearmR", Kind::Capsule, 0.05f, -0.16f, 1.10f, 1.35f, 0.5f, false},
    {"HandL", Kind::Sphere, 0.06f, 0.16f, 1.04f, 1.04f, 0.3f, false},
    {"HandR", Kind::Sphere, 0.06f, -0.16f, 1.04f, 1.04f, 0.3f, false},
    {"ThighL", Kind::Capsule, 0.06f, 0.08f, 0.50f, 1.00f, 1.2f, false},
    {"ThighR", Kind::Capsule, 0.06f, -0.08f, 0.50f, 1.00f, 1.2f, false},
    {"ShinL", Kind::Capsule, 0.06f, 0.08f, 0.00f, 0.50f, 1.0f, false},
    {"ShinR", Kind::Capsule, 0.06f, -0.08f, 0.00f, 0.50f, 1.0f, false},
};
// Sizes the per-fighter arrays and ends the loops over kParts, so it must equal the number of
// rows.
constexpr int kPartCount = 13;
constexpr int kTorso = 1, kHip = 2;

struct JointDef {
    int child, parent;
    float ax, ay;     // the anchor (x, y)
    float lo, hi;     // bend about x, degrees
    bool knee;        // a spring toward straight
};
// Each part except the hip is a child exactly once, which makes the figure a tree rooted at the
// hip: 12 joints a fighter, 48 for four. Anchors are given in the standing pose, before the
// fighter's z is added.
constexpr JointDef kJoints[] = {
    {0, 1, 0, 1.72f, -15, 15, false},       // neck
    {1, 2, 0, 1.20f, -15, 25, false},       // waist
    {3, 1, 0.16f, 1.65f, -170, 170, false}, // shoulders
    {4, 1, -0.16f, 1.65f, -170, 170, false},
    {5, 3, 0.16f, 1.35f, -140, 0, false},   // elbows
    {6, 4, -0.16f, 1.35f, -140, 0, false},
    {7, 5, 0.16f, 1.10f, -30, 30, false},   // wrists
    {8, 6, -0.16f, 1.10f, -30, 30, false},
    {9, 2, 0.08f, 1.00f, -45, 45, false},   // hips
    {10, 2, -0.08f, 1.00f, -45, 45, false},
    {11, 9, 0.08f, 0.50f, -130, 0, true},   // knees
    {12, 10, -0.08f, 0.50f, -130, 0, true},
};
constexpr int kFighters = 4;
constexpr float kTotalMass = 13.2f;

// The hold: the torso carries 90 % of the figure and is kept at its height and upright, the hip
// upright too, all as accelerations (independent of mass and inertia).
constexpr float kSupport = 0.9f;
// The damping is twice the square root of the gain (2 × √100 = 20, and below 2 × √400 = 40), which
// is critical damping: a free body would return to its place without swinging past it.
constexpr float kHeightGain = 100, kHeightDamping = 20;
constexpr float kUprightGain = 400, kUprightDamping = 40;
// The middle of the torso capsule in the standing pose: (1.20 + 1.70) / 2.
constexpr float kTorsoHeight = 1.45f;

Vector3 HoldAcceleration(Vector3 position, Vector3 velocity, float mass) {
    float a = kSupport * 9.81f * kTotalMass / mass + kHeightGain * (kTorsoHeight - position.y) - kHeightDamping * velocity.y;
    return {0, a, 0};
}
// The cross product is the axis that turns the body's up toward the world's, and its length is the
// sine of the tilt: nothing when upright, 0.5 × 400 = 200 rad/s² at 30 degrees. The damping acts
// on all three axes, so it also slows turning about the vertical.
Vector3 UprightAcceleration(Vector3 up, Vector3 angularVelocity) {
    return Vector3::Cross(up, Vector3::up()) * kUprightGain - angularVelocity * kUprightDamping;
}

struct Timings {
    std::vector<double> us;
    double Median() { return Percentile(0.5); }
    // Sorts a copy, so us stays in the order measured, and takes the sample at the rounded-down
    // rank: of 3000, index 1499 for the median and 2969 for 0.99. Needs at least one sample.
    double Percentile(double q) {
        std::vector<double> v = us;
        std::sort(v.begin(), v.end());
        return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
    }
};
std::vector<double> bareMedians;  // one per run of the bare benchmark (repetitions)
constexpr int kWarmUp = 120;

// Each call of step must advance the simulation by one step. The first kWarmUp calls, two seconds
// at 60 Hz, let the figures settle and are not timed. The samples stay in t, so the caller can use
// the median afterwards.
template <class Step>
void Measure(benchmark::State& state, Step&& step, Timings& t) {
    for (int i = 0; i < kWarmUp; ++i) step();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        step();
        auto end = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        t.us.push_back(seconds * 1e6);
    }
    state.counters["median_us"] = t.Median();
    state.counters["p99_us"] = t.Percentile(0.99);
}

// ---------------------------------------------------------------------------------------------
// Bare Bullet
// ---------------------------------------------------------------------------------------------

// Argument: the number of figures, 3 units apart along one floor (BM_FightLab takes the same
// numbers, so the two stand side by side as the fight grows).
void BM_RagdollChainsBareBullet(benchmark::State& state) {
    const int fighters = static_cast<int>(state.range(0));
    // The same materials: the game's frictions and bouncinesses combine by their average.
    gCalculateCombinedFrictionCallback = [](const btCollisionObject* a, const btCollisionObject* b) -> btScalar {
        return (a->getFriction() + b->getFriction()) * 0.5f;
    };
    gCalculateCombinedRestitutionCallback = [](const btCollisionObject* a, const btCollisionObject* b) -> btScalar {
        return (a->getRestitution() + b->getRestitution()) * 0.5f;
    };
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});
    world.getSolverInfo().m_numIterations = 10;

    btBoxShape floorShape({20, 0.5f, std::max(20.0f, 3.0f * static_cast<float>(fighters))});
    btCollisionObject floor;
    floor.setFriction(0.6f);
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
    world.addCollisionObject(&floor, 1, -1);

    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints;
    std::vector<btRigidBody*> torsos, hips;
    for (int f = 0; f < fighters; ++f) {
        float z = -4.5f + 3.0f * static_cast<float>(f);
        // A figure does not collide with itself; neighbours stand too far apart to touch, so four
        // groups in turn are enough.
        int group = 1 << (9 + f % kFighters);
        btRigidBody* parts[kPartCount];
        btVector3 centres[kPartCount];
        for (int p = 0; p < kPartCount; ++p) {
            const PartDef& d = kParts[p];
            btCollisionShape* s;
            float inscribed;
            if (d.kind == Kind::Sphere) {
                s = new btSphereShape(d.radius);
                centres[p] = {d.x, d.y0, z};
                inscribed = d.radius;
            } else {
                float length = d.y1 - d.y0;
                s = new btCapsuleShape(d.radius, std::max(0.0f, length - 2 * d.radius));
                centres[p] = {d.x, (d.y0 + d.y1) * 0.5f, z};
                inscribed = d.radius;
            }
            shapes.emplace_back(s);
            btVector3 inertia;
            s->calculateLocalInertia(d.mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(d.mass, nullptr, s, inertia);
            auto* b = new btRigidBody(info);
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), centres[p]));
            b->setDamping(0, 1 - std::pow(1 - 0.05f / 60.0f, 60.0f));
            b->setCcdMotionThreshold(inscribed);
            b->setCcdSweptSphereRadius(0.8f * inscribed);
            b->setFriction(0.6f);
            if (d.core) b->setLinearFactor({0, 1, 1});
            b->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(b, group, -1 & ~group);
            bodies.emplace_back(b);
            parts[p] = b;
        }
        for (const JointDef& j : kJoints) {
            btVector3 anchor(j.ax, j.ay, z);
            btTransform inChild(btMatrix3x3::getIdentity(), anchor - centres[j.child]);
            btTransform inParent(btMatrix3x3::getIdentity(), anchor - centres[j.parent]);
            auto* c = new btGeneric6DofSpring2Constraint(*parts[j.child], *parts[j.parent], inChild, inParent, RO_XYZ);
            for (int i = 0; i < 6; ++i) c->setLimit(i, 0, 0);
            c->setLimit(3, j.lo * SIMD_RADS_PER_DEG, j.hi * SIMD_RADS_PER_DEG);
            if (j.knee) {
                c->enableSpring(3, true);
                c->setStiffness(3, 40);
                c->setDamping(3, 5);
                c->setEquilibriumPoint(3, 0);
            }
            world.addConstraint(c, true);
            joints.emplace_back(c);
        }
        torsos.push_back(parts[kTorso]);
        hips.push_back(parts[kHip]);
    }
    const float dt = 1.0f / 60.0f;
    auto step = [&]() {
        for (int f = 0; f < fighters; ++f) {
            btRigidBody* t = torsos[static_cast<std::size_t>(f)];
            btVector3 p = t->getCenterOfMassPosition(), v = t->getLinearVelocity();
            Vector3 a = HoldAcceleration({p.x(), p.y(), p.z()}, {v.x(), v.y(), v.z()}, 3.0f);
            t->applyCentralForce(btVector3(a.x, a.y, a.z) * t->getMass());
            for (btRigidBody* b : {t, hips[static_cast<std::size_t>(f)]}) {
                btVector3 up = b->getWorldTransform().getBasis().getColumn(1);
                btVector3 w = b->getAngularVelocity();
                Vector3 alpha = UprightAcceleration({up.x(), up.y(), up.z()}, {w.x(), w.y(), w.z()});
                b->setAngularVelocity(w + btVector3(alpha.x, alpha.y, alpha.z) * b->getAngularFactor() * dt);
            }
        }
        world.stepSimulation(dt, 0, dt);
    };
    Timings t;
    Measure(state, step, t);
    if (fighters == kFighters) bareMedians.push_back(t.Median());
    for (auto& c : joints) world.removeConstraint(c.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&floor);
}

// ---------------------------------------------------------------------------------------------
// Through the facility
// ---------------------------------------------------------------------------------------------

// The game side of the hold: what the posture components will do each physics step.
class BenchHold : public Component {
    RB_TYPE(BenchHold)
public:
    Ref<Rigidbody> torso, hip;
    // The counterpart of the loop in the bare run's step. Acceleration mode takes both results as
    // they are, without multiplying by mass or inertia here.
    void FixedUpdate() override {
        Rigidbody* t = torso.get();
        t->AddForce(HoldAcceleration(t->worldCenterOfMass(), t->velocity(), t->mass), ForceMode::Acceleration);
        for (Rigidbody* b : {t, hip.get()})
            b->AddTorque(UprightAcceleration(b->transform()->up(), b->angularVelocity()), ForceMode::Acceleration);
    }
};
RB_REFLECT(BenchHold, Component) {
    t.Field("torso", &BenchHold::torso);
    t.Field("hip", &BenchHold::hip);
}

void BuildFighter(int f, CollisionDetectionMode mode = CollisionDetectionMode::Continuous) {
    float z = -4.5f + 3.0f * static_cast<float>(f);
    GameObject* root = GameObject::Create("Fighter" + std::to_string(f));
    root->transform()->SetPosition({0, 0, z});
    Rigidbody* parts[kPartCount];
    for (int p = 0; p < kPartCount; ++p) {
        const PartDef& d = kParts[p];
        GameObject* g = GameObject::Create(d.name, root->transform());
        if (d.kind == Kind::Sphere) {
            g->transform()->SetLocalPosition({d.x, d.y0, 0});
            g->AddComponent<SphereCollider>()->radius = d.radius;
        } else {
            g->transform()->SetLocalPosition({d.x, (d.y0 + d.y1) * 0.5f, 0});
            auto* c = g->AddComponent<CapsuleCollider>();
            c->radius = d.radius;
            c->height = d.y1 - d.y0;
        }
        auto* rb = g->AddComponent<Rigidbody>();
        rb->mass = d.mass;
        rb->maxAngularVelocity = 20;
        rb->constraints.freezePositionX = d.core;
        rb->collisionDetectionMode = mode;
        parts[p] = rb;
    }
    for (const JointDef& j : kJoints) {
        Rigidbody* child = parts[j.child];
        auto* cj = child->gameObject()->AddComponent<CharacterJoint>();
        cj->connectedBody = parts[j.parent];
        cj->anchor = child->transform()->InverseTransformPoint({j.ax, j.ay, z});
        cj->axis = {1, 0, 0};
        cj->swingAxis = {0, 1, 0};
        cj->lowTwistLimit.limit = j.lo;
        cj->highTwistLimit.limit = j.hi;
        cj->swing1Limit.limit = 0;
        cj->swing2Limit.limit = 0;
        if (j.knee) {
            cj->springMode = JointSpringMode::TowardRest;
            cj->twistLimitSpring = {40, 5};
        }
    }
    root->SetLayerRecursively(9 + f);
    auto* hold = root->AddComponent<BenchHold>();
    hold->torso = parts[kTorso];
    hold->hip = parts[kHip];
}

void BM_RagdollChains(benchmark::State& state) {
    Runtime::Get().Reset();
    Debug::SetQuiet(true);
    GameObject* floor = GameObject::Create("Floor");
    floor->tag = "Ground";
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
    for (int f = 0; f < kFighters; ++f) BuildFighter(f);
    Timings t;
    Measure(state, [] { Runtime::Get().Frame(1.0 / 60.0); }, t);
    if (!bareMedians.empty()) {
        std::vector<double> v = bareMedians;
        std::sort(v.begin(), v.end());
        state.counters["x_bare"] = t.Median() / v[v.size() / 2];
    }
    // Still standing: the torsos are near their height.
    float lowest = 10;
    for (auto* hold : FindObjectsOfType<BenchHold>()) lowest = std::min(lowest, hold->torso->worldCenterOfMass().y);
    state.counters["lowest_torso"] = lowest;
    Runtime::Get().Reset();
}

// The same figures jumping twice a second (every body thrown up at 12 units/s, as a jump does), so
// that every part moves faster than its own thickness per step: the cost of the swept tests.
// Argument: 1 continuous collision detection (the default), 0 discrete.
void BM_RagdollChainsJumping(benchmark::State& state) {
    Runtime::Get().Reset();
    Debug::SetQuiet(true);
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
    auto mode = state.range(0) ? CollisionDetectionMode::Continuous : CollisionDetectionMode::Discrete;
    for (int f = 0; f < kFighters; ++f) BuildFighter(f, mode);
    std::vector<Rigidbody*> bodies = FindObjectsOfType<Rigidbody>();
    long frame = 0;
    Timings t;
    Measure(state, [&] {
        if (++frame % 30 == 0)
            for (Rigidbody* rb : bodies) rb->AddForce({0, 12, 0}, ForceMode::VelocityChange);
        Runtime::Get().Frame(1.0 / 60.0);
    }, t);
    Runtime::Get().Reset();
}

BENCHMARK(BM_RagdollChainsBareBullet)->Arg(4)->Arg(16)->Arg(64)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RagdollChains)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RagdollChainsJumping)->Arg(1)->Arg(0)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rb
