// One button of the backpack: a weapon the player owns, taken into the hands when pressed.
#pragma once

#include "platform/core.h"

namespace rb {

class BackpackUI;

class BackPackItemEntry : public Component {
    RB_TYPE(BackPackItemEntry)
public:
    // Scene fields
    int id = 0;  // the catalogue weapon of this button
    Ref<BackpackUI> backpack;

    // The button: take this weapon.
    void ClickThisItem();
};

}  // namespace rb
