// Sorting layers, the renderer tables, and the world pass of the frame.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/render/render_system.h"
#include "platform/debug.h"

namespace rb {

// ---------------------------------------------------------------------------------------------
// Sorting layers
// ---------------------------------------------------------------------------------------------

const std::vector<std::string>& SortingLayer::layers() {
    // Position in this list is the layer's value, and DrawWorld draws lower values first:
    // kBackground is 0, kDefault 1, kTop 2. Moving or inserting a name changes what covers what,
    // and the fallback of 1 in GetLayerValueFromName must keep pointing at kDefault.
    static const std::vector<std::string> l = {kBackground, kDefault, kTop};
    return l;
}

// The answer is the index of the first matching name. An empty name, "Default" and names not in
// the list all give 1, the index of kDefault, so a misspelt layer still draws.
int SortingLayer::GetLayerValueFromName(std::string_view name) {
    const auto& l = layers();
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i] == name) return static_cast<int>(i);
    if (name == "Default" || name.empty()) return 1;
    // Remembers the names already reported, so a bad name logs one warning and not one for each
    // lookup. std::less<> lets count() search with a string_view without building a string.
    static std::set<std::string, std::less<>> warned;
    if (!warned.count(name)) {
        warned.emplace(name);
        Debug::LogWarning("unknown sorting layer '" + std::string(name) + "': drawn on \"默认\"");
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------------

RB_REFLECT(Renderer, Component) {
    t.Field("sortingLayerName", &Renderer::sortingLayerName);
    t.Field("sortingOrder", &Renderer::sortingOrder);
}

RB_REFLECT(SpriteRenderer, Renderer) {
    t.Field("sprite", &SpriteRenderer::sprite);
    t.Field("color", &SpriteRenderer::color);
    t.Field("size", &SpriteRenderer::size);
    t.Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit);
    t.Field("flipX", &SpriteRenderer::flipX);
    t.Field("flipY", &SpriteRenderer::flipY);
}

// An explicit size counts only when both sides are above zero; otherwise the picture's pixels are
// divided by pixels per unit. With the fallback of 100, a 200 x 50 picture measures 2 x 0.5 units.
// A zero result means the size is unknown, and DrawSprite then draws nothing.
Vector2 SpriteRenderer::drawnSize() const {
    if (size.x > 0 && size.y > 0) return size;
    if (sprite.empty()) return {};
    const SpriteInfo* info = SpriteLibrary::Info(sprite);
    if (!info) return {};
    float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return {info->width / ppu, info->height / ppu};
}

RB_REFLECT(LineRenderer, Renderer) {
    t.Field("positions", &LineRenderer::positions);
    t.Field("startColor", &LineRenderer::startColor);
    t.Field("endColor", &LineRenderer::endColor);
    t.Field("startWidth", &LineRenderer::startWidth);
    t.Field("endWidth", &LineRenderer::endWidth);
    t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.Field("roundCaps", &LineRenderer::roundCaps);
}

// Replaces an existing point and never lengthens the line: an index outside the list is logged and
// dropped.
void LineRenderer::SetPosition(int i, Vector3 p) {
    if (i < 0 || i >= positionCount()) {
        Debug::LogWarning(Format("LineRenderer.SetPosition: index %d outside 0..%d", i, positionCount() - 1));
        return;
    }
    positions[static_cast<std::size_t>(i)] = p;
}

// Unlike SetPosition, a bad index is answered silently, with the zero vector.
Vector3 LineRenderer::GetPosition(int i) const {
    if (i < 0 || i >= positionCount()) return {};
    return positions[static_cast<std::size_t>(i)];
}

// Points are stored either in world space or relative to the line's own transform; drawing goes
// through here so that both kinds reach the projector as world points.
Vector3 LineRenderer::WorldPoint(int i) const {
    Vector3 p = GetPosition(i);
    return useWorldSpace ? p : transform()->TransformPoint(p);
}

RB_REFLECT(ScreenBackground, Component) {
    t.Field("sprite", &ScreenBackground::sprite);
    t.Field("color", &ScreenBackground::color);
    t.Field("order", &ScreenBackground::order);
}

RB_REFLECT(BlurEffect, Component) {
    t.Field("radius", &BlurEffect::radius);
    t.Field("tint", &BlurEffect::tint);
}

// ---------------------------------------------------------------------------------------------
// The world pass
// ---------------------------------------------------------------------------------------------

