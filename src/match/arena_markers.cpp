/*
 * Draws sprites over a running match in one late pass per frame. LateUpdate walks the free weapons
 * and then the fighters, asks Take for the next picture of the matching pool, places it and counts
 * it. HideFrom then switches off whatever a pool holds beyond its count, so outside gameplay the
 * counts stay at zero and all the pictures go dark. The pools grow to the largest number needed at
 * once and are not shrunk here.
 */
#include "match/arena_markers.h"

#include <algorithm>
#include <cmath>

#include "match/game.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_renderer.h"
#include "weapons/weapon.h"

namespace rb {

namespace {
// A glow a little wider than the weapon, pulsing slowly so it catches the eye against any
// background; the reach arrow bobs over the weapon.
constexpr Vector2 kGlowSize{1.5f, 0.72f};
// One full pulse takes 2 * pi / 3, about 2.1 seconds.
constexpr float kGlowPulse = 3.0f;  // radians a second
// Alpha range of a glow out of reach: the sine at -1 gives 0.5, at 0 gives 0.7 and at 1 gives 0.9.
constexpr float kGlowLow = 0.5f, kGlowHigh = 0.9f;
constexpr float kArrowSize = 0.55f;
constexpr float kArrowAbove = 0.85f;
constexpr float kArrowBob = 0.12f;
constexpr float kArrowBobSpeed = 6.0f;
constexpr float kEdgeMarkSize = 0.62f;
// The shield breathes a little, like a bubble.
constexpr float kShieldPulse = 4.0f;
// A share of shieldSize, not world units: a size of 2.9 swings between about 2.78 and 3.02.
constexpr float kShieldBreath = 0.04f;
// Pictures face the camera, which looks along +x: their plane is turned a quarter about y.
constexpr float kFaceCamera = 90;
}  // namespace

RB_REFLECT(ArenaMarkers, Component) {
    t.Field("reach", &ArenaMarkers::reach);
    t.Field("edgeMargin", &ArenaMarkers::edgeMargin);
    t.Field("topMargin", &ArenaMarkers::topMargin);
    t.Field("shieldSize", &ArenaMarkers::shieldSize);
}

// Returns picture i of a pool, switched on, and makes it when the slot is empty. The sprite and
// sorting order are set at creation alone, so a pool must be asked for with the same pair each
// time. Position, size and colour are left to the caller, since a reused picture still carries
// those of its last use.
SpriteRenderer* ArenaMarkers::Take(std::vector<Ref<SpriteRenderer>>& pool, std::size_t i, const char* sprite, int order) {
    while (pool.size() <= i) pool.emplace_back();
    if (!pool[i]) {
        GameObject* go = GameObject::Create(std::string("Marker_") + sprite);
        go->transform()->SetParent(transform(), false);
        auto* s = go->AddComponent<SpriteRenderer>();
        s->sprite = sprite;
        s->sortingLayerName = SortingLayer::kTop;
        s->sortingOrder = order;
        pool[i] = s;
    }
    // A reused picture may have been switched off by HideFrom in an earlier frame.
    pool[i]->gameObject()->SetActive(true);
    return pool[i].get();
}

// The count of pictures taken is also the index of the first spare one: with three in the pool and
// one used, pictures 1 and 2 go dark.
void ArenaMarkers::HideFrom(std::vector<Ref<SpriteRenderer>>& pool, std::size_t used) {
    for (std::size_t i = used; i < pool.size(); ++i)
        if (pool[i]) pool[i]->gameObject()->SetActive(false);
}

// Tests centre points in screen pixels, borders included, and not the extent of the limbs. One
// point inside is enough to return false; a fighter with neither a head nor bodies counts as out
// of view.
bool ArenaMarkers::OutOfView(const Camera& cam, const CharacterInformation& f) {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    auto inside = [&](Vector3 p) {
        Vector3 s = cam.WorldToScreenPoint(p);
        return s.x >= 0 && s.x <= w && s.y >= 0 && s.y <= h;
    };
    if (f.headTransform && inside(f.headTransform->position())) return false;
    for (const Ref<Rigidbody>& b : f.rigidbodies)
        if (b && inside(b->transform()->position())) return false;
    return true;
}

// Works in world units for an orthographic camera: h is half the view's height and w half its
// width. Depth is ignored and the result lies at x = 0. When it returns false, point is left
// untouched.
bool ArenaMarkers::EdgePoint(const Camera& cam, Vector3 at, Vector3& point) const {
    const float h = cam.orthographicSize, w = h * cam.aspect();
    const Vector3 c = cam.transform()->position();
    // Screen right is world -z.
    const float z0 = c.z - w + edgeMargin, z1 = c.z + w - edgeMargin;
    // With orthographicSize 10 and the camera at y = 0, markers stay between -9.45 and 7.9.
    // std::clamp needs its low bound no greater than its high one, so the view must be at least
    // edgeMargin + topMargin high and twice edgeMargin wide.
    const float y0 = c.y - h + edgeMargin, y1 = c.y + h - topMargin;
    // This tests the full view, not the margins, so a head between a margin and the border is in
    // view and gets no marker.
    if (at.z >= c.z - w && at.z <= c.z + w && at.y >= c.y - h && at.y <= c.y + h) return false;
    point = {0, std::clamp(at.y, y0, y1), std::clamp(at.z, z0, z1)};
    return true;
}

void ArenaMarkers::LateUpdate() {
    clock_ += Time::deltaTime();
    Game* game = Game::instance();
    Camera* cam = Camera::main();
    std::size_t nGlow = 0, nArrow = 0, nEdge = 0, nShield = 0;
    if (game && game->inGameplay && cam) {
        CharacterInformation* player = game->players.empty() ? nullptr : game->players[0].get();
        Vector3 hip = player && player->mainRig ? player->mainRig->transform()->position() : Vector3::zero();
        // While the player is fallen or frozen no weapon counts as near: the glows keep pulsing
        // and no arrow shows.
        bool playerCanTake = player && player->isAlive && !player->freeze;

        // Weapons lying free.
        const float pulse = kGlowLow + (kGlowHigh - kGlowLow) * (0.5f + 0.5f * std::sin(clock_ * kGlowPulse));
        for (const Ref<Weapon>& ref : game->weaponCreated) {
            Weapon* w = ref.get();
            if (!w || w->owner || w->currentAmmo < 1 || !w->gameObject()->activeInHierarchy()) continue;
            Vector3 p = w->transform()->position();
            // Flattened to x = 0, as the hip is below, so reach is measured in the plane of the
            // fight.
            p.x = 0;
            SpriteRenderer* glow = Take(glows, nGlow++, "weapon_glow", -1);
            glow->transform()->SetPositionAndRotation(p, Quaternion::Euler(0, kFaceCamera, 0));
            glow->size = kGlowSize;
            Vector3 d = p - Vector3{0, hip.y, hip.z};
            // With a reach of 1.8, a weapon 1.5 across and 0.9 down is about 1.75 away and counts
            // as near.
            bool near = playerCanTake && d.magnitude() < reach;
            glow->color = Color(1, 1, 1, near ? 1.0f : pulse);
            if (near) {
                SpriteRenderer* arrow = Take(arrows, nArrow++, "hint_arrow", 5);
                // The arrow swings between 0.73 and 0.97 above the weapon.
                float bob = kArrowBob * std::sin(clock_ * kArrowBobSpeed);
                arrow->transform()->SetPositionAndRotation(p + Vector3{0, kArrowAbove + bob, 0},
                                                           Quaternion::Euler(0, kFaceCamera, 0));
                arrow->size = {kArrowSize, kArrowSize};
            }
        }

        // The slot number also picks the colour, so a fighter beyond the end of playerColors is
        // marked in white.
        for (std::size_t slot = 0; slot < game->players.size(); ++slot) {
            CharacterInformation* f = game->players[slot].get();
            if (!f || !f->isAlive) continue;
            Color colour = slot < game->playerColors.size() ? game->playerColors[slot] : Color::white();
            // Out of view: an arrow at the edge, pointing at where the fighter is.
            if (f->headTransform && OutOfView(*cam, *f)) {
                Vector3 at = f->headTransform->position(), point;
                if (EdgePoint(*cam, at, point)) {
                    SpriteRenderer* mark = Take(edgeMarks, nEdge++, "marker_arrow", 8);
                    // The picture points up; screen right is world -z.
                    float right = -(at.z - point.z), up = at.y - point.y;
                    // Zero degrees leaves the picture pointing up. A fighter straight to the right
                    // has right > 0 and up = 0, which gives -90; one straight to the left gives
                    // 90.
                    float degrees = std::atan2(-right, up) * 180.0f / Mathf::PI;
                    mark->transform()->SetPositionAndRotation(point, Quaternion::Euler(0, kFaceCamera, degrees));
                    mark->size = {kEdgeMarkSize, kEdgeMarkSize};
                    mark->color = colour;
                }
            }
            // Cannot be hurt: a golden shield around the body.
            if (f->characterHealth && !f->characterHealth->CanTakeDamage && !f->isDemo && f->mainRig) {
                SpriteRenderer* shield = Take(shields, nShield++, "shield", 6);
                Vector3 c = f->mainRig->transform()->position();
                c.x = 0;
                float s = shieldSize * (1 + kShieldBreath * std::sin(clock_ * kShieldPulse));
                shield->transform()->SetPositionAndRotation(c + Vector3{0, 0.2f, 0}, Quaternion::Euler(0, kFaceCamera, 0));
                shield->size = {s, s};
            }
        }
    }
    HideFrom(glows, nGlow);
    HideFrom(arrows, nArrow);
    HideFrom(edgeMarks, nEdge);
    HideFrom(shields, nShield);
}

}  // namespace rb
