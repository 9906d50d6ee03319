// The shop, opened from the main menu: three tabs (weapons, outfits, power-ups), each a scrolling
// list of the catalogue's items; touching one fills the detail area with its picture, figures and
// buttons. Items are bought with coins; an owned weapon is upgraded with coins, except the 5th,
// 10th and 15th upgrades, which a rewarded video unlocks; an owned outfit is worn or taken off;
// power-ups are bought one at a time into their stock. A button grants 250 coins for a video.
//
// Video buttons are greyed and take no touch while the advert service has no video to show.
// The shop keeps its list while hidden: reopened on the tab it was left on, it only replays its
// entrance.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/widgets.h"
#include "progress/outfit_data.h"
#include "progress/power_up.h"
#include "shop/shop_item_type.h"
#include "ui/game_ui.h"

namespace rb {

class ShopItemEntry;
class Weapon;

class ShopItemUI : public GameUI {
    RB_TYPE(ShopItemUI)
public:
    // Scene fields
    Ref<UIGrid> grid;                     // the entries of the tab shown
    Ref<UIScrollView> scrollView;         // scrolls grid
    Ref<ShopItemEntry> shopItemTemplate;  // copied once per listed item
    Ref<UISprite> sprButtonOutfit, sprButtonWeapons, sprButtonPowerUps;  // the tab buttons
    Ref<UILabel> lbName;                  // the shown item's name
    Ref<UILabel> lbCoin;                  // its coin price
    Ref<UIGrid> gridBuy;                  // lays out the buy buttons
    Ref<GameObject> groupWeapon, groupPowerUp, groupOutfit;  // detail areas: one is active
    Ref<GameObject> buttonCoin;           // buy with coins
    Ref<GameObject> btnUpgrade;           // child 0: the coin face; child 1: the video face
    Ref<GameObject> btnUse;               // wear or take off an outfit
    Ref<GameObject> groupNotUnlocked, groupUnlocked;  // buy buttons / upgrade or wear
    std::vector<Ref<UITweener>> tweeners; // the entrance, replayed whenever the shop opens
    Ref<UISprite> weaponspricon;
    Ref<UISprite> sprDamage, sprDamageUpgr;    // damage at level 0 and at the stored level
    Ref<UISprite> sprROF, sprROFUpg;           // rate of fire
    Ref<UISprite> sprRecoil, sprRecoilUpg;     // recoil
    Ref<UILabel> lbAmmoCount;
    Ref<UILabel> lbUpgradePrice;
    Ref<UILabel> lbLevel;
    Ref<UISprite> boosterspricon;
    Ref<UILabel> lbAmount;                // power-up stock
    Ref<UILabel> lbDesc;                  // power-up description
    Ref<UISprite> outfitspricon;
    Ref<UISprite> sprHealth, sprSpeed;    // outfit bonuses
    Ref<UILabel> lbEquip;                 // the wear button's caption
    Ref<UIButton> btnVideoCoins;          // 250 coins for a video
    Ref<UILabel> lbRefused;               // says why a purchase was refused, for a moment

    // Runtime state
    std::vector<Ref<ShopItemEntry>> currentListing;  // the entries of the tab, in catalogue order
    Ref<UISprite> sprShowing;                        // the tab button highlighted
    ShopItemType showType = ShopItemType::Weapon;    // the tab, and the kind of the item shown
    Ref<Weapon> showingWeapon;
    PowerUp showingPowerUp;
    OutfitData showingOutfit;
    Ref<ShopItemEntry> showingItemEntry;             // the entry framed in yellow
    float refusedUntil_ = -1;                        // real time the refusal note goes

    // --- the menu's shop button, and the panel's buttons
    void ShowShop();
    void HideShop();
    void ShowWeapons();
    void ShowOutfit();
    void ShowPowerUps();
    void ShowSpecialPacks();  // no bundles are sold: the list stays as it is
    void EquipOutfit();
    void BuyWithCoin();
    void UpgradeWeapon();
    void WatchVideoGet250Coins();

    // --- the parts
    using GameUI::Show;
    void Show(ShopItemType type);
    void clearGrid();
    void resetPosition();
    void ShowItemData(Weapon* weapon);
    void ShowItemData(const PowerUp& powerUp);
    void ShowItemData(const OutfitData& outfit);
    // The buy button is there only for a price above 0.
    void ShowPrices(int coin);
    void CheckShowItemUnlocked(bool unlocked);
    void ShowNumberPowerUp();
    void CheckOutfit();
    void UnlockProcess();
    // One upgrade of the weapon shown: paid with coins when `pay`, else after a video.
    void ProccessUpgradeWeapon(bool pay);

    // Keeps the video buttons' look in step with the advert service while the shop is open.
    void Update() override;

    // A purchase or upgrade the balance does not cover: the note says how many coins are missing
    // and, when a video is ready, points to the coin video. Nothing is bought.
    void SayTooFewCoins(int price);
    static constexpr float kRefusedShows = 3.0f;  // seconds of real time the note stays

    // The video pays for these upgrades (the 5th, 10th and 15th) instead of coins.
    static bool IsVideoUpgrade(int level) { return level == 4 || level == 9 || level == 14; }

    static constexpr int kVideoCoins = 250;
    static constexpr float kResetDelay = 0.02f;
    static constexpr float kTabWidth = 200, kTabWidthShown = 250;
    static constexpr const char* kTab = "bt_select";
    static constexpr const char* kTabShown = "bt";
    // Bars: damage out of 100, recoil out of 500; rate of fire is 1 - the cool-down.
    static constexpr float kFullDamage = 100, kFullRecoil = 500;
    static constexpr float kHealthBarPerPercent = 1.0f / 250, kSpeedBarPerPercent = 1.0f / 25, kBarFloor = 0.25f;
    static constexpr float kOutfitPictureScale = 0.9f;
    static constexpr Color kRecoilColor = Color::Bytes(255, 146, 40, 255);
    static constexpr Color kRecoilRemoved = Color::Bytes(255, 0, 0, 113);
    static constexpr Color kWornCaption = Color::Bytes(171, 255, 69, 255);
    static constexpr Color kUnavailable = Color::Bytes(140, 140, 140, 255);
    static constexpr const char* kWornText = "装备";
    static constexpr const char* kWearText = "Equip";
    static constexpr const char* kNotUnlocked = "尚未解锁";

private:
    UISprite* TabOf(ShopItemType type) const;
    // The entry to show first on a tab: the worn outfit on the outfit tab, else the first.
    ShopItemEntry* Preselected() const;
    // The price the buy button asks for the item shown; 0 when it is not sold for coins.
    int ShownPrice() const;
    bool ShownIsOwned() const;
    GameObject* Face(int child) const;
    bool listed_ = false;  // a tab has been listed since the shop was made
    // How the video face was last drawn, so it is tinted only when that changes.
    static constexpr int kLookUnknown = -1, kLookGreyed = 0, kLookReady = 1;
    int videoFaceLook_ = kLookUnknown;
};

}  // namespace rb
