/*
 * Turns the widget trees into one flat list sorted back to front and uses it both ways: drawing
 * walks it forward, while hit tests walk it backward so the front-most area wins. A touch that
 * begins on a hit area becomes a press record, which follows the finger through drag, release and
 * perhaps click, and named key actions share the same records. Drawing runs as passes registered
 * with the renderer before the program starts, and a pass without a canvas only measures texts.
 * Positions are worked out in reference units, turned into screen pixels counted from the bottom,
 * and flipped only when handed to the canvas.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/render/render_system.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/scene.h"

namespace rb {

// Built on first use, so the passes registered during static initialization can reach it whatever
// order the source files are initialized in.
UISystem& UISystem::Get() {
    static UISystem sys;
    return sys;
}

EngineSystem& UIFacility() { return UISystem::Get(); }

namespace {

// The value is never read; the constant exists so that its initializer runs at program start and
// registers the passes and the particle test.
[[maybe_unused]] const bool g_registered = [] {
    RenderSystem::Get().AddPass(-50, [](Canvas* c) { UISystem::Get().Draw(c, true); });
    RenderSystem::Get().AddPass(100, [](Canvas* c) { UISystem::Get().Draw(c, false); });
    RenderSystem::Get().AddPass(200, [](Canvas* c) { UISystem::Get().DrawGui(c); });
    // Particle effects under a widget root live in reference units and draw with the widgets.
    SetInterfaceRendererTest([](const Component* c) {
        // The walk starts at the component's own object, so an effect placed directly on a root
        // counts as well as one further down.
        for (const Transform* t = c->transform(); t; t = t->parent())
            if (t->gameObject()->GetComponent<UIRoot>()) return true;
        return false;
    });
    return true;
}();

// Writes `out` even when it returns false, with any negative side clamped to 0. All edges are
// computed before the write, so `out` may be the same rectangle as `a` or `b`, as the clip code
// below relies on.
bool Intersect(const Rect& a, const Rect& b, Rect& out) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    out = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    return x1 > x0 && y1 > y0;
}

// Depth-first walk of one root's tree. Depth, alpha and clip are passed by value, so what a panel
// changes reaches its descendants but not its siblings; `order` is shared by the whole tree and
// numbers the objects as they are visited.
struct Walk {
    std::vector<UIEntry>& out;
    long rootDepth;
    long order = 0;
    void Visit(GameObject* go, long panelDepth, float alpha, bool clipped, Rect clip) {
        // Returning here drops the whole subtree, not just this object.
        if (!go->activeInHierarchy() || go->IsDestroyed()) return;
        // A panel's alpha multiplies what it inherits, but its depth replaces it: a panel of depth
        // 2 inside one of depth 5 sorts at 2. A disabled panel changes nothing and its children
        // are still visited.
        if (auto* p = go->GetComponent<UIPanel>(); p && p->enabled()) {
            alpha *= p->alpha;
            panelDepth = p->depth;
            if (p->clipping) {
                Vector2 s;
                Vector2 pos = UISystem::RefPosition(go->transform(), &s);
                float u = UIRoot::Scale();
                // Lower-left corner of the clip area. With the panel at x 100, centre offset 10,
                // width 200 and scale 1 it lies at 100 + (10 - 100) = 10 reference units.
                Vector2 a = UIRoot::ReferenceToScreen({pos.x + (p->clipCenter.x - p->clipSize.x * 0.5f) * s.x,
                                                       pos.y + (p->clipCenter.y - p->clipSize.y * 0.5f) * s.y});
                Rect r{a.x, a.y, p->clipSize.x * s.x * u, p->clipSize.y * s.y * u};
                // A nested clip can only narrow the outer one. If the two don't overlap the result
                // has zero size and `clipped` stays true, so the descendants are hidden rather
                // than drawn unclipped.
                if (clipped) Intersect(clip, r, r);
                clip = r;
                clipped = true;
            }
        }
        // Template copied for each widget or particle system on the object. They all share one
        // tree order, so equal depths leave them in component order, which the stable sort keeps.
        UIEntry e;
        e.object = go;
        e.parentAlpha = alpha;
        e.clipped = clipped;
        e.clip = clip;
        e.key[0] = rootDepth;
        e.key[1] = panelDepth;
        e.key[3] = order++;
        if (auto* col = go->GetComponent<UIBoxCollider>(); col && col->enabled()) e.collider = col;
        bool any = false;
        for (const auto& c : go->components()) {
            if (c->IsDestroyed() || !c->enabled()) continue;
            if (auto* w = ComponentAs<UIWidget>(c.get())) {
                UIEntry we = e;
                we.widget = w;
                we.key[2] = w->depth;
                out.push_back(we);
                // Only the first enabled widget's entry gets the collider.
                e.collider = nullptr;  // one entry carries the hit area
                any = true;
            } else if (auto* ps = ComponentAs<ParticleSystem>(c.get())) {
                UIEntry pe = e;
                pe.particles = ps;
                pe.collider = nullptr;
                pe.key[2] = ps->sortingOrder;
                out.push_back(pe);
            }
        }
        // A hit area without an enabled widget still gets an entry, so invisible areas can be
        // touched. Its widget depth stays 0.
        if (!any && e.collider) out.push_back(e);
        float childAlpha = alpha;
        // A widget's own alpha fades its children but isn't in its own `parentAlpha`, so users of
        // an entry multiply the two. Under a 0.5 panel, a 0.5 widget gives its children 0.25.
        if (auto* w = go->GetComponent<UIWidget>(); w && w->enabled()) childAlpha *= w->color.a;
        // Children are numbered after their parent, so at equal depths they draw over it and are
        // hit first.
        for (Transform* ch : go->transform()->children()) Visit(ch->gameObject(), panelDepth, childAlpha, clipped, clip);
    }
};

}  // namespace

// Installs the lookup that turns an object name into a screen point, the centre of its hit area.
// When several objects share the name, the front-most is taken because the list is searched from
// its end. The options aren't used.
void UISystem::Init(const EngineOptions&) {
    InputSystem::Get().SetTargetResolver([](std::string_view name, Vector2& screen) {
        std::vector<UIEntry> all = UISystem::Get().Gather(false, true);
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->collider && it->object->name == name) {
                Vector2 s;
                Vector2 p = RefPosition(it->object->transform(), &s);
                Rect r = it->collider->localRect();
                // The collider rectangle is relative to the object: with x -20, width 100 and
                // scale 1 the point lies 30 units right of the object's own position.
                screen = UIRoot::ReferenceToScreen({p.x + (r.x + r.width * 0.5f) * s.x, p.y + (r.y + r.height * 0.5f) * s.y});
                return true;
            }
        return false;
    });
}

// Held presses are dropped without a release or click being sent. Running Init again reinstalls
// the target resolver.
void UISystem::OnReset() {
    presses_.clear();
    touchStarts.clear();
    guiButtons.clear();
    current = nullptr;
    Init(EngineOptions{});
}

// With `all` set, `behindWorld` is ignored and roots of both kinds are gathered. Disabled roots
// are left out either way.
std::vector<UIEntry> UISystem::Gather(bool behindWorld, bool all) const {
    std::vector<UIEntry> out;
    std::vector<UIRoot*> roots = FindObjectsOfType<UIRoot>();
    std::stable_sort(roots.begin(), roots.end(), [](auto* a, auto* b) { return a->depth < b->depth; });
    for (UIRoot* r : roots) {
        if (!r->enabled() || (!all && r->behindWorld != behindWorld)) continue;
        // Shifts roots behind the world below the others, so depth 5 becomes -99995. This keeps
        // them last in hit tests, which gather both kinds, as long as depths stay far smaller than
        // the shift.
        Walk w{out, (r->behindWorld ? -100000L : 0L) + r->depth};
        w.Visit(r->gameObject(), 0, 1, false, {});
    }
    // Compares the keys from left to right, so a later key matters only when all earlier ones are
    // equal. Tree order restarts at 0 for each root, so roots of equal depth are interleaved by
    // the remaining keys.
    std::stable_sort(out.begin(), out.end(), [](const UIEntry& a, const UIEntry& b) {
        for (int i = 0; i < 4; ++i)
            if (a.key[i] != b.key[i]) return a.key[i] < b.key[i];
        return false;
    });
    return out;
}

// Collects the visible screen areas of sprites and textures on roots over the world whose combined
// alpha reaches `minAlpha`. Labels are skipped, and overlapping rectangles are returned
// separately.
std::vector<Rect> UIRoot::OpaqueRects(float minAlpha) {
    std::vector<Rect> out;
    for (const UIEntry& e : UISystem::Get().Gather(false, false)) {
        UIWidget* w = e.widget;
        if (!w || (!dynamic_cast<UISprite*>(w) && !dynamic_cast<UITexture*>(w))) continue;
        if (e.parentAlpha * w->color.a < minAlpha) continue;
        Rect r = w->screenRect();
        if (auto* s = dynamic_cast<UISprite*>(w)) {
            if (s->spriteName.empty()) continue;
            if (s->spriteType == UISpriteType::Filled) {
                // Counts only the filled part, as DrawSprite paints it. A sprite at x 100, 200
                // wide and filled to 0.25, covers 100 to 150, or 250 to 300 when inverted.
                float f = Mathf::Clamp01(s->fillAmount);
                if (s->invert) r.x += r.width * (1 - f);
                r.width *= f;
            }
        }
        if (e.clipped) {
            float x0 = std::max(r.x, e.clip.x), y0 = std::max(r.y, e.clip.y);
            float x1 = std::min(r.x + r.width, e.clip.x + e.clip.width), y1 = std::min(r.y + r.height, e.clip.y + e.clip.height);
            // Sides may come out negative when the rectangles don't meet; the size test below
            // drops those.
            r = {x0, y0, x1 - x0, y1 - y0};
        }
        if (r.width > 0 && r.height > 0) out.push_back(r);
    }
    return out;
}

// Returns the front-most object whose enabled collider contains the point, or null. Alpha plays no
// part, so a fully transparent hit area still takes touches, while a widget without a collider
// lets them through.
GameObject* UISystem::HitTest(Vector2 screen) const {
    std::vector<UIEntry> all = Gather(false, true);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!it->collider) continue;
        // The part of a hit area cut off by a clipping panel can't be touched, so a list row
        // scrolled out of view doesn't catch a touch meant for something else.
        if (it->clipped && !it->clip.Contains(screen)) continue;
        if (it->collider->ContainsScreenPoint(screen)) return it->object;
    }
    return nullptr;
}

// Presses hold ids rather than pointers, so each one is resolved again here in case its target has
// gone.
bool UISystem::IsPressed(const GameObject* go) const {
    for (const auto& [id, p] : presses_)
        if (Object::Resolve(p.target) == go) return true;
    return false;
}

enum { kPress, kRelease, kClick, kDrag };

// Delivers one event to every enabled touch handler and button on the object, in component order.
// `t` is exposed as `current` while the handlers run, so they can read it and mark it as a drag.
void UISystem::Send(GameObject* go, int what, UITouch& t) {
    if (!go || go->IsDestroyed()) return;
    // Saved rather than cleared at the end, because a handler may cause another Send and the outer
    // touch must be current again afterwards.
    UITouch* saved = current;
    current = &t;
    ObjectId id = go->id();
    // Iterates over a copy, since a handler may add or remove components while the loop runs.
    std::vector<Component*> comps;
    for (const auto& c : go->components()) comps.push_back(c.get());
    // Handlers get movement in reference units: at scale 2, 10 pixels are 5 units. The lower bound
    // prevents a division by zero.
    Vector2 deltaRef = t.delta / std::max(1e-6f, UIRoot::Scale());
    for (Component* c : comps) {
        if (!Object::Resolve(id)) break;  // the call destroyed the object
        if (c->IsDestroyed() || !c->enabled()) continue;
        if (auto* h = dynamic_cast<UITouchHandler*>(c)) {
            if (what == kPress) h->OnPress(true);
            else if (what == kRelease) h->OnPress(false);
            else if (what == kClick) h->OnClick();
            else h->OnDrag(deltaRef);
        }
        if (auto* b = dynamic_cast<UIButton*>(c)) {
            // Any event other than a press sets the tint back to 1, so a drag ends the pressed
            // look as well as a release. Only the red part of `pressedTint` is used, as one
            // brightness factor.
            if (auto* w = go->GetComponent<UIWidget>()) w->pressTint = what == kPress ? b->pressedTint.r : 1.0f;
            const auto& list = what == kPress ? b->onPress : what == kRelease ? b->onRelease : what == kClick ? b->onClick : b->onDrag;
            EventDelegate::ExecuteAll(list);
        }
    }
    current = saved;
}

void UISystem::PollInput() {
    // The drag threshold grows with the interface scale but never falls below half its reference
    // value, so small screens keep some tolerance for an unsteady finger.
    const float threshold = UICamera::kDragThreshold * std::max(0.5f, UIRoot::Scale());
    // Touches that ended last frame are gone now; the immediate-mode pass still saw them end.
    for (auto it = touchStarts.begin(); it != touchStarts.end();)
        it = Input::FindTouch(it->first) ? std::next(it) : touchStarts.erase(it);
    for (const Touch& t : Input::touches()) {
        if (t.phase == TouchPhase::Began) {
            // Recorded before the test below, because immediate-mode buttons need the starting
            // point of touches the widgets never see.
            touchStarts[t.fingerId] = t.position;
            // Touches count from the bottom and the button rectangles from the top: on a screen
            // 1000 high, y 900 is 100 from the top.
            const float fromTop = static_cast<float>(Screen::height()) - t.position.y;
            if (std::any_of(guiButtons.begin(), guiButtons.end(), [&](const Rect& r) {
                    return t.position.x >= r.x && t.position.x < r.x + r.width && fromTop >= r.y && fromTop < r.y + r.height;
                }))
                continue;
            GameObject* hit = HitTest(t.position);
            if (!hit || IsPressed(hit)) continue;  // one touch owns a press until it is released
            Press p;
            p.target = hit->id();
            // Finds the nearest enabled scroll view at or above the target. It is kept for the
            // whole press, so the list goes on following a finger that has left it.
            for (Transform* a = hit->transform(); a; a = a->parent())
                if (auto* sv = a->gameObject()->GetComponent<UIScrollView>(); sv && sv->enabled()) {
                    p.scroll = sv->id();
                    break;
                }
            p.touch.id = t.fingerId;
            p.touch.position = t.position;
            // Stored before the event is sent, so handlers already see the object as pressed. Send
            // gets the stored touch, not the local one, so a drag mark set during the press lasts
            // into later frames.
            presses_[t.fingerId] = p;
            Send(hit, kPress, presses_[t.fingerId].touch);
            continue;
        }
        auto it = presses_.find(t.fingerId);
        if (it == presses_.end()) continue;
        Press& p = it->second;
        auto* target = static_cast<GameObject*>(Object::Resolve(p.target));
        if (t.phase == TouchPhase::Moved && (t.deltaPosition.x != 0 || t.deltaPosition.y != 0)) {
            p.touch.delta = t.deltaPosition;
            p.touch.totalDelta += t.deltaPosition;
            p.touch.position = t.position;
            // `totalDelta` is the net displacement, so going out and back cancels, but `dragged`
            // stays set once the threshold has been passed.
            if (p.touch.totalDelta.magnitude() > threshold) p.touch.dragged = true;
            if (p.touch.dragged)
                if (auto* sv = static_cast<UIScrollView*>(Object::Resolve(p.scroll))) sv->Drag(t.deltaPosition / UIRoot::Scale());
            Send(target, kDrag, p.touch);
        } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            p.touch.position = t.position;
            p.touch.delta = {};
            // Copied because erasing the record invalidates `p`. Erasing comes before the events,
            // so release and click handlers no longer find this press on the object.
            UITouch touch = p.touch;
            ObjectId scroll = p.scroll;
            presses_.erase(it);
            if (auto* sv = static_cast<UIScrollView*>(Object::Resolve(scroll))) sv->Release();
            Send(target, kRelease, touch);
            // Tested after the release handlers have run, so something they put in front of the
            // target prevents the click. A canceled touch gets its release but no click.
            bool over = target && !target->IsDestroyed() && HitTest(t.position) == target;
            // `touch` is the copy the release handlers could mark as a drag, so even at that point
            // they can suppress the click.
            if (!touch.dragged && over && t.phase == TouchPhase::Ended) Send(target, kClick, touch);
        }
    }
    // The wheel scrolls the list under the pointer: one notch a step, down the list as it turns
    // toward the player (a row list scrolls right).
    if (const Vector2 w = Input::mouseScrollDelta(); w.y != 0 || w.x != 0) {
        if (GameObject* hit = HitTest(Input::mousePosition()))
            for (Transform* a = hit->transform(); a; a = a->parent())
                if (auto* sv = a->gameObject()->GetComponent<UIScrollView>(); sv && sv->enabled()) {
                    // A wheel value of y -1, or of x 1 with y 0, gives `along` -1 and a scroll of
                    // (-80, 80). Vertical movement wins when both are present.
                    const float along = w.y != 0 ? w.y : -w.x;
                    sv->Scroll(Vector2{along * kWheelStep, -along * kWheelStep});
                    break;
                }
    }
    // Named actions press the buttons that carry them, as a touch would: of those a key could press,
    // only the ones on the topmost widget root, so a key presses the panel in front, never the
    // menu's button behind it.
    if (!Input::actionsDown().empty() || !Input::actionsUp().empty()) {
        const std::vector<UIButton*> buttons = FindObjectsOfType<UIButton>();
        auto rootDepth = [](const UIButton* b) {
            const UIRoot* r = b->gameObject()->GetComponentInParent<UIRoot>();
            return r ? r->depth : 0;
        };
        std::map<std::string, int, std::less<>> front;  // action -> the topmost root depth it presses on
        // Finds the topmost depth for each action before any handler runs, so a panel opened by
        // one press can't change who gets the others. With "back" on roots of depth 0 and 10, only
        // the button at 10 is pressed. Disabled buttons don't count and so don't block those
        // behind them.
        for (UIButton* b : buttons) {
            if (b->action.empty() || !b->enabled() || !Input::GetButtonDown(b->action) || !b->isEnabled()) continue;
            auto [it, fresh] = front.emplace(b->action, rootDepth(b));
            if (!fresh) it->second = std::max(it->second, rootDepth(b));
        }
        int k = 0;
        for (UIButton* b : buttons) {
            // Counts skipped buttons too, so the id depends on the place in the list alone: the
            // first button gets 1001.
            ++k;
            if (b->action.empty() || !b->enabled()) continue;
            int id = 1000 + k;
            auto inFront = front.find(b->action);
            if (Input::GetButtonDown(b->action) && b->isEnabled() && !IsPressed(b->gameObject()) && inFront != front.end() &&
                rootDepth(b) == inFront->second) {
                Press p;
                p.target = b->gameObject()->id();
                p.touch.id = id;
                presses_[id] = p;
                Send(b->gameObject(), kPress, presses_[id].touch);
            } else if (Input::GetButtonUp(b->action)) {
                auto it = presses_.find(id);
                // No record means the key went down without pressing this button, for instance
                // because another was in front, so it gets neither release nor click.
                if (it == presses_.end()) continue;
                UITouch touch = it->second.touch;
                presses_.erase(it);
                Send(b->gameObject(), kRelease, touch);
                // A key has no position, so there is no hit test here. The enabled state is read
                // again because the release handlers may have changed it.
                if (!touch.dragged && b->isEnabled()) Send(b->gameObject(), kClick, touch);
            }
        }
    }
    // Presses whose object went away or whose hit area was switched off end without a click.
    for (auto it = presses_.begin(); it != presses_.end();) {
        auto* go = static_cast<GameObject*>(Object::Resolve(it->second.target));
        auto* col = go ? go->GetComponent<UIBoxCollider>() : nullptr;
        if (!go || !go->activeInHierarchy() || (col && !col->enabled())) {
            UITouch touch = it->second.touch;
            // The iterator moves past the record before the release is sent, so the handlers run
            // with the press already gone.
            it = presses_.erase(it);
            if (go) Send(go, kRelease, touch);
        } else {
            ++it;
        }
    }
}

// Non-null only while Send is delivering an event; outside of that the id below reads -1.
const UITouch* UICamera::currentTouch() { return UISystem::Get().current; }
int UICamera::currentTouchID() { return UISystem::Get().current ? UISystem::Get().current->id : -1; }
void UICamera::MarkCurrentAsDrag() {
    if (UITouch* t = UISystem::Get().current) t->dragged = true;
}
GameObject* UICamera::Raycast(Vector2 screen) { return UISystem::Get().HitTest(screen); }

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

namespace {

// Flips from a bottom-left to a top-left origin: with height 1000, a rectangle at y 100 and 50
// high lands at 850.
SDL_FRect ToCanvas(const Rect& r, float h) { return SDL_FRect{r.x, h - (r.y + r.height), r.width, r.height}; }

// Paints one sprite into `r`, given in screen pixels. `u` is pixels per reference unit and `scale`
// the widget's scale relative to its root. Sliced sprites with no border fall through to plain
// stretching.
void DrawSprite(Canvas& c, const UISprite& s, const Rect& r, Color tint, float u, Vector2 scale) {
    if (s.spriteName.empty() || r.width < 0.5f || r.height < 0.5f) return;
    float H = static_cast<float>(c.height());
    SDL_FRect dst = ToCanvas(r, H);
    if (s.spriteType == UISpriteType::Sliced && s.border > 0) {
        const SpriteInfo* info = SpriteLibrary::Info(s.spriteName);
        if (!info) return;
        // The texture is requested at its natural size times `k`, not at the size of the
        // rectangle, so the corners keep their proportions while the middle stretches. With `u` 2
        // and scale (1.5, 1), `k` is 3 and a border of 10 is drawn 30 pixels wide.
        float k = u * std::max(std::fabs(scale.x), std::fabs(scale.y));
        TextureRef t = c.Sprite(s.spriteName, info->width * k, info->height * k);
        if (!t) return;
        // The source border is measured in pixels of the texture actually returned: natural width
        // 64 and texture width 128 turn a border of 10 into 20.
        float texPerNat = static_cast<float>(t.width) / info->width;
        c.DrawSliced(t, dst, tint, s.border * texPerNat, s.border * k);
        return;
    }
    TextureRef t = c.Sprite(s.spriteName, r.width, r.height);
    if (!t) return;
    if (s.spriteType == UISpriteType::Filled) {
        float f = Mathf::Clamp01(s.fillAmount);
        if (f <= 0) return;
        // Cuts the source by the same fraction as the target, so the picture is uncovered rather
        // than squeezed. At 0.25 a texture 200 wide shows columns 0 to 49, or 150 to 199 when
        // inverted; a tiny fill still shows one column.
        int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(t.width) * f)));
        SDL_Rect src{s.invert ? t.width - sw : 0, 0, sw, t.height};
        SDL_FRect d = dst;
        d.w = dst.w * f;
        if (s.invert) d.x = dst.x + dst.w - d.w;
        c.DrawTexture(t, d, tint, 0, s.flipX, s.flipY, &src);
        return;
    }
    c.DrawTexture(t, dst, tint, 0, s.flipX, s.flipY);
}

}  // namespace

// Without a canvas nothing is drawn, but the texts on screen are still looked up a few times a
// second and measured against their labels with the real font, so that a headless run finds the
// texts its language lacks (untranslated_texts) and those that do not fit (texts_not_fitting) as
// a drawn one would; a text on screen for less than kLookUpEveryFrames frames may be missed.
void UISystem::LookUpShownTexts(bool behindWorld) {
    // Each pass has its own counter. With a shared one and two passes a frame, every sixth call
    // would always fall on the same pass, and the other's texts would never be checked.
    if (++lookUpFrame_[behindWorld ? 1 : 0] % kLookUpEveryFrames != 0) return;
    for (const UIEntry& e : Gather(behindWorld, false)) {
        auto* l = dynamic_cast<UILabel*>(e.widget);
        if (!l || l->text.empty() || e.parentAlpha * l->color.a <= 0.002f) continue;
        if (!measure_) measure_ = std::make_unique<Canvas>(nullptr, Screen::width(), Screen::height());
        // Resized on every check, since the screen size may have changed since the canvas was
        // made.
        measure_->Resize(Screen::width(), Screen::height());
        CheckLabelFit(*measure_, *l);
    }
}

void UISystem::Draw(Canvas* c, bool behindWorld) {
    if (!c) {
        LookUpShownTexts(behindWorld);
        return;
    }
    std::vector<UIEntry> entries = Gather(behindWorld, false);
    float H = static_cast<float>(c->height());
    float u = UIRoot::Scale();
    // Remembers whether a clip is set, so that the first unclipped entry after a clipped one
    // removes it.
    bool clipOn = false;
    for (const UIEntry& e : entries) {
        if (!e.widget && !e.particles) continue;
        if (e.clipped) {
            SDL_FRect f = ToCanvas(e.clip, H);
            SDL_Rect cr{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)), static_cast<int>(std::ceil(f.w)), static_cast<int>(std::ceil(f.h))};
            // Nested panels that don't overlap leave an empty clip, and nothing under them is
            // drawn.
            if (cr.w <= 0 || cr.h <= 0) continue;
            c->SetClip(&cr);
            clipOn = true;
        } else if (clipOn) {
            c->SetClip(nullptr);
            clipOn = false;
        }
        if (e.particles) {
            const ParticleSystem& ps = *e.particles;
            if (ps.particles().empty()) continue;
            Vector2 s;
            Vector2 origin = RefPosition(ps.transform(), &s);
            Vector3 world0 = ps.transform()->position();
            float maxSize = 0;
            for (const auto& p : ps.particles()) maxSize = std::max(maxSize, p.size);
            // One texture, requested at the largest particle's size, serves them all, so it is
            // shrunk for the others rather than enlarged.
            TextureRef tex = c->Sprite(ps.sprite, maxSize * u, maxSize * u);
            for (const auto& p : ps.particles()) {
                // Particles keep world units relative to the effect's node: reference units here.
                Vector2 ref{origin.x + (p.position.x - world0.x), origin.y + (p.position.y - world0.y)};
                Vector2 sp = UIRoot::ReferenceToScreen(ref);
                float px = p.size * u;
                Color col = p.color;
                col.a *= e.parentAlpha;
                SDL_FRect d{sp.x - px * 0.5f, H - sp.y - px * 0.5f, px, px};
                if (tex) c->DrawTexture(tex, d, col);
            }
            continue;
        }
        UIWidget* w = e.widget;
        float alpha = e.parentAlpha * w->color.a;
        if (alpha <= 0.002f) continue;
        Rect r = w->screenRect();
        Color tint = w->color;
        tint.a = alpha;
        // Darkens or brightens the colour only; alpha is left as it is.
        if (w->pressTint != 1) tint = tint * Color(w->pressTint, w->pressTint, w->pressTint, 1);
        // The disabled colour multiplies on top of any press tint, alpha included.
        if (auto* b = w->GetComponent<UIButton>(); b && !b->isEnabled()) {
            Color d = b->disabledColor;
            tint = Color(tint.r * d.r, tint.g * d.g, tint.b * d.b, tint.a * d.a);
        }
        Vector2 scale;
        RefPosition(w->transform(), &scale);
        if (auto* s = ComponentAs<UISprite>(w)) {
            DrawSprite(*c, *s, r, tint, u, scale);
        } else if (auto* l = ComponentAs<UILabel>(w)) {
            // A label gets the combined alpha but not `tint`. The absolute value keeps the text
            // scale positive when the widget is mirrored.
            DrawLabel(*c, *l, r, alpha, u * std::fabs(scale.y));
        } else if (auto* t = ComponentAs<UITexture>(w)) {
            if (t->mainTexture) c->DrawTexture(c->Texture(*t->mainTexture), ToCanvas(r, H), tint);
        }
    }
    // Without this the last entry's clip would carry over into whatever is drawn next on the
    // canvas.
    if (clipOn) c->SetClip(nullptr);
}

}  // namespace rb
