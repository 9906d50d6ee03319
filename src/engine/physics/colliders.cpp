// Colliders: their Bullet shapes, static geometry that follows its object, layers, ignored pairs.
#include <algorithm>

#include "engine/physics/physics_world.h"
#include "platform/debug.h"

namespace rb {

using detail::Bt;
using detail::Rb;
using detail::ShapeKey;
using detail::ShapeKind;

RB_REFLECT(Collider, Component) {
    t.Field("center", &Collider::center);
    t.Field("friction", &Collider::friction);
    t.Field("bounciness", &Collider::bounciness);
}
RB_REFLECT(BoxCollider, Collider) { t.Field("size", &BoxCollider::size); }
RB_REFLECT(SphereCollider, Collider) { t.Field("radius", &SphereCollider::radius); }
RB_REFLECT(CapsuleCollider, Collider) {
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
}

namespace {
// Shapes keep at least a millimetre across, so a zero scale gives a tiny shape, not a broken one.
constexpr float kMinExtent = 1e-3f;
// Bullet's usual collision margin for boxes, in metres.
constexpr float kBoxMargin = 0.04f;
// A thin box's margin is at most this share of its thinnest half extent, so it stays a box.
constexpr float kMaxMarginShare = 0.2f;
// Sleeping bodies this close (metres) to a static collider that moved wake up and notice it.
constexpr float kWakeReach = 0.1f;
// What a body without colliders rubs with: a collider's own default (Collider::friction).
constexpr float kEmptyBodyFriction = 0.6f;
// A child collider that moved less than this (metres squared) or turned less than this (degrees)
// relative to its body leaves the body's shape as it is.
constexpr float kChildMovedSq = 1e-10f;
constexpr float kChildTurnedDegrees = 0.01f;

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Half extents of a box, radius and half cylinder length of a capsule, from the fields and scale.
struct Geometry {
    ShapeKind kind;
    Vector3 half;        // box
    float radius = 0;    // sphere, capsule
    float halfLength = 0;  // capsule: the straight part
    int axis = 1;
};

Geometry GeometryOf(const ShapeKey& k) {
    Geometry g{k.kind, {}, 0, 0, 1};
    Vector3 s = Abs(k.scale);
    switch (k.kind) {
        case ShapeKind::Box:
            g.half = Vector3::Max(Abs(Vector3::Scale(k.size, s)) * 0.5f, {kMinExtent, kMinExtent, kMinExtent});
            break;
        case ShapeKind::Sphere: g.radius = std::max(std::fabs(k.size.x) * std::max({s.x, s.y, s.z}), kMinExtent); break;
        case ShapeKind::Capsule: {
            g.axis = std::clamp(static_cast<int>(k.size.z), 0, 2);
            float across = std::max(s[(g.axis + 1) % 3], s[(g.axis + 2) % 3]);
            g.radius = std::max(std::fabs(k.size.x) * across, kMinExtent);
            float h = std::fabs(k.size.y) * s[g.axis];
            g.halfLength = std::max(0.0f, h * 0.5f - g.radius);
            break;
        }
    }
    return g;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The component
// ---------------------------------------------------------------------------------------------

Collider::Collider() = default;
Collider::~Collider() { PhysicsWorld::Get().ForgetCollider(this); }
void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(this); }
void Collider::OnDisable() { PhysicsWorld::Get().RemoveCollider(this); }
void Collider::OnDetach() { PhysicsWorld::Get().RemoveCollider(this); }
Rigidbody* Collider::attachedRigidbody() const { return state_ ? state_->body : nullptr; }
Vector3 Collider::ClosestPoint(Vector3 p) const { return PhysicsWorld::Get().ClosestPoint(this, p); }

// ---------------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------------

ShapeKey PhysicsWorld::KeyOf(const Collider* c) const {
    ShapeKey k;
    k.center = c->center;
    k.scale = c->transform()->lossyScale();
    if (auto* b = dynamic_cast<const BoxCollider*>(c)) {
        k.kind = ShapeKind::Box;
        k.size = b->size;
    } else if (auto* s = dynamic_cast<const SphereCollider*>(c)) {
        k.kind = ShapeKind::Sphere;
        k.size = {s->radius, 0, 0};
    } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
        k.kind = ShapeKind::Capsule;
        k.size = {cap->radius, cap->height, static_cast<float>(cap->direction)};
    }
    return k;
}

void PhysicsWorld::BuildShape(ColliderState& s) {
    s.key = KeyOf(s.owner);
    Geometry g = GeometryOf(s.key);
    switch (g.kind) {
        case ShapeKind::Box: {
            auto box = std::make_unique<btBoxShape>(Bt(g.half));
            // The margin lies inside the box; a thin box needs a thinner one.
            box->setMargin(std::min(kBoxMargin, kMaxMarginShare * std::min({g.half.x, g.half.y, g.half.z})));
            s.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: s.shape = std::make_unique<btSphereShape>(g.radius); break;
        case ShapeKind::Capsule:
            if (g.axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(g.radius, 2 * g.halfLength);
            else if (g.axis == 2) s.shape = std::make_unique<btCapsuleShapeZ>(g.radius, 2 * g.halfLength);
            else s.shape = std::make_unique<btCapsuleShape>(g.radius, 2 * g.halfLength);
            break;
    }
    s.shape->setUserPointer(s.owner);
}

Vector3 PhysicsWorld::ClosestPoint(const Collider* c, Vector3 p) const {
    const Transform* t = c->transform();
    Quaternion q = t->rotation();
    Vector3 centre = t->TransformPoint(c->center);
    Vector3 local = Quaternion::Inverse(q) * (p - centre);
    Geometry g = GeometryOf(c->state_ ? c->state_->key : KeyOf(c));
    switch (g.kind) {
        case ShapeKind::Box: {
            Vector3 clamped = Vector3::Min(Vector3::Max(local, -g.half), g.half);
            return centre + q * clamped;
        }
        case ShapeKind::Sphere: {
            float m = local.magnitude();
            if (m <= g.radius) return p;
            return centre + q * (local * (g.radius / m));
        }
        case ShapeKind::Capsule: {
            Vector3 axis;
            axis[g.axis] = 1;
            float along = std::clamp(local[g.axis], -g.halfLength, g.halfLength);
            Vector3 d = local - axis * along;
            float m = d.magnitude();
            if (m <= g.radius) return p;
            return centre + q * (axis * along + d * (g.radius / m));
        }
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// Joining and leaving
// ---------------------------------------------------------------------------------------------

detail::ColliderState& PhysicsWorld::StateOf(Collider* c) {
    if (!c->state_) {
        auto* s = new ColliderState();
        s->owner = c;
        if (!freeSlots_.empty()) {
            s->slot = freeSlots_.back();
            freeSlots_.pop_back();
        } else {
            s->slot = nextSlot_++;
        }
        if (bySlot_.size() <= s->slot) bySlot_.resize(s->slot + 1, nullptr);
        bySlot_[s->slot] = s;
        c->state_ = s;
    }
    return *c->state_;
}

void PhysicsWorld::AddCollider(Collider* c) {
    Ensure();
    ColliderState& s = StateOf(c);
    if (s.inWorld) return;
    s.inWorld = true;
    s.index = static_cast<int>(colliders_.size());
    colliders_.push_back(&s);
    s.layer = c->gameObject()->layer();
    s.friction = c->friction;
    s.bounciness = c->bounciness;
    s.parentSeen = c->transform()->parent();
    BuildShape(s);
    if (Rigidbody* rb = FindBodyFor(c, nullptr)) {
        // A body not yet in the world (later on the same object) gathers it when it joins.
        if (rb->state_ && rb->state_->inWorld) AttachCollider(*rb->state_, c);
    } else {
        MakeStatic(s);
    }
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    ColliderState* s = c->state_;
    if (!s || !s->inWorld) return;
    DropPairsOf(*s);
    if (s->body) {
        // The body drops it before its next step or query (it may be leaving too, in this pass).
        if (BodyState* b = s->body->state_) {
            b->colliders.erase(std::remove(b->colliders.begin(), b->colliders.end(), c), b->colliders.end());
            b->shapeDirty = true;
            // Its shape may be freed before the rebuild: the body must not point at it meanwhile.
            if (b->direct && b->rb->getCollisionShape() == s->shape.get()) b->rb->setCollisionShape(emptyShape_.get());
        }
        s->body = nullptr;
    }
    if (s->object) DropStatic(*s);
    ColliderState* last = colliders_.back();
    colliders_[static_cast<std::size_t>(s->index)] = last;
    last->index = s->index;
    colliders_.pop_back();
    s->index = -1;
    s->inWorld = false;
}

void PhysicsWorld::ForgetCollider(Collider* c) {
    ColliderState* s = c->state_;
    if (!s) return;
    if (s->inWorld) {
        s->body = nullptr;  // its body (if any) is being freed with it or rebuilds before use
        RemoveCollider(c);
    }
    if (s->ignoreCount > 0) {
        for (auto it = ignored_.begin(); it != ignored_.end();) {
            auto lo = static_cast<std::uint32_t>(*it >> 32), hi = static_cast<std::uint32_t>(*it);
            if (lo == s->slot || hi == s->slot) {
                std::uint32_t other = lo == s->slot ? hi : lo;
                if (other < bySlot_.size() && bySlot_[other]) --bySlot_[other]->ignoreCount;
                it = ignored_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Departure& d : departures_) {
        if (d.survivor == c) d.survivor = nullptr;
        if (d.departed == c) d.departed = nullptr;
    }
    bySlot_[s->slot] = nullptr;
    freeSlots_.push_back(s->slot);
    c->state_ = nullptr;
    delete s;
}

void PhysicsWorld::Rehome(Collider* c, const Rigidbody* except) {
    ColliderState& s = *c->state_;
    Rigidbody* target = FindBodyFor(c, except);
    if (target && target == s.body) return;
    if (s.body) {
        BodyState& old = *s.body->state_;
        old.colliders.erase(std::remove(old.colliders.begin(), old.colliders.end(), c), old.colliders.end());
        old.shapeDirty = true;
        s.body = nullptr;
    }
    if (target) {
        if (s.object) DropStatic(s);
        if (target->state_ && target->state_->inWorld) AttachCollider(*target->state_, c);
    } else if (!s.object) {
        MakeStatic(s);
    }
}

void PhysicsWorld::MakeStatic(ColliderState& s) {
    s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.shape.get());
    o.setFriction(s.owner->friction);
    o.setRestitution(s.owner->bounciness);
    Transform* t = s.owner->transform();
    o.setWorldTransform(btTransform(Bt(t->rotation()), Bt(t->TransformPoint(s.owner->center))));
    // Static geometry never wakes sleeping bodies by itself being "active".
    o.forceActivationState(ISLAND_SLEEPING);
    world_->addCollisionObject(&o, static_cast<int>(1u << s.layer), static_cast<int>(matrix_[s.layer]));
}

void PhysicsWorld::DropStatic(ColliderState& s) {
    if (world_) world_->removeCollisionObject(s.object.get());
    s.object.reset();
}

void PhysicsWorld::PushStaticPose(ColliderState& s) {
    Transform* t = s.owner->transform();
    Vector3 p = t->TransformPoint(s.owner->center);
    Quaternion q = t->rotation();
    if (!p.IsFinite() || !q.IsFinite()) return;
    s.object->setWorldTransform(btTransform(Bt(q), Bt(p)));
    world_->updateSingleAabb(s.object.get());
    WakeAround(*s.object);
}

// Bodies asleep where static geometry arrives (or leaves) wake up, so nothing hangs in the air.
void PhysicsWorld::WakeAround(const btCollisionObject& o) {
    struct Waker final : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* p) override {
            auto* obj = static_cast<btCollisionObject*>(p->m_clientObject);
            if (!obj->isStaticOrKinematicObject() && !obj->isActive()) obj->activate(true);
            return true;
        }
    } waker;
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    btVector3 pad(kWakeReach, kWakeReach, kWakeReach);
    broadphase_->aabbTest(lo - pad, hi + pad, waker);
}

void PhysicsWorld::UpdateStaticFilter(ColliderState& s) {
    btBroadphaseProxy* p = s.object->getBroadphaseHandle();
    if (!p) return;
    p->m_collisionFilterGroup = static_cast<int>(1u << s.layer);
    p->m_collisionFilterMask = static_cast<int>(matrix_[s.layer]);
    world_->refreshBroadphaseProxy(s.object.get());
}

void PhysicsWorld::UpdateBodyMaterial(BodyState& s) {
    btRigidBody& rb = *s.rb;
    float f = s.colliders.empty() ? kEmptyBodyFriction : s.colliders[0]->friction;
    float r = s.colliders.empty() ? 0.0f : s.colliders[0]->bounciness;
    s.mixedMaterial = false;
    for (Collider* c : s.colliders)
        if (c->friction != f || c->bounciness != r) s.mixedMaterial = true;
    rb.setFriction(f);
    rb.setRestitution(r);
    int flags = rb.getCollisionFlags();
    if (s.mixedMaterial) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    else flags &= ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    rb.setCollisionFlags(flags);
}

// Per step, for every collider in the world: layer, material and shape changes, moved static
// geometry, children that moved relative to their body, reparenting.
void PhysicsWorld::SyncColliders() {
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        ColliderState& s = *colliders_[i];
        Collider* c = s.owner;
        Transform* t = c->transform();
        int layer = c->gameObject()->layer();
        if (layer != s.layer) {
            s.layer = layer;
            if (s.object) UpdateStaticFilter(s);
            else if (s.body && s.body->state_->inWorld) {
                BodyState& b = *s.body->state_;
                UpdateBodyFilter(b);
                // Compound children are filtered pair by pair when contacts are made: start afresh.
                if (btBroadphaseProxy* p = b.rb->getBroadphaseHandle())
                    broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(p, dispatcher_.get());
            }
        }
        if (t->hasChanged && t->parent() != s.parentSeen) {
            s.parentSeen = t->parent();
            Rehome(c, nullptr);
        }
        if (c->friction != s.friction || c->bounciness != s.bounciness) {
            s.friction = c->friction;
            s.bounciness = c->bounciness;
            if (s.object) {
                s.object->setFriction(s.friction);
                s.object->setRestitution(s.bounciness);
            } else if (s.body) {
                UpdateBodyMaterial(*s.body->state_);
            }
        }
        // Sizes are compared every step; the scale only when the transform says it moved.
        ShapeKey k = s.key;
        k.center = c->center;
        switch (k.kind) {
            case ShapeKind::Box: k.size = static_cast<const BoxCollider*>(c)->size; break;
            case ShapeKind::Sphere: k.size = {static_cast<const SphereCollider*>(c)->radius, 0, 0}; break;
            case ShapeKind::Capsule: {
                auto* cap = static_cast<const CapsuleCollider*>(c);
                k.size = {cap->radius, cap->height, static_cast<float>(cap->direction)};
                break;
            }
        }
        if (t->hasChanged) k.scale = t->lossyScale();
        if (!(k == s.key)) {
            bool wasStatic = s.object != nullptr;
            if (wasStatic) DropStatic(s);
            BuildShape(s);
            if (wasStatic) MakeStatic(s);
            else if (s.body) s.body->state_->shapeDirty = true;  // rebuilt below, before any use
        }
        if (!t->hasChanged) continue;
        if (s.object) {
            PushStaticPose(s);
        } else if (s.body && t != s.body->transform()) {
            BodyState& b = *s.body->state_;
            Transform* bt = s.body->transform();
            Quaternion inv = Quaternion::Inverse(bt->rotation());
            Vector3 rel = inv * (t->TransformPoint(c->center) - bt->position());
            Quaternion relRot = (inv * t->rotation()).normalized();
            if ((rel - s.relPos).sqrMagnitude() > kChildMovedSq || Quaternion::Angle(relRot, s.relRot) > kChildTurnedDegrees)
                b.shapeDirty = true;
        }
    }
    // Cleared only now: an object may carry several colliders. A body's own object is left to the
    // body, which reads the flag next.
    for (ColliderState* s : colliders_) {
        Transform* t = s->owner->transform();
        if (s->object || (s->body && t != s->body->transform())) t->hasChanged = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Ignored pairs
// ---------------------------------------------------------------------------------------------

namespace {
std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}
}  // namespace

void PhysicsWorld::IgnorePair(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b || a->IsDestroyed() || b->IsDestroyed()) return;
    Ensure();
    ColliderState& x = StateOf(a);
    ColliderState& y = StateOf(b);
    std::uint64_t key = PairKey(x.slot, y.slot);
    if (ignore) {
        if (!ignored_.insert(key).second) return;
        ++x.ignoreCount;
        ++y.ignoreCount;
    } else {
        if (ignored_.erase(key) == 0) return;
        --x.ignoreCount;
        --y.ignoreCount;
    }
    // Contacts already cached between the two are made again under the new rule.
    for (ColliderState* s : {&x, &y}) {
        btCollisionObject* o = s->object ? s->object.get()
                               : (s->body && s->body->state_ && s->body->state_->inWorld) ? s->body->state_->rb.get()
                                                                                          : nullptr;
        if (o && o->getBroadphaseHandle())
            broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), dispatcher_.get());
    }
}

bool PhysicsWorld::IsIgnored(const Collider* a, const Collider* b) const {
    if (!a || !b || !a->state_ || !b->state_) return false;
    return ignored_.count(PairKey(a->state_->slot, b->state_->slot)) != 0;
}

}  // namespace rb
