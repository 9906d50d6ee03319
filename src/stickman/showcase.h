// A fight of demo stickmen (isDemo) staged for show, as the match controller and the stickmen see
// it. The menu's showcase (menu/menu_visual_effect_controller.h) is the one there is: the match
// controller sets it up with the menu and packs it away for a match, and its stickmen ask it
// whether they may be heard, without either reaching the menu folder.
#pragma once

#include "platform/core.h"

namespace rb {

class Showcase : public Component {
    RB_TYPE(Showcase)
public:
    // Sets the showcase up; `start` is the match controller's: the first menu after start-up.
    virtual void ShowVisualMenu(bool start) = 0;
    // Packs it away: the stickmen held still and out of reach, their weapons gone, the root hidden.
    virtual void Hide() = 0;
    // False while anything covers the view the showcase plays in.
    virtual bool CanPlaySound() const = 0;
};

}  // namespace rb
