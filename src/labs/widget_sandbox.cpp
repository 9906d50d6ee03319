/*
 * Fills a scene of interface widgets at Start, then keeps labels and probes in step with what the
 * widgets do. The handlers change one counter or the bar and then call the matching Show method,
 * which writes the label and the probe together, so the two agree. Sticks and held buttons are
 * polled instead: Update runs ShowSticks each frame, and that compares the controller's flags with
 * those of the previous call to find new presses. Links are tested before use, so a scene may
 * leave some of them unset.
 */
#include "labs/widget_sandbox.h"

#include "control/controller.h"
#include "control/game_joystick.h"
#include "control/ui_game_pad.h"
#include "platform/render.h"

namespace rb {

RB_REFLECT(WidgetSandbox, Component) {
    t.Field("rowTemplate", &WidgetSandbox::rowTemplate);
    t.Field("grid", &WidgetSandbox::grid);
    t.Field("scroll", &WidgetSandbox::scroll);
    t.Field("rows", &WidgetSandbox::rows);
    t.Field("fillBar", &WidgetSandbox::fillBar);
    t.Field("fillLabel", &WidgetSandbox::fillLabel);
    t.Field("clickLabel", &WidgetSandbox::clickLabel);
    t.Field("picture", &WidgetSandbox::picture);
    t.Field("fillStep", &WidgetSandbox::fillStep);
    t.Field("widgetsPage", &WidgetSandbox::widgetsPage);
    t.Field("controlsPage", &WidgetSandbox::controlsPage);
    t.Field("controller", &WidgetSandbox::controller);
    t.Field("pad", &WidgetSandbox::pad);
    t.Field("stick", &WidgetSandbox::stick);
    t.Field("padLabel", &WidgetSandbox::padLabel);
    t.Field("stickLabel", &WidgetSandbox::stickLabel);
    t.Field("heldLabel", &WidgetSandbox::heldLabel);
    t.Op("FillUp", &WidgetSandbox::FillUp);
    t.Op("FillDown", &WidgetSandbox::FillDown);
    t.Op("RowClicked", &WidgetSandbox::RowClicked);
    t.Op("ButtonClicked", &WidgetSandbox::ButtonClicked);
    t.Op("HideOddRows", &WidgetSandbox::HideOddRows);
    t.Op("ResetScroll", &WidgetSandbox::ResetScroll);
    t.Op("ShowControls", &WidgetSandbox::ShowControls);
    t.Op("ShowWidgets", &WidgetSandbox::ShowWidgets);
}

void WidgetSandbox::Start() {
    if (rowTemplate && grid) {
        for (int i = 0; i < rows; ++i) {
            GameObject* row = Instantiate(rowTemplate.get(), grid->transform());
            // Numbered from 01 with two digits. HideOddRows reads the last digit back, so the name
            // has to keep ending in the number.
            row->name = Format("Row%02d", i + 1);
            // The template is inactive, so its copy has to be switched on.
            row->SetActive(true);
            if (auto* label = row->GetComponentInChildren<UILabel>())
                label->text = Format("第 %d 行 · [FFEA00]Row %d[-]", i + 1, i + 1);
            // Every fifth row from the first (Row01, Row06, Row11) gets the other frame.
            if (auto* frame = row->GetComponent<UISprite>()) frame->spriteName = i % 5 == 0 ? "khung_nho_chon" : "khung_nho";
        }
        // Laid out once, after the last row is in; the scroll view is reset only after that.
        grid->Reposition();
    }
    if (scroll) scroll->ResetPosition();
    if (picture) {
        // A generated picture stands in for a downloaded one.
        auto tex = std::make_shared<Texture2D>(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Squares of 8 pixels: (0, 0) sums to 0 and is on, (8, 0) sums to 1 and is off,
                // (8, 8) sums to 2 and is on again.
                bool on = ((x / 8) + (y / 8)) % 2 == 0;
                // Four bytes a pixel, row after row: pixel (3, 2) starts at byte (2 * 64 + 3) * 4
                // = 524.
                std::uint8_t* p = tex->pixels().data() + (y * 64 + x) * 4;
                p[0] = on ? 255 : 34;
                p[1] = on ? 146 : 214;
                p[2] = on ? 40 : 31;
                p[3] = 255;
            }
        tex->Apply();
        picture->mainTexture = tex;
    }
    // These first calls give the labels and probes their starting values before any input.
    ShowFill();
    ShowClicks();
    ShowSticks();
}

void WidgetSandbox::FillUp() {
    if (fillBar) fillBar->SetFillAmount(fillBar->fillAmount + fillStep);
    ShowFill();
}

void WidgetSandbox::FillDown() {
    if (fillBar) fillBar->SetFillAmount(fillBar->fillAmount - fillStep);
    ShowFill();
}

void WidgetSandbox::ShowFill() {
    if (!fillBar) return;
    // Read back from the bar, so the label shows what the bar holds after the step. Rounding
    // matters because steps of 0.1 are inexact: a fill just under 0.7 still reads 70, where
    // cutting off would give 69.
    int pct = Mathf::RoundToInt(fillBar->fillAmount * 100);
    if (fillLabel) fillLabel->text = Format("%d%%", pct);
    Application::SetProbe("widgets_fill_percent", pct);
}

void WidgetSandbox::RowClicked() {
    ++rowClicks_;
    ShowClicks();
}

void WidgetSandbox::ButtonClicked() {
    ++buttonClicks_;
    ShowClicks();
}

void WidgetSandbox::ShowClicks() {
    if (clickLabel) clickLabel->text = Format("点击 clicks: [FFEA00]%d[-] · 行 rows: %d · OnGUI: %d", buttonClicks_, rowClicks_, guiClicks_);
    Application::SetProbe("widgets_button_clicks", buttonClicks_);
    Application::SetProbe("widgets_row_clicks", rowClicks_);
    Application::SetProbe("widgets_gui_clicks", guiClicks_);
}

void WidgetSandbox::HideOddRows() {
    if (!grid) return;
    for (Transform* t : grid->transform()->children()) {
        const std::string& n = t->gameObject()->name;
        // Toggles, so a second call brings the odd rows back. Row07 ends in 7 and changes; Row10
        // ends in 0 and stays.
        if (n.size() >= 2 && (n.back() - '0') % 2 == 1) t->gameObject()->SetActive(!t->gameObject()->activeSelf());
    }
    grid->Reposition();
}

void WidgetSandbox::ResetScroll() {
    if (scroll) scroll->ResetPosition();
}

void WidgetSandbox::ShowControls() { ShowPage(true); }
void WidgetSandbox::ShowWidgets() { ShowPage(false); }

// Both pages follow the one flag, so showing one hides the other. The controller is told after its
// page has been switched.
void WidgetSandbox::ShowPage(bool controls) {
    for (auto& go : widgetsPage)
        if (go) go->SetActive(!controls);
    if (controlsPage) controlsPage->SetActive(controls);
    if (controller) {
        if (controls) controller->ShowController();
        else controller->HideController(true);
    }
}

void WidgetSandbox::Update() { ShowSticks(); }

void WidgetSandbox::ShowSticks() {
    if (pad) {
        Vector2 v = pad->Value();
        if (padLabel) padLabel->text = Format("固定摇杆 Fixed · [FFEA00](%.2f, %.2f)[-]", v.x, v.y);
        Application::SetProbe("widgets_pad_x", v.x);
        Application::SetProbe("widgets_pad_y", v.y);
    }
    if (stick) {
        Vector2 v = stick->Value();
        if (stickLabel) stickLabel->text = Format("浮动摇杆 Floating · [FFEA00](%.2f, %.2f)[-]", v.x, v.y);
        Application::SetProbe("widgets_stick_x", v.x);
        Application::SetProbe("widgets_stick_y", v.y);
    }
    if (!controller) return;
    const Controller& c = *controller;
    // A press counts only where the flag turns from up to down: up, down, down, up, down adds 2.
    // The old flags must be stored after this, or no press would ever be seen.
    leftPresses_ += c.leftDown && !wasLeft_;
    rightPresses_ += c.rightDown && !wasRight_;
    attackPresses_ += c.holdAttack && !wasAttack_;
    wasLeft_ = c.leftDown;
    wasRight_ = c.rightDown;
    wasAttack_ = c.holdAttack;
    auto held = [](bool on, const char* what) { return Format(on ? "[FFEA00]%s[-]" : "[808080]%s[-]", what); };
    if (heldLabel)
        heldLabel->text = "按住 held: " + held(c.leftDown, "◀ left") + " · " + held(c.rightDown, "right ▶") + " · " +
                          held(c.holdAttack, "攻击 attack");
    Application::SetProbe("controls_left_presses", leftPresses_);
    Application::SetProbe("controls_right_presses", rightPresses_);
    Application::SetProbe("controls_attack_presses", attackPresses_);
    // One number for any mix of buttons: left is 1, right 2, attack 4, so left and attack together
    // give 5.
    Application::SetProbe("controls_held", (c.leftDown ? 1 : 0) + (c.rightDown ? 2 : 0) + (c.holdAttack ? 4 : 0));
}

void WidgetSandbox::OnGUI(Gui& gui) {
    GuiStyle style;
    style.sprite = "bt";
    style.fontSize = static_cast<int>(22 * UIRoot::Scale());
    float w = 200 * UIRoot::Scale(), h = 64 * UIRoot::Scale();
    // Held to the right edge: on a screen 1280 wide at scale 1, x is 1280 - 200 - 10 = 1070. The
    // margin of 10 does not scale.
    Rect r{static_cast<float>(Screen::width()) - w - 10, 10, w, h};
    // The call both draws the button and tells whether it was clicked, so it has to run on each
    // OnGUI pass.
    if (gui.Button(r, "OnGUI 按钮", style)) {
        ++guiClicks_;
        ShowClicks();
    }
}

}  // namespace rb
