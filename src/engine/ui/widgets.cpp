// The layout of widgets, their tables, hit areas and wired events.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/render/canvas.h"
#include "engine/ui/ui_system.h"
#include "platform/debug.h"
#include "platform/render.h"

namespace rb {

// ---------------------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------------------

RB_REFLECT(UIRoot, Component) {
    t.Field("behindWorld", &UIRoot::behindWorld);
    t.Field("depth", &UIRoot::depth);
}

// Takes the smaller of the two ratios, so the 1280 by 720 reference area fits whole on the screen:
// 1920x1080 gives 1.5, while 1600x720 gives min(1.25, 1) = 1. A screen with zero width or height
// gives 0, which is why callers that divide by the scale test or clamp it.
float UIRoot::Scale() {
    return std::min(static_cast<float>(Screen::width()) / 1280.0f, static_cast<float>(Screen::height()) / 720.0f);
}
// Reference coordinates start at the middle of the screen. At 1920x1080, (100, 50) lands on (960 +
// 150, 540 + 75) = (1110, 615).
Vector2 UIRoot::ReferenceToScreen(Vector2 ref) {
    float s = Scale();
    return {static_cast<float>(Screen::width()) * 0.5f + ref.x * s, static_cast<float>(Screen::height()) * 0.5f + ref.y * s};
}
Vector2 UIRoot::ScreenToReference(Vector2 screen) {
    float s = Scale();
    return {(screen.x - static_cast<float>(Screen::width()) * 0.5f) / s, (screen.y - static_cast<float>(Screen::height()) * 0.5f) / s};
}
// At least 1280 by 720 on both axes; the axis with screen to spare gets more, so 1600x720 shows
// 1600 by 720 units.
Vector2 UIRoot::VisibleSize() {
    float s = Scale();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

// Goes from screen to reference units, through the nearest UIRoot at or above t into world space,
// then into t's own space. Writes local only when it returns true.
bool UIRoot::ScreenToLocal(const Transform* t, Vector2 screen, Vector2& local) {
    if (!t || Scale() <= 0 || !std::isfinite(screen.x) || !std::isfinite(screen.y)) return false;
    const Transform* root = nullptr;
    for (const Transform* p = t; p && !root; p = p->parent())
        if (p->gameObject()->GetComponent<UIRoot>()) root = p;
    if (!root) return false;
    // A scale this near zero cannot be undone: the inverse below would blow up.
    Vector3 scale = t->lossyScale();
    if (std::fabs(scale.x) < 1e-6f || std::fabs(scale.y) < 1e-6f) return false;
    Vector2 ref = ScreenToReference(screen);
    Vector3 p = t->InverseTransformPoint(root->TransformPoint({ref.x, ref.y, 0}));
    if (!p.IsFinite()) return false;
    local = {p.x, p.y};
    return true;
}

RB_REFLECT(UIPanel, Component) {
    t.Field("alpha", &UIPanel::alpha);
    t.Field("depth", &UIPanel::depth);
    t.Field("clipping", &UIPanel::clipping);
    t.Field("clipCenter", &UIPanel::clipCenter);
    t.Field("clipSize", &UIPanel::clipSize);
}

RB_REFLECT(UIWidget, Component) {
    t.Field("width", &UIWidget::width);
    t.Field("height", &UIWidget::height);
    t.Field("depth", &UIWidget::depth);
    t.Field("color", &UIWidget::color);
    t.Field("pivot", &UIWidget::pivot);
}

namespace {
// Reads the pivot's number as a cell of a 3x3 grid, row by row from the top left, so it depends on
// the order of the UIPivot values. For 5, the column is 2 and the row 1, giving (1, 0.5): middle
// of the right edge.
Vector2 PivotOffset(UIPivot p) {
    int i = static_cast<int>(p);
    float px = static_cast<float>(i % 3) * 0.5f;        // 0 left, 0.5 centre, 1 right
    float py = 1.0f - static_cast<float>(i / 3) * 0.5f;  // 1 top, 0.5 middle, 0 bottom
    return {px, py};
}
}  // namespace

// Puts the pivot at the local origin: a centred 200 by 100 widget gives {-100, -50, 200, 100}.
Rect UIWidget::localRect() const {
    Vector2 p = PivotOffset(pivot);
    return {-p.x * width, -p.y * height, width, height};
}

// Multiplies the widget's own alpha by that of the widgets and panels above it, so 0.5 inside a
// panel at 0.5 comes out as 0.25. The root's object is still counted, because the break comes
// after the products.
float UIWidget::finalAlpha() const {
    float a = 1;
    for (const Transform* t = transform(); t; t = t->parent()) {
        const GameObject* go = t->gameObject();
        if (const auto* w = go->GetComponent<UIWidget>()) a *= w->color.a;
        if (const auto* p = go->GetComponent<UIPanel>()) a *= p->alpha;
        if (go->GetComponent<UIRoot>()) break;
    }
    return a;
}

// Position of t in the space of its nearest UIRoot, and optionally its scale relative to that
// root. Without a root, t stands in for it and the position is the origin. t must not be null.
Vector2 UISystem::RefPosition(const Transform* t, Vector2* scale) {
    const Transform* root = t;
    for (const Transform* p = t; p; p = p->parent())
        if (p->gameObject()->GetComponent<UIRoot>()) {
            root = p;
            break;
        }
    Vector3 local = root->InverseTransformPoint(t->position());
    if (scale) {
        Vector3 a = t->lossyScale(), b = root->lossyScale();
        *scale = {b.x != 0 ? a.x / b.x : a.x, b.y != 0 ? a.y / b.y : a.y};
    }
    return {local.x, local.y};
}

// Built from position and scale alone; rotation does not enter into it.
Rect UIWidget::screenRect() const {
    Vector2 s;
    Vector2 p = UISystem::RefPosition(transform(), &s);
    Rect r = localRect();
    float u = UIRoot::Scale();
    Vector2 a = UIRoot::ReferenceToScreen({p.x + r.x * s.x, p.y + r.y * s.y});
    float w = r.width * s.x * u, h = r.height * s.y * u;
    // A mirrored widget has a negative size, so the corner moves and the size turns positive: x
    // 500 with width -100 becomes x 400 with width 100.
    return {w < 0 ? a.x + w : a.x, h < 0 ? a.y + h : a.y, std::fabs(w), std::fabs(h)};
}

// ---------------------------------------------------------------------------------------------
// Anchors
// ---------------------------------------------------------------------------------------------

namespace {
// Every screen: rounded corners and a thumb resting on the bezel.
constexpr float kSafeEdge = 12;
// Screens wider than 2:1 are phones held sideways, with a camera notch or hole at one side.
constexpr float kNotchAspect = 2.0f;
// Comes on top of kSafeEdge, and on both sides, since the notch may be at either one.
constexpr float kNotchSide = 40;
}  // namespace

RB_REFLECT(UIAnchor, Component) {
    t.Field("side", &UIAnchor::side);
    t.Field("offset", &UIAnchor::offset);
    t.Field("safeArea", &UIAnchor::safeArea);
    t.Field("fillScreen", &UIAnchor::fillScreen);
    t.Op("Apply", &UIAnchor::Apply);
}

// A 2400x1080 screen has an aspect of 2.22 and gets {52, 12}; exactly 2:1 still gets {12, 12}.
Vector2 UIAnchor::SafeMargin() {
    float aspect = Screen::height() > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()) : 1;
    return {kSafeEdge + (aspect > kNotchAspect ? kNotchSide : 0), kSafeEdge};
}

// Maps the side's 0..1 offsets to -1..1 and multiplies by half the visible size. With 1600 by 720
// units visible and the safe area on, the top right corner is (800 - 52, 360 - 12) = (748, 348)
// before the offset. Clamping at 0 keeps left and right from swapping on a tiny screen.
Vector2 UIAnchor::Point() const {
    Vector2 half = UIRoot::VisibleSize() * 0.5f;
    if (safeArea) {
        Vector2 m = SafeMargin();
        half = {std::max(0.0f, half.x - m.x), std::max(0.0f, half.y - m.y)};
    }
    Vector2 p = PivotOffset(side);  // 0 left .. 1 right, 1 top .. 0 bottom
    return {(p.x * 2 - 1) * half.x + offset.x, (p.y * 2 - 1) * half.y + offset.y};
}

// Looks for the root from the parent upwards, so an anchor with no UIRoot above it is left where
// it is.
void UIAnchor::Apply() {
    if (UIRoot::Scale() <= 0) return;
    const Transform* root = nullptr;
    for (const Transform* p = transform()->parent(); p && !root; p = p->parent())
        if (p->gameObject()->GetComponent<UIRoot>()) root = p;
    if (!root) return;
    Vector2 at = fillScreen ? offset : Point();
    // Only x and y are replaced; the depth in root space is kept.
    Vector3 z = root->InverseTransformPoint(transform()->position());
    transform()->SetPosition(root->TransformPoint({at.x, at.y, z.z}));
    if (fillScreen)
        if (auto* w = GetComponent<UIWidget>()) {
            Vector2 s;
            UISystem::RefPosition(transform(), &s);
            Vector2 v = UIRoot::VisibleSize();
            // One screen pixel in reference units. Adding two to each dimension lets a centred
            // widget overlap every screen edge by a pixel, and dividing by the relative scale
            // cancels scaling by its parents.
            float pixel = 1 / std::max(1e-6f, UIRoot::Scale());
            w->SetDimensions((v.x + 2 * pixel) / std::max(1e-6f, std::fabs(s.x)), (v.y + 2 * pixel) / std::max(1e-6f, std::fabs(s.y)));
        }
}

// Applied again in every LateUpdate, so the anchor follows a resized screen and overrides
// positions set earlier in the frame.
void UIAnchor::OnEnable() { Apply(); }
void UIAnchor::LateUpdate() { Apply(); }

// ---------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------

RB_REFLECT(UISprite, UIWidget) {
    t.Field("spriteName", &UISprite::spriteName);
    t.Field("spriteType", &UISprite::spriteType);
    t.Field("fillAmount", &UISprite::fillAmount);
    t.Field("invert", &UISprite::invert);
    t.Field("border", &UISprite::border);
    t.Field("flipX", &UISprite::flipX);
    t.Field("flipY", &UISprite::flipY);
    // Operations are registered under a name, and wired events look them up by that text, so
    // renaming one breaks events that name it.
    t.Op("MakePixelPerfect", &UISprite::MakePixelPerfect);
    t.Op("SetFillAmount", &UISprite::SetFillAmount);
}

// An unknown sprite name leaves the size as it was.
void UISprite::MakePixelPerfect() {
    if (const SpriteInfo* info = SpriteLibrary::Info(spriteName)) {
        width = info->width;
        height = info->height;
    }
}

RB_REFLECT(UITexture, UIWidget) {}

void UITexture::MakePixelPerfect() {
    if (!mainTexture) return;
    width = static_cast<float>(mainTexture->width());
    height = static_cast<float>(mainTexture->height());
}

// ---------------------------------------------------------------------------------------------
// Hit areas and events
// ---------------------------------------------------------------------------------------------

RB_REFLECT(UIBoxCollider, Component) {
    t.Field("center", &UIBoxCollider::center);
    t.Field("size", &UIBoxCollider::size);
    t.Field("autoSize", &UIBoxCollider::autoSize);
}

// With autoSize on but no widget beside it, the collider falls back to its own center and size.
Rect UIBoxCollider::localRect() const {
    if (autoSize)
        if (const auto* w = GetComponent<UIWidget>()) return w->localRect();
    return {center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y};
}

// Undoes the object's position and scale to bring the point into local units, then tests it with
// the edges included. A zero scale has no area to hit and would divide by zero.
bool UIBoxCollider::ContainsScreenPoint(Vector2 screen) const {
    Vector2 s;
    Vector2 p = UISystem::RefPosition(transform(), &s);
    Vector2 ref = UIRoot::ScreenToReference(screen);
    Rect r = localRect();
    if (s.x == 0 || s.y == 0) return false;
    float lx = (ref.x - p.x) / s.x, ly = (ref.y - p.y) / s.y;
    return lx >= r.x && lx <= r.x + r.width && ly >= r.y && ly <= r.y + r.height;
}

RB_REFLECT_RECORD(EventDelegate) {
    t.Field("target", &EventDelegate::target);
    t.Field("method", &EventDelegate::method);
    t.Field("argument", &EventDelegate::argument);
}

// Finds the named operation, turns the argument text into the type that operation declares, and
// calls it. Returns false if there is no target or no such operation.
bool EventDelegate::Execute() const {
    Component* c = target.get();
    if (!c) {
        // An id without an object means the target was destroyed, which is worth a warning; a
        // target that was never set stays silent.
        if (target.id()) Debug::LogWarning("a wired event's target is gone (operation '" + method + "')");
        return false;
    }
    // A reference to an object lands on its Transform: take the first component with the operation.
    Component* chosen = c;
    const OpInfo* op = c->GetType().FindOp(method);
    if (!op)
        for (const auto& other : c->gameObject()->components())
            if (!other->IsDestroyed())
                if (const OpInfo* o = other->GetType().FindOp(method)) {
                    chosen = other.get();
                    op = o;
                    break;
                }
    if (!op) {
        Debug::LogWarning("a wired event names '" + method + "', which nothing on " + c->gameObject()->name + " has");
        return false;
    }
    // Text that is no number becomes 0, and any text but "true" or "1" is false. An Object
    // operation ignores the text and receives the id of the object that owns the component.
    OpArg arg;
    arg.kind = op->arg;
    switch (op->arg) {
        case OpArgKind::Int: arg.i = std::atoi(argument.c_str()); break;
        case OpArgKind::Float: arg.f = static_cast<float>(std::atof(argument.c_str())); break;
        case OpArgKind::Bool: arg.b = argument == "true" || argument == "1"; break;
        case OpArgKind::String: arg.s = argument; break;
        case OpArgKind::Object: arg.object = chosen->gameObject()->id(); break;
        case OpArgKind::None: break;
    }
    return chosen->GetType().Call(chosen, method, arg);
}

void EventDelegate::ExecuteAll(const std::vector<EventDelegate>& list) {
    // A call may destroy the list's owner: work on a copy.
    std::vector<EventDelegate> copy = list;
    // Results are ignored, so one failed event does not stop those after it.
    for (const EventDelegate& d : copy) d.Execute();
}

RB_REFLECT(UIButton, Component) {
    t.Field("onPress", &UIButton::onPress);
    t.Field("onRelease", &UIButton::onRelease);
    t.Field("onClick", &UIButton::onClick);
    t.Field("onDrag", &UIButton::onDrag);
    t.Field("action", &UIButton::action);
    t.Field("pressedTint", &UIButton::pressedTint);
    t.Field("disabledColor", &UIButton::disabledColor);
    t.Op("SetEnabled", static_cast<void (UIButton::*)(bool)>(&UIButton::SetEnabled));
}

// The enabled state lives in the collider. A button without one counts as enabled, and SetEnabled
// has no effect on it.
bool UIButton::isEnabled() const {
    const auto* c = GetComponent<UIBoxCollider>();
    return !c || c->enabled();
}

void UIButton::SetEnabled(bool on) {
    if (auto* c = GetComponent<UIBoxCollider>()) c->SetEnabled(on);
}

bool UIButton::isPressed() const { return UISystem::Get().IsPressed(gameObject()); }

}  // namespace rb
