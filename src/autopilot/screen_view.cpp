#include "autopilot/screen_view.h"

#include <cmath>

#include "engine/ui/ui_system.h"
#include "platform/render.h"
#include "platform/widgets.h"

namespace rb {

namespace {

// Names from below the widget root down to the object: "Panel/InPlay/CentreText".
std::string PathOf(const GameObject* go) {
    std::string path;
    for (const Transform* t = go->transform(); t; t = t->parent()) {
        const GameObject* g = t->gameObject();
        if (g->GetComponent<UIRoot>()) break;
        path = path.empty() ? g->name : g->name + "/" + path;
    }
    return path;
}

// Where a finger presses a hit area: its centre, as the input scripts' `button` command takes it.
Vector2 HitCentre(const UIBoxCollider& c, Vector2& size) {
    Vector2 s;
    Vector2 p = UISystem::RefPosition(c.transform(), &s);
    Rect r = c.localRect();
    float u = UIRoot::Scale();
    size = {std::fabs(r.width * s.x * u), std::fabs(r.height * s.y * u)};
    return UIRoot::ReferenceToScreen({p.x + (r.x + r.width * 0.5f) * s.x, p.y + (r.y + r.height * 0.5f) * s.y});
}

// The topmost hit area under a point, from entries in drawing order (the widget system's own rule).
const GameObject* TopmostAt(const std::vector<UIEntry>& all, Vector2 screen) {
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!it->collider) continue;
        if (it->clipped && !it->clip.Contains(screen)) continue;
        if (it->collider->ContainsScreenPoint(screen)) return it->object;
    }
    return nullptr;
}

}  // namespace

bool PathEndsWith(std::string_view path, std::string_view suffix) {
    if (suffix.empty() || suffix.size() > path.size()) return false;
    if (path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    return path.size() == suffix.size() || path[path.size() - suffix.size() - 1] == '/';
}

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
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    for (const UIEntry& e : all) {
        if (!e.widget) continue;
        const float alpha = e.widget->finalAlpha();
        if (const auto* label = dynamic_cast<const UILabel*>(e.widget)) {
            texts_.push_back({PathOf(e.object), label->text, alpha});
        } else if (const auto* sprite = dynamic_cast<const UISprite*>(e.widget); sprite && sprite->spriteType == UISpriteType::Filled) {
            if (alpha > 0) bars_.push_back({PathOf(e.object), sprite->fillAmount});
        }
        if (!e.collider || alpha < kMinButtonAlpha) continue;
        Vector2 size;
        Vector2 c = HitCentre(*e.collider, size);
        if (!(c.x >= 0 && c.x < w && c.y >= 0 && c.y < h) || size.x < 1 || size.y < 1) continue;
        if (TopmostAt(all, c) != e.object) continue;  // covered, or clipped away there
        SeenButton b;
        b.name = e.object->name;
        b.path = PathOf(e.object);
        b.centre = c;
        Track& t = tracks_[b.path];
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
        if (PathEndsWith(t.path, suffix)) return &t;
    return nullptr;
}

const SeenBar* ScreenView::Bar(std::string_view suffix) const {
    for (const SeenBar& b : bars_)
        if (PathEndsWith(b.path, suffix)) return &b;
    return nullptr;
}

std::string ScreenView::ButtonNames() const {
    std::string names;
    for (const SeenButton& b : buttons_) names += (names.empty() ? "" : ", ") + b.name;
    return names.empty() ? "none" : names;
}

}  // namespace rb
