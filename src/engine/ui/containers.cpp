// Grids that place their active children, and scroll views that drag their content.
#include <algorithm>
#include <cmath>

#include "engine/ui/ui_system.h"
#include "platform/time.h"

namespace rb {

// Places a grid's children in cells, and moves a scroll view's content under drags, scroll steps
// and its own momentum. A grid is laid out at Start and again in LateUpdate when repositionNow
// asks for it. In a scroll view, Drag and Scroll move the content directly, while Update springs
// it back or lets it glide. These three measure with Overshoot, which compares ContentBounds with
// the clip rectangle in the view's local units. They share velocity_ and dragging_: after Drag,
// Update does nothing until Release or ResetPosition clears the flag.
RB_REFLECT(UIGrid, Component) {
    t.Field("arrangement", &UIGrid::arrangement);
    t.Field("cellWidth", &UIGrid::cellWidth);
    t.Field("cellHeight", &UIGrid::cellHeight);
    t.Field("maxPerLine", &UIGrid::maxPerLine);
    t.Field("sorting", &UIGrid::sorting);
    t.Field("hideInactive", &UIGrid::hideInactive);
    t.Field("repositionNow", &UIGrid::repositionNow);
    t.Op("Reposition", &UIGrid::Reposition);
}

void UIGrid::Start() { Reposition(); }

void UIGrid::LateUpdate() {
    if (!repositionNow) return;
    // However often the flag was set since the last LateUpdate, the grid is laid out once.
    repositionNow = false;
    Reposition();
}

void UIGrid::Reposition() {
    std::vector<Transform*> kids;
    // A child left out takes no cell, so the others close up; with hideInactive off, an inactive
    // child keeps its place as a gap.
    for (Transform* t : transform()->children())
        if (!t->gameObject()->IsDestroyed() && (!hideInactive || t->gameObject()->activeSelf())) kids.push_back(t);
    // Equal names keep their order among the children. Names compare character by character, so
    // "item10" comes before "item2".
    if (sorting == UIGridSorting::Alphabetic)
        std::stable_sort(kids.begin(), kids.end(), [](Transform* a, Transform* b) { return a->gameObject()->name < b->gameObject()->name; });
    for (std::size_t i = 0; i < kids.size(); ++i) {
        int n = static_cast<int>(i);
        int along = maxPerLine > 0 ? n % maxPerLine : n;
        int line = maxPerLine > 0 ? n / maxPerLine : 0;
        // Starts from the present position so that z is kept.
        Vector3 p = kids[i]->localPosition();
        if (arrangement == UIArrangement::Horizontal) {
            p.x = static_cast<float>(along) * cellWidth;
            p.y = -static_cast<float>(line) * cellHeight;
        } else {
            p.x = static_cast<float>(line) * cellWidth;
            p.y = -static_cast<float>(along) * cellHeight;
        }
        kids[i]->SetLocalPosition(p);
    }
}

RB_REFLECT(UIScrollView, Component) {
    t.Field("movement", &UIScrollView::movement);
    t.Field("content", &UIScrollView::content);
    t.Field("momentum", &UIScrollView::momentum);
    t.Op("ResetPosition", &UIScrollView::ResetPosition);
}

// The assigned content wins over the first child. The result is null when there is neither, so
// callers test it.
Transform* UIScrollView::Content() const {
    if (content) return content.get();
    return transform()->childCount() > 0 ? transform()->GetChild(0) : nullptr;
}

namespace {
// The clip rectangle in the scroll view's local reference units.
Rect ClipRect(const UIScrollView& sv) {
    // The panel stores a centre and a size, while Rect wants the lower corner: centre 0 and width
    // 400 give x = -200.
    if (const auto* p = sv.GetComponent<UIPanel>(); p && p->clipping)
        return {p->clipCenter.x - p->clipSize.x * 0.5f, p->clipCenter.y - p->clipSize.y * 0.5f, p->clipSize.x, p->clipSize.y};
    return {-640, -360, 1280, 720};
}
}  // namespace

// The widgets under the content, in the scroll view's local reference units.
bool UIScrollView::ContentBounds(Rect& out) const {
    Transform* c = Content();
    if (!c) return false;
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (UIWidget* w : c->gameObject()->GetComponentsInChildren<UIWidget>()) {
        Rect r = w->localRect();
        Vector3 s = w->transform()->lossyScale();
        Vector3 ps = transform()->lossyScale();
        Vector3 p = transform()->InverseTransformPoint(w->transform()->position());
        // The ratio of the two scales turns the widget's own units into the view's. A view scale
        // of zero would divide by zero, so 1 is used instead.
        float sx = ps.x != 0 ? s.x / ps.x : 1, sy = ps.y != 0 ? s.y / ps.y : 1;
        float ax = p.x + r.x * sx, ay = p.y + r.y * sy, bx = ax + r.width * sx, by = ay + r.height * sy;
        // The first widget sets all four edges; otherwise the starting zeros would pull the origin
        // into the bounds.
        if (!any) { x0 = ax; y0 = ay; x1 = bx; y1 = by; any = true; }
        x0 = std::min(x0, ax); y0 = std::min(y0, ay); x1 = std::max(x1, bx); y1 = std::max(y1, by);
    }
    out = {x0, y0, x1 - x0, y1 - y0};
    return any;
}

// How far the content must move to sit back inside the clip rectangle.
Vector2 UIScrollView::Overshoot() const {
    // Zero means the content rests properly. With a clip from -100 to 100 and tall content whose
    // top is at 80, d.y is 20, the move up that closes the gap.
    Rect b;
    if (!ContentBounds(b)) return {};
    Rect clip = ClipRect(*this);
    Vector2 d;
    if (movement == UIScrollMovement::Vertical) {
        float top = b.y + b.height, ctop = clip.y + clip.height;
        if (b.height <= clip.height || top < ctop) d.y = ctop - top;  // short content stays at the top
        else if (b.y > clip.y) d.y = clip.y - b.y;
    } else {
        float right = b.x + b.width, cright = clip.x + clip.width;
        if (b.width <= clip.width || b.x > clip.x) d.x = clip.x - b.x;
        else if (right < cright) d.x = cright - right;
    }
    return d;
}

// Lines up the content's top edge, or its left edge when horizontal, with the clip rectangle, then
// ends any glide and drag.
void UIScrollView::ResetPosition() {
    Transform* c = Content();
    if (!c) return;
    Rect b;
    if (!ContentBounds(b)) return;
    Rect clip = ClipRect(*this);
    Vector3 p = c->localPosition();
    if (movement == UIScrollMovement::Vertical) p.y += (clip.y + clip.height) - (b.y + b.height);
    else p.x += clip.x - b.x;
    c->SetLocalPosition(p);
    velocity_ = {};
    dragging_ = false;
}

void UIScrollView::Drag(Vector2 d) {
    Transform* c = Content();
    if (!c) return;
    dragging_ = true;
    Vector2 move = movement == UIScrollMovement::Vertical ? Vector2{0, d.y} : Vector2{d.x, 0};
    // Past the ends the content follows at half speed.
    Vector2 o = Overshoot();
    // `o` points back inside, so a move of the opposite sign leads further out. With o.y = 20, a
    // drag of -10 becomes -5, while +10 stays whole.
    if ((o.y != 0 && (o.y > 0) != (move.y > 0)) || (o.x != 0 && (o.x > 0) != (move.x > 0))) move = move * 0.5f;
    c->SetLocalPosition(c->localPosition() + Vector3{move.x, move.y, 0});
    // The lower bound keeps a zero or tiny frame time from giving an infinite or huge speed: 10
    // units give at most 2400 per second.
    float dt = std::max(1.0f / 240.0f, Time::unscaledDeltaTime());
    velocity_ = move / dt;
}

// velocity_ is kept, so Update carries on with the speed of the last drag.
void UIScrollView::Release() { dragging_ = false; }

void UIScrollView::Scroll(Vector2 d) {
    Transform* c = Content();
    if (!c) return;
    Vector2 move = movement == UIScrollMovement::Vertical ? Vector2{0, d.y} : Vector2{d.x, 0};
    // Never far past an end: one notch's overshoot at most, which springs back.
    const Vector2 o = Overshoot();
    // A step that leads further out is refused once the content is past an end, while a step back
    // in is allowed.
    if ((o.y != 0 && (o.y > 0) != (move.y > 0)) || (o.x != 0 && (o.x > 0) != (move.x > 0))) return;
    c->SetLocalPosition(c->localPosition() + Vector3{move.x, move.y, 0});
    velocity_ = {};
}

void UIScrollView::Update() {
    Transform* c = Content();
    if (!c || dragging_) return;
    float dt = Time::unscaledDeltaTime();
    // Unscaled time keeps the view moving while game time is stopped; a frame of no length changes
    // nothing.
    if (dt <= 0) return;
    Vector2 o = Overshoot();
    if (o.x != 0 || o.y != 0) {
        // Spring back inside, and stop gliding.
        velocity_ = {};
        // What remains after t seconds is 0.001 to the power t, at any frame rate: half a second
        // covers about 97% of the way.
        float k = 1 - std::pow(0.001f, dt);  // most of the way in about a second
        Vector2 step = o * k;
        // Shrinking by a share would never quite reach zero, so the last half unit is taken in one
        // step.
        if (std::fabs(o.x) < 0.5f && std::fabs(o.y) < 0.5f) step = o;
        c->SetLocalPosition(c->localPosition() + Vector3{step.x, step.y, 0});
        return;
    }
    if (velocity_.magnitude() < 5) return;
    c->SetLocalPosition(c->localPosition() + Vector3{velocity_.x * dt, velocity_.y * dt, 0});
    // `momentum` is the share of speed kept per sixtieth of a second: 0.9 leaves 0.81 after a
    // frame of 1/30 s.
    velocity_ = velocity_ * std::pow(momentum, dt * 60);
}

}  // namespace rb
