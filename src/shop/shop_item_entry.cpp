/*
 * Fills one list entry from a weapon, a power-up or an outfit and hands that item to the shop when
 * clicked. Each SetItem overload records the shop, the item and showType, sets the name and
 * picture, then lets UpdateShowItem colour them from the stored levels. UpdateShowItem and
 * ClickItem both branch on showType, so it must be set before either runs. ClickItem moves the
 * highlighted frame through the shop's showingItemEntry, which remembers the entry framed last.
 */
#include "shop/shop_item_entry.h"

#include "progress/persisten_data.h"
#include "shop/shop_item_ui.h"
#include "weapons/weapon.h"

namespace rb {

RB_REFLECT(ShopItemEntry, Component) {
    t.Field("shopItemUI", &ShopItemEntry::shopItemUI);
    t.Field("sprIcon", &ShopItemEntry::sprIcon);
    t.Field("sprNen", &ShopItemEntry::sprNen);
    t.Field("lbName", &ShopItemEntry::lbName);
    t.Op("ClickItem", &ShopItemEntry::ClickItem);
}

void ShopItemEntry::ShowIcon(const std::string& sprite, float scale) {
    if (!sprIcon) return;
    sprIcon->SetSprite(sprite);
    // The widget takes its size from the sprite, so the sprite has to be set first; the scale then
    // shrinks the result.
    sprIcon->MakePixelPerfect();
    sprIcon->transform()->SetLocalScale(Vector3(scale, scale, scale));
}

void ShopItemEntry::SetItem(ShopItemUI* shop, Weapon* weapon) {
    shopItemUI = shop;
    showType = ShopItemType::Weapon;
    weaponData = weapon;
    if (lbName) lbName->SetText(weapon ? weapon->itemName : std::string());
    ShowIcon(weapon ? weapon->sprName : std::string(), kWeaponIconScale);
    UpdateShowItem();
    transform()->SetLocalScale(Vector3::one());
}

void ShopItemEntry::SetItem(ShopItemUI* shop, const PowerUp& powerUp) {
    shopItemUI = shop;
    showType = ShopItemType::PowerUp;
    powerUpData = powerUp;
    if (lbName) lbName->SetText(powerUp.itemName);
    ShowIcon(powerUp.sprName, kPowerUpIconScale);
    UpdateShowItem();
    transform()->SetLocalScale(Vector3::one());
}

void ShopItemEntry::SetItem(ShopItemUI* shop, const OutfitData& outfit) {
    shopItemUI = shop;
    showType = ShopItemType::Outfit;
    outfitData = outfit;
    if (lbName) lbName->SetText(outfit.name);
    ShowIcon(outfit.spriteName, kOutfitIconScale);
    UpdateShowItem();
    transform()->SetLocalScale(Vector3::one());
}

void ShopItemEntry::UpdateShowItem() {
    Color name = Color::white(), icon = Color::white();
    switch (showType) {
        case ShopItemType::Weapon:
            // Level -1 means not owned and level 0 owned without upgrades, so only negative levels
            // darken the icon. An entry without a weapon counts as not owned.
            if (!weaponData || PersistenData::GetWeaponLevel(weaponData->id) < 0) icon = kNotOwned;
            break;
        case ShopItemType::Outfit:
            if (outfitData.id == PersistenData::UsingOutfit()) name = kWorn;
            if (PersistenData::GetOutfitLevel(outfitData.id) < 0) icon = kNotOwned;
            break;
        case ShopItemType::PowerUp:
        // Power-ups are counted rather than owned, so they keep the plain white look.
        case ShopItemType::SpecialBundle:
            break;
    }
    if (lbName) lbName->SetColor(name);
    if (sprIcon) sprIcon->SetColor(icon);
}

void ShopItemEntry::ClickItem() {
    if (!shopItemUI) return;
    switch (showType) {
        case ShopItemType::Weapon:
            if (weaponData) shopItemUI->ShowItemData(weaponData.get());
            break;
        case ShopItemType::PowerUp: shopItemUI->ShowItemData(powerUpData); break;
        case ShopItemType::Outfit: shopItemUI->ShowItemData(outfitData); break;
        // Returns before the frame moves, since there is nothing to show for a bundle.
        case ShopItemType::SpecialBundle: return;
    }
    // The previous entry loses its frame before showingItemEntry is overwritten, as no other
    // pointer to it is kept here.
    if (shopItemUI->showingItemEntry && shopItemUI->showingItemEntry.get() != this) shopItemUI->showingItemEntry->Show(false);
    shopItemUI->showingItemEntry = this;
    Show(true);
}

void ShopItemEntry::Show(bool flag) {
    if (sprNen) sprNen->SetSprite(flag ? kFrameChosen : kFrame);
}

}  // namespace rb
