// The world, its filters and the step: sync in, simulate, sync out, contacts.
#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "platform/debug.h"

namespace rb {

using detail::Bt;
using detail::Rb;

namespace {

// An external kick slower than a micrometre per second (squared here) is none.
constexpr btScalar kNoKickSq = btScalar(1e-12);

// Layer matrix and "one side must be dynamic" at the broadphase: pairs that can never touch are
// never made.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return !(a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject());
    }
};

// Every narrowphase pair, and Bullet's own swept (continuous) tests, ask the dispatcher; ignored
// collider pairs are refused here so that the sweeps honour them too.
class FilteringDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsCollision(a, b) && PhysicsWorld::Get().ObjectsCollide(a, b);
    }
};

bool ChildPairCallback(const btCollisionShape* a, const btCollisionShape* b) {
    return PhysicsWorld::Get().ShapesCollide(a, b);
}

// The game's materials combine by the average of the two sides.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

}  // namespace

EngineSystem& PhysicsFacility() { return PhysicsWorld::Get(); }

PhysicsWorld& PhysicsWorld::Get() {
    static PhysicsWorld w;
    return w;
}

PhysicsWorld::PhysicsWorld() { ResetLayerMatrix(); }

void PhysicsWorld::ResetLayerMatrix() {
    for (unsigned& m : matrix_) m = ~0u;
    for (int l = detail::kFirstFighterLayer; l <= detail::kLastFighterLayer; ++l) matrix_[l] &= ~(1u << l);
    constexpr int fallen = Physics::FallenFighterLayer;
    for (int l = detail::kFirstFighterLayer; l <= detail::kLastFighterLayer; ++l) SetLayerCollision(l, fallen, false);
    SetLayerCollision(fallen, fallen, false);
}

PhysicsWorld::~PhysicsWorld() { DestroyWorld(); }

void PhysicsWorld::Ensure() {
    if (!world_) CreateWorld();
}

void PhysicsWorld::CreateWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<FilteringDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    filter_ = std::make_unique<PairFilter>();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(Bt(gravity_));
    world_->getSolverInfo().m_numIterations = iterations_;
    // Bodies that sleep and static geometry keep their boxes; moved statics are updated one by one.
    world_->setForceUpdateAllAabbs(false);
    world_->setInternalTickCallback(&PhysicsWorld::PreTickThunk, this, true);
    emptyShape_ = std::make_unique<btCompoundShape>();
    // Room for a busy match: the contact buffers then never grow while it runs.
    points_.reserve(1024);
    touches_.reserve(512);
    previous_.reserve(512);
    events_.reserve(512);
    scratch_.reserve(64);
    departures_.reserve(32);
    delivering_.reserve(32);
    gCompoundChildShapePairCallback = &ChildPairCallback;
    gCompoundCompoundChildShapePairCallback = &ChildPairCallback;
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    gContactAddedCallback = [](btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                               const btCollisionObjectWrapper* w1, int, int) -> bool {
        // Bodies whose colliders differ in material: each point takes its own child's.
        auto material = [](const btCollisionObjectWrapper* w, btScalar& f, btScalar& r) {
            f = w->getCollisionObject()->getFriction();
            r = w->getCollisionObject()->getRestitution();
            if (auto* c = static_cast<Collider*>(w->getCollisionShape()->getUserPointer())) {
                f = c->friction;
                r = c->bounciness;
            }
        };
        btScalar f0, r0, f1, r1;
        material(w0, f0, r0);
        material(w1, f1, r1);
        cp.m_combinedFriction = (f0 + f1) * 0.5f;
        cp.m_combinedRestitution = (r0 + r1) * 0.5f;
        return true;
    };
    dt_ = 0;
}

