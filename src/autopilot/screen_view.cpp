/*
 * Turns the widget trees into three searchable lists: buttons, texts and bars. Read first collects
 * the hit areas of the gathered entries in drawing order, then goes over the entries again and
 * keeps a button only where no later area covers its centre. The finders search those lists, so
 * the pointers they return last until the next Read or Forget. Only tracks_ and frame_ carry over
 * from one Read to the next, and settling is worked out from them.
 */
#include "autopilot/screen_view.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_system.h"
#include "platform/render.h"
#include "platform/widgets.h"

namespace rb {

namespace {

// A hit area on screen: the rectangle the widget system tests touches against (its own rule: the
// area in its object's reference position and scale, edges included), in drawing order.
struct HitArea {
    const GameObject* object = nullptr;
    Rect rect;
    bool clipped = false;
    Rect clip;
    bool Takes(Vector2 p) const {
        if (clipped && !clip.Contains(p)) return false;
        return p.x >= rect.x && p.x <= rect.x + rect.width && p.y >= rect.y && p.y <= rect.y + rect.height;
    }
};

bool AreaOf(const UIEntry& e, HitArea& out) {
    Vector2 s;
    Vector2 p = UISystem::RefPosition(e.collider->transform(), &s);
    // A collider scaled to nothing gives no area, so it can neither be pressed nor cover another.
    if (s.x == 0 || s.y == 0) return false;
    Rect r = e.collider->localRect();
    Vector2 a = UIRoot::ReferenceToScreen({p.x + r.x * s.x, p.y + r.y * s.y});
    Vector2 b = UIRoot::ReferenceToScreen({p.x + (r.x + r.width) * s.x, p.y + (r.y + r.height) * s.y});
    out.object = e.object;
    // A negative scale swaps the corners, so they are sorted: corners at x 250 and 150 give a left
    // edge of 150 and a width of 100.
    out.rect = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    out.clipped = e.clipped;
    out.clip = e.clip;
    return true;
}

const GameObject* TopmostAt(const std::vector<HitArea>& areas, Vector2 p) {
    // Searched backwards, because what is drawn last lies on top.
    for (auto it = areas.rbegin(); it != areas.rend(); ++it)
        if (it->Takes(p)) return it->object;
    return nullptr;
}

}  // namespace

bool PathEndsWith(const GameObject* object, std::string_view suffix) {
    if (suffix.empty()) return false;
    const Transform* t = object ? object->transform() : nullptr;
    // Names come off the right of the suffix while climbing the tree: for InPlay/CentreText the
    // object itself must be CentreText and its parent InPlay. Reaching the widget root with names
    // left over fails, so the root's own name never matches.
    while (!suffix.empty()) {
        if (!t || t->gameObject()->GetComponent<UIRoot>()) return false;
        const std::size_t slash = suffix.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? suffix : suffix.substr(slash + 1);
        if (t->gameObject()->name != last) return false;
        suffix = slash == std::string_view::npos ? std::string_view() : suffix.substr(0, slash);
        t = t->parent();
    }
    return true;
}

// With the tracks gone too, a button has to settle anew after this, even one that never moved.
void ScreenView::Forget() {
    buttons_.clear();
    texts_.clear();
    bars_.clear();
    tracks_.clear();
}

void ScreenView::Read(float now) {
    ++frame_;
    buttons_.clear();
    texts_.clear();
    bars_.clear();
    const std::vector<UIEntry> all = UISystem::Get().Gather(false, true);
    std::vector<HitArea> areas;
    // Links an entry to its hit area, -1 when it has none. The areas are complete before any
    // button is judged, since whatever covers a button comes later in the order.
    std::vector<int> areaOf(all.size(), -1);
    for (std::size_t i = 0; i < all.size(); ++i) {
        HitArea a;
        if (all[i].collider && AreaOf(all[i], a)) {
            areaOf[i] = static_cast<int>(areas.size());
            areas.push_back(a);
        }
    }
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const UIEntry& e = all[i];
        if (!e.widget) continue;
        const float alpha = e.parentAlpha * e.widget->color.a;  // the widget's alpha times all above it
        if (const auto* label = ComponentAs<UILabel>(e.widget)) {
            texts_.push_back({e.object, label->text, alpha});
        } else if (const auto* sprite = ComponentAs<UISprite>(e.widget); sprite && sprite->spriteType == UISpriteType::Filled) {
            // A fully faded bar is left out, while a text is kept at any alpha for the caller to
            // judge.
            if (alpha > 0) bars_.push_back({e.object, sprite->fillAmount});
        }
        if (areaOf[i] < 0 || alpha < kMinButtonAlpha) continue;
        const HitArea& area = areas[static_cast<std::size_t>(areaOf[i])];
        // Where a finger presses it: its centre, as the input scripts' `button` command does.
        const Vector2 c = area.rect.center(), size{area.rect.width, area.rect.height};
        // The right and top edges count as outside: on a screen 1920 wide, a centre at x 1920 is
        // dropped.
        if (!(c.x >= 0 && c.x < w && c.y >= 0 && c.y < h) || size.x < 1 || size.y < 1) continue;
        if (TopmostAt(areas, c) != e.object) continue;  // covered, or clipped away there
        SeenButton b;
        b.name = e.object->name;
        b.object = e.object;
        b.centre = c;
        const ObjectId id = e.object->id();
        // Index and generation together form the key, so an object that reuses an index under a
        // new generation does not inherit the old track.
        Track& t = tracks_[(std::uint64_t{id.index} << 32) | id.generation];
        // Compared with the previous frame: a 2 pixel step restarts the wait, a 1 pixel step does
        // not, and a button absent last frame starts over. With still at 10.0, the button is
        // unsettled at 10.1 and settled at 10.25.
        bool moved = t.frame != frame_ - 1 || (c - t.centre).magnitude() > kStillPixels || (size - t.size).magnitude() > kStillPixels;
        if (moved) t.still = now;
        t.centre = c;
        t.size = size;
        t.frame = frame_;
        b.settled = now - t.still >= kSettleSeconds;
        buttons_.push_back(std::move(b));
    }
    // Buttons gone from the screen start settling again when they come back.
    for (auto it = tracks_.begin(); it != tracks_.end();) it = it->second.frame == frame_ ? std::next(it) : tracks_.erase(it);
}

const SeenButton* ScreenView::Button(std::string_view name) const {
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

const SeenButton* ScreenView::Pressable(std::string_view name) const {
    // Only the topmost button of that name is considered: while it is unsettled the answer is
    // null, even if a settled one lies behind it.
    const SeenButton* b = Button(name);
    return b && b->settled ? b : nullptr;
}

std::vector<const SeenButton*> ScreenView::ButtonsStartingWith(std::string_view prefix) const {
    std::vector<const SeenButton*> out;
    for (const SeenButton& b : buttons_)
        if (b.name.compare(0, prefix.size(), prefix) == 0) out.push_back(&b);
    return out;
}

const SeenText* ScreenView::Text(std::string_view suffix) const {
    for (const SeenText& t : texts_)
        if (PathEndsWith(t.object, suffix)) return &t;
    return nullptr;
}

const SeenBar* ScreenView::Bar(std::string_view suffix) const {
    for (const SeenBar& b : bars_)
        if (PathEndsWith(b.object, suffix)) return &b;
    return nullptr;
}

std::string ScreenView::ButtonNames() const {
    std::string names;
    for (const SeenButton& b : buttons_) names += (names.empty() ? "" : ", ") + b.name;
    return names.empty() ? "none" : names;
}

}  // namespace rb
