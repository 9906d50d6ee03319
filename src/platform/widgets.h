// The widget toolkit: every screen of the game (menus, shop, HUD, results, floating numbers).
//
// [SECTION] Layout      — UIRoot, UIPanel, UIWidget, UIAnchor: the 1280 × 720 reference layout
// [SECTION] Widgets     — UILabel (colour tags), UISprite (pictures, fill), UITexture
// [SECTION] Touch       — UIBoxCollider hit areas, UIButton events wired in scene data, UITouchHandler
// [SECTION] Containers  — UIGrid, UIScrollView
// [SECTION] Tweens      — UITweener, TweenPosition, TweenScale, TweenAlpha
//
// The reference layout is 1280 × 720 with the origin at the screen's centre and y up; a widget's
// position is its object's position relative to its UIRoot, in reference units, and the whole
// layout is scaled by min(width / 1280, height / 720) to the screen, so it always fits.
// Widgets draw over the world (and its blur) in order of panel depth, then widget depth, then
// their order in the tree; a UIRoot marked behindWorld draws before the world instead.
// Touch events are delivered in the frame's input step, before Update.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "math.h"
#include "object.h"
#include "reflect.h"
#include "text.h"

namespace rb {

class Texture2D;

// ---------------------------------------------------------------------------------------------
// [SECTION] Layout
// ---------------------------------------------------------------------------------------------

class UIRoot : public Component {
    RB_TYPE(UIRoot)
public:
    bool behindWorld = false;   // a full-screen background, say
    int depth = 0;              // among several roots, higher draws later

    // Reference units → screen pixels (and back): origin bottom left for screens, centre for
    // the layout.
    static float Scale();
    static Vector2 ReferenceToScreen(Vector2 ref);
    static Vector2 ScreenToReference(Vector2 screen);
    // The part of the reference layout the screen shows (wider than 1280 on wider screens).
    static Vector2 VisibleSize();
    // A screen point (pixels, bottom left) in the local space of an object under a UIRoot: reference
    // units from the object's origin, before its own scale and rotation. False when no UIRoot is
    // above it, when it is scaled flat or the screen has no size, so that no such point exists.
    static bool ScreenToLocal(const Transform* t, Vector2 screen, Vector2& local);
    // What hides the world now: the screen rectangles (pixels, bottom left) of the pictures drawn
    // over it (sprites, filled to their fill, and textures; not texts or particles) whose alpha,
    // with everything above them, reaches `minAlpha`. Clipped pictures are cut to their clip.
    static std::vector<Rect> OpaqueRects(float minAlpha);
};

// A group of widgets with its own depth, an alpha that multiplies into everything under it, and
// optional clipping to a rectangle (scroll views).
class UIPanel : public Component {
    RB_TYPE(UIPanel)
public:
    float alpha = 1;
    int depth = 0;
    bool clipping = false;
    Vector2 clipCenter;          // local reference units
    Vector2 clipSize{400, 300};
};

enum class UIPivot : int { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
RB_ENUM_NAMES(UIPivot, "TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight")

// The base of what draws: a rectangle of width × height reference units around its pivot.
class UIWidget : public Component {
    RB_TYPE(UIWidget)
public:
    float width = 100, height = 100;
    int depth = 0;
    Color color = Color::white();   // alpha multiplies into the widgets under this one
    UIPivot pivot = UIPivot::Center;

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    void SetColor(Color c) { color = c; }
    void SetDimensions(float w, float h) { width = w; height = h; }
    // Alpha × every alpha above it (widgets and panels).
    float finalAlpha() const;
    // Local reference rectangle (x, y of the bottom-left corner), before the object's scale.
    Rect localRect() const;
    // The rectangle on screen in pixels (origin bottom left), or an empty one when not drawn.
    Rect screenRect() const;