void PhysicsWorld::DestroyWorld() {
    if (!world_) return;
    // Anything still in the world leaves it first (components that outlive a reset, say).
    for (JointState* j : joints_) DestroyConstraint(*j);
    for (BodyState* b : bodies_) {
        if (b->rb && b->rb->isInWorld()) world_->removeRigidBody(b->rb.get());
        b->inWorld = false;
        b->index = -1;
    }
    for (ColliderState* c : colliders_) {
        if (c->object) world_->removeCollisionObject(c->object.get());
        c->object.reset();
        c->inWorld = false;
        c->index = -1;
    }
    bodies_.clear();
    colliders_.clear();
    joints_.clear();
    writeOrder_.clear();
    world_.reset();
    solver_.reset();
    filter_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
    emptyShape_.reset();
}

void PhysicsWorld::OnReset() {
    DestroyWorld();
    constantForces_.clear();
    ignored_.clear();
    touches_.clear();
    previous_.clear();
    events_.clear();
    departures_.clear();
    points_.clear();
    gravity_ = {0, -detail::kEarthGravity, 0};
    iterations_ = detail::kDefaultSolverIterations;
    ResetLayerMatrix();
    orderDirty_ = true;
    aabbsStale_ = false;
}

// ---------------------------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------------------------

void PhysicsWorld::Simulate(float dt) {
    Ensure();
    if (!(dt > 0)) return;
    inStep_ = true;
    if (dt != dt_) {
        dt_ = dt;
        for (BodyState* b : bodies_) ApplyDamping(*b);
    }
    SyncIn();
    for (std::size_t i = 0; i < constantForces_.size(); ++i) {
        ForceSlot& f = constantForces_[i];
        if (!f.body) f.body = f.component->GetComponent<Rigidbody>();
        Rigidbody* rb = f.body.get();
        if (!rb) continue;
        const ConstantForce& cf = *f.component;
        Quaternion q = rb->rotation();
        AddForce(rb, cf.force + q * cf.relativeForce, ForceMode::Force);
        AddTorque(rb, cf.torque + q * cf.relativeTorque, ForceMode::Force);
    }
    // One internal step of exactly dt: no substeps, no interpolation.
    world_->stepSimulation(dt, 0, dt);
    AfterStep(dt);
    ProjectJoints();
    WriteBack();
    aabbsStale_ = true;
    CollectContacts();
    inStep_ = false;
    DeliverContacts();
}

void PhysicsWorld::SyncIn() {
    SyncColliders();
    for (BodyState* b : bodies_) {
        Rigidbody* o = b->owner;
        Transform* t = o->transform();
        if (b->shapeDirty) {
            RebuildBody(*b);  // applies the settings too
            t->hasChanged = false;
            b->moveRequested = false;
            continue;
        }
        BodySettings want{o->mass, o->drag, o->angularDrag, o->useGravity, o->isKinematic,
                          o->constraints, o->collisionDetectionMode, o->sleepThreshold};
        if (!(want == b->applied)) ApplySettings(*b, false);
        if (t->hasChanged) {
            PushBodyPose(*b, !b->moveRequested);
            t->hasChanged = false;
        }
        b->moveRequested = false;
    }
    if (orderDirty_) SortWriteOrder();
    SyncJoints();
}

void PhysicsWorld::PreTickThunk(btDynamicsWorld* w, btScalar dt) {
    static_cast<PhysicsWorld*>(w->getWorldUserInfo())->PreTick(dt);
}

// Inside stepSimulation, after gravity was added and kinematic velocities were computed: the
// game's accumulated forces act once, and the velocities the step starts from are kept.
void PhysicsWorld::PreTick(float dt) {
    for (BodyState* b : bodies_) {
        btRigidBody& rb = *b->rb;
        if (b->kinematic) {
            b->vBefore = rb.getLinearVelocity();
            if (b->pending) {
                b->force.setZero();
                b->torque.setZero();
                b->accel.setZero();
                b->angAccel.setZero();
                b->pending = false;
            }
            continue;
        }
        if (b->pending) {
            rb.applyCentralForce(b->force + b->accel * rb.getMass());
            rb.applyTorque(b->torque);
            if (!b->angAccel.isZero())
                rb.setAngularVelocity(rb.getAngularVelocity() + b->angAccel * rb.getAngularFactor() * dt);
            b->force.setZero();
            b->torque.setZero();
            b->accel.setZero();
            b->angAccel.setZero();
            b->pending = false;
        }
        b->vBefore = rb.getLinearVelocity();
        // The drag, at the point of the step where Bullet damps: before forces and gravity act.
        if (b->keepLinear != 1) rb.setLinearVelocity(b->vBefore * b->keepLinear);
        if (b->keepAngular != 1) rb.setAngularVelocity(rb.getAngularVelocity() * b->keepAngular);
        // The cap holds as the step is solved, not only after it: a turn the game asks for faster
        // than the cap would otherwise reach the joints at full speed (a held weapon steered hard
        // about its grip then yanked its holder's arm and threw the whole fighter).
        CapSpin(*b);
        b->dvExternal = rb.isActive() ? rb.getTotalForce() * (rb.getInvMass() * dt) : btVector3(0, 0, 0);
        b->lastGood = rb.getWorldTransform();
        b->velocitySet = false;
    }
}