namespace {

// The static lives inside a function so that it is built on first use, whatever order the
// program's files are initialised in. An empty function means no renderer is held back.
std::function<bool(const Component*)>& InterfaceTest() {
    static std::function<bool(const Component*)> fn;
    return fn;
}

// Turns world points into canvas pixels. The camera's y is subtracted from the height because the
// canvas counts y downward: with h = 720, a screen y of 700 becomes 20. It holds a reference to
// the camera, so it must not outlive it.
struct Projector {
    const Camera& cam;
    float h;
    SDL_FPoint operator()(Vector3 w) const {
        Vector3 s = cam.WorldToScreenPoint(w);
        return {s.x, h - s.y};
    }
};

// Projects three corners and works from the two edges between them. The fourth corner is implied,
// so the drawn shape is a parallelogram even if the projection would bend it further.
void DrawSprite(Canvas& c, const SpriteRenderer& s, const Projector& proj) {
    if (s.sprite.empty() || s.color.a <= 0) return;
    Vector2 sz = s.drawnSize();
    if (sz.x <= 0 || sz.y <= 0) return;
    const Transform* t = s.transform();
    SDL_FPoint tl = proj(t->TransformPoint({-sz.x * 0.5f, sz.y * 0.5f, 0}));
    SDL_FPoint tr = proj(t->TransformPoint({sz.x * 0.5f, sz.y * 0.5f, 0}));
    SDL_FPoint bl = proj(t->TransformPoint({-sz.x * 0.5f, -sz.y * 0.5f, 0}));
    float xx = tr.x - tl.x, xy = tr.y - tl.y, yx = bl.x - tl.x, yy = bl.y - tl.y;
    // Lengths of the top and left edges in pixels. They are both the size asked of Sprite and the
    // size drawn, and the test below keeps the later division by their product away from zero.
    float wx = std::sqrt(xx * xx + xy * xy), hy = std::sqrt(yx * yx + yy * yy);
    if (wx < 0.5f || hy < 0.5f) return;  // edge-on to the camera
    TextureRef tex = c.Sprite(s.sprite, wx, hy);
    if (!tex) return;
    // Cosine of the angle between the edges, zero for a right angle. The limit of 0.01 accepts
    // about 0.6 degrees of skew as still a rectangle; anything more takes the quad path below.
    float cosA = (xx * yx + xy * yy) / (wx * hy);
    if (std::fabs(cosA) < 0.01f) {
        // A rectangle (rotated, maybe mirrored): the renderer's own copy filters best.
        bool mirrored = xx * yy - xy * yx < 0;
        // A negative cross product means the edges have swapped handedness. The top edge is then
        // reversed before measuring, because the horizontal flip already swaps its ends. A sprite
        // scaled by -1 in y gets a half turn plus that flip, which together make the vertical
        // mirror it should show.
        double deg = mirrored ? std::atan2(-xy, -xx) : std::atan2(xy, xx);
        deg *= 180.0 / Mathf::PI;
        // Top-left plus half of each edge is the centre. dst is the upright rectangle around it,
        // with the angle passed separately.
        float cx = tl.x + (xx + yx) * 0.5f, cy = tl.y + (xy + yy) * 0.5f;
        SDL_FRect dst{cx - wx * 0.5f, cy - hy * 0.5f, wx, hy};
        // The comparison acts as an exclusive or: a mirrored transform and flipX cancel each other
        // out.
        c.DrawTexture(tex, dst, s.color, deg, mirrored != s.flipX, s.flipY);
        return;
    }
    SDL_FRect uv{0, 0, 1, 1};
    // A flip starts at the far side and runs backwards: u goes from 1 to 0 across the sprite.
    if (s.flipX) { uv.x = 1; uv.w = -1; }
    if (s.flipY) { uv.y = 1; uv.h = -1; }
    c.DrawTextureQuad(tex, tl, tr, bl, s.color, uv);
}

// Width and colour follow the distance travelled on screen, not the point's index, so unevenly
// spaced points still give an even taper. Points at 0, 10 and 40 pixels get fractions 0, 0.25 and
// 1; a width going from 2 to 4 units is 2.5 at the middle one.
void DrawLine(Canvas& c, const LineRenderer& l, const Projector& proj, float ppu) {
    int n = l.positionCount();
    if (n < 1) return;
    std::vector<SDL_FPoint> pts(static_cast<std::size_t>(n));
    std::vector<float> along(static_cast<std::size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        pts[static_cast<std::size_t>(i)] = proj(l.WorldPoint(i));
        if (i > 0) {
            float dx = pts[static_cast<std::size_t>(i)].x - pts[static_cast<std::size_t>(i - 1)].x;
            float dy = pts[static_cast<std::size_t>(i)].y - pts[static_cast<std::size_t>(i - 1)].y;
            along[static_cast<std::size_t>(i)] = along[static_cast<std::size_t>(i - 1)] + std::sqrt(dx * dx + dy * dy);
        }
    }
    float total = along.back();
    std::vector<float> widths(static_cast<std::size_t>(n));
    std::vector<Color> colors(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // When all points fall on one pixel position there is no length to divide by, so the index
        // gives the fraction. A single point takes 0, which avoids dividing by n - 1 = 0.
        float f = total > 0 ? along[static_cast<std::size_t>(i)] / total : (n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f);
        widths[static_cast<std::size_t>(i)] = Mathf::Lerp(l.startWidth, l.endWidth, f) * ppu;
        colors[static_cast<std::size_t>(i)] = Color::Lerp(l.startColor, l.endColor, f);
    }
    c.DrawThickLine(pts, widths, colors, l.roundCaps);
}

// One picture, requested at the largest particle's size, serves the whole system. Particles are
// squares facing the screen, and their pixel size comes from the shared scale, not from their own
// depth. Without a picture each is a filled square.
void DrawParticles(Canvas& c, const ParticleSystem& ps, const Projector& proj, float ppu) {
    if (ps.particles().empty()) return;
    float maxSize = 0;
    for (const auto& p : ps.particles()) maxSize = std::max(maxSize, p.size);
    float maxPx = maxSize * ppu;
    if (maxPx < 0.5f) return;
    TextureRef tex = c.Sprite(ps.sprite, maxPx, maxPx);
    for (const auto& p : ps.particles()) {
        float px = p.size * ppu;
        if (px < 0.5f || p.color.a <= 0.002f) continue;
        SDL_FPoint s = proj(p.position);
        SDL_FRect dst{s.x - px * 0.5f, s.y - px * 0.5f, px, px};
        if (tex) c.DrawTexture(tex, dst, p.color);
        else c.FillRect(dst, p.color);
    }
}

}  // namespace

