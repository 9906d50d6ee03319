// Contact events: after each step the touching collider pairs are read from Bullet's manifolds and
// compared with the previous step's (new: enter, kept: stay, gone: exit), then delivered.
#include <algorithm>

#include "engine/physics/physics_world.h"

namespace rb {

using detail::Rb;

namespace {
// Shapes this close count as touching (Bullet keeps points up to its 0.02 breaking distance; a
// resting body hovers around zero).
constexpr float kTouchDistance = 0.01f;

// A point farther apart touches too when the solver pushed on it this step: a swept body stopped by
// its predictive contact ends the step short of the surface it met.
bool Touching(const btManifoldPoint& p) { return p.getDistance() <= kTouchDistance || p.getAppliedImpulse() > 0; }

Collider* ColliderOf(const btCollisionObject* o, int index) {
    const btCollisionShape* s = o->getCollisionShape();
    if (s->isCompound()) {
        auto* c = static_cast<const btCompoundShape*>(s);
        if (index < 0 || index >= c->getNumChildShapes()) index = 0;
        if (c->getNumChildShapes() == 0) return nullptr;
        s = c->getChildShape(index);
    }
    return static_cast<Collider*>(s->getUserPointer());
}
}  // namespace

void PhysicsWorld::CollectContacts() {
    GatherTouches();
    MergeTouchesPerPair();
    DiffTouches();
    // The pairs touching now become the previous set.
    previous_.swap(touches_);
}

// One touch per manifold with points within the touching distance, its points in points_, its
// sides ordered so that "a" has the lower slot.
void PhysicsWorld::GatherTouches() {
    points_.clear();
    touches_.clear();
    int n = dispatcher_->getNumManifolds();
    for (int m = 0; m < n; ++m) {
        btPersistentManifold* mf = dispatcher_->getManifoldByIndexInternal(m);
        int count = mf->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* o0 = mf->getBody0();
        const btCollisionObject* o1 = mf->getBody1();
        Collider* c0 = nullptr;
        Collider* c1 = nullptr;
        auto first = static_cast<std::uint32_t>(points_.size());
        for (int i = 0; i < count; ++i) {
            const btManifoldPoint& p = mf->getContactPoint(i);
            if (!Touching(p)) continue;
            if (!c0) {
                c0 = ColliderOf(o0, p.m_index0);
                c1 = ColliderOf(o1, p.m_index1);
            }
            points_.push_back({p.getPositionWorldOnA(), p.getPositionWorldOnB(), p.m_normalWorldOnB, p.getDistance(),
                               p.getAppliedImpulse()});
        }
        auto got = static_cast<std::uint32_t>(points_.size()) - first;
        if (got == 0) continue;
        if (!c0 || !c1 || !c0->state_ || !c1->state_ || c0 == c1) {
            points_.resize(first);
            continue;
        }
        std::uint32_t s0 = c0->state_->slot, s1 = c1->state_->slot;
        if (s0 > s1) {
            // Keep "a" the lower slot: swap the sides of the points (the normal points from b to a).
            for (std::uint32_t i = first; i < first + got; ++i) {
                RawPoint& r = points_[i];
                std::swap(r.onA, r.onB);
                r.normalOnB = -r.normalOnB;
            }
            std::swap(c0, c1);
            std::swap(s0, s1);
        }
        touches_.push_back({(static_cast<std::uint64_t>(s0) << 32) | s1, c0, c1, first, got});
    }
}

// Several manifolds may serve one pair (a swept contact beside the regular one): after this the
// touches are sorted by pair, one each, the points of a pair's manifolds in one run (in manifold
// order) at the end of points_.
void PhysicsWorld::MergeTouchesPerPair() {
    std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) {
        return x.key != y.key ? x.key < y.key : x.first < y.first;
    });
    std::size_t out = 0;
    for (std::size_t i = 0; i < touches_.size();) {
        std::size_t k = i + 1;
        while (k < touches_.size() && touches_[k].key == touches_[i].key) ++k;
        Touch merged = touches_[i];
        if (k - i > 1) {
            merged.first = static_cast<std::uint32_t>(points_.size());
            merged.count = 0;
            for (std::size_t q = i; q < k; ++q) {
                for (std::uint32_t p = 0; p < touches_[q].count; ++p) points_.push_back(points_[touches_[q].first + p]);
                merged.count += touches_[q].count;
            }
        }
        touches_[out++] = merged;
        i = k;
    }
    touches_.resize(out);
}