    // Engine: set by a pressed button on its object.
    float pressTint = 1;
};

// Keeps its object at a point of the screen's visible part (a corner, the middle of an edge, or the
// centre) plus `offset`, so a layout made for 1280 × 720 reaches the edges of wider and taller
// screens instead of staying in a 16:9 box. With `safeArea` the point moves in by SafeMargin():
// rounded corners, a phone's notch and fingers at the bezel. Placed when it starts and again after
// every Update (a resized window follows on the next frame); the offset is in reference units, x to
// the right, y up. Move the children of an anchored object, not the object: the anchor owns its place.
class UIAnchor : public Component {
    RB_TYPE(UIAnchor)
public:
    UIPivot side = UIPivot::Center;
    Vector2 offset;
    bool safeArea = true;
    // The widget on the object covers the whole screen, whatever its shape and whatever scale its
    // parents have (a popping panel's dimmer): centred, sized to the visible part plus a pixel.
    bool fillScreen = false;

    // The inset of the safe area from each screen edge, in reference units: x for the left and
    // right edges, y for the top and bottom.
    static Vector2 SafeMargin();
    // The anchored point relative to the UIRoot, in reference units.
    Vector2 Point() const;
    void Apply();

    void OnEnable() override;
    void LateUpdate() override;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Widgets
// ---------------------------------------------------------------------------------------------

// A run of label text in one colour, after colour tags.
struct TextRun {
    std::string text;
    Color color;
    bool operator==(const TextRun&) const = default;
};
// Splits text at colour tags: "[RRGGBB]" sets the colour (keeping its alpha), "[RRGGBBAA]" sets
// colour and alpha, "[-]" returns to the colour before (tags nest). Hex digits of either case. A
// bracket that is not such a tag (malformed, unterminated) is shown as text. Each run's colour
// is the tag's colour times `tint`.
std::vector<TextRun> ParseColorTags(std::string_view text, Color tint, bool supportEncoding = true);

enum class UITextAlign : int { Left, Center, Right };
RB_ENUM_NAMES(UITextAlign, "Left", "Center", "Right")
// What a label does with text that does not fit its rectangle.
enum class UILabelOverflow : int { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
RB_ENUM_NAMES(UILabelOverflow, "ShrinkContent", "ClampContent", "ResizeFreely", "ResizeHeight")
enum class UILabelEffect : int { None, Shadow, Outline };
RB_ENUM_NAMES(UILabelEffect, "None", "Shadow", "Outline")

// A label shows its text in the player's language (platform/text.h): the text is the source text,
// looked up in the current language's table each time it is drawn, so a language switch shows at once.
class UILabel : public UIWidget {
    RB_TYPE(UILabel)
public:
    std::string text;              // the source text (mostly Chinese), or what SetText(LocalText) made of it
    bool translate = true;         // false: shown as it stands in every language (a language's own name)
    int fontSize = 30;             // reference units: the glyphs' pixel height at 720 lines
    bool bold = false;
    UITextAlign alignment = UITextAlign::Center;
    UILabelOverflow overflow = UILabelOverflow::ShrinkContent;
    UILabelEffect effect = UILabelEffect::None;
    Color effectColor = Color::black();
    float effectDistance = 2;      // reference units
    bool supportEncoding = true;   // colour tags
    int maxLineCount = 0;          // 0: as many as fit
    float spacingY = 0;

    void SetText(std::string t) {
        text = std::move(t);
        local_ = {};
        localSource_.clear();
    }
    // A text with arguments ("关卡 {0}", 3), shown in the current language; `text` becomes its
    // source rendition ("关卡 3"), which is what the label reads as to code and tests.
    void SetText(const LocalText& t);
    // What the label shows now: its text in the current language.
    std::string ShownText() const;

private:
    LocalText local_;          // the text with arguments, while `text` still holds localSource_
    std::string localSource_;
};

enum class UISpriteType : int { Simple, Sliced, Filled };
RB_ENUM_NAMES(UISpriteType, "Simple", "Sliced", "Filled")

// A picture by name (assets/sprites/NAME.svg) stretched over the widget's rectangle.
class UISprite : public UIWidget {
    RB_TYPE(UISprite)
public:
    std::string spriteName;
    UISpriteType spriteType = UISpriteType::Simple;  // ("type" names the component in scene data)
    float fillAmount = 1;          // Filled: the visible part, from the left
    bool invert = false;           // Filled: from the right instead
    float border = 0;              // Sliced: the corners' size in the picture's own pixels
    bool flipX = false, flipY = false;

