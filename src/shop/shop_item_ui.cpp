/*
 * Runs the shop screen: lists the items of the chosen tab, shows one of them in the detail area,
 * and sells, equips or upgrades it. Show rebuilds the list from Storage and clicks an entry, which
 * calls ShowItemData; that stores the item in showingWeapon, showingPowerUp or showingOutfit and
 * sets showType. Buying and upgrading act on this stored item, so an item must have been shown
 * first. Levels, coins and the worn outfit are kept in PersistenData, and the detail area is
 * redrawn from there after a purchase. Update keeps the video buttons in step with whether a
 * rewarded video is ready.
 */
#include "shop/shop_item_ui.h"

#include <algorithm>
#include <limits>

#include "catalogue/storage.h"
#include "match/game.h"
#include "platform/debug.h"
#include "platform/time.h"
#include "progress/persisten_data.h"
#include "progress/stored_keys.h"
#include "services/zuad.h"
#include "shop/shop_item_entry.h"
#include "weapons/weapon.h"

namespace rb {

RB_REFLECT(ShopItemUI, GameUI) {
    t.Field("grid", &ShopItemUI::grid);
    t.Field("scrollView", &ShopItemUI::scrollView);
    t.Field("shopItemTemplate", &ShopItemUI::shopItemTemplate);
    t.Field("sprButtonOutfit", &ShopItemUI::sprButtonOutfit);
    t.Field("sprButtonWeapons", &ShopItemUI::sprButtonWeapons);
    t.Field("sprButtonPowerUps", &ShopItemUI::sprButtonPowerUps);
    t.Field("lbName", &ShopItemUI::lbName);
    t.Field("lbCoin", &ShopItemUI::lbCoin);
    t.Field("gridBuy", &ShopItemUI::gridBuy);
    t.Field("groupWeapon", &ShopItemUI::groupWeapon);
    t.Field("groupPowerUp", &ShopItemUI::groupPowerUp);
    t.Field("groupOutfit", &ShopItemUI::groupOutfit);
    t.Field("buttonCoin", &ShopItemUI::buttonCoin);
    t.Field("btnUpgrade", &ShopItemUI::btnUpgrade);
    t.Field("btnUse", &ShopItemUI::btnUse);
    t.Field("groupNotUnlocked", &ShopItemUI::groupNotUnlocked);
    t.Field("groupUnlocked", &ShopItemUI::groupUnlocked);
    t.Field("tweeners", &ShopItemUI::tweeners);
    t.Field("weaponspricon", &ShopItemUI::weaponspricon);
    t.Field("sprDamage", &ShopItemUI::sprDamage);
    t.Field("sprDamageUpgr", &ShopItemUI::sprDamageUpgr);
    t.Field("sprROF", &ShopItemUI::sprROF);
    t.Field("sprROFUpg", &ShopItemUI::sprROFUpg);
    t.Field("sprRecoil", &ShopItemUI::sprRecoil);
    t.Field("sprRecoilUpg", &ShopItemUI::sprRecoilUpg);
    t.Field("lbAmmoCount", &ShopItemUI::lbAmmoCount);
    t.Field("lbUpgradePrice", &ShopItemUI::lbUpgradePrice);
    t.Field("lbLevel", &ShopItemUI::lbLevel);
    t.Field("boosterspricon", &ShopItemUI::boosterspricon);
    t.Field("lbAmount", &ShopItemUI::lbAmount);
    t.Field("lbDesc", &ShopItemUI::lbDesc);
    t.Field("outfitspricon", &ShopItemUI::outfitspricon);
    t.Field("sprHealth", &ShopItemUI::sprHealth);
    t.Field("sprSpeed", &ShopItemUI::sprSpeed);
    t.Field("lbEquip", &ShopItemUI::lbEquip);
    t.Field("btnVideoCoins", &ShopItemUI::btnVideoCoins);
    t.Field("lbRefused", &ShopItemUI::lbRefused);
    t.Op("ShowShop", &ShopItemUI::ShowShop);
    t.Op("HideShop", &ShopItemUI::HideShop);
    t.Op("ShowWeapons", &ShopItemUI::ShowWeapons);
    t.Op("ShowOutfit", &ShopItemUI::ShowOutfit);
    t.Op("ShowPowerUps", &ShopItemUI::ShowPowerUps);
    t.Op("ShowSpecialPacks", &ShopItemUI::ShowSpecialPacks);
    t.Op("EquipOutfit", &ShopItemUI::EquipOutfit);
    t.Op("BuyWithCoin", &ShopItemUI::BuyWithCoin);
    t.Op("UpgradeWeapon", &ShopItemUI::UpgradeWeapon);
    t.Op("WatchVideoGet250Coins", &ShopItemUI::WatchVideoGet250Coins);
    t.Op("clearGrid", &ShopItemUI::clearGrid);
    t.Op("resetPosition", &ShopItemUI::resetPosition);
}

namespace {

// These small helpers skip a reference that is not set, so a scene lacking one of the widgets
// still gets the rest of the screen filled.
void SetActive(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void SetText(const Ref<UILabel>& l, std::string text) {
    if (l) l->SetText(std::move(text));
}

void SetFill(const Ref<UISprite>& s, float f) {
    if (s) s->SetFillAmount(f);
}

// The order matters: the sprite decides the pixel size, and the scale is applied on top of it.
void ShowPicture(const Ref<UISprite>& s, const std::string& name, float scale = 1) {
    if (!s) return;
    s->SetSprite(name);
    s->MakePixelPerfect();
    s->transform()->SetLocalScale(Vector3(scale, scale, scale));
}

// A scene without the advert service reads as not ready, the same as a video that has not loaded.
bool VideoReady() {
    ZUAD* ads = ZUAD::Find();
    return ads && ads->IsRewardedReady();
}

// Names the copies of the entry template by what they show, so that a press can find them.
std::string EntryName(ShopItemType type, const std::string& what) {
    // A weapon with id 3 gives "ButtonShopWeapon3"; a type without its own prefix falls through to
    // the general one at the end.
    switch (type) {
        case ShopItemType::Weapon: return "ButtonShopWeapon" + what;
        case ShopItemType::Outfit: return "ButtonShopOutfit" + what;
        case ShopItemType::PowerUp: return "ButtonShopPowerUp" + what;
        case ShopItemType::SpecialBundle: break;
    }
    return "ButtonShopItem" + what;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening, closing, tabs
// ---------------------------------------------------------------------------------------------

void ShopItemUI::ShowShop() {
    GameUI::Show();
    // When the weapons are already the current list this returns at once, and the earlier entries
    // and detail area are kept.
    Show(ShopItemType::Weapon);
    for (const Ref<UITweener>& t : tweeners)
        if (t) {
            // Rewound first, so the opening animation runs from its start each time the shop
            // opens.
            t->ResetToBeginning();
            t->PlayForward();
        }
}

void ShopItemUI::HideShop() {
    Hide();
    if (Game* game = Game::instance()) game->LoadMenu(false);
}

void ShopItemUI::ShowWeapons() { Show(ShopItemType::Weapon); }
void ShopItemUI::ShowOutfit() { Show(ShopItemType::Outfit); }
void ShopItemUI::ShowPowerUps() { Show(ShopItemType::PowerUp); }
void ShopItemUI::ShowSpecialPacks() { Show(ShopItemType::SpecialBundle); }

UISprite* ShopItemUI::TabOf(ShopItemType type) const {
    switch (type) {
        case ShopItemType::Weapon: return sprButtonWeapons.get();
        case ShopItemType::Outfit: return sprButtonOutfit.get();
        case ShopItemType::PowerUp: return sprButtonPowerUps.get();
        case ShopItemType::SpecialBundle: break;
    }
    return nullptr;
}

void ShopItemUI::Show(ShopItemType type) {
    // showType holds a value before anything has been listed, so listed_ is needed to let the very
    // first call through. After that, pressing the current tab again does not rebuild the list.
    if (listed_ && type == showType) return;
    listed_ = true;
    // The old tab gets its plain look back before sprShowing moves on; afterwards nothing would
    // point to it.
    if (sprShowing) {
        sprShowing->SetSprite(kTab);
        sprShowing->width = kTabWidth;
    }
    showType = type;
    Storage* storage = Storage::instance();
    // The special bundle has no tab and no entries: the list and the tab on screen stay as they
    // are. The click further down then sets showType back to the type of the first listed entry,
    // if there is one.
    if (type != ShopItemType::SpecialBundle) {
        sprShowing = TabOf(type);
        clearGrid();
        // Makes one entry under the grid and returns null when the template, the grid or the
        // copy's ShopItemEntry is missing; the loops below then skip SetItem. The copy is switched
        // on explicitly because the template may be inactive in the scene. Entries join
        // currentListing in catalogue order, which decides the one Preselected falls back to.
        auto add = [&](const std::string& what) -> ShopItemEntry* {
            if (!shopItemTemplate || !grid) return nullptr;
            GameObject* copy = Instantiate(shopItemTemplate->gameObject(), grid->transform());
            copy->name = EntryName(type, what);
            copy->SetActive(true);
            auto* entry = copy->GetComponent<ShopItemEntry>();
            if (entry) currentListing.emplace_back(entry);
            return entry;
        };
        if (!shopItemTemplate || !grid) Debug::LogWarning("ShopItemUI: no entry template or grid; the shop lists nothing");
        if (storage && type == ShopItemType::Weapon)
            for (const Ref<Weapon>& w : storage->weapons) {
                if (!w) continue;
                if (ShopItemEntry* e = add(std::to_string(w->id))) e->SetItem(this, w.get());
            }
        if (storage && type == ShopItemType::Outfit)
            for (const OutfitData& o : storage->outfits)
                if (ShopItemEntry* e = add(std::to_string(o.id))) e->SetItem(this, o);
        if (storage && type == ShopItemType::PowerUp)
            for (const PowerUp& p : storage->powerUps) {
                // A type without a registered name is named by its number, so the entry still gets
                // a distinct object name.
                const std::string* name = EnumTraits<PowerUpType>::Info().NameOf(static_cast<int>(p.type));
                if (ShopItemEntry* e = add(name ? *name : std::to_string(static_cast<int>(p.type)))) e->SetItem(this, p);
            }
    }
    if (sprShowing) {
        sprShowing->SetSprite(kTabShown);
        sprShowing->width = kTabWidthShown;
    }
    // Laid out at once, so that no touch in between finds the new entries piled on the first cell.
    if (grid) grid->Reposition();
    // Going through ClickItem fills the detail area, frames the entry and sets showingItemEntry in
    // one step, just as a touch would.
    if (ShopItemEntry* first = Preselected()) first->ClickItem();
    // The later pass also takes the scroll view back to its start, which the layout above does not
    // do. The string is the name registered for the method in RB_REFLECT, so rename both together.
    Invoke("resetPosition", kResetDelay);
}

ShopItemEntry* ShopItemUI::Preselected() const {
    if (currentListing.empty()) return nullptr;
    if (showType == ShopItemType::Outfit) {
        // What the player wears is what they look at first.
        int worn = PersistenData::UsingOutfit();
        for (const Ref<ShopItemEntry>& e : currentListing)
            if (e && e->showType == ShopItemType::Outfit && e->outfitData.id == worn) return e.get();
    }
    // Also reached on the outfit tab when the worn outfit is not among the listed ones.
    return currentListing.front().get();
}

void ShopItemUI::clearGrid() {
    if (!grid) return;
    const std::vector<Transform*>& children = grid->transform()->children();
    if (children.empty()) return;
    for (auto it = children.rbegin(); it != children.rend(); ++it) Destroy((*it)->gameObject());
    currentListing.clear();
    // The framed entry goes away with the list, so the next ClickItem must not find one to
    // unframe.
    showingItemEntry = nullptr;
}

void ShopItemUI::resetPosition() {
    if (grid) grid->Reposition();
    // This runs after a delay, and the shop may have been closed by then; a hidden scroll view is
    // left alone.
    if (scrollView && scrollView->gameObject()->activeInHierarchy()) scrollView->ResetPosition();
}

// ---------------------------------------------------------------------------------------------
// The detail area
// ---------------------------------------------------------------------------------------------

GameObject* ShopItemUI::Face(int child) const {
    // The upgrade button's children are its two faces, 0 for paying with coins and 1 for watching
    // a video. With a single child Face(1) is null, and callers treat that face as not shown.
    if (!btnUpgrade || btnUpgrade->transform()->childCount() <= child) return nullptr;
    return btnUpgrade->transform()->GetChild(child)->gameObject();
}

void ShopItemUI::ShowItemData(Weapon* w) {
    if (!w) return;
    showType = ShopItemType::Weapon;
    SetActive(groupWeapon, true);
    SetActive(groupPowerUp, false);
    SetActive(groupOutfit, false);
    int level = PersistenData::GetWeaponLevel(w->id);
    // The weapon is brought to the stored level before its levelled figures and upgrade price are
    // read below; otherwise they could belong to another level.
    w->SetLevel(level);
    showingWeapon = w;
    SetText(lbName, w->itemName);
    ShowPicture(weaponspricon, w->sprName);

    // Bars are filled by fractions, so damage is divided by the value that stands for a full bar.
    // The base figure and the one with upgrades go to separate sprites.
    SetFill(sprDamage, w->WeaponBaseDamage() / kFullDamage);
    SetFill(sprDamageUpgr, w->WeaponDamage() / kFullDamage);
    // Inverted, so that a faster weapon has the longer bar: a cooldown of 0.2 fills 0.8 of it, and
    // a cooldown of 1 fills nothing.
    SetFill(sprROF, 1 - w->WeaponBaseShootCooldown());
    SetFill(sprROFUpg, 1 - w->WeaponShootCooldown());
    SetFill(sprRecoil, w->WeaponBaseRecoilForce() / kFullRecoil);
    SetFill(sprRecoilUpg, w->WeaponRecoilForce() / kFullRecoil);
    if (sprRecoil && sprRecoilUpg) {
        // At level 0 the base bar lies on top in orange; above it the levelled bar does, and what
        // the upgrades took off the recoil shows behind it as a faint red tail.
        int low = std::min(sprRecoil->depth, sprRecoilUpg->depth);
        bool base = level == 0;
        // With depths 5 and 6, low is 5: at level 0 the base bar gets 6 and the other 5, and at
        // level 2 it is the reverse. Starting from the smaller of the two keeps repeated calls on
        // the same pair of depths instead of climbing.
        sprRecoil->depth = base ? low + 1 : low;
        sprRecoilUpg->depth = base ? low : low + 1;
        sprRecoil->SetColor(base ? kRecoilColor : kRecoilRemoved);
        sprRecoilUpg->SetColor(kRecoilColor);
    }

    // The bracketed codes colour the text inside the label. With baseAmmo 30 and upgradeAmmo 5,
    // level 2 reads 30 in white followed by +10 in yellow; at level 0 or below only the base is
    // shown.
    std::string ammo = "[FFFFFFFF]" + std::to_string(w->baseAmmo) + "[-]";
    if (level > 0) {
        // Widened before multiplying, so a large bonus times the level does not overflow an int.
        long long extra = static_cast<long long>(w->upgradeAmmo) * level;
        ammo += " [FFEA00FF]+" + std::to_string(extra) + "[-]";
    }
    SetText(lbAmmoCount, ammo);
    SetText(lbUpgradePrice, std::to_string(w->PriceUpgrade()));
    ShowPrices(w->priceCoin);

    SetActive(btnUse, false);
    SetActive(btnUpgrade, true);
    bool video = IsVideoUpgrade(level);
    // UpgradeWeapon later looks at which face is active to decide how the upgrade is paid, so the
    // two are switched in opposition.
    if (GameObject* coinFace = Face(0)) coinFace->SetActive(!video);
    if (GameObject* videoFace = Face(1)) videoFace->SetActive(video);
    videoFaceLook_ = kLookUnknown;  // looked at below, and on every frame while shown
    // Called directly, so the upgrade button does not spend a frame in the state left by the
    // previous weapon.
    Update();

    // Levels are stored from 0 but shown from 1: a weapon just bought reads 1, and -1 shows the
    // not-unlocked text.
    SetText(lbLevel, level < 0 ? std::string(kNotUnlocked) : std::to_string(level + 1));
    CheckShowItemUnlocked(level >= 0);
}

void ShopItemUI::ShowItemData(const PowerUp& p) {
    showType = ShopItemType::PowerUp;
    SetActive(groupWeapon, false);
    SetActive(groupPowerUp, true);
    SetActive(groupOutfit, false);
    // Kept as a copy, because the argument may live in a list entry that is destroyed when the tab
    // changes.
    showingPowerUp = p;
    SetText(lbName, p.itemName);
    ShowPicture(boosterspricon, p.sprName);
    SetText(lbDesc, p.desc);
    ShowNumberPowerUp();
    ShowPrices(p.price);
}

void ShopItemUI::ShowItemData(const OutfitData& o) {
    showType = ShopItemType::Outfit;
    SetActive(groupWeapon, false);
    SetActive(groupPowerUp, false);
    SetActive(groupOutfit, true);
    showingOutfit = o;
    SetText(lbName, o.name);
    ShowPicture(outfitspricon, o.spriteName, kOutfitPictureScale);
    // The floor keeps a stub of the bar visible for an outfit whose modifier is 0.
    SetFill(sprHealth, static_cast<float>(o.hpModifier) * kHealthBarPerPercent + kBarFloor);
    SetFill(sprSpeed, static_cast<float>(o.speedModifier) * kSpeedBarPerPercent + kBarFloor);
    ShowPrices(o.price);
    SetActive(btnUse, true);
    SetActive(btnUpgrade, false);
    CheckShowItemUnlocked(PersistenData::GetOutfitLevel(o.id) >= 0);
    CheckOutfit();
}

void ShopItemUI::ShowPrices(int coin) {
    // A price of 0 or less means not sold for coins, the same limit BuyWithCoin applies. The
    // buttons are laid out again afterwards to close or open the gap.
    SetActive(buttonCoin, coin > 0);
    SetText(lbCoin, std::to_string(coin));
    if (gridBuy) gridBuy->Reposition();
}

void ShopItemUI::CheckShowItemUnlocked(bool unlocked) {
    // The entries carry ownership colours of their own, so the list is refreshed along with the
    // detail area.
    for (const Ref<ShopItemEntry>& e : currentListing)
        if (e) e->UpdateShowItem();
    SetActive(groupNotUnlocked, !unlocked);
    SetActive(groupUnlocked, unlocked);
}

void ShopItemUI::ShowNumberPowerUp() {
    // A power-up can be bought again and again, so the buying side stays up whatever the stock.
    SetActive(groupNotUnlocked, true);
    SetActive(groupUnlocked, false);
    SetText(lbAmount, "x" + std::to_string(showingPowerUp.Amount()));
}

void ShopItemUI::CheckOutfit() {
    if (!lbEquip) return;
    bool worn = showingOutfit.id == PersistenData::UsingOutfit();
    lbEquip->SetText(worn ? kWornText : kWearText);
    lbEquip->SetColor(worn ? kWornCaption : Color::white());
}

// ---------------------------------------------------------------------------------------------
// Buying, wearing, upgrading
// ---------------------------------------------------------------------------------------------

void ShopItemUI::EquipOutfit() {
    if (PersistenData::GetOutfitLevel(showingOutfit.id) < 0) return;  // not the player's to wear
    // Pressing the button on the worn outfit takes it off, which means going back to outfit 0.
    // With outfit 3 worn, pressing on 3 stores 0; outfit 0 itself cannot be taken off, and
    // pressing on it stores 0 again.
    if (showingOutfit.id == PersistenData::UsingOutfit() && showingOutfit.id != 0) PersistenData::SetUsingOutfit(0);
    else PersistenData::SetUsingOutfit(showingOutfit.id);
    CheckOutfit();
    // Two entries may change their name colour, the one taken off and the one put on, so the whole
    // list is updated.
    for (const Ref<ShopItemEntry>& e : currentListing)
        if (e) e->UpdateShowItem();
    SetActive(groupNotUnlocked, false);
    SetActive(groupUnlocked, true);
}

int ShopItemUI::ShownPrice() const {
    switch (showType) {
        case ShopItemType::Outfit: return showingOutfit.price;
        case ShopItemType::PowerUp: return showingPowerUp.price;
        case ShopItemType::Weapon: return showingWeapon ? showingWeapon->priceCoin : 0;
        case ShopItemType::SpecialBundle: break;
    }
    // Zero tells BuyWithCoin that there is nothing to sell.
    return 0;
}

bool ShopItemUI::ShownIsOwned() const {
    switch (showType) {
        case ShopItemType::Outfit: return PersistenData::GetOutfitLevel(showingOutfit.id) >= 0;
        case ShopItemType::Weapon: return showingWeapon && PersistenData::GetWeaponLevel(showingWeapon->id) >= 0;
        // Never counted as owned, which is what lets a power-up be bought repeatedly.
        case ShopItemType::PowerUp:
        case ShopItemType::SpecialBundle: break;
    }
    return false;
}

void ShopItemUI::BuyWithCoin() {
    if (showType == ShopItemType::SpecialBundle) return;
    if (showType == ShopItemType::Weapon && !showingWeapon) return;
    // An item not sold for coins, or owned already (buying again would take a weapon's
    // upgrades away), is not bought.
    int price = ShownPrice();
    if (price <= 0 || ShownIsOwned()) return;
    // The unlocking is handed over as an action, so that it is tied to the payment; a false result
    // leads to the message about missing coins.
    if (!PersistenData::SpendCoin(price, [this] { UnlockProcess(); })) SayTooFewCoins(price);
}

void ShopItemUI::UnlockProcess() {
    switch (showType) {
        case ShopItemType::Weapon:
            if (!showingWeapon) return;
            // Level 0 marks the weapon as owned with no upgrades. It is stored before the redraw,
            // which reads the level back.
            PersistenData::SetWeaponLevel(showingWeapon->id, 0);
            CheckShowItemUnlocked(true);
            ShowItemData(showingWeapon.get());
            break;
        case ShopItemType::Outfit:
            // Must be stored before EquipOutfit runs, since that refuses an outfit with a level
            // below 0.
            PersistenData::SetOutfitLevel(showingOutfit.id, 0);
            CheckShowItemUnlocked(true);
            // ShowItemData assigns its argument to showingOutfit, so it gets a temporary copy
            // rather than a reference to the member being overwritten.
            ShowItemData(OutfitData(showingOutfit));
            EquipOutfit();  // a bought outfit is worn at once
            break;
        case ShopItemType::PowerUp: {
            int stock = showingPowerUp.Amount();
            // Adding one to the largest int would overflow, so the count stops there.
            if (stock < std::numeric_limits<int>::max()) showingPowerUp.SetAmount(stock + 1);
            ShowNumberPowerUp();
            break;
        }
        case ShopItemType::SpecialBundle: break;
    }
}

void ShopItemUI::UpgradeWeapon() {
    if (!showingWeapon || PersistenData::GetWeaponLevel(showingWeapon->id) < 0) return;
    GameObject* coinFace = Face(0);
    // The face on screen decides the payment: an active coin face means coins, anything else goes
    // on to the video.
    if (coinFace && coinFace->activeSelf()) {
        // Compared here only to choose between upgrading and the message; the coins themselves are
        // taken through SpendCoin in ProccessUpgradeWeapon.
        if (PersistenData::Coin() >= showingWeapon->PriceUpgrade()) ProccessUpgradeWeapon(true);
        else SayTooFewCoins(showingWeapon->PriceUpgrade());
        return;
    }
    ZUAD* ads = ZUAD::Find();
    if (!ads) return;
    // The video pays for the upgrade of the weapon it was asked for, once, whatever is shown by
    // the time it ends.
    Ref<ShopItemUI> self(this);
    Ref<Weapon> weapon = showingWeapon;
    // Remembered so that the reward applies to this level only. If the weapon was at 2 when asked
    // and stands at 3 when the video ends, the action does nothing.
    int levelAsked = PersistenData::GetWeaponLevel(weapon->id);
    ads->ShowRewarded([self, weapon, levelAsked] {
        if (!self || !weapon || PersistenData::GetWeaponLevel(weapon->id) != levelAsked) return;
        // ProccessUpgradeWeapon works on showingWeapon, so the weapon the video was for is put
        // there during the call and the one on display is restored after it.
        Ref<Weapon> shown = self->showingWeapon;
        self->showingWeapon = weapon;
        self->ProccessUpgradeWeapon(false);
        if (shown && shown != weapon) self->showingWeapon = shown;
        if (self->showType == ShopItemType::Weapon && self->showingWeapon) self->ShowItemData(self->showingWeapon.get());
    }, nullptr);
}

void ShopItemUI::ProccessUpgradeWeapon(bool pay) {
    if (!showingWeapon) return;
    int level = PersistenData::GetWeaponLevel(showingWeapon->id);
    if (level < 0 || level >= stored::kMaxWeaponLevel) return;  // past the top the level would read as not owned
    const int id = showingWeapon->id;
    // The id and level are captured by value, so the action does not depend on showingWeapon when
    // it runs.
    auto upgrade = [id, level] { PersistenData::SetWeaponLevel(id, level + 1); };
    // The video has already paid, so the level is raised without touching the coins.
    if (!pay) upgrade();
    else if (!PersistenData::SpendCoin(showingWeapon->PriceUpgrade(), upgrade)) return;
    // Redrawn from the stored level, which also picks the coin or video face for the next upgrade.
    ShowItemData(showingWeapon.get());
}

void ShopItemUI::WatchVideoGet250Coins() {
    // The action captures nothing of the shop, so the coins are added even if this screen is gone
    // when the video ends. There is no failure action: a video closed early adds nothing.
    if (ZUAD* ads = ZUAD::Find()) ads->ShowRewarded([] { PersistenData::AddCoin(kVideoCoins); }, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The video buttons
// ---------------------------------------------------------------------------------------------

void ShopItemUI::SayTooFewCoins(int price) {
    if (!lbRefused) return;
    // A price of 500 against 320 coins leaves 180 missing. The lower bound keeps a negative number
    // out of the text.
    const int missing = std::max(0, price - PersistenData::Coin());
    // One text per case, not two joined: a language may word the pair as one sentence.
    if (VideoReady())
        lbRefused->SetText(Tr("金币不足：还差 {0} 金币\n看视频可得 {1} 金币", missing, kVideoCoins));
    else
        lbRefused->SetText(Tr("金币不足：还差 {0} 金币", missing));
    lbRefused->gameObject()->SetActive(true);
    // Real time rather than the game clock, so the message also runs out while the time scale is
    // 0. A second refusal simply moves the end further on.
    refusedUntil_ = Time::realtimeSinceStartup() + kRefusedShows;
}

void ShopItemUI::Update() {
    // A negative refusedUntil_ means no message is waiting to be taken down. This comes before the
    // panel check, so the message is removed even after the shop has been closed.
    if (lbRefused && refusedUntil_ >= 0 && Time::realtimeSinceStartup() >= refusedUntil_) {
        refusedUntil_ = -1;
        lbRefused->gameObject()->SetActive(false);
    }
    if (!Panel || !Panel->activeInHierarchy()) return;
    bool ready = VideoReady();
    // The state is compared first, so the button is touched on a change and not on every frame.
    if (btnVideoCoins && btnVideoCoins->isEnabled() != ready) btnVideoCoins->SetEnabled(ready);
    GameObject* videoFace = Face(1);
    bool onVideo = videoFace && videoFace->activeSelf();
    auto* upgrade = btnUpgrade ? btnUpgrade->GetComponent<UIButton>() : nullptr;
    // On the coin face the button stays enabled even with too few coins, because the press is what
    // brings up the message. On the video face it follows the video.
    bool want = !onVideo || ready;
    if (upgrade && upgrade->isEnabled() != want) upgrade->SetEnabled(want);
    int look = ready ? kLookReady : kLookGreyed;
    // Recolouring walks the whole face, so it is done only when the look differs from the last one
    // applied. ShowItemData resets it to kLookUnknown, which forces one pass for a newly shown
    // weapon.
    if (onVideo && videoFaceLook_ != look) {
        videoFaceLook_ = look;
        for (UIWidget* w : videoFace->GetComponentsInChildren<UIWidget>(true)) {
            Color c = ready ? Color::white() : kUnavailable;
            // Each widget keeps its own transparency; only the colour changes between ready and
            // greyed.
            c.a = w->color.a;
            w->SetColor(c);
        }
    }
}

}  // namespace rb
