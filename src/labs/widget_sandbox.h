// The component of the "WidgetSandbox" scene: it fills a scrolling grid with 30 rows from a
// template, drives a fill bar from two buttons, shows a texture widget and an immediate-mode
// button, and reports clicks as probes.
#pragma once

#include "platform/core.h"
#include "platform/gui.h"
#include "platform/widgets.h"

namespace rb {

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

    void Start() override;
    void OnGUI(Gui& gui) override;
    void FillUp();
    void FillDown();
    void RowClicked();
    void ButtonClicked();
    void HideOddRows();
    void ResetScroll();

private:
    void ShowFill();
    void ShowClicks();
    int rowClicks_ = 0, buttonClicks_ = 0, guiClicks_ = 0;
};

}  // namespace rb
