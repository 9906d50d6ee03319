/*
 * Passes a press to the linked backpack with this button's weapon id; without a backpack the press
 * does nothing.
 */
#include "match/backpack_item_entry.h"

#include "match/backpack_ui.h"

namespace rb {

RB_REFLECT(BackPackItemEntry, Component) {
    t.Field("id", &BackPackItemEntry::id);
    t.Field("backpack", &BackPackItemEntry::backpack);
    t.Op("ClickThisItem", &BackPackItemEntry::ClickThisItem);
}

void BackPackItemEntry::ClickThisItem() {
    if (backpack) backpack->EquipWeapon(id);
}

}  // namespace rb