// This step's pairs against the previous step's, both sorted by pair: new ones enter, kept ones
// stay, missing ones exit.
void PhysicsWorld::DiffTouches() {
    events_.clear();
    std::size_t i = 0, j = 0;
    while (i < touches_.size() || j < previous_.size()) {
        if (j == previous_.size() || (i < touches_.size() && touches_[i].key < previous_[j].key)) {
            const Touch& t = touches_[i++];
            events_.push_back({EventKind::Enter, t.a, t.b, t.first, t.count, VelocityBefore(t.a), VelocityBefore(t.b)});
        } else if (i == touches_.size() || previous_[j].key < touches_[i].key) {
            const Touch& t = previous_[j++];
            events_.push_back({EventKind::Exit, t.a, t.b, 0, 0, VelocityBefore(t.a), VelocityBefore(t.b)});
        } else {
            const Touch& t = touches_[i++];
            ++j;
            events_.push_back({EventKind::Stay, t.a, t.b, t.first, t.count, VelocityBefore(t.a), VelocityBefore(t.b)});
        }
    }
}

btVector3 PhysicsWorld::VelocityBefore(const Collider* c) const {
    const ColliderState* s = c->state_;
    if (!s || !s->body || !s->body->state_ || !s->body->state_->inWorld) return {0, 0, 0};
    return s->body->state_->vBefore;
}

// A collider left the world: its touching pairs end now, and the other sides hear of it (exit)
// at the next step.
void PhysicsWorld::DropPairsOf(ColliderState& s) {
    auto gone = [&](const Touch& t) { return t.a == s.owner || t.b == s.owner; };
    for (const Touch& t : previous_)
        if (gone(t)) departures_.push_back({t.a == s.owner ? t.b : t.a, s.owner, s.body});
    previous_.erase(std::remove_if(previous_.begin(), previous_.end(), gone), previous_.end());
}

void PhysicsWorld::DeliverDepartures() {
    // Callbacks may make more departures; each collider departs once, so this ends.
    while (!departures_.empty()) {
        delivering_.clear();
        delivering_.swap(departures_);
        for (const Departure& d : delivering_)
            if (d.survivor) Deliver(EventKind::Exit, d.survivor, d.departed, d.departedBody, nullptr, 0, true, {0, 0, 0});
    }
}

void PhysicsWorld::DeliverContacts() {
    // Departures since the last step came before this step's contacts.
    DeliverDepartures();
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const Event e = events_[i];
        const RawPoint* pts = e.count ? &points_[e.first] : nullptr;
        Rigidbody* bodyA = e.a->state_ ? e.a->state_->body : nullptr;
        Rigidbody* bodyB = e.b->state_ ? e.b->state_->body : nullptr;
        Deliver(e.kind, e.a, e.b, bodyB, pts, e.count, true, e.velB - e.velA);
        Deliver(e.kind, e.b, e.a, bodyA, pts, e.count, false, e.velA - e.velB);
    }
    // Colliders that left during these callbacks: their partners hear it now, while both exist.
    DeliverDepartures();
}

void PhysicsWorld::Deliver(EventKind kind, Collider* self, Collider* other, Rigidbody* otherBody,
                           const RawPoint* pts, std::uint32_t count, bool selfIsA, btVector3 relVel) {
    // A side that left the world (destroyed, disabled, deactivated) during this delivery hears nothing more.
    if (self->IsDestroyed() || !self->state_ || !self->state_->inWorld) return;
    GameObject* selfObject = self->gameObject();
    if (!selfObject->activeInHierarchy()) return;
    scratch_.clear();
    Vector3 impulse;
    for (std::uint32_t i = 0; i < count; ++i) {
        const RawPoint& r = pts[i];
        btVector3 n = selfIsA ? r.normalOnB : -r.normalOnB;
        scratch_.push_back({Rb((r.onA + r.onB) * 0.5f), Rb(n), r.distance, self, other});
        impulse += Rb(n * r.impulse);
    }
    Collision c;
    c.collider = other;  // null: an exit whose other side is already freed
    c.rigidbody = otherBody;
    c.gameObject = other ? other->gameObject() : nullptr;
    c.transform = otherBody ? otherBody->transform() : other ? other->transform() : nullptr;
    c.thisCollider = self;
    c.relativeVelocity = Rb(relVel);
    c.impulse = impulse;
    c.contacts = std::span<const ContactPoint>(scratch_.data(), scratch_.size());
    Rigidbody* selfBody = self->state_->body;
    GameObject* receivers[2] = {selfObject, nullptr};
    if (selfBody && selfBody->gameObject() != selfObject) receivers[1] = selfBody->gameObject();
    for (GameObject* g : receivers) {
        if (!g) continue;
        const auto& comps = g->components();
        for (std::size_t i = 0; i < comps.size(); ++i) {
            if (g->IsDestroyed() || !g->activeInHierarchy()) break;
            Component* comp = comps[i].get();
            if (comp->IsDestroyed() || i == 0) continue;  // 0: the transform
            switch (kind) {
                case EventKind::Enter: comp->OnCollisionEnter(c); break;
                case EventKind::Stay: comp->OnCollisionStay(c); break;
                case EventKind::Exit: comp->OnCollisionExit(c); break;
            }
        }
    }
}

}  // namespace rb
