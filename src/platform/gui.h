// The immediate-mode pass: Component::OnGUI(Gui&) runs once a frame, after the widgets are drawn,
// for every active and enabled component. Rectangles are screen pixels with the origin at the top
// left and y down. Headless without drawing the calls draw nothing but still answer touches.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "math.h"

namespace rb {

class Texture2D;

struct GuiStyle {
    // The button's background in its three looks; a missing one falls back to `normal`, and no
    // picture at all to a plain box of `background`.
    std::shared_ptr<Texture2D> normal, hover, active;
    std::string sprite;                      // or a picture by name
    Color background = Color(0.12f, 0.13f, 0.17f, 0.85f);
    Color textColor = Color::white();
    int fontSize = 20;                       // pixels
};

class Gui {
public:
    // Draws a button; true in the frame a touch that began inside it is released inside it.
    bool Button(Rect rect, std::string_view text, const GuiStyle& style = {});
    void Label(Rect rect, std::string_view text, const GuiStyle& style = {});
    void DrawTexture(Rect rect, const Texture2D& texture, Color tint = Color::white());
    void DrawSprite(Rect rect, std::string_view sprite, Color tint = Color::white());
    void Box(Rect rect, Color color);

    Color color = Color::white();  // multiplies everything drawn after it is set (reset each pass)

    // Engine: the canvas of this pass (null when not drawing).
    void* canvas = nullptr;
};

}  // namespace rb
