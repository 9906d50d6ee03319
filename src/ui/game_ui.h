// The base of every full-screen panel (main menu, options, shop, daily reward, daily missions, the
// in-match HUD): one root object that is switched on and off as a whole.
#pragma once

#include "platform/core.h"

namespace rb {

class GameUI : public Component {
    RB_TYPE(GameUI)
public:
    // Scene fields
    Ref<GameObject> Panel;  // the panel's root object

    // Activates (Show) or deactivates (Hide) Panel; without a Panel they do nothing. A panel with
    // parts of its own to restore on the way in overrides them.
    virtual void Show();
    virtual void Hide();
    // Brings what the panel shows up to date with the stored values (a panel shown inside another
    // one, as the options inside the pause panel); nothing by default.
    virtual void Refresh() {}
};

}  // namespace rb
