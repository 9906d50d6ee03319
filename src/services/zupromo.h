// The cross-promotion button: a remotely configured picture drawn in a corner of the screen by the
// immediate-mode pass, opening a remotely configured address when touched. The match controller
// allows it in the main menu and forbids it in matches; the menu hides it under its panels.
#pragma once

#include <memory>
#include <string>

#include "platform/core.h"
#include "platform/gui.h"

namespace rb {

class Texture2D;

enum class CrossPromotionPosition : int { TopLeft = 0, BottomLeft = 1, TopRight = 2, BottomRight = 3 };

class ZUPROMO : public Component {
    RB_TYPE(ZUPROMO)
public:
    // Runtime state
    std::string CrossPromotionUrl;  // opened on a touch
    std::string ImageUrl;           // the button's picture
    std::shared_ptr<Texture2D> TextureLoaded;
    bool canShow = false;
    Vector2 size;                   // screen pixels
    CrossPromotionPosition position = CrossPromotionPosition::BottomLeft;

    void SetupCrossPromotion(std::string clickUrl, std::string imageUrl, Vector2 buttonSize, CrossPromotionPosition corner);
    void ShowPromotion() { canShow = true; }
    void HidePromotion() { canShow = false; }
    // Downloads the picture; a later call replaces it once its download ends. A failed download,
    // or a body that is not a picture, leaves no picture (and so no button), with one warning.
    void LoadImage();

    // The button's rectangle for a screen (top left, y down).
    Rect ButtonRect(int screenWidth, int screenHeight) const;
    void OnGUI(Gui& gui) override;

private:
    Routine DownloadImage(std::string url);
    RoutineHandle download_;
};

}  // namespace rb