// After the step: bodies gone non-finite go back to rest; positions take the trapezoid rule for
// the velocity that gravity and forces added (Bullet's Euler step overshoots a free fall by
// g·dt²/2 per step, 1.7 % over a second at 60 Hz); angular speeds meet their caps.
void PhysicsWorld::AfterStep(float dt) {
    for (BodyState* b : bodies_) {
        if (b->kinematic) continue;
        btRigidBody& rb = *b->rb;
        if (rb.getActivationState() == DISABLE_SIMULATION) {
            RestoreNonFinite(*b);
            continue;
        }
        if (!rb.isActive()) continue;
        btTransform& t = rb.getWorldTransform();
        const btMatrix3x3& m = t.getBasis();
        btVector3 v = rb.getLinearVelocity();
        btVector3 w = rb.getAngularVelocity();
        if (!detail::Finite(t.getOrigin()) || !detail::Finite(v) || !detail::Finite(w) ||
            !detail::Finite(m[0]) || !detail::Finite(m[1]) || !detail::Finite(m[2])) {
            RestoreNonFinite(*b);
            continue;
        }
        const btVector3& e = b->dvExternal;
        btScalar e2 = e.length2();
        if (e2 > kNoKickSq) {
            // Only the part of the external kick that survived the contacts and joints counts: a
            // body resting on the floor or stopped by a hit is not moved.
            btScalar s = std::clamp((v - b->vBefore).dot(e) / e2, btScalar(0), btScalar(1));
            if (s > 0) {
                btVector3 shift = e * (-0.5f * s * dt);
                t.getOrigin() += shift;
                rb.getInterpolationWorldTransform().getOrigin() += shift;
            }
        }
        CapSpin(*b);
    }
}

void PhysicsWorld::CapSpin(BodyState& b) {
    btRigidBody& rb = *b.rb;
    float cap = std::max(0.0f, b.owner->maxAngularVelocity);
    btVector3 w = rb.getAngularVelocity();
    btScalar w2 = w.length2();
    if (w2 > cap * cap) rb.setAngularVelocity(w2 > 0 ? w * (cap / std::sqrt(w2)) : btVector3(0, 0, 0));
}

void PhysicsWorld::WriteBack() {
    for (BodyState* b : writeOrder_) {
        btRigidBody& rb = *b->rb;
        Transform* t = b->owner->transform();
        // A sleeping body is written only when a parent's write moved its object.
        if (!rb.isActive() && !t->hasChanged) continue;
        const btTransform& bt = rb.getWorldTransform();
        btVector3 origin = bt.getOrigin() - bt.getBasis() * b->com;
        t->SetPositionAndRotation(Rb(origin), Rb(bt.getRotation()));
        t->hasChanged = false;
        for (Collider* c : b->colliders) c->transform()->hasChanged = false;
    }
}

void PhysicsWorld::SortWriteOrder() {
    writeOrder_.clear();
    for (BodyState* b : bodies_)
        if (!b->kinematic) writeOrder_.push_back(b);
    std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                     [](const BodyState* x, const BodyState* y) { return x->depth < y->depth; });
    orderDirty_ = false;
}

