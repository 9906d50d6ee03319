/*
 * Turns one view of the screen into the name of one button to tap, or null to wait, for the menu,
 * the calendar, the shop, the missions and the backpack. Menu opens a shop visit by resetting the
 * step, the cursors and the press count; Shop then carries on from that state call after call,
 * from outfits to weapons to power-ups to the way back. Flags and tallies change when a name is
 * handed out, not when the tap is seen to work, so an answer should be tapped before another is
 * asked for.
 */
#include "autopilot/economy_pilot.h"

#include <cctype>

namespace rb {

namespace {

// Below this balance nothing in the shop is in reach (the cheapest power-up costs 200).
constexpr int kWorthAShopVisit = 200;

// The whole number a text shows ("5100", "+250"), or -1.
int NumberIn(const std::string& s) {
    // -1 means no digit yet. "+250" skips the sign and goes 2, 25, 250; the first other character
    // after a digit ends the number, so "12/30" gives 12.
    long v = -1;
    for (char ch : s) {
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            v = (v < 0 ? 0 : v) * 10 + (ch - '0');
            // Keeps the result within an int for the cast below; a larger number counts as
            // unreadable.
            if (v > 2'000'000'000) return -1;
        } else if (v >= 0) {
            break;
        }
    }
    return static_cast<int>(v);
}

// The settled buttons named the prefix and a number ("ButtonShopWeapon3", not the tab
// "ButtonShopWeapons"), in drawing order.
std::vector<const SeenButton*> Settled(const ScreenView& v, const char* prefix) {
    std::vector<const SeenButton*> out;
    const std::size_t n = std::string(prefix).size();
    for (const SeenButton* b : v.ButtonsStartingWith(prefix))
        if (b->settled && b->name.size() > n && std::isdigit(static_cast<unsigned char>(b->name[n]))) out.push_back(b);
    return out;
}

// A name kept for the caller: the autopilot taps it within the frame.
const char* Keep(std::string name) {
    // One buffer serves all callers: the next Keep overwrites it, so a returned name holds only
    // until then.
    static std::string kept;
    kept = std::move(name);
    return kept.c_str();
}

}  // namespace

// A fresh object restores the defaults of all fields, the tally and the once-a-run flags among
// them.
void EconomyPilot::Reset() { *this = EconomyPilot{}; }

// The options and calendar flags are left alone, so those stay done until Reset.
void EconomyPilot::MatchPlayed() {
    shopSeen_ = false;
    missionsSeen_ = false;
}

int EconomyPilot::CoinsShown(const ScreenView& v) {
    const SeenText* t = v.Text("CoinTopRight/Coins");
    return t ? NumberIn(t->text) : -1;
}

// A faded label, or one without digits, gives -1 too. Buyers ask for a price above 0, so an
// unreadable price is never paid.
int EconomyPilot::PriceOn(const ScreenView& v, const char* button) {
    const SeenText* t = v.Text(std::string(button) + "/Price");
    return t && t->alpha > 0.5f ? NumberIn(t->text) : -1;
}

const char* EconomyPilot::Menu(const ScreenView& v) {
    // An unread balance is -1 and fails this test, which leaves the shop unseen for a later call.
    if (!shopSeen_ && CoinsShown(v) >= kWorthAShopVisit && v.Pressable("ButtonShop")) {
        shopSeen_ = true;
        step_ = ShopStep::OutfitTab;
        // Shop keeps its place between calls, so each visit has to start clean here.
        shopPresses_ = weaponCursor_ = outfitCursor_ = upgradesHere_ = 0;
        entryShown_ = wornThisVisit_ = false;
        return "ButtonShop";
    }
    // The badge: a finished mission waits.
    const SeenText* badge = v.Text("ButtonDailyMission/Badge/Mark");
    if (!missionsSeen_ && badge && badge->alpha > 0.5f && v.Pressable("ButtonDailyMission")) {
        missionsSeen_ = true;
        return "ButtonDailyMission";
    }
    if (!optionsSeen_ && v.Pressable("ButtonOptions")) {
        optionsSeen_ = true;
        return "ButtonOptions";
    }
    return v.Pressable("ButtonPlay") ? "ButtonPlay" : nullptr;
}

const char* EconomyPilot::DailyReward(const ScreenView& v) {
    // Twice the coins when a video can be watched for them; after one try (a video skipped leaves
    // the calendar up), the plain amount.
    if (!doubleTried_ && v.Pressable("ButtonCollectX2")) {
        doubleTried_ = true;
        ++tally_.rewards;
        return "ButtonCollectX2";
    }
    if (!v.Pressable("ButtonCollect")) return nullptr;
    ++tally_.rewards;
    return "ButtonCollect";
}

// The cursor indexes a list rebuilt on each call, so it relies on the rows keeping their order.
// Null past the end tells Shop to go on to the power-ups.
const char* EconomyPilot::NextWeaponEntry(const ScreenView& v) {
    std::vector<const SeenButton*> entries = Settled(v, "ButtonShopWeapon");
    if (weaponCursor_ >= static_cast<int>(entries.size())) return nullptr;
    return Keep(entries[static_cast<std::size_t>(weaponCursor_)]->name);
}

const char* EconomyPilot::Shop(const ScreenView& v) {
    // Counts calls, those answered with null included. From the 41st on, the step is forced to
    // Leave whatever was under way.
    if (++shopPresses_ > kShopPresses) step_ = ShopStep::Leave;
    const int coins = CoinsShown(v);
    // Each pass looks at one entry; a few entries may be passed over before something is pressed.
    for (int guard = 0; guard < 24; ++guard) {
        // A break leaves only the switch, so the next pass takes the new step on the same view.
        // With the last of two weapons passed over, the cursor goes from 1 to 2, no entry is
        // found, and the third pass answers "ButtonShopPowerUps".
        switch (step_) {
            case ShopStep::OutfitTab:
                if (!v.Pressable("ButtonShopOutfits")) return nullptr;
                step_ = ShopStep::Outfits;
                entryShown_ = false;
                return "ButtonShopOutfits";
            case ShopStep::WeaponTab:
                if (!v.Pressable("ButtonShopWeapons")) return nullptr;
                step_ = ShopStep::Weapons;
                entryShown_ = false;
                return "ButtonShopWeapons";
            case ShopStep::Weapons: {
                if (!entryShown_) {
                    const char* entry = NextWeaponEntry(v);
                    if (!entry) {
                        step_ = ShopStep::PowerUpTab;
                        break;
                    }
                    entryShown_ = true;
                    upgradesHere_ = 0;
                    return entry;
                }
                int price = PriceOn(v, "ButtonBuy");
                // The entry stays shown after buying, so the next call looks at the same weapon
                // again and may upgrade it.
                if (v.Pressable("ButtonBuy") && price > 0 && price <= coins) {
                    ++tally_.purchases;
                    return "ButtonBuy";
                }
                if (v.Pressable("ButtonUpgrade") && upgradesHere_ < kUpgradesPerWeapon) {
                    int upgrade = PriceOn(v, "CoinFace");
                    const SeenText* video = v.Text("VideoFace/Caption");
                    // The video counts only when no coin price can be read: a price of 300 against
                    // 250 coins is passed over even with the caption showing.
                    if ((upgrade > 0 && upgrade <= coins) || (upgrade < 0 && video && video->alpha > 0.5f)) {
                        ++upgradesHere_;
                        ++tally_.upgrades;
                        return "ButtonUpgrade";
                    }
                }
                ++weaponCursor_;
                entryShown_ = false;
                break;
            }
            case ShopStep::Outfits: {
                std::vector<const SeenButton*> entries = Settled(v, "ButtonShopOutfit");
                if (entries.empty()) return nullptr;  // the tab is still coming up
                if (!entryShown_) {
                    // The plain outfit first in the list is the one to wear when nothing else is.
                    if (++outfitCursor_ >= static_cast<int>(entries.size())) {
                        step_ = ShopStep::WeaponTab;
                        break;
                    }
                    entryShown_ = true;
                    return Keep(entries[static_cast<std::size_t>(outfitCursor_)]->name);
                }
                // Cleared first, so an outfit neither bought nor worn lets the next pass move to
                // the following one. Buying or wearing leaves the tab, which keeps it to one
                // outfit a visit.
                entryShown_ = false;
                int price = PriceOn(v, "ButtonBuy");
                if (v.Pressable("ButtonBuy") && price > 0 && price <= coins) {
                    // Bought, it is worn at once.
                    ++tally_.purchases;
                    ++tally_.wears;
                    step_ = ShopStep::WeaponTab;
                    return "ButtonBuy";
                }
                const SeenText* caption = v.Text("ButtonEquip/Caption");
                if (!wornThisVisit_ && v.Pressable("ButtonEquip") && caption && caption->text == "Equip") {
                    wornThisVisit_ = true;
                    ++tally_.wears;
                    step_ = ShopStep::WeaponTab;
                    return "ButtonEquip";
                }
                break;
            }
            case ShopStep::PowerUpTab:
                // A missing tab ends the visit instead of waiting, unlike the two tabs before it.
                if (!v.Pressable("ButtonShopPowerUps")) {
                    step_ = ShopStep::Leave;
                    break;
                }
                step_ = ShopStep::PowerUps;
                entryShown_ = false;
                return "ButtonShopPowerUps";
            case ShopStep::PowerUps: {
                std::vector<const SeenButton*> entries = Settled(v, "ButtonShopPowerUp");
                if (entries.empty()) return nullptr;  // the tab is still coming up
                if (!entryShown_) {
                    entryShown_ = true;
                    return Keep(entries.front()->name);
                }
                // Set before the purchase, so only the first power-up is considered and at most
                // one is bought.
                step_ = ShopStep::Leave;
                int price = PriceOn(v, "ButtonBuy");
                if (v.Pressable("ButtonBuy") && price > 0 && price <= coins) {
                    ++tally_.purchases;
                    return "ButtonBuy";
                }
                break;
            }
            // The step stays here, so the back button is named again on each call until the screen
            // changes.
            case ShopStep::Leave: return v.Pressable("ButtonBackShop") ? "ButtonBackShop" : nullptr;
        }
    }
    return nullptr;
}

const char* EconomyPilot::Missions(const ScreenView& v) {
    // One finished mission is collected per call. The text must match exactly, so other progress
    // texts are passed over, and the way back is taken once none match.
    for (const SeenButton* b : Settled(v, "ButtonMission")) {
        const SeenText* t = v.Text(b->name + "/Progress");
        if (t && t->text == "获取奖励") {
            ++tally_.missions;
            return Keep(b->name);
        }
    }
    return v.Pressable("ButtonBackMissions") ? "ButtonBackMissions" : nullptr;
}

// Takes two calls: the first opens the backpack, a later one takes the first weapon. Being armed
// drops a half-done opening.
const char* EconomyPilot::Backpack(const ScreenView& v, bool armed) {
    if (armed) {
        backpackOpened_ = false;
        return nullptr;
    }
    if (!backpackOpened_) {
        if (!v.Pressable("ButtonBackpack")) return nullptr;
        backpackOpened_ = true;
        return "ButtonBackpack";
    }
    std::vector<const SeenButton*> packed = Settled(v, "ButtonPack");
    if (packed.empty()) {
        // Nothing shows (still fading in, or the press closed it): look again from the top.
        backpackOpened_ = false;
        return nullptr;
    }
    backpackOpened_ = false;
    ++tally_.backpack;
    return Keep(packed.front()->name);
}

}  // namespace rb