// Replaces the earlier test; an empty function switches the filter off.
void SetInterfaceRendererTest(std::function<bool(const Component*)> fn) { InterfaceTest() = std::move(fn); }

// Collects the renderers that should show, sorts them and paints in that order, later ones over
// earlier ones. Without a main camera nothing is drawn.
void RenderSystem::DrawWorld(Canvas& c) {
    Camera* cam = Camera::main();
    if (!cam) return;
    struct Item {
        Renderer* r;
        int layer;
        float depth;
    };
    std::vector<Item> items;
    items.reserve(RenderWorld::All().size());
    Vector3 camPos = cam->transform()->position();
    Vector3 fwd = cam->transform()->forward();
    const auto& isInterface = InterfaceTest();
    for (Renderer* r : RenderWorld::All()) {
        if (r->IsDestroyed() || !r->isActiveAndEnabled()) continue;
        if (isInterface && isInterface(r)) continue;
        // Depth is measured along the view direction, not as straight-line distance, so moving
        // sideways does not change the order. With the camera at z = -10 facing (0, 0, 1), an
        // object at z = 5 has depth 15 and one at z = 0 has 10.
        items.push_back({r, r->sortingLayerValue(), Vector3::Dot(r->transform()->position() - camPos, fwd)});
    }
    // Layer decides first, then sortingOrder, then depth with the farther one first. seq_ settles
    // the remaining ties: std::sort does not keep equal items in place, so without it overlapping
    // renderers could swap between frames.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.r->sortingOrder != b.r->sortingOrder) return a.r->sortingOrder < b.r->sortingOrder;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.r->seq_ < b.r->seq_;
    });
    Projector proj{*cam, static_cast<float>(height_)};
    // Pixels per world unit, used for line widths and particle sizes: 0.01 units per pixel gives
    // 100. Sprites don't need it, as their size comes from projected corners.
    float ppu = 1.0f / cam->unitsPerPixel();
    for (const Item& it : items) {
        if (auto* s = ComponentAs<SpriteRenderer>(it.r)) DrawSprite(c, *s, proj);
        else if (auto* l = ComponentAs<LineRenderer>(it.r)) DrawLine(c, *l, proj, ppu);
        else if (auto* p = ComponentAs<ParticleSystem>(it.r)) DrawParticles(c, *p, proj, ppu);
    }
}

}  // namespace rb