// ---------------------------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------------------------

void PhysicsWorld::SetGravity(Vector3 g) {
    if (!g.IsFinite()) {
        Debug::LogWarning("Physics gravity refused: it must be finite");
        return;
    }
    gravity_ = g;
    if (!world_) return;
    world_->setGravity(Bt(g));
    // Bullet updates awake bodies only; sleeping ones would keep the old pull.
    for (BodyState* b : bodies_)
        if (b->applied.useGravity && !b->kinematic) {
            b->rb->setGravity(Bt(g));
            b->rb->activate(true);
        }
}

void PhysicsWorld::SetSolverIterations(int n) {
    if (n < 1 || n > detail::kMaxSolverIterations) {
        Debug::LogWarning(Format("Physics solver iterations %d refused: use 1 to %d", n, detail::kMaxSolverIterations));
        return;
    }
    iterations_ = n;
    if (world_) world_->getSolverInfo().m_numIterations = n;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= detail::kLayerCount || b < 0 || b >= detail::kLayerCount) {
        Debug::LogWarning(Format("Physics layer collision %d/%d refused: layers are 0 to %d", a, b, detail::kLayerCount - 1));
        return;
    }
    if (collide) {
        matrix_[a] |= 1u << b;
        matrix_[b] |= 1u << a;
    } else {
        matrix_[a] &= ~(1u << b);
        matrix_[b] &= ~(1u << a);
    }
    if (!world_) return;
    for (BodyState* s : bodies_) UpdateBodyFilter(*s);
    for (ColliderState* s : colliders_)
        if (s->object) UpdateStaticFilter(*s);
}

bool PhysicsWorld::ShapesCollide(const btCollisionShape* sa, const btCollisionShape* sb) const {
    auto* a = static_cast<const Collider*>(sa->getUserPointer());
    auto* b = static_cast<const Collider*>(sb->getUserPointer());
    if (!a || !b) return true;
    const ColliderState& x = *a->state_;
    const ColliderState& y = *b->state_;
    if (!((matrix_[x.layer] >> y.layer) & 1u)) return false;
    if (x.ignoreCount > 0 && y.ignoreCount > 0 && IsIgnored(a, b)) return false;
    return true;
}

bool PhysicsWorld::ObjectsCollide(const btCollisionObject* a, const btCollisionObject* b) const {
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    // Bodies that pass each other, for every pair of their colliders and for Bullet's sweeps.
    const btRigidBody* ba = btRigidBody::upcast(a);
    const btRigidBody* bb = btRigidBody::upcast(b);
    if (ba && bb) {
        auto* x = static_cast<const Rigidbody*>(ba->getUserPointer());
        auto* y = static_cast<const Rigidbody*>(bb->getUserPointer());
        if (x && y && ((x->passes & y->passClass) || (y->passes & x->passClass))) return false;
    }
    // Compound shapes carry no collider: their children are filtered one by one.
    return ShapesCollide(a->getCollisionShape(), b->getCollisionShape());
}

// ---------------------------------------------------------------------------------------------
// Physics (the game's face)
// ---------------------------------------------------------------------------------------------

Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics::SetGravity(Vector3 g) { PhysicsWorld::Get().SetGravity(g); }
int Physics::solverIterations() { return PhysicsWorld::Get().solverIterations(); }
void Physics::SetSolverIterations(int n) { PhysicsWorld::Get().SetSolverIterations(n); }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsWorld::Get().SetLayerCollision(a, b, !ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    if (a < 0 || a >= detail::kLayerCount || b < 0 || b >= detail::kLayerCount) return false;
    return !((PhysicsWorld::Get().LayerMask(a) >> b) & 1u);
}
int Physics::GetLayerCollisionMask(int layer) {
    if (layer < 0 || layer >= detail::kLayerCount) return 0;
    return static_cast<int>(PhysicsWorld::Get().LayerMask(layer));
}
void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) { PhysicsWorld::Get().IgnorePair(a, b, ignore); }
bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) { return PhysicsWorld::Get().IsIgnored(a, b); }

}  // namespace rb
