// One entry of the shop's list: a weapon, an outfit or a power-up with its picture and name, dark
// while not owned, the name yellow for the worn outfit, framed in yellow while it is the one shown.
// Touching it shows the item in the shop's detail area.
#pragma once

#include "platform/core.h"
#include "platform/widgets.h"
#include "progress/outfit_data.h"
#include "progress/power_up.h"
#include "shop/shop_item_type.h"

namespace rb {

class ShopItemUI;
class Weapon;

class ShopItemEntry : public Component {
    RB_TYPE(ShopItemEntry)
public:
    // Scene fields
    Ref<ShopItemUI> shopItemUI;
    Ref<UISprite> sprIcon;
    Ref<UISprite> sprNen;  // the frame
    Ref<UILabel> lbName;

    // Runtime state: the item; only the one matching showType is set.
    ShopItemType showType = ShopItemType::Weapon;
    Ref<Weapon> weaponData;
    PowerUp powerUpData;
    OutfitData outfitData;

    void SetItem(ShopItemUI* shop, Weapon* weapon);
    void SetItem(ShopItemUI* shop, const PowerUp& powerUp);
    void SetItem(ShopItemUI* shop, const OutfitData& outfit);
    // Owned or not, worn or not, as the store says now.
    void UpdateShowItem();
    // The entry's button: show the item.
    void ClickItem();
    // The frame: highlighted or plain.
    void Show(bool flag);

    // Pictures are drawn at their own size, shrunk to fit an entry.
    static constexpr float kWeaponIconScale = 0.7f, kPowerUpIconScale = 0.5f, kOutfitIconScale = 0.65f;
    static constexpr Color kNotOwned = Color(0, 0, 0, 120.0f / 255);
    static constexpr Color kWorn = Color::Bytes(255, 234, 0, 255);
    static constexpr const char* kFrame = "khung_nho";
    static constexpr const char* kFrameChosen = "khung_nho_chon";

private:
    void ShowIcon(const std::string& sprite, float scale);
};

}  // namespace rb