    void SetSprite(std::string name) { spriteName = std::move(name); }
    void SetFillAmount(float f) { fillAmount = Mathf::Clamp01(f); }
    // Width and height = the picture's own pixel size ("make pixel perfect").
    void MakePixelPerfect();
};

// A picture from bytes (a download, a screen capture), stretched over the widget's rectangle.
class UITexture : public UIWidget {
    RB_TYPE(UITexture)
public:
    std::shared_ptr<Texture2D> mainTexture;  // not scene data: set by code
    void MakePixelPerfect();
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Touch
// ---------------------------------------------------------------------------------------------

// A hit area: touches inside it go to its object. Switched off with SetEnabled(false).
class UIBoxCollider : public Component {
    RB_TYPE(UIBoxCollider)
public:
    Vector2 center;
    Vector2 size{100, 100};
    bool autoSize = true;   // follow the widget on the same object

    Rect localRect() const;
    bool ContainsScreenPoint(Vector2 screen) const;
};

// One wired call: a component's operation by name, with an optional argument in text.
struct EventDelegate {
    RB_RECORD(EventDelegate)
    Ref<Component> target;  // a component, or an object (its first component with the operation)
    std::string method;
    std::string argument;   // converted to the operation's argument kind when it takes one

    // Calls it; false (with a warning) when the target is gone or has no such operation.
    bool Execute() const;
    static void ExecuteAll(const std::vector<EventDelegate>& list);
};

// The events of a hit area on the same object, wired in scene data. A touch that drags is not
// a click; one touch owns a press until it is released. `action` lets a named input action (a
// key, InputBindings) press and release the button as a touch would.
class UIButton : public Component {
    RB_TYPE(UIButton)
public:
    std::vector<EventDelegate> onPress;
    std::vector<EventDelegate> onRelease;
    std::vector<EventDelegate> onClick;
    std::vector<EventDelegate> onDrag;
    std::string action;
    Color pressedTint = Color(0.8f, 0.8f, 0.8f, 1);   // multiplies the widget while pressed
    Color disabledColor = Color(0.5f, 0.5f, 0.5f, 1); // multiplies it while the hit area is off

    // The hit area on this object is on (and a button without one counts as on).
    bool isEnabled() const;
    void SetEnabled(bool on);  // switches the hit area
    bool isPressed() const;
};

// Components on an object with a hit area that want its touch reports implement this.
class UITouchHandler {
public:
    virtual ~UITouchHandler() = default;
    virtual void OnPress(bool /*pressed*/) {}
    virtual void OnClick() {}
    virtual void OnDrag(Vector2 /*deltaReference*/) {}
};

// The touch being reported, valid inside UITouchHandler calls and wired operations.
struct UITouch {
    int id = -1;               // the touch's id; keys driving a button use 1000 and above
    Vector2 position;          // screen pixels, bottom left
    Vector2 delta;             // since the last report, screen pixels
    Vector2 totalDelta;        // since the press
    bool dragged = false;      // no click will follow
};
class UICamera {
public:
    static const UITouch* currentTouch();
    static int currentTouchID();
    // Treat the current touch as a drag: no click follows its release.
    static void MarkCurrentAsDrag();
    // The hit area under a screen point, or null.
    static GameObject* Raycast(Vector2 screen);
    // Pixels a press may move and still click.
    static constexpr float kDragThreshold = 12;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Containers
// ---------------------------------------------------------------------------------------------

enum class UIArrangement : int { Horizontal, Vertical };
RB_ENUM_NAMES(UIArrangement, "Horizontal", "Vertical")
enum class UIGridSorting : int { None, Alphabetic, Index };
RB_ENUM_NAMES(UIGridSorting, "None", "Alphabetic", "Index")

// Places its active children in cells: the first at the object's origin, then along the
// arrangement (right, or down), maxPerLine to a line (0: one line).
class UIGrid : public Component {
    RB_TYPE(UIGrid)
public:
    UIArrangement arrangement = UIArrangement::Horizontal;
    float cellWidth = 200, cellHeight = 200;
    int maxPerLine = 0;
    UIGridSorting sorting = UIGridSorting::None;  // None and Index: sibling order
    bool hideInactive = true;                     // inactive children take no cell
    bool repositionNow = false;                   // set: repositions at the end of the frame

