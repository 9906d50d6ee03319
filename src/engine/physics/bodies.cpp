// Rigidbody: joining and leaving the world, its compound shape and mass, its settings, forces.
#include <algorithm>

#include "engine/physics/physics_world.h"
#include "platform/debug.h"

namespace rb {

using detail::Bt;
using detail::Rb;

RB_REFLECT_RECORD(RigidbodyConstraints) {
    t.Field("freezePositionX", &RigidbodyConstraints::freezePositionX);
    t.Field("freezePositionY", &RigidbodyConstraints::freezePositionY);
    t.Field("freezePositionZ", &RigidbodyConstraints::freezePositionZ);
    t.Field("freezeRotationX", &RigidbodyConstraints::freezeRotationX);
    t.Field("freezeRotationY", &RigidbodyConstraints::freezeRotationY);
    t.Field("freezeRotationZ", &RigidbodyConstraints::freezeRotationZ);
}

// Mass, drag, constraints and the rest are plain fields without setters, so writing one doesn't
// reach Bullet by itself. ApplySettings compares them with the copy in BodyState::applied and
// passes on what differs.
RB_REFLECT(Rigidbody, Component) {
    t.Field("mass", &Rigidbody::mass);
    t.Field("drag", &Rigidbody::drag);
    t.Field("angularDrag", &Rigidbody::angularDrag);
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
    t.Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
    t.Field("constraints", &Rigidbody::constraints);
    t.Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
    t.Field("sleepThreshold", &Rigidbody::sleepThreshold);
    t.Op("Sleep", &Rigidbody::Sleep);
    t.Op("WakeUp", &Rigidbody::WakeUp);
}

namespace {
// A kinematic body moved farther than this in one step by its transform was placed, not driven:
// it gets no velocity from the jump (MovePosition always drives).
constexpr float kTeleportDistance = 2.0f;
// A zero, negative or unreadable mass would make the body immovable or the solver blow up.
constexpr float kMinMass = 1e-4f;
// A sphere's volume over its radius cubed.
constexpr float kSphereVolumePerCube = 4.0f / 3.0f * Mathf::PI;
// A body without colliders turns like a unit cube: inertia per unit mass of side² / 6 about each axis.
constexpr float kEmptyBodyInertiaPerMass = 1.0f / 6.0f;
// A single collider turned less than this (degrees) from its body is the body's shape itself,
// without a compound around it.
constexpr float kAlignedDegrees = 0.01f;
// The step assumed for drag before the first step says what it is.
constexpr float kFirstStep = 1.0f / 60.0f;
// The swept sphere stays inside the shape, so a sweep never hits what the shape would not touch.
constexpr float kSweptSphereShare = 0.8f;
// An explosion this close (metres) to a body's surface is inside it: it pushes from the centre of mass.
constexpr float kExplosionInside = 1e-5f;
// A flat collider (zero volume, cubic metres) still counts in its body's centre of mass.
constexpr float kMinColliderVolume = 1e-9f;

// Gives the volume by which BuildBodyShape weighs a collider. Scale signs are dropped, so a
// mirrored object still counts: a box of size (2, 1, 1) under scale (1, -3, 1) has volume 6. A
// sphere takes its radius from size.x and grows with the largest scale axis.
float Volume(const detail::ColliderState& s) {
    const Vector3 d = s.key.size;
    const Vector3 k = s.key.scale;
    auto a = [](float v) { return std::fabs(v); };
    switch (s.key.kind) {
        case detail::ShapeKind::Box: return a(d.x * k.x) * a(d.y * k.y) * a(d.z * k.z);
        case detail::ShapeKind::Sphere: {
            float r = d.x * std::max({a(k.x), a(k.y), a(k.z)});
            return kSphereVolumePerCube * r * r * r;
        }
        case detail::ShapeKind::Capsule: {
            // A capsule is measured from its built Bullet shape, which must exist by now. The half
            // height leaves out the caps, so the volume is a cylinder plus one whole sphere.
            auto* cap = static_cast<const btCapsuleShape*>(s.shape.get());
            float r = cap->getRadius();
            float h = 2 * cap->getHalfHeight();
            return Mathf::PI * r * r * h + kSphereVolumePerCube * r * r * r;
        }
    }
    return 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The component
// ---------------------------------------------------------------------------------------------

Rigidbody::Rigidbody() = default;
// ForgetBody also handles a body that is still in the world, so destruction needs no earlier
// OnDisable.
Rigidbody::~Rigidbody() { PhysicsWorld::Get().ForgetBody(this); }
void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(this); }
void Rigidbody::OnDisable() { PhysicsWorld::Get().RemoveBody(this); }
// RemoveBody returns at once for a body already out of the world, so a detach that follows a
// disable does no harm.
void Rigidbody::OnDetach() { PhysicsWorld::Get().RemoveBody(this); }

Vector3 Rigidbody::velocity() const {
    if (!state_) return {};
    return state_->inWorld ? Rb(state_->rb->getLinearVelocity()) : state_->pendingVelocity;
}

void Rigidbody::SetVelocity(Vector3 v) {
    PhysicsWorld& w = PhysicsWorld::Get();
    if (w.RejectNonFinite(this, v.IsFinite(), "velocity")) return;
    // Live comes before the velocity is written because it applies a changed isKinematic first,
    // and that switch may zero the velocity.
    if (detail::BodyState* s = w.Live(this)) {
        // Bullet's factor is 0 on a frozen axis and 1 elsewhere, so a frozen axis gets no velocity
        // here.
        s->rb->setLinearVelocity(Bt(v) * s->rb->getLinearFactor());
        s->rb->activate(true);
        // Marks the velocity as given by a caller; ApplySettings then keeps it if the body turns
        // from kinematic to dynamic.
        s->velocitySet = true;
    } else {
        w.StateOf(this).pendingVelocity = v;  // kept for when it joins the world
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (!state_) return {};
    return state_->inWorld ? Rb(state_->rb->getAngularVelocity()) : state_->pendingAngular;
}

void Rigidbody::SetAngularVelocity(Vector3 v) {
    PhysicsWorld& w = PhysicsWorld::Get();
    if (w.RejectNonFinite(this, v.IsFinite(), "angular velocity")) return;
    if (detail::BodyState* s = w.Live(this)) {
        s->rb->setAngularVelocity(Bt(v) * s->rb->getAngularFactor());
        s->rb->activate(true);
        s->velocitySet = true;
    } else {
        w.StateOf(this).pendingAngular = v;
    }
}

Vector3 Rigidbody::position() const {
    if (!state_ || !state_->inWorld) return transform()->position();
    const btTransform& t = state_->rb->getWorldTransform();
    // Bullet's origin for a body is its centre of mass, so the rotated offset is taken off to get
    // the object's position. With com (0, 1, 0), no rotation and the Bullet body at y = 5, the
    // object is at y = 4.
    return Rb(t.getOrigin() - t.getBasis() * state_->com);
}

Quaternion Rigidbody::rotation() const {
    if (!state_ || !state_->inWorld) return transform()->rotation();
    return Rb(state_->rb->getWorldTransform().getRotation());
}

void Rigidbody::SetPosition(Vector3 p) {
    PhysicsWorld& w = PhysicsWorld::Get();
    if (w.RejectNonFinite(this, p.IsFinite(), "position")) return;
    transform()->SetPosition(p);
    if (detail::BodyState* s = w.Live(this)) {
        const btTransform t(s->rb->getWorldTransform().getBasis(), Bt(p));
        btTransform bt = t;
        bt.setOrigin(Bt(p) + t.getBasis() * s->com);
        s->rb->setWorldTransform(bt);
        // Bullet derives a kinematic body's velocity from the gap between these two transforms.
        // Setting both makes this a jump without velocity, unlike MovePosition.
        s->rb->setInterpolationWorldTransform(bt);
        s->rb->activate(true);
        // The body already has this pose, so the transform is not left marked as changed. This has
        // to follow the SetPosition call on the transform.
        transform()->hasChanged = false;
    }
}

void Rigidbody::SetRotation(Quaternion q) {
    PhysicsWorld& w = PhysicsWorld::Get();
    if (w.RejectNonFinite(this, q.IsFinite(), "rotation")) return;
    // The position is read from the body before anything is written. The object then turns about
    // its own origin, and the centre of mass swings round it.
    Vector3 p = position();
    transform()->SetPositionAndRotation(p, q);
    if (detail::BodyState* s = w.Live(this)) {
        // The basis is built from a normalized quaternion, since Bullet expects a pure rotation
        // without scale.
        btTransform bt(Bt(q.normalized()), Bt(p));
        bt.setOrigin(Bt(p) + bt.getBasis() * s->com);
        s->rb->setWorldTransform(bt);
        s->rb->setInterpolationWorldTransform(bt);
        s->rb->activate(true);
        transform()->hasChanged = false;
    }
}

// Writes the transform and leaves the Bullet body where it is; moveRequested records that this was
// a requested move and not a plain transform change. SetPosition, by contrast, moves both at once.
void Rigidbody::MovePosition(Vector3 p) {
    if (PhysicsWorld::Get().RejectNonFinite(this, p.IsFinite(), "position")) return;
    transform()->SetPosition(p);
    if (state_) state_->moveRequested = true;
}

void Rigidbody::MoveRotation(Quaternion q) {
    if (PhysicsWorld::Get().RejectNonFinite(this, q.IsFinite(), "rotation")) return;
    transform()->SetRotation(q);
    if (state_) state_->moveRequested = true;
}

Vector3 Rigidbody::worldCenterOfMass() const {
    // Outside the world there is no current com to rely on, so the object's origin stands in for
    // it.
    if (!state_ || !state_->inWorld) return transform()->position();
    return Rb(state_->rb->getCenterOfMassPosition());
}

Vector3 Rigidbody::GetPointVelocity(Vector3 p) const {
    if (!state_ || !state_->inWorld) return {};
    // Bullet wants the offset from the centre of mass in world axes and returns linear velocity
    // plus spin cross offset. A spin of (0, 2, 0) at offset (1, 0, 0) adds (0, 0, -2).
    return Rb(state_->rb->getVelocityInLocalPoint(Bt(p) - state_->rb->getCenterOfMassPosition()));
}

void Rigidbody::AddForce(Vector3 f, ForceMode m) { PhysicsWorld::Get().AddForce(this, f, m); }
// The vector is turned into world axes with the body's rotation at the time of the call; a force
// gathered for the next step does not turn with the body afterwards.
void Rigidbody::AddRelativeForce(Vector3 f, ForceMode m) { PhysicsWorld::Get().AddForce(this, rotation() * f, m); }
void Rigidbody::AddTorque(Vector3 t, ForceMode m) { PhysicsWorld::Get().AddTorque(this, t, m); }
void Rigidbody::AddRelativeTorque(Vector3 t, ForceMode m) { PhysicsWorld::Get().AddTorque(this, rotation() * t, m); }
void Rigidbody::AddForceAtPosition(Vector3 f, Vector3 p, ForceMode m) {
    PhysicsWorld::Get().AddForceAtPosition(this, f, p, m);
}

// Pushes through the centre of mass, so an explosion adds no spin. Kinematic bodies and bodies
// outside the world are left alone.
void Rigidbody::AddExplosionForce(float force, Vector3 centre, float radius, float upwardsModifier, ForceMode mode) {
    PhysicsWorld& w = PhysicsWorld::Get();
    if (w.RejectNonFinite(this, std::isfinite(force) && centre.IsFinite() && std::isfinite(radius) &&
                                    std::isfinite(upwardsModifier),
                          "explosion"))
        return;
    detail::BodyState* s = w.Live(this);
    if (!s || s->kinematic) return;
    // The falloff is measured to the body's nearest point; from inside, its centre of mass.
    Vector3 nearest = worldCenterOfMass();
    float best = Mathf::Infinity;
    for (Collider* c : s->colliders) {
        Vector3 p = w.ClosestPoint(c, centre);
        float d = (p - centre).sqrMagnitude();
        if (d < best) {
            best = d;
            nearest = p;
        }
    }
    // Without colliders best stays infinite, and the distance is measured to the centre of mass
    // instead.
    float distance = std::isfinite(best) ? std::sqrt(best) : Vector3::Distance(nearest, centre);
    if (radius > 0 && distance >= radius) return;
    // The push fades linearly to nothing at the radius: at distance 4 of radius 10 it is 0.6 of
    // the force. A radius of zero or less means full force at any distance.
    float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    Vector3 target = distance > kExplosionInside ? nearest : worldCenterOfMass();
    // Lowering the source tilts the push upwards. It changes the direction alone, since distance
    // and falloff were taken from the real centre.
    Vector3 from = centre - Vector3::up() * upwardsModifier;
    Vector3 dir = (target - from).normalized();
    // A target exactly at the source gives no direction to normalize, so the body is pushed
    // straight up.
    if (dir == Vector3::zero()) dir = Vector3::up();
    w.AddForce(this, dir * (force * falloff), mode);
}

void Rigidbody::Sleep() {
    if (!state_ || !state_->inWorld) return;
    btRigidBody& rb = *state_->rb;
    rb.setLinearVelocity({0, 0, 0});
    rb.setAngularVelocity({0, 0, 0});
    // The forced call is needed because Bullet's ordinary setter ignores a change away from
    // DISABLE_DEACTIVATION, the state of bodies whose sleepThreshold is not positive.
    rb.forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (!state_ || !state_->inWorld) return;
    btRigidBody& rb = *state_->rb;
    // Sleep may have overwritten DISABLE_DEACTIVATION, so the state is chosen afresh by the same
    // rule as in ApplySettings: kinematic bodies and those without a positive threshold do not
    // fall asleep by themselves.
    bool awake = state_->kinematic || !(state_->applied.sleepThreshold > 0);
    rb.forceActivationState(awake ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rb.activate(true);
}

bool Rigidbody::IsSleeping() const {
    return state_ && state_->inWorld && state_->rb->getActivationState() == ISLAND_SLEEPING;
}

// ---------------------------------------------------------------------------------------------
// Joining and leaving
// ---------------------------------------------------------------------------------------------

Rigidbody* PhysicsWorld::FindBodyFor(const Collider* c, const Rigidbody* except) const {
    // The walk starts at the collider's own object and goes up, so the nearest enabled body wins.
    // `except` lets a caller pass over one body, such as one that is leaving.
    for (const Transform* t = c->transform(); t; t = t->parent())
        for (auto& comp : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                if (rb != except && rb->enabled() && !rb->IsDestroyed()) return rb;
    return nullptr;
}

namespace {
// Colliders below `body` that belong to it: the walk stops at objects with a body of their own.
void Gather(GameObject* g, const Rigidbody* body, bool top, std::vector<Collider*>& out) {
    // An inactive or destroyed object ends the walk for everything below it, not just for itself.
    if (g->IsDestroyed() || !g->activeInHierarchy()) return;
    // The top object is exempt from the check, so another body beside `body` on the same object
    // does not stop the search before it starts.
    if (!top)
        for (auto& comp : g->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                if (rb != body && rb->enabled() && !rb->IsDestroyed()) return;
    for (auto& comp : g->components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()))
            if (!c->IsDestroyed()) out.push_back(c);
    for (Transform* ch : g->transform()->children()) Gather(ch->gameObject(), body, false, out);
}
}  // namespace

detail::BodyState& PhysicsWorld::StateOf(Rigidbody* o) {
    Ensure();
    // The state is created on first use, which lets a velocity be stored before the body has
    // joined. It is owned through this raw pointer until ForgetBody deletes it.
    if (!o->state_) {
        o->state_ = new BodyState();
        o->state_->owner = o;
        // Mass 1 and the empty shape are placeholders until RebuildBody sets the real ones. There
        // is no motion state, so poses are copied to and from the transform by hand.
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, emptyShape_.get());
        o->state_->rb = std::make_unique<btRigidBody>(info);
        o->state_->rb->setUserPointer(o);
    }
    return *o->state_;
}

void PhysicsWorld::AddBody(Rigidbody* o) {
    BodyState& s = StateOf(o);
    if (s.inWorld) return;
    s.inWorld = true;
    // The body remembers its slot in bodies_, so RemoveBody can take it out without a search.
    s.index = static_cast<int>(bodies_.size());
    bodies_.push_back(&s);
    orderDirty_ = true;
    // Depth is the number of ancestors. PushBodyPose counts again and marks the order dirty when a
    // reparenting has changed it.
    s.depth = 0;
    for (Transform* x = o->transform()->parent(); x; x = x->parent()) ++s.depth;

    std::vector<Collider*> found;
    Gather(o->gameObject(), o, true, found);
    for (Collider* c : found) {
        if (!c->state_ || !c->state_->inWorld) continue;  // not enabled yet: it attaches itself
        ColliderState& cs = *c->state_;
        if (cs.body == o) continue;
        // This happens when a body is added between a collider and the ancestor body that held it.
        // The old body must drop the collider and rebuild, or it would go on colliding with a
        // shape that now belongs here.
        if (cs.body) {
            BodyState& old = *cs.body->state_;
            old.colliders.erase(std::remove(old.colliders.begin(), old.colliders.end(), c), old.colliders.end());
            old.shapeDirty = true;
            cs.body = nullptr;
        }
        // A collider without a body has a static object of its own, which has to go or the
        // collider would be in the world twice.
        if (cs.object) DropStatic(cs);
        AttachCollider(s, c);
    }
    s.applied = {};
    // Set before ApplySettings so that joining does not count as a switch between kinematic and
    // dynamic. The forced call still applies every setting.
    s.kinematic = o->isKinematic;
    ApplySettings(s, true);
    btRigidBody& rb = *s.rb;
    // The stored velocities come after ApplySettings, which zeroes those of a kinematic body. They
    // are handed over once and cleared, and the force sums start at zero so that nothing gathered
    // before an earlier removal acts now.
    rb.setLinearVelocity(Bt(s.pendingVelocity));
    rb.setAngularVelocity(Bt(s.pendingAngular));
    s.pendingVelocity = s.pendingAngular = {};
    s.force.setZero();
    s.torque.setZero();
    s.accel.setZero();
    s.angAccel.setZero();
    s.pending = false;
    s.warnedNonFinite = false;
    // Up to here the body is not in Bullet's world; RebuildBody gives it shape, mass and pose and
    // then adds it.
    RebuildBody(s);
    o->transform()->hasChanged = false;
}

void PhysicsWorld::RemoveBody(Rigidbody* o) {
    BodyState* sp = o->state_;
    if (!sp || !sp->inWorld) return;
    BodyState& s = *sp;
    // The loop runs over a copy, so it stays valid if DestroyConstraint unlinks the joint from
    // s.joints. Constraints go first because Bullet's hold references to the body.
    std::vector<JointState*> held = s.joints;
    for (JointState* j : held) DestroyConstraint(*j);
    if (world_ && s.rb->isInWorld()) world_->removeRigidBody(s.rb.get());
    // The state outlives the removal, while a collider's shape may not, so the body is left
    // pointing at the shared empty shape.
    s.rb->setCollisionShape(emptyShape_.get());
    // It comes back at rest (a pooled projectile must not keep its old flight).
    s.pendingVelocity = s.pendingAngular = {};
    // The last body fills the gap. Removing slot 1 from A, B, C, D leaves A, D, C, and D gets
    // index 1. If the body is itself the last, it briefly gets its own index back, so -1 must be
    // set afterwards.
    BodyState* last = bodies_.back();
    bodies_[static_cast<std::size_t>(s.index)] = last;
    last->index = s.index;
    bodies_.pop_back();
    s.index = -1;
    s.inWorld = false;
    s.pending = false;
    orderDirty_ = true;
    // Colliders below a body that is being destroyed or deactivated leave with it: they get their
    // own call in the same pass. Otherwise (the body alone went) they find a new home.
    GameObject* g = o->gameObject();
    bool leaving = g->IsDestroyed() || !g->activeInHierarchy();
    std::vector<Collider*> cols;
    // The list is emptied before anyone looks for a new home, so attaching a collider elsewhere
    // cannot disturb the loop and this state keeps no stale pointers.
    cols.swap(s.colliders);
    for (Collider* c : cols) {
        c->state_->body = nullptr;
        // A collider that has already been reparented out from under the body is not leaving with
        // it, so it is rehomed even then.
        if (leaving && c->transform()->IsChildOf(o->transform())) continue;
        Rehome(c, o);
    }
}

// Ends the state for good, whereas RemoveBody keeps it for a return. Colliders merely lose their
// body pointer here and are not rehomed.
void PhysicsWorld::ForgetBody(Rigidbody* o) {
    BodyState* s = o->state_;
    if (!s) return;
    if (s->inWorld) {
        for (JointState* j : std::vector<JointState*>(s->joints)) DestroyConstraint(*j);
        if (world_ && s->rb->isInWorld()) world_->removeRigidBody(s->rb.get());
        BodyState* last = bodies_.back();
        bodies_[static_cast<std::size_t>(s->index)] = last;
        last->index = s->index;
        bodies_.pop_back();
        orderDirty_ = true;
        for (Collider* c : s->colliders)
            if (c->state_) c->state_->body = nullptr;
    }
    // Recorded departures hold a plain pointer to the body, which would dangle once the component
    // is gone.
    for (Departure& d : departures_)
        if (d.departedBody == o) d.departedBody = nullptr;
    o->state_ = nullptr;
    delete s;
}

// Only links the two and marks the shape stale; the new collider counts in shape, mass and filter
// after the next RebuildBody. The caller must have detached it from any earlier body or static
// object.
void PhysicsWorld::AttachCollider(BodyState& s, Collider* c) {
    c->state_->body = s.owner;
    s.colliders.push_back(c);
    s.shapeDirty = true;
}

// Entry point for calls that act on the Bullet body: null means it is not in the world. A changed
// isKinematic is applied here, so a caller that clears it and adds a force in the same frame finds
// a dynamic body.
detail::BodyState* PhysicsWorld::Live(Rigidbody* b) {
    BodyState* s = b->state_;
    if (!s || !s->inWorld) return nullptr;
    if (b->isKinematic != s->kinematic) ApplySettings(*s, false);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Shape, mass, settings
// ---------------------------------------------------------------------------------------------

btTransform PhysicsWorld::ObjectPose(const Transform* t, const btVector3& com) const {
    // The inverse of Rigidbody::position(): it adds the rotated com to the object's position to
    // get the pose Bullet uses.
    btTransform bt(Bt(t->rotation()), Bt(t->position()));
    bt.setOrigin(bt.getOrigin() + bt.getBasis() * com);
    return bt;
}

void PhysicsWorld::BuildBodyShape(BodyState& s) {
    Transform* t = s.owner->transform();
    Vector3 p = t->position();
    Quaternion inv = Quaternion::Inverse(t->rotation());
    float totalVolume = 0;
    Vector3 centroid;
    for (Collider* c : s.colliders) {
        ColliderState& cs = *c->state_;
        Transform* ct = c->transform();
        // TransformPoint includes the object's scale, and undoing only position and rotation keeps
        // it in the offset. The body's own frame has no scale.
        cs.relPos = inv * (ct->TransformPoint(c->center) - p);
        cs.relRot = (inv * ct->rotation()).normalized();
        // The minimum keeps totalVolume above zero, so the divisions below hold even when every
        // collider is flat.
        cs.volume = std::max(Volume(cs), kMinColliderVolume);
        cs.parentSeen = ct->parent();
        totalVolume += cs.volume;
        centroid += cs.relPos * cs.volume;
    }
    s.direct = false;
    s.inscribedRadius = 0;
    btRigidBody& rb = *s.rb;
    if (s.colliders.empty()) {
        s.compound = std::make_unique<btCompoundShape>();
        rb.setCollisionShape(s.compound.get());
        s.com.setZero();
        // Inertia is stored for a mass of 1 and multiplied in ApplyMass, so a mass change needs no
        // new shape. A mass of 6 gives this body an inertia of 1 about each axis.
        s.inertiaPerMass = btVector3(1, 1, 1) * kEmptyBodyInertiaPerMass;
    } else if (s.colliders.size() == 1 && Quaternion::Angle(s.colliders[0]->state_->relRot, Quaternion::identity()) < kAlignedDegrees) {
        ColliderState& cs = *s.colliders[0]->state_;
        s.compound.reset();
        // With the collider's shape used directly, Bullet can sweep it; ApplyContinuous checks
        // this flag.
        s.direct = true;
        rb.setCollisionShape(cs.shape.get());
        // The shape is centred on Bullet's origin, so the collider's offset itself becomes the
        // centre of mass.
        s.com = Bt(cs.relPos);
        cs.shape->calculateLocalInertia(1, s.inertiaPerMass);
        btVector3 lo, hi;
        cs.shape->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 half = (hi - lo) * 0.5f;
        // Half the shortest side of the bounds: a 2 x 1 x 4 box gives 0.5.
        s.inscribedRadius = std::min({half.x(), half.y(), half.z()});
    } else {
        s.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.colliders.size()));
        // Weighting by volume treats the whole body as equally dense. Volumes 1 and 3 at x = 0 and
        // x = 4 put the centre at x = 3.
        Vector3 com = centroid / totalVolume;
        s.com = Bt(com);
        btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (Collider* c : s.colliders) {
            ColliderState& cs = *c->state_;
            btTransform local(Bt(cs.relRot), Bt(cs.relPos - com));
            s.compound->addChildShape(local, cs.shape.get());
            // The shares add up to 1, so the sum of the children's inertias is again that of a
            // body of mass 1.
            float share = cs.volume / totalVolume;
            btVector3 d;
            cs.shape->calculateLocalInertia(share, d);
            btMatrix3x3 r = local.getBasis();
            btMatrix3x3 diag(d.x(), 0, 0, 0, d.y(), 0, 0, 0, d.z());
            // A child's inertia is diagonal in its own axes; this turns it into the body's axes
            // before it is added.
            btMatrix3x3 rotated = r * diag * r.transpose();
            btVector3 o = local.getOrigin();
            btScalar o2 = o.length2();
            // The parallel axis theorem moves the inertia from the child's centre to the body's. A
            // share of 0.25 at offset (-3, 0, 0) adds 2.25 about y and z and nothing about x.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    rotated[i][j] += share * ((i == j ? o2 : 0) - o[i] * o[j]);
            inertia = btMatrix3x3(inertia[0] + rotated[0], inertia[1] + rotated[1], inertia[2] + rotated[2]);
        }
        // The body's frame keeps its object's rotation: only the diagonal of the tensor is used.
        s.inertiaPerMass = btVector3(inertia[0][0], inertia[1][1], inertia[2][2]);
        rb.setCollisionShape(s.compound.get());
    }
    UpdateBodyMaterial(s);
}

void PhysicsWorld::RebuildBody(BodyState& s) {
    btRigidBody& rb = *s.rb;
    // The body is taken out while its shape and mass change, since Bullet keeps contacts and
    // bounds for the old ones. It also means the ApplySettings call below finds it outside the
    // world and cannot call back into this method.
    if (rb.isInWorld()) world_->removeRigidBody(&rb);
    btVector3 oldCom = s.com;
    // The shape comes first: mass needs its inertia, the sweep needs direct and inscribedRadius,
    // and the pose needs com.
    BuildBodyShape(s);
    ApplyMass(s);
    ApplySettings(s, false);
    ApplyContinuous(s);
    // The pose comes from the transform and not from the Bullet body, so the transform has to be
    // up to date. Velocities are not touched by this for a dynamic body.
    btTransform pose = ObjectPose(s.owner->transform(), s.com);
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    s.lastGood = pose;
    // The body is still outside the world, so this just records the masks that addRigidBody takes
    // next.
    UpdateBodyFilter(s);
    world_->addRigidBody(&rb, static_cast<int>(s.group), static_cast<int>(s.mask));
    s.shapeDirty = false;
    if (s.kinematic) rb.saveKinematicState(1);  // no velocity from the last place it was
    // Com is the body's origin in Bullet, so when it shifts the joints have to be applied again in
    // the new frame.
    if (!(oldCom == s.com))
        for (JointState* j : s.joints) ApplyTarget(*j, false);
}

void PhysicsWorld::ApplyMass(BodyState& s) {
    btRigidBody& rb = *s.rb;
    if (s.kinematic) {
        // Bullet treats mass 0 as immovable by forces, which is what a kinematic body needs.
        rb.setMassProps(0, btVector3(0, 0, 0));
    } else {
        float m = s.owner->mass;
        // Written as a negated comparison so that NaN fails it too; infinity is caught separately.
        // A mass of 0 becomes 0.0001.
        if (!(m >= kMinMass) || !std::isfinite(m)) {
            // ApplySettings stores the mass after calling this, so a later rebuild with the same
            // unusable mass, such as 0, does not warn again.
            if (s.applied.mass != m)
                Debug::LogWarning(Format("Rigidbody on %s: mass %g is not usable; %g is used",
                                         s.owner->name().c_str(), static_cast<double>(m), static_cast<double>(kMinMass)));
            m = kMinMass;
        }
        rb.setMassProps(m, s.inertiaPerMass * m);
    }
    // The world-space inertia is cached in Bullet and would otherwise keep the old mass until it
    // is next refreshed.
    rb.updateInertiaTensor();
}

void PhysicsWorld::ApplyDamping(BodyState& s) {
    float dt = dt_ > 0 ? dt_ : kFirstStep;
    // The share of velocity kept per step: drag 3 with a step of 0.02 keeps 0.94. Very large drag
    // stops the body instead of reversing it, and drag of zero or less keeps everything. The
    // result holds for this step length alone.
    auto keep = [dt](float drag) { return drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f; };
    s.keepLinear = keep(s.owner->drag);
    s.keepAngular = keep(s.owner->angularDrag);
    // The step applies the drag (PreTick), where Bullet would: see BodyState::keepLinear.
    s.rb->setDamping(0, 0);
}

void PhysicsWorld::ApplySettings(BodyState& s, bool force) {
    Rigidbody& o = *s.owner;
    btRigidBody& rb = *s.rb;
    BodySettings& a = s.applied;
    bool kinematicChanged = o.isKinematic != s.kinematic;
    if (force || kinematicChanged) {
        // Bullet sorts a body by its flags when it is added, so a switch between kinematic and
        // dynamic takes a removal and a new add.
        bool wasIn = rb.isInWorld();
        if (wasIn) world_->removeRigidBody(&rb);
        int flags = rb.getCollisionFlags();
        if (o.isKinematic) {
            rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.setLinearVelocity({0, 0, 0});
            rb.setAngularVelocity({0, 0, 0});
        } else {
            rb.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            // A kinematic body's velocity came from its transform moves; it does not carry over.
            if (kinematicChanged && !s.velocitySet) {
                rb.setLinearVelocity({0, 0, 0});
                rb.setAngularVelocity({0, 0, 0});
            }
        }
        // Must precede ApplyMass, which reads it, and RebuildBody, whose own ApplySettings call
        // would otherwise see the switch again.
        s.kinematic = o.isKinematic;
        orderDirty_ = true;
        ApplyMass(s);
        a.sleepThreshold = -1;  // re-applied below
        a.isKinematic = o.isKinematic;
        a.mass = o.mass;
        if (wasIn && s.shapeDirty) {
            RebuildBody(s);  // its shape may point at a collider's old one: never add it back as it is
        } else if (wasIn) {
            btTransform pose = rb.getWorldTransform();
            // With both transforms equal, the switch itself gives a body that has just become
            // kinematic no velocity.
            rb.setInterpolationWorldTransform(pose);
            world_->addRigidBody(&rb, static_cast<int>(s.group), static_cast<int>(s.mask));
        }
    }
    if (a.mass != o.mass) {
        ApplyMass(s);
        a.mass = o.mass;
    }
    if (force || a.drag != o.drag || a.angularDrag != o.angularDrag) {
        ApplyDamping(s);
        a.drag = o.drag;
        a.angularDrag = o.angularDrag;
    }
    if (force || a.useGravity != o.useGravity) {
        // The flag is needed besides setGravity because addRigidBody gives world gravity to each
        // dynamic body without it, which would undo the setting at the next rebuild.
        int f = rb.getFlags();
        if (o.useGravity) {
            rb.setFlags(f & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(Bt(gravity_));
        } else {
            rb.setFlags(f | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity({0, 0, 0});
        }
        a.useGravity = o.useGravity;
    }
    if (force || !(a.constraints == o.constraints)) {
        const RigidbodyConstraints& k = o.constraints;
        btVector3 lin(k.freezePositionX ? 0 : 1, k.freezePositionY ? 0 : 1, k.freezePositionZ ? 0 : 1);
        btVector3 ang(k.freezeRotationX ? 0 : 1, k.freezeRotationY ? 0 : 1, k.freezeRotationZ ? 0 : 1);
        rb.setLinearFactor(lin);
        rb.setAngularFactor(ang);
        // The factors act on later impulses, not on velocity the body already has, so motion along
        // a newly frozen axis is removed here.
        rb.setLinearVelocity(rb.getLinearVelocity() * lin);
        rb.setAngularVelocity(rb.getAngularVelocity() * ang);
        a.constraints = k;
    }
    if (force || a.sleepThreshold != o.sleepThreshold) {
        if (s.kinematic || !(o.sleepThreshold > 0)) {
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            // The later activate call cannot leave DISABLE_DEACTIVATION, so a body that may sleep
            // again has to be forced out of it.
            if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
            // The threshold is kinetic energy per unit mass, v² / 2, turned into a speed: 0.005
            // gives 0.1. The same number limits linear and angular speed.
            float v = std::sqrt(2.0f * o.sleepThreshold);
            rb.setSleepingThresholds(v, v);
        }
        a.sleepThreshold = o.sleepThreshold;
    }
    if (force || kinematicChanged || a.ccd != o.collisionDetectionMode) ApplyContinuous(s);
    // A sleeping body would not respond to its new settings until something else woke it.
    rb.activate(true);
}

// Bullet sweeps a sphere inside the shape when a body moves more than half its thickness in a
// step; compound shapes are not swept.
void PhysicsWorld::ApplyContinuous(BodyState& s) {
    // A threshold of 0 turns Bullet's sweep off. An inscribed radius of 0.5 sweeps a sphere of 0.4
    // once a step's motion exceeds 0.5. It has to run again whenever the shape or the kinematic
    // state changes.
    bool ccd = s.direct && !s.kinematic && s.owner->collisionDetectionMode == CollisionDetectionMode::Continuous;
    s.rb->setCcdMotionThreshold(ccd ? s.inscribedRadius : 0.0f);
    s.rb->setCcdSweptSphereRadius(ccd ? kSweptSphereShare * s.inscribedRadius : 0.0f);
    s.applied.ccd = s.owner->collisionDetectionMode;
}

void PhysicsWorld::UpdateBodyFilter(BodyState& s) {
    // The body's filter is the union over its colliders: layers 2 and 5 give group 36, and the
    // mask joins both rows of matrix_. Layers must lie in 0 to 31 for the shift. Without colliders
    // both stay 0 and the body pairs with nothing.
    unsigned group = 0, mask = 0;
    for (Collider* c : s.colliders) {
        int l = c->state_->layer;
        group |= 1u << l;
        mask |= matrix_[l];
    }
    bool changed = group != s.group || mask != s.mask;
    s.group = group;
    s.mask = mask;
    btBroadphaseProxy* proxy = s.rb->getBroadphaseHandle();
    // A body waiting for its rebuild may hold a shape that is gone; the rebuild re-adds it anyway.
    if (changed && proxy && s.rb->isInWorld() && !s.shapeDirty) {
        proxy->m_collisionFilterGroup = static_cast<int>(group);
        proxy->m_collisionFilterMask = static_cast<int>(mask);
        // Changing the masks does not touch pairs that already exist; Bullet recreates the proxy
        // here, so pairs are found again under the new filter.
        world_->refreshBroadphaseProxy(s.rb.get());
    }
}

void PhysicsWorld::PushBodyPose(BodyState& s, bool teleport) {
    Transform* t = s.owner->transform();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    btRigidBody& rb = *s.rb;
    if (!p.IsFinite() || !q.IsFinite()) {
        if (!s.warnedNonFinite) {
            Debug::LogWarning("Rigidbody on " + s.owner->name() +
                              ": its object was moved to a non-finite pose; it stays where it was");
            s.warnedNonFinite = true;
        }
        const btTransform& bt = rb.getWorldTransform();
        // The bad pose is overwritten with the body's own, so transform and body agree again.
        t->SetPositionAndRotation(Rb(bt.getOrigin() - bt.getBasis() * s.com), Rb(bt.getRotation()));
        return;
    }
    int depth = 0;
    for (Transform* x = t->parent(); x; x = x->parent()) ++depth;
    if (depth != s.depth) {
        s.depth = depth;
        orderDirty_ = true;
    }
    btTransform bt = ObjectPose(t, s.com);
    rb.setWorldTransform(bt);
    if (s.kinematic) {
        // Bullet gives a kinematic body the velocity of its move, so what it pushes moves along.
        if (teleport && (bt.getOrigin() - rb.getInterpolationWorldTransform().getOrigin()).length2() >
                            kTeleportDistance * kTeleportDistance)
            rb.setInterpolationWorldTransform(bt);
    } else {
        // A dynamic body is simply placed and keeps the velocity it had.
        rb.setInterpolationWorldTransform(bt);
        rb.activate(true);
    }
}

void PhysicsWorld::RestoreNonFinite(BodyState& s) {
    if (!s.warnedNonFinite) {
        Debug::LogWarning("Rigidbody on " + s.owner->name() +
                          " had a non-finite position or velocity; it was put back to rest");
        s.warnedNonFinite = true;
    }
    btRigidBody& rb = *s.rb;
    btTransform good = s.lastGood;
    // lastGood may itself be unusable, and then the object's pose is the fallback.
    if (!detail::Finite(good.getOrigin())) good = ObjectPose(s.owner->transform(), s.com);
    rb.setWorldTransform(good);
    rb.setInterpolationWorldTransform(good);
    rb.setLinearVelocity({0, 0, 0});
    rb.setAngularVelocity({0, 0, 0});
    rb.clearForces();
    bool awake = !(s.applied.sleepThreshold > 0);
    rb.forceActivationState(awake ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rb.activate(true);
    // The bounds in the broadphase may have been computed from the non-finite pose, so they are
    // refreshed at once.
    world_->updateSingleAabb(&rb);
}

// ---------------------------------------------------------------------------------------------
// Forces
// ---------------------------------------------------------------------------------------------

bool PhysicsWorld::RejectNonFinite(Rigidbody* b, bool finite, const char* what) {
    // Returns true when the caller must stop. The warned flag is shared by all kinds of bad values
    // and cleared when the body joins, so a body reports once per stay; one without state has
    // nowhere to keep the flag and reports each time.
    if (finite) return false;
    bool warned = b->state_ && b->state_->warnedNonFinite;
    if (!warned) {
        Debug::LogWarning(std::string("Rigidbody on ") + b->name() + ": a non-finite " + what + " was refused");
        if (b->state_) b->state_->warnedNonFinite = true;
    }
    return true;
}

void PhysicsWorld::AddForce(Rigidbody* b, Vector3 f, ForceMode mode) {
    if (RejectNonFinite(b, f.IsFinite(), "force")) return;
    BodyState* s = Live(b);
    if (!s || s->kinematic) return;
    btRigidBody& rb = *s->rb;
    switch (mode) {
        // Force and Acceleration gather until the step and are kept in separate sums, because mass
        // divides the one and not the other. The other two modes change the velocity at once.
        case ForceMode::Force: s->force += Bt(f); s->pending = true; break;
        case ForceMode::Acceleration: s->accel += Bt(f); s->pending = true; break;
        case ForceMode::Impulse: rb.applyCentralImpulse(Bt(f)); s->velocitySet = true; break;
        case ForceMode::VelocityChange:
            // applyCentralImpulse applies the linear factor itself, but setLinearVelocity does
            // not, so frozen axes are masked here. For mass 2, an impulse of 10 adds 5 to the
            // speed and a velocity change of 10 adds 10.
            rb.setLinearVelocity(rb.getLinearVelocity() + Bt(f) * rb.getLinearFactor());
            s->velocitySet = true;
            break;
    }
    rb.activate(true);
}

void PhysicsWorld::AddTorque(Rigidbody* b, Vector3 t, ForceMode mode) {
    if (RejectNonFinite(b, t.IsFinite(), "torque")) return;
    BodyState* s = Live(b);
    if (!s || s->kinematic) return;
    btRigidBody& rb = *s->rb;
    switch (mode) {
        case ForceMode::Force: s->torque += Bt(t); s->pending = true; break;
        case ForceMode::Acceleration: s->angAccel += Bt(t); s->pending = true; break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(Bt(t)); s->velocitySet = true; break;
        case ForceMode::VelocityChange:
            // The spin is added directly, bypassing the inertia that applyTorqueImpulse takes into
            // account.
            rb.setAngularVelocity(rb.getAngularVelocity() + Bt(t) * rb.getAngularFactor());
            s->velocitySet = true;
            break;
    }
    rb.activate(true);
}

void PhysicsWorld::AddForceAtPosition(Rigidbody* b, Vector3 f, Vector3 p, ForceMode mode) {
    if (RejectNonFinite(b, f.IsFinite() && p.IsFinite(), "force")) return;
    BodyState* s = Live(b);
    if (!s || s->kinematic) return;
    btRigidBody& rb = *s->rb;
    // The lever arm runs from the centre of mass in world axes. A force (0, 0, 10) at arm (1, 0,
    // 0) gives the torque (0, -10, 0).
    btVector3 r = Bt(p) - rb.getCenterOfMassPosition();
    btVector3 bf = Bt(f);
    switch (mode) {
        case ForceMode::Force:
            s->force += bf;
            s->torque += r.cross(bf);
            s->pending = true;
            break;
        case ForceMode::Acceleration:  // the linear part ignores mass; the turn follows the inertia
            // Multiplying by mass cancels the later division: an acceleration of 3 on mass 4 is
            // stored as force 12. It goes into force, not accel, so that it matches the torque
            // beside it.
            s->force += bf * rb.getMass();
            s->torque += r.cross(bf * rb.getMass());
            s->pending = true;
            break;
        case ForceMode::Impulse: rb.applyImpulse(bf, r); s->velocitySet = true; break;
        // As with Acceleration, the velocity change becomes an impulse by way of the mass, so the
        // linear part is exact and the spin depends on the inertia.
        case ForceMode::VelocityChange: rb.applyImpulse(bf * rb.getMass(), r); s->velocitySet = true; break;
    }
    rb.activate(true);
}

}  // namespace rb
