// The immediate-mode pass: OnGUI of every active component, once a frame, over the widgets.
#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/ui/ui_system.h"
#include "platform/input.h"

namespace rb {

namespace {

Canvas* CanvasOf(const Gui& g) { return static_cast<Canvas*>(g.canvas); }

// Screen rectangles of the pass are top-left, y down; touches are bottom-left, y up.
bool Inside(const Rect& r, Vector2 bottomLeft) {
    // Touch y counts up from the bottom, so on a screen 720 high a touch at y 700 lands 20 below
    // the top. The right and bottom edges are exclusive, so two buttons sharing an edge do not
    // both take a touch there.
    float y = static_cast<float>(Screen::height()) - bottomLeft.y;
    return bottomLeft.x >= r.x && bottomLeft.x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

SDL_FRect ToF(const Rect& r) { return SDL_FRect{r.x, r.y, r.width, r.height}; }

}  // namespace

// Returns true in the frame when a touch that started inside the rectangle also ends inside it.
// While such a touch lasts the button counts as held, even if the finger has slid off. Starts come
// from touchStarts, which UISystem::PollInput fills.
bool Gui::Button(Rect rect, std::string_view text, const GuiStyle& style) {
    const auto& starts = UISystem::Get().touchStarts;
    // PollInput checks new touches against this list, so a press on this button does not also
    // reach a widget beneath it.
    UISystem::Get().guiButtons.push_back(rect);
    bool held = false, clicked = false;
    for (const Touch& t : Input::touches()) {
        auto it = starts.find(t.fingerId);
        // A touch with no recorded start counts only in its Began frame.
        bool began = it != starts.end() ? Inside(rect, it->second) : t.phase == TouchPhase::Began && Inside(rect, t.position);
        if (!began) continue;
        if (t.phase == TouchPhase::Ended) clicked = clicked || Inside(rect, t.position);
        else held = true;
    }
    if (Canvas* c = CanvasOf(*this)) {
        bool hover = Inside(rect, Input::mousePosition());
        const std::shared_ptr<Texture2D>& tex = held && style.active ? style.active : hover && style.hover ? style.hover : style.normal;
        if (tex) DrawTexture(rect, *tex);
        else if (!style.sprite.empty()) DrawSprite(rect, style.sprite, held ? Color(0.8f, 0.8f, 0.8f, 1) : Color::white());
        else Box(rect, held ? style.background * Color(0.8f, 0.8f, 0.8f, 1) : style.background);
        if (!text.empty()) Label(rect, text, style);
        (void)c;
    }
    return clicked;
}

void Gui::Label(Rect rect, std::string_view text, const GuiStyle& style) {
    Canvas* c = CanvasOf(*this);
    if (!c || text.empty()) return;
    TextStyle st;
    st.pixelSize = style.fontSize;
    TextureRef t = c->Text(text, st);
    if (!t) return;
    // Whole pixels avoid resampling the text: x 10, width 100 and a texture 41 wide give 39.5,
    // drawn at 40.
    float x = std::round(rect.x + (rect.width - static_cast<float>(t.width)) * 0.5f);
    float y = std::round(rect.y + (rect.height - static_cast<float>(t.height)) * 0.5f);
    c->DrawTexture(t, SDL_FRect{x, y, static_cast<float>(t.width), static_cast<float>(t.height)}, style.textColor * color);
}

void Gui::DrawTexture(Rect rect, const Texture2D& texture, Color tint) {
    if (Canvas* c = CanvasOf(*this)) c->DrawTexture(c->Texture(texture), ToF(rect), tint * color);
}

void Gui::DrawSprite(Rect rect, std::string_view sprite, Color tint) {
    if (Canvas* c = CanvasOf(*this)) c->DrawTexture(c->Sprite(sprite, rect.width, rect.height), ToF(rect), tint * color);
}

void Gui::Box(Rect rect, Color col) {
    if (Canvas* c = CanvasOf(*this)) c->FillRect(ToF(rect), col * color);
}

void UISystem::DrawGui(Canvas* c) {
    Gui gui;
    gui.canvas = c;
    // Cleared just before the components fill it again, so between passes it still holds the last
    // rectangles.
    guiButtons.clear();
    Runtime::Get().ForEachListed([&](Component* comp) {
        if (comp->IsDestroyed() || !comp->isActiveAndEnabled()) return;
        // Reset for each component, so a colour set by one OnGUI does not tint the next.
        gui.color = Color::white();
        comp->OnGUI(gui);
    });
}

}  // namespace rb