    void Reposition();
    void Start() override;
    void LateUpdate() override;
};

enum class UIScrollMovement : int { Horizontal, Vertical };
RB_ENUM_NAMES(UIScrollMovement, "Horizontal", "Vertical")

// Drags its content inside the clip rectangle of the UIPanel on the same object; released, the
// content glides and springs back inside. Touches on buttons inside it drag it too.
class UIScrollView : public Component {
    RB_TYPE(UIScrollView)
public:
    UIScrollMovement movement = UIScrollMovement::Vertical;
    Ref<Transform> content;   // null: the first child
    float momentum = 0.92f;   // share of the glide speed kept each 1/60 s

    // Content back to its start: the top (vertical) or the left (horizontal) at the clip's edge.
    void ResetPosition();
    // Engine: a drag by this many reference units.
    void Drag(Vector2 deltaReference);
    void Release();
    // Engine: the mouse wheel moves the content this many reference units at once, without a glide
    // (past an end it springs back as after a drag).
    void Scroll(Vector2 deltaReference);
    void Update() override;

private:
    Transform* Content() const;
    bool ContentBounds(Rect& out) const;
    Vector2 Overshoot() const;
    bool dragging_ = false;
    Vector2 velocity_;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Tweens
// ---------------------------------------------------------------------------------------------

enum class UITweenStyle : int { Once, Loop, PingPong };
RB_ENUM_NAMES(UITweenStyle, "Once", "Loop", "PingPong")
enum class UITweenMethod : int { Linear, EaseIn, EaseOut, EaseInOut };
RB_ENUM_NAMES(UITweenMethod, "Linear", "EaseIn", "EaseOut", "EaseInOut")

// A value animated from `from` to `to` over `duration` while the component is enabled. Playing
// enables it; a Once tween disables itself at its end and runs onFinished. Changing the duration
// while it runs changes its speed from where it is.
class UITweener : public Component {
    RB_TYPE(UITweener)
public:
    float duration = 1;
    float delay = 0;
    UITweenStyle style = UITweenStyle::Once;
    UITweenMethod method = UITweenMethod::Linear;
    bool ignoreTimeScale = false;   // real time instead of game time
    std::vector<EventDelegate> onPlay;      // a play begins from rest (its first update)
    std::vector<EventDelegate> onFinished;

    void ResetToBeginning();        // the value jumps to the start of the current direction
    void PlayForward();
    void PlayReverse();
    void Play(bool forward);
    void Toggle();
    float tweenFactor() const { return factor_; }
    void SetTweenFactor(float f);
    bool isForward() const { return direction_ > 0; }

    void Update() override;

protected:
    virtual void OnSample(float eased) = 0;
    void Sample(float factor);

private:
    float factor_ = 0;
    float direction_ = 1;
    float delayLeft_ = 0;
    bool started_ = false;
};

class TweenPosition : public UITweener {
    RB_TYPE(TweenPosition)
public:
    Vector3 from, to;   // local position
    Vector3 value() const;
protected:
    void OnSample(float f) override;
};

class TweenScale : public UITweener {
    RB_TYPE(TweenScale)
public:
    Vector3 from{1, 1, 1}, to{1, 1, 1};
    Vector3 value() const;
protected:
    void OnSample(float f) override;
};

// The alpha of the widget (or else the panel) on the same object.
class TweenAlpha : public UITweener {
    RB_TYPE(TweenAlpha)
public:
    float from = 1, to = 1;
    float value() const;
protected:
    void OnSample(float f) override;
};

}  // namespace rb
