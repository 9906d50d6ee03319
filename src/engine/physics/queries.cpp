// Ray casts and sphere overlaps against the world as the game last left it.
#include <algorithm>

#include "engine/physics/physics_world.h"

namespace rb {

using detail::Bt;
using detail::Rb;

namespace {
// Rays longer than this lose precision in Bullet's single-precision fractions; the arena is far smaller.
constexpr float kMaxRayLength = 1000.0f;
// A ray that starts within a micrometre of a collider (squared here) starts inside it.
constexpr float kInsideSq = 1e-12f;

// The user pointer of the shape leads back to the collider. For a compound, the child index picks
// the part that was hit; an index outside its children gives null, and callers must handle null.
Collider* ColliderOfHit(const btCollisionObject* o, int child) {
    const btCollisionShape* s = o->getCollisionShape();
    if (s->isCompound()) {
        auto* c = static_cast<const btCompoundShape*>(s);
        if (child < 0 || child >= c->getNumChildShapes()) return nullptr;
        s = c->getChildShape(child);
    }
    return static_cast<Collider*>(s->getUserPointer());
}

}  // namespace

namespace detail {
// One callback serves both casts. With `all` unset it keeps the nearest hit in `best`; with it
// set, accepted hits go to `out`, which must then point at a vector.
struct RayHits final : btCollisionWorld::RayResultCallback {
    PhysicsWorld* world = nullptr;
    btVector3 from, to;
    Vector3 origin;
    float length = 0;
    unsigned layerMask = 0;
    bool all = false;
    std::vector<RaycastHit>* out = nullptr;
    RaycastHit best;

    // The value returned is the fraction past which Bullet may drop candidates. A rejected hit
    // returns the current one unchanged, so it cannot hide a collider behind it.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Bullet puts a compound's child index in m_triangleIndex; a plain shape comes without
        // shape info and gets -1.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = ColliderOfHit(r.m_collisionObject, child);
        // Bullet's own filter passes whole objects, so the layer is tested again for the single
        // collider hit.
        if (!c || !((layerMask >> PhysicsWorld::Get().LayerOf(c)) & 1u)) return m_closestHitFraction;
        // From inside a collider the ray does not see that collider.
        if ((world->ClosestPoint(c, origin) - origin).sqrMagnitude() < kInsideSq) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit h;
        h.point = Rb(from.lerp(to, r.m_hitFraction));
        h.normal = Rb(n.safeNormalize());
        // The fraction runs from 0 to 1 along the clipped ray: 0.2 of a 50 long ray is a distance
        // of 10.
        h.distance = r.m_hitFraction * length;
        h.collider = c;
        h.rigidbody = c->attachedRigidbody();
        // Leaving the fraction alone keeps farther hits coming.
        if (all) {
            out->push_back(h);
            return m_closestHitFraction;
        }
        // Lowering the fraction leaves only nearer hits to come, so the last one stored is the
        // nearest. hasHit() reads m_collisionObject, so it must be set too.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = h;
        return r.m_hitFraction;
    }
};
}  // namespace detail

Transform* RaycastHit::transform() const {
    if (rigidbody) return rigidbody->transform();
    return collider ? collider->transform() : nullptr;
}

void PhysicsWorld::SyncForQuery() {
    Ensure();
    // A query made during a step reads the world as it stands, without pushing game changes into
    // it.
    if (inStep_) return;
    SyncIn();
    // The broadphase finds candidates by their bounding boxes, so stale boxes would miss moved
    // objects.
    if (aabbsStale_) {
        world_->updateAabbs();
        aabbsStale_ = false;
    }
}

bool PhysicsWorld::CastRay(const Ray& ray, float maxDistance, int layerMask, detail::RayHits& cb) {
    // Written as a negated comparison so that a NaN distance is refused as well.
    if (!(maxDistance > 0) || !ray.origin.IsFinite() || !ray.direction.IsFinite() || ray.direction == Vector3::zero())
        return false;
    SyncForQuery();
    float length = std::min(maxDistance, kMaxRayLength);
    cb.world = this;
    cb.origin = ray.origin;
    cb.from = Bt(ray.origin);
    // Normalizing makes the direction's own length irrelevant; an infinite maxDistance becomes
    // kMaxRayLength.
    cb.to = Bt(ray.origin + ray.direction.normalized() * length);
    cb.length = length;
    cb.layerMask = static_cast<unsigned>(layerMask);
    // A group with every bit set gets past any target whose mask is not zero, leaving the choice
    // to layerMask.
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = layerMask;
    world_->rayTest(cb.from, cb.to, cb);
    return true;
}

// On a miss *hit keeps its old contents; a null `hit` asks only whether something was struck.
bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask) {
    detail::RayHits cb;
    if (!CastRay(ray, maxDistance, layerMask, cb) || !cb.hasHit()) return false;
    if (hit) *hit = cb.best;
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> out;
    detail::RayHits cb;
    cb.all = true;
    cb.out = &out;
    if (!CastRay(ray, maxDistance, layerMask, cb)) return out;
    // Bullet reports hits in the order it visits objects, not by distance.
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

// The probe is never added to the world; it lives only for this contact test.
std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 centre, float radius, int layerMask) {
    std::vector<Collider*> out;
    if (!(radius > 0) || !centre.IsFinite() || !std::isfinite(radius)) return out;
    SyncForQuery();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(centre)));
    struct Overlaps final : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        unsigned layerMask = 0;
        std::uint32_t stamp = 0;
        std::vector<Collider*>* out = nullptr;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            // Bullet also reports points that are near but still apart; a distance of exactly 0
            // counts as touching.
            if (cp.getDistance() > 0) return 0;
            // The probe can come as either side of the pair.
            const btCollisionObjectWrapper* w = w0->getCollisionObject() == probe ? w1 : w0;
            // For a compound body the wrapper carries the child's shape.
            auto* c = static_cast<Collider*>(w->getCollisionShape()->getUserPointer());
            if (!c || !c->state_ || !((layerMask >> PhysicsWorld::Get().LayerOf(c)) & 1u)) return 0;
            // One collider can yield several contact points. The first marks it with this query's
            // stamp, say 8, and later points that find 8 are skipped, so no set is needed.
            if (c->state_->queryStamp == stamp) return 0;
            c->state_->queryStamp = stamp;
            out->push_back(c);
            return 0;
        }
    } cb;
    cb.probe = &probe;
    cb.layerMask = static_cast<unsigned>(layerMask);
    // Raised before use, so the first query has stamp 1 and differs from the 0 of a new collider
    // state.
    cb.stamp = ++queryStamp_;
    cb.out = &out;
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = layerMask;
    world_->contactTest(&probe, cb);
    return out;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
    return PhysicsWorld::Get().Raycast(ray, nullptr, maxDistance, layerMask);
}
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    return PhysicsWorld::Get().Raycast(ray, &hit, maxDistance, layerMask);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    return PhysicsWorld::Get().Raycast(Ray(origin, direction), &hit, maxDistance, layerMask);
}
std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    return PhysicsWorld::Get().RaycastAll(ray, maxDistance, layerMask);
}
std::vector<Collider*> Physics::OverlapSphere(Vector3 centre, float radius, int layerMask) {
    return PhysicsWorld::Get().OverlapSphere(centre, radius, layerMask);
}

}  // namespace rb
