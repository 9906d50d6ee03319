// The widget facility: gathers the widget trees each frame, delivers touch and key events to hit
// areas in the input step, and draws the widgets and the immediate-mode pass. Engine-internal.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/render/canvas.h"
#include "platform/gui.h"
#include "platform/render.h"
#include "platform/widgets.h"

namespace rb {

// One drawable or touchable thing of a widget tree, in drawing order.
struct UIEntry {
    GameObject* object = nullptr;
    UIWidget* widget = nullptr;
    ParticleSystem* particles = nullptr;
    UIBoxCollider* collider = nullptr;
    float parentAlpha = 1;          // alpha of everything above (panels, widgets)
    bool clipped = false;
    Rect clip;                      // screen pixels, bottom left
    long key[4] = {0, 0, 0, 0};     // root depth, panel depth, widget depth, tree order
};

class UISystem : public EngineSystem {
public:
    static UISystem& Get();

    const char* Name() const override { return "ui"; }
    // Reference units a list moves for one notch of the mouse wheel: about half a row of the shop.
    static constexpr float kWheelStep = 80;
    void Init(const EngineOptions& o) override;
    void PollInput() override;
    void OnReset() override;

    // The widget trees as they are now, back to front.
    std::vector<UIEntry> Gather(bool behindWorld, bool all) const;
    GameObject* HitTest(Vector2 screen) const;
    // Reference point of an object relative to its root, and its scale relative to the root.
    static Vector2 RefPosition(const Transform* t, Vector2* scale = nullptr);

    bool IsPressed(const GameObject* go) const;
    // The render passes: widget roots behind or over the world, then the immediate-mode pass.
    void Draw(Canvas* c, bool behindWorld);
    void DrawGui(Canvas* c);

    // The touch being reported to handlers and wired operations.
    UITouch* current = nullptr;
    // Where each live touch began (the immediate-mode buttons compare with it).
    std::map<int, Vector2> touchStarts;
    // The immediate-mode buttons of the last pass (screen pixels, top left): a touch that begins on
    // one belongs to that button, and the widgets under it never see it.
    std::vector<Rect> guiButtons;

private:
    struct Press {
        ObjectId target;
        ObjectId scroll;
        UITouch touch;
    };
    void Send(GameObject* go, int what, UITouch& t);
    void LookUpShownTexts(bool behindWorld);
    std::map<int, Press> presses_;
    // A tenth of a second: the shortest text the game flashes ("Fight!") stays half a second.
    static constexpr unsigned kLookUpEveryFrames = 6;
    unsigned lookUpFrame_[2] = {0, 0};
    std::unique_ptr<Canvas> measure_;  // fonts only: measures texts when nothing is drawn
};

// Draws one label into its rectangle (engine: the widget pass).
void DrawLabel(Canvas& c, const UILabel& label, const Rect& screen, float alpha, float scale);
// Looks its text up in the current language and checks that it fits, as drawing it would; `c`
// only measures.
void CheckLabelFit(Canvas& c, const UILabel& label);

}  // namespace rb
