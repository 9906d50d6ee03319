// The pilot's spending and collecting: what it presses on the daily-reward calendar, in the shop, on
// the missions panel, in the main menu before a match and in the fight's backpack. It reads the
// screen alone (the coin counter, the prices and captions on the buttons, the badge) and answers
// with the name of the button to tap next, or null to wait; the autopilot taps it when the screen
// has been read.
//
// In the shop it first buys an outfit it can afford, which is worn at once, or else wears another
// one it owns; then it goes through the weapons it can see, buys what it can afford and upgrades
// owned ones with coins (or through the video when one is offered), looks at the power-ups and
// buys one when it can, and goes back. Once a run it looks into the options from the menu.
#pragma once

#include <string>

#include "autopilot/screen_view.h"

namespace rb {

class EconomyPilot {
public:
    struct Tally {
        int rewards = 0;     // daily rewards collected
        int purchases = 0;   // weapons, outfits and power-ups bought
        int upgrades = 0;    // weapon upgrades paid or watched for
        int wears = 0;       // outfits put on
        int missions = 0;    // missions collected
        int backpack = 0;    // weapons taken from the backpack
    };

    void Reset();
    // A match was played: the shop and the missions are worth another look.
    void MatchPlayed();

    // The menu: "ButtonShop", "ButtonDailyMission" or "ButtonPlay".
    const char* Menu(const ScreenView& v);
    const char* DailyReward(const ScreenView& v);
    const char* Shop(const ScreenView& v);
    const char* Missions(const ScreenView& v);
    // In a fight, unarmed: open the backpack, then take the first weapon in it.
    const char* Backpack(const ScreenView& v, bool armed);

    const Tally& tally() const { return tally_; }

    // The balance the counter shows, or -1 when it is not on screen.
    static int CoinsShown(const ScreenView& v);

    // Presses in the shop per visit, so that a visit ends.
    static constexpr int kShopPresses = 40;
    // Upgrades of one weapon per visit: the rest of the coins go elsewhere.
    static constexpr int kUpgradesPerWeapon = 3;

private:
    enum class ShopStep { OutfitTab, Outfits, WeaponTab, Weapons, PowerUpTab, PowerUps, Leave };
    // The price on a button's "Price" label, or -1 when it does not show.
    static int PriceOn(const ScreenView& v, const char* button);
    const char* NextWeaponEntry(const ScreenView& v);

    Tally tally_;
    bool shopSeen_ = false, missionsSeen_ = false, optionsSeen_ = false;
    ShopStep step_ = ShopStep::OutfitTab;
    int shopPresses_ = 0;
    int weaponCursor_ = 0, outfitCursor_ = 0;
    int upgradesHere_ = 0;
    bool entryShown_ = false;  // the entry at the cursor was tapped: its detail is up
    bool wornThisVisit_ = false;
    bool backpackOpened_ = false;
    bool doubleTried_ = false;  // the calendar's video was tried once
};

}  // namespace rb
