/*
 * Builds a side-on picture of the arena from the live components and answers questions about
 * footing, free lines and walls. Read empties its lists, then walks the components once and sorts
 * them by KindOf; later passes turn the sorted pieces into fighters, weapons, solids and hazards.
 * The walk has to finish first, because the camera that decides what is in view and the stickman
 * that counts as `me` are known only then. SupportOf, ClearLine and WallAhead look at `solids`
 * alone, so they answer for the moment of the last Read. Positions in the arena plane use z and y,
 * while x is the depth across it.
 */
#include "autopilot/arena_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "control/controller.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "weapons/bomb_crate.h"
#include "weapons/bullet.h"
#include "weapons/create_edge.h"
#include "weapons/explosion.h"
#include "weapons/laser_turret.h"
#include "weapons/saw.h"
#include "weapons/touch_me_and_take_damage.h"
#include "weapons/unstable_platf.h"
#include "weapons/weapon.h"

namespace rb {

namespace {

// The fighters' collision layers: their bodies are not part of the stage.
constexpr int kFirstFighterLayer = 9, kLastFighterLayer = 12;
// A piece whose depth across the arena plane misses x = 0 by more than this is scenery.
constexpr float kPlaneSlack = 0.3f;
// A blast that lists no radius of its own reaches about this far (the match's blasts do).
constexpr float kDefaultBlastReach = 4;
// Things this far outside the view are not seen.
constexpr float kViewMarginPixels = 40;

// The arena-plane rectangle a collider covers, and the x range it spans across the plane.
bool SideOn(const Collider& c, SideBox& box, float& x0, float& x1) {
    // Each shape is first reduced to half extents in the collider's own space, and the corners of
    // that block are then carried into the world.
    const Transform* t = c.transform();
    Vector3 half;
    if (const auto* b = dynamic_cast<const BoxCollider*>(&c)) {
        half = b->size * 0.5f;
    } else if (const auto* s = dynamic_cast<const SphereCollider*>(&c)) {
        // A sphere is treated as the cube around it, so its rectangle is at least as large as its
        // outline.
        half = Vector3{s->radius, s->radius, s->radius};
    } else if (const auto* k = dynamic_cast<const CapsuleCollider*>(&c)) {
        half = Vector3{k->radius, k->radius, k->radius};
        // The height includes the round ends, so a capsule lower than its diameter is no longer
        // than a sphere: radius 0.5 with height 2 gives 1 along the axis, with height 0.6 it gives
        // 0.5.
        float along = std::max(k->radius, k->height * 0.5f);
        (k->direction == 0 ? half.x : k->direction == 2 ? half.z : half.y) = along;
    } else {
        // Other collider shapes have no rectangle here, so callers leave them out.
        return false;
    }
    bool first = true;
    // All eight corners are needed because the transform may turn the shape. The result is the
    // upright rectangle around them: a unit square turned 45 degrees covers about 1.41 each way.
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the signs: 5 is binary 101 and gives +x, -y, +z.
        Vector3 corner = c.center + Vector3{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
        Vector3 w = t->TransformPoint(corner);
        // The box may be half filled at this point, so callers must not read it after a false.
        if (!w.IsFinite()) return false;
        // The first corner starts the ranges. Starting from zeros would stretch every rectangle to
        // the world's origin.
        if (first) {
            box = {w.z, w.z, w.y, w.y};
            x0 = x1 = w.x;
            first = false;
        }
        box.z0 = std::min(box.z0, w.z);
        box.z1 = std::max(box.z1, w.z);
        box.y0 = std::min(box.y0, w.y);
        box.y1 = std::max(box.y1, w.y);
        x0 = std::min(x0, w.x);
        x1 = std::max(x1, w.x);
    }
    return true;
}

// The union of the shapes of an object and its children.
bool AreaOf(const GameObject* go, SideBox& area) {
    bool any = false;
    for (const Collider* c : go->GetComponentsInChildren<Collider>()) {
        SideBox b;
        float x0 = 0, x1 = 0;
        if (!c->enabled() || !SideOn(*c, b, x0, x1)) continue;
        // The first usable shape replaces what the caller passed in, and later ones widen it.
        // Shapes over z 2 to 3 and 5 to 6 give 2 to 6, with the gap included.
        if (!any) area = b;
        area = {std::min(area.z0, b.z0), std::max(area.z1, b.z1), std::min(area.y0, b.y0), std::max(area.y1, b.y1)};
        any = true;
    }
    return any;
}

float BlastReach(const Component* bomb) {
    const Explosion* e = bomb->GetComponentInChildren<Explosion>(true);
    return e && e->radius > 0 ? e->radius : kDefaultBlastReach;
}

// Without a camera every finite position counts as seen. With one, a 1280 pixel wide screen
// accepts x between -40 and 1320.
bool InView(const Camera* cam, Vector3 p) {
    if (!p.IsFinite()) return false;
    if (!cam) return true;
    Vector3 s = cam->WorldToScreenPoint(p);
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return s.x > -kViewMarginPixels && s.x < w + kViewMarginPixels && s.y > -kViewMarginPixels && s.y < h + kViewMarginPixels;
}

SeenFighter See(const CharacterInformation& s) {
    SeenFighter f;
    f.info = &s;
    f.alive = s.isAlive;
    f.frozen = s.freeze;
    f.grounded = s.isGrounded;
    if (s.mainRig) {
        f.hip = s.mainRig->position();
        f.velocity = s.mainRig->velocity();
    } else {
        f.hip = s.transform()->position();
    }
    // Starts from the hip and only goes down, so a fighter without usable bodies has its feet at
    // the hip.
    f.feet = f.hip.y;
    for (const Ref<Rigidbody>& r : s.rigidbodies)
        if (r) f.feet = std::min(f.feet, r->position().y);
    // Without a health component or a positive maximum the share stays at its default of 1. The
    // clamp keeps 120 of 100 at 1 and a negative value at 0.
    if (const CharacterHealth* h = s.characterHealth.get(); h && h->maxHealth > 0)
        f.health = std::clamp(h->currentHealth / h->maxHealth, 0.0f, 1.0f);
    if (const auto* fighting = s.GetComponent<CharacterFighting>()) f.armed = fighting->hasWeapon();
    return f;
}

// What the arena view does with a component of each type, decided once per type.
enum class Seen : std::uint8_t { Nothing, Camera, Panel, Fighter, Weapon, Box, Bomb, Grenade, Saw, Hurting, Turret };

Seen KindOf(const Component& c) {
    // Remembered in a small table indexed by the type's address (a hash map's look-up for every live
    // component in every frame showed in profiles); a type that meets another in its slot is
    // decided again. The pilot reads on the main thread only.
    struct Known {
        const TypeInfo* type = nullptr;
        Seen kind = Seen::Nothing;
    };
    constexpr int kSlotBits = 7;
    static Known known[1 << kSlotBits];
    const TypeInfo* t = &c.GetType();
    // The multiplication spreads the address over the product, and its top 7 bits give an index
    // from 0 to 127, which fits the 128 slots.
    Known& slot = known[(reinterpret_cast<std::uintptr_t>(t) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
    if (slot.type == t) return slot.kind;
    // Matching is by IsA, so derived types are found too. The first row that fits wins, so the
    // order decides for a type that fits two.
    const std::pair<const TypeInfo*, Seen> table[] = {
        {&Camera::StaticType(), Seen::Camera},             {&Controller::StaticType(), Seen::Panel},          {&CharacterInformation::StaticType(), Seen::Fighter},
        {&Weapon::StaticType(), Seen::Weapon},             {&BoxCollider::StaticType(), Seen::Box},
        {&BombCrate::StaticType(), Seen::Bomb},            {&Grenade::StaticType(), Seen::Grenade},
        {&Saw::StaticType(), Seen::Saw},                   {&TouchMeAndTakeDamage::StaticType(), Seen::Hurting},
        {&LaserTurret::StaticType(), Seen::Turret},
    };
    Seen kind = Seen::Nothing;
    for (const auto& [type, k] : table)
        if (t->IsA(*type)) {
            kind = k;
            break;
        }
    // Nothing is remembered as well, which spares the many types of no interest the walk through
    // the table.
    slot = {t, kind};
    return kind;
}

}  // namespace

bool ArenaView::Read(const CharacterInformation* as) {
    // Cleared before the early return below, so a failed read leaves no opponents, solids or
    // hazards from an earlier frame.
    opponents.clear();
    weapons.clear();
    hazards.clear();
    solids.clear();
    everyone.clear();
    me = {};
    // One walk over the live components (the scene's type searches each make one of their own).
    const Controller* panel = nullptr;
    const Camera* cam = nullptr;  // the main one, by the camera's own rule
    bool tagged = false;
    std::vector<const Weapon*> loose;
    std::vector<const BoxCollider*> boxes;
    std::vector<const Component*> bombs, hurting;
    std::vector<const LaserTurret*> turrets;
    for (const Component* c : detail::LiveComponents()) {
        if (!c || c->IsDestroyed() || !c->gameObject()->activeInHierarchy()) continue;
        switch (KindOf(*c)) {
            case Seen::Camera:
                // The first enabled camera tagged MainCamera settles the choice and ends the
                // search. Until then the one with the greatest depth is held: untagged cameras of
                // depth 0 and 5 give the second, and a tagged one of depth -1 still replaces it.
                if (const auto* k = static_cast<const Camera*>(c); k->enabled() && !tagged) {
                    tagged = k->gameObject()->CompareTag("MainCamera");
                    if (tagged || !cam || k->depth > cam->depth) cam = k;
                }
                break;
            case Seen::Panel:
                if (const auto* k = static_cast<const Controller*>(c); !panel && k->info && !k->info->IsDestroyed()) panel = k;
                break;
            case Seen::Fighter: everyone.push_back(static_cast<const CharacterInformation*>(c)); break;
            case Seen::Weapon: loose.push_back(static_cast<const Weapon*>(c)); break;
            case Seen::Box: boxes.push_back(static_cast<const BoxCollider*>(c)); break;
            case Seen::Bomb:
            case Seen::Grenade: bombs.push_back(c); break;
            case Seen::Saw:
            case Seen::Hurting: hurting.push_back(c); break;
            case Seen::Turret: turrets.push_back(static_cast<const LaserTurret*>(c)); break;
            case Seen::Nothing: break;
        }
    }
    // A destroyed `as` counts as not given, so the view falls back to the stickman of the first
    // usable panel.
    if (as && as->IsDestroyed()) as = nullptr;
    if (!panel && !as) return false;
    const CharacterInformation* mine = as ? as : panel->info.get();
    me = See(*mine);

    for (const CharacterInformation* s : everyone) {
        if (s == mine || s->isDemo || !s->isAlive) continue;
        SeenFighter f = See(*s);
        if (InView(cam, f.hip)) opponents.push_back(f);
    }
    for (const Weapon* w : loose) {
        // An emptied weapon falls away for its last second: nothing to pick up.
        if (w->owner || w->currentAmmo < 1) continue;
        Vector3 p = w->transform()->position();
        if (InView(cam, p)) weapons.push_back({p});
    }

    for (const BoxCollider* b : boxes) {
        const GameObject* go = b->gameObject();
        // A box that belongs to a rigid body can move, so it is not part of the stage.
        if (!b->enabled() || b->attachedRigidbody()) continue;
        int layer = go->layer();
        if ((layer >= kFirstFighterLayer && layer <= kLastFighterLayer) || layer == CreateEdge::kEdgeLayer) continue;
        // A platform that is about to drop is left out, so that SupportOf does not offer it as
        // footing.
        if (const auto* u = go->GetComponentInParent<UnstablePlatf>(); u && u->tryingToDrop) continue;
        SideBox box;
        float x0 = 0, x1 = 0;
        // The piece has to reach within 0.3 of x = 0: one spanning 0.2 to 1 is kept, one spanning
        // 0.5 to 1 is scenery.
        if (!SideOn(*b, box, x0, x1) || x0 > kPlaneSlack || x1 < -kPlaneSlack) continue;
        // A hurting surface stays a solid, since it still blocks lines and walking; its object can
        // also appear among the contact hazards below.
        box.hurts = go->GetComponentInParent<TouchMeAndTakeDamage>() != nullptr;
        solids.push_back(box);
    }

    for (const Component* bomb : bombs) {
        Vector3 p = bomb->transform()->position();
        if (!InView(cam, p)) continue;
        SeenHazard h;
        h.kind = SeenHazard::Blast;
        h.area = {p.z, p.z, p.y, p.y};
        h.from = h.to = p;
        h.reach = BlastReach(bomb);
        hazards.push_back(h);
    }
    // Unlike bombs, these and the turrets are not tested against the view. An object without a
    // usable shape gives no hazard.
    for (const Component* thing : hurting) {
        SeenHazard h;
        h.kind = SeenHazard::Contact;
        if (!AreaOf(thing->gameObject(), h.area)) continue;
        h.from = h.to = Vector3{0, (h.area.y0 + h.area.y1) * 0.5f, h.area.centre()};
        hazards.push_back(h);
    }
    for (const LaserTurret* l : turrets) {
        SeenHazard h;
        h.kind = SeenHazard::Beam;
        h.from = l->ray.origin;
        // A beam that hits nothing has no end point of its own, so it is drawn out to kClearLength
        // along its direction.
        h.to = l->hit.collider ? l->hit.point : l->ray.origin + l->ray.direction.normalized() * LaserTurret::kClearLength;
        if (!h.from.IsFinite() || !h.to.IsFinite()) continue;
        h.area = {std::min(h.from.z, h.to.z), std::max(h.from.z, h.to.z), std::min(h.from.y, h.to.y), std::max(h.from.y, h.to.y)};
        hazards.push_back(h);
    }
    return true;
}

// Chooses the highest top that is at most kStandHeight above the feet. With tops at 0 and 2, feet
// at 1.5 give the upper piece (2 is within 2.1) and feet at 1.3 the lower. How far below the feet
// a top lies does not matter, so -1 means that no piece under z qualifies.
int ArenaView::SupportOf(float z, float feet) const {
    int best = -1;
    for (std::size_t i = 0; i < solids.size(); ++i) {
        const SideBox& s = solids[i];
        if (s.width() < kMinStandWidth || !s.Spans(z, kStandMargin) || s.y1 > feet + kStandHeight) continue;
        if (best < 0 || s.y1 > solids[static_cast<std::size_t>(best)].y1) best = static_cast<int>(i);
    }
    return best;
}

bool ArenaView::ClearLine(Vector3 a, Vector3 b) const {
    // The segment against each rectangle, by clipping its parameter range (slabs in z and y).
    for (const SideBox& s : solids) {
        // The part of the line still inside the rectangle, as shares of the way from a (0) to b
        // (1).
        float t0 = 0, t1 = 1;
        bool missed = false;
        // Narrows that part to one axis. A line from z 0 to 10 against a piece from 4 to 6 keeps
        // 0.4 to 0.6.
        auto slab = [&](float from, float d, float lo, float hi) {
            // A line that hardly moves along this axis would divide by nearly zero; it is either
            // between the two sides all the way or misses.
            if (std::fabs(d) < 1e-6f) {
                if (from < lo || from > hi) missed = true;
                return;
            }
            float u = (lo - from) / d, v = (hi - from) / d;
            // Travelling in the negative direction meets the far side first, so the two crossings
            // are put in order.
            if (u > v) std::swap(u, v);
            t0 = std::max(t0, u);
            t1 = std::min(t1, v);
            if (t0 > t1) missed = true;
        };
        slab(a.z, b.z - a.z, s.z0, s.z1);
        // Works on what the z slab left over, so the line is blocked only if it is within both
        // ranges at the same time. Touching an edge counts as blocked.
        if (!missed) slab(a.y, b.y - a.y, s.y0, s.y1);
        if (!missed) return false;
    }
    return true;
}

float ArenaView::WallAhead(float z, int way, float lo, float hi, float ahead) const {
    float nearest = -1;
    for (const SideBox& s : solids) {
        // Pieces wholly above or below the height range are passed over or under; one that just
        // touches it still counts.
        if (s.y1 < lo || s.y0 > hi) continue;
        // Measures to the side that faces the walker: from z = 2 going +1, a piece starting at 3.5
        // is 1.5 away.
        float d = way > 0 ? s.z0 - z : z - s.z1;
        // A body pressed up to 0.05 into the side still counts as meeting it. The distance is then
        // raised to 0, because a negative result means no wall.
        if (d < -0.05f || d > ahead) continue;
        if (nearest < 0 || d < nearest) nearest = std::max(0.0f, d);
    }
    return nearest;
}

}  // namespace rb
