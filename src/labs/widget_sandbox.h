// The component of the "WidgetSandbox" scene: it fills a scrolling grid with 30 rows from a
// template, drives a fill bar from two buttons, shows a texture widget and an immediate-mode
// button, and reports clicks as probes. Its second page shows the fight's control panel (with no
// stickman: the buttons show their press feedback only) and the two touch sticks with their values.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/gui.h"
#include "platform/widgets.h"

namespace rb {

class Controller;
class GameJoystick;
class UIGamePad;

class WidgetSandbox : public Component {
    RB_TYPE(WidgetSandbox)
public:
    Ref<GameObject> rowTemplate;   // an inactive row: a frame sprite with a label child
    Ref<UIGrid> grid;
    Ref<UIScrollView> scroll;
    int rows = 30;
    Ref<UISprite> fillBar;
    Ref<UILabel> fillLabel;
    Ref<UILabel> clickLabel;
    Ref<UITexture> picture;
    float fillStep = 0.1f;
    std::vector<Ref<GameObject>> widgetsPage;
    Ref<GameObject> controlsPage;
    Ref<Controller> controller;
    Ref<UIGamePad> pad;
    Ref<GameJoystick> stick;
    Ref<UILabel> padLabel, stickLabel, heldLabel;

    void Start() override;
    void Update() override;
    void OnGUI(Gui& gui) override;
    void FillUp();
    void FillDown();
    void RowClicked();
    void ButtonClicked();
    void HideOddRows();
    void ResetScroll();
    void ShowControls();
    void ShowWidgets();

private:
    void ShowFill();
    void ShowClicks();
    void ShowSticks();
    void ShowPage(bool controls);
    int rowClicks_ = 0, buttonClicks_ = 0, guiClicks_ = 0;
    // Presses the control panel's buttons made, counted as the controller sees them start.
    int leftPresses_ = 0, rightPresses_ = 0, attackPresses_ = 0;
    bool wasLeft_ = false, wasRight_ = false, wasAttack_ = false;
};

}  // namespace rb
