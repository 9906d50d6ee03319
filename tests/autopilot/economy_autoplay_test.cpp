// The real game binary under --autoplay from a store with coins to spend: the pilot collects the
// day's reward, buys and upgrades weapons, buys an outfit and wears it, takes weapons from the
// backpack, and keeps playing matches, all through the screen's buttons.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/prefs/preference_store.h"
#include "support/support.h"

namespace rb::test {
namespace {

TEST(EconomyAutoplay, SpendsItsCoinsInTheShopAndPlaysOn) {
    TempDir dir;
    {
        auto store = rb::PreferenceStore::OpenFolder(dir.path);
        store->SetInt("TutorialCompleted", 1);
        store->SetInt("UserCoin", 5000);
    }
    // Long enough for the shop and two matches whatever the fights' chances: a second match was
    // seen to end anywhere from 117 s to 153 s in (by the build and the fights' details).
    // (The balance check at the end reads coins_earned, the results' own coins: a results video
    // that multiplies them pays more than that, so the check needs a run whose shopping outweighs
    // its videos, as this seed's does with the fighters' current tuning; seed 3 now wins all three
    // matches and watches the videos.)
    GameRun r = RunGame({"--autoplay", "--seconds", "240", "--seed", "4", "--data-dir", dir.path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    const auto& p = r.report["probes"];
    EXPECT_EQ(r.output.find("error:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("nothing it knows on screen"), std::string::npos) << r.output;
    EXPECT_EQ(p.value("nan_count", -1.0), 0);
    EXPECT_GE(p.value("rewards_collected", 0.0), 1);
    EXPECT_GE(p.value("matches", 0.0), 2) << "it plays on after shopping";
    EXPECT_GE(p.value("backpack_takes", 0.0), 1);

    // What it bought is what the store keeps.
    auto store = rb::PreferenceStore::OpenFolder(dir.path);
    EXPECT_NE(store->GetString("DailyRewardDay", ""), "") << "the day's reward was collected";
    int owned = 0, upgrades = 0;
    for (int id = 0; id < 11; ++id) {
        int level = store->GetInt("Weapon" + std::to_string(id), -1);
        owned += level >= 0;
        upgrades += std::max(0, level);
    }
    EXPECT_GE(owned, 1);
    EXPECT_GE(upgrades, 1);
    EXPECT_GE(p.value("shop_buys", 0.0), owned + 1) << "each weapon, and the outfit, was bought";
    const int worn = store->GetInt("UsingOutfit", 0);
    EXPECT_GT(worn, 0) << "a bought outfit is worn";
    EXPECT_EQ(store->GetInt("Outfit" + std::to_string(worn), -1), 0);
    // Coins were spent: the balance fell below where it started at some write. (The end balance says
    // little: the coin videos multiply the results' coins, and how many play depends on the advert
    // interval.)
    long lowest = 1L << 40;
    for (std::size_t at = r.output.find("coins: stored "); at != std::string::npos; at = r.output.find("coins: stored ", at + 1))
        lowest = std::min(lowest, std::strtol(r.output.c_str() + at + 14, nullptr, 10));
    EXPECT_LT(lowest, 5000) << "coins were spent";
}

}  // namespace
}  // namespace rb::test
