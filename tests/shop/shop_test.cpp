// The shop and the coin counter from their real prefabs and the real catalogue, pressed by button
// names as a player would; rewarded videos come from the simulated advert network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/storage.h"
#include "engine/services/advert_system.h"
#include "platform/core.h"
#include "platform/text.h"
#include "platform/widgets.h"
#include "progress/persisten_data.h"
#include "progress/shop_coin_ui.h"
#include "services/zuad.h"
#include "shop/shop_item_entry.h"
#include "shop/shop_item_ui.h"
#include "support/scenes.h"
#include "support/store.h"
#include "weapons/weapon.h"

namespace rb {
namespace {

// Serves both as the weapon's id in the saved data and as the number at the end of its shop
// button's name.
constexpr int kPistol = 0;  // priced 300 in the catalogue

class Shop : public test::StoreTest {
protected:
    // The catalogue is created before the shop, whose lists and prices come from it. A failed
    // ASSERT here makes GoogleTest skip the test's body, so the tests can use shop without
    // checking it for null.
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_NE(Instantiate(LoadPrefab("Catalogue")), nullptr);
        GameObject* tpl = LoadPrefab("Shop");
        ASSERT_NE(tpl, nullptr);
        shop = Instantiate(tpl)->GetComponent<ShopItemUI>();
        ASSERT_NE(shop, nullptr);
    }
    void TearDown() override {
        StoreTest::TearDown();
        // The advert system is a singleton that outlives the fixture, so a test that started it
        // must shut it down or the next test would find it running.
        if (adverts) AdvertSystem::Get().Shutdown();
    }
    void Open() {
        shop->ShowShop();
        Frames(30);  // the entrance settles
    }
    void Press(const std::string& button) { test::PressButton(button); }
    // An advert service whose simulated viewer watches every video to its end, with one loaded.
    void WithAdverts() {
        EngineOptions o;
        o.headless = true;
        o.ads = "watch";
        AdvertSystem::Get().Init(o);
        adverts = true;
        ads = GameObject::Create("Services")->AddComponent<ZUAD>();
        ads->rewardedID = "unit/rewarded";
        // Nothing loads without frames: the waits for start-up and loading are turned into frames
        // at 60 a second, with 12 more as a margin. The unit's id is set before they run.
        Frames(static_cast<int>((AdvertSystem::kInitSeconds + AdvertSystem::kLoadSeconds) * 60) + 12);
        ASSERT_TRUE(ads->IsRewardedReady());
    }
    void UntilVideoClosed() {
        // Bounded at 1800 frames, 30 seconds of game time, so a video that never closes fails the
        // check below and does not hang the run.
        for (int i = 0; i < 60 * 30 && AdvertSystem::Get().showingFullScreen(); ++i) Frames(1);
        ASSERT_FALSE(AdvertSystem::Get().showingFullScreen());
        Frames(2);  // its outcome is taken in the next physics step
    }
    // The upgrade button has two faces as its first children: 0 shows the coin price and 1 the
    // video.
    GameObject* Face(int i) const { return shop->btnUpgrade->transform()->GetChild(i)->gameObject(); }
    // Both halves matter: two faces shown at once, or none, do not count as the coin face.
    bool CoinFace() const { return Face(0)->activeSelf() && !Face(1)->activeSelf(); }
    // Returns null for a name that is not listed. The callers use the result directly, so they
    // must ask for an entry of the tab that is open.
    ShopItemEntry* Entry(const std::string& name) const {
        for (const Ref<ShopItemEntry>& e : shop->currentListing)
            if (e && e->gameObject()->name == name) return e.get();
        return nullptr;
    }

    ShopItemUI* shop = nullptr;
    ZUAD* ads = nullptr;
    bool adverts = false;
};

// Saved levels count from 0 while the label counts from 1: buying moves the saved level from -1,
// not owned, to 0, and the label reads "1". The price equals the balance, so this also pins that
// having exactly enough is enough.
TEST_F(Shop, AWeaponBoughtWithTheExactBalanceIsOwnedAtLevelOne) {
    test::SetBalance(300);
    Open();
    Press("ButtonShopWeapon" + std::to_string(kPistol));
    EXPECT_EQ(shop->lbLevel->text, "尚未解锁");
    EXPECT_TRUE(shop->buttonCoin->activeInHierarchy());
    EXPECT_EQ(shop->lbCoin->text, "300");

    Press("ButtonBuy");
    EXPECT_EQ(PersistenData::Coin(), 0);
    EXPECT_EQ(PersistenData::GetWeaponLevel(kPistol), 0);
    EXPECT_EQ(shop->lbLevel->text, "1");
    EXPECT_TRUE(shop->groupUnlocked->activeSelf());
    EXPECT_FALSE(shop->groupNotUnlocked->activeSelf());
    EXPECT_TRUE(CoinFace());
    EXPECT_EQ(shop->lbUpgradePrice->text, "300");
    EXPECT_EQ(Entry("ButtonShopWeapon0")->sprIcon->color, Color::white()) << "owned: drawn in full";

    // Nothing more to pay with: the upgrade does nothing.
    Press("ButtonUpgrade");
    // The upgrade costs 300 and the balance is 0, so neither the level nor the coins may move; in
    // particular the balance must not go below zero.
    EXPECT_EQ(PersistenData::GetWeaponLevel(kPistol), 0);
    EXPECT_EQ(PersistenData::Coin(), 0);
}

// One coin below the price of 300, the nearest balance that must be refused. Level -1 means the
// weapon is still not owned.
TEST_F(Shop, TooFewCoinsBuyNothing) {
    test::SetBalance(299);
    Open();
    Press("ButtonBuy");  // the pistol is shown first
    EXPECT_EQ(PersistenData::Coin(), 299);
    EXPECT_EQ(PersistenData::GetWeaponLevel(kPistol), -1);
}

// The amount missing is the price less the balance, 300 - 290 = 10.
TEST_F(Shop, ARefusedPurchaseSaysWhatIsMissingInThePlayersLanguageAndPointsToAReadyVideo) {
    test::SetBalance(290);
    Open();
    Press("ButtonBuy");
    ASSERT_TRUE(shop->lbRefused && shop->lbRefused->gameObject()->activeSelf());
    EXPECT_EQ(shop->lbRefused->text, "金币不足：还差 10 金币");
    Texts::SetLanguage(Texts::kEnglish);
    // The button is not pressed again: a message already on screen must follow a change of
    // language. ShownText() gives what the player reads, in the current language.
    EXPECT_EQ(shop->lbRefused->ShownText(), "Not enough coins: 10 short");

    WithAdverts();
    // The refusal is repeated because the line about the video is added only when one is ready at
    // the time of the press.
    Press("ButtonBuy");
    const std::string video = "250";  // the coins a video pays
    EXPECT_EQ(shop->lbRefused->ShownText(), "Not enough coins: 10 short\nWatch a video for " + video + " coins");
    Texts::SetLanguage(Texts::kVietnamese);
    EXPECT_EQ(shop->lbRefused->ShownText(), "Không đủ xu: thiếu 10 xu\nXem video nhận " + video + " xu");
    Texts::SetLanguage(Texts::kChinese);
    EXPECT_EQ(shop->lbRefused->ShownText(), "金币不足：还差 10 金币\n看视频可得 " + video + " 金币");
}

TEST_F(Shop, CoinUpgradesRaiseTheLevelAndThePriceUntilTheVideoOne) {
    PersistenData::SetWeaponLevel(kPistol, 2);
    test::SetBalance(100000);
    Open();
    Weapon* pistol = Storage::instance()->FindWeapon(kPistol);
    int paid = 0;
    for (int level : {2, 3}) {
        // The price depends on the level, so the weapon is put at the level it has before the
        // press and its price is read first. Reading it afterwards would add up the prices of the
        // wrong levels.
        pistol->SetLevel(level);
        paid += pistol->PriceUpgrade();
        Press("ButtonUpgrade");
    }
    // Two presses take the saved level from 2 to 4, which the label shows as 5. At that level the
    // button turns to its video face, and the 100000 coins are far more than needed, so lack of
    // money cannot be what stops the third press.
    EXPECT_EQ(PersistenData::GetWeaponLevel(kPistol), 4);
    EXPECT_EQ(PersistenData::Coin(), 100000 - paid);
    EXPECT_EQ(shop->lbLevel->text, "5");
    EXPECT_FALSE(CoinFace()) << "the 5th upgrade is the video's";
    Press("ButtonUpgrade");  // no advert service: nothing to watch, nothing changes
    EXPECT_EQ(PersistenData::GetWeaponLevel(kPistol), 4);
    EXPECT_EQ(PersistenData::Coin(), 100000 - paid);
}

TEST_F(Shop, TheVideoUpgradeIsGreyedWithoutAVideoAndPaysOnlyWhenWatched) {
    // Saved level 4 is the one whose next upgrade is paid with a video, so the shop opens on that
    // face.
    PersistenData::SetWeaponLevel(kPistol, 4);
    test::SetBalance(1234);
    Open();
    auto* upgrade = shop->btnUpgrade->GetComponent<UIButton>();
    ASSERT_FALSE(CoinFace());
    EXPECT_FALSE(upgrade->isEnabled()) << "no advert service: the video face takes no touch";
    EXPECT_NE(Face(1)->GetComponentInChildren<UILabel>()->color, Color::white()) << "and is drawn greyed";
    EXPECT_FALSE(shop->btnVideoCoins->isEnabled());

    WithAdverts();
    // Gives the open shop a frame to notice that a video is ready; it is not reopened.
    Frames(1);
    EXPECT_TRUE(upgrade->isEnabled());
    EXPECT_EQ(Face(1)->GetComponentInChildren<UILabel>()->color, Color::white());
    Press("ButtonUpgrade");
    UntilVideoClosed();
    // The level rises only from 4 to 5, and the next upgrade costs coins again.
    EXPECT_EQ(PersistenData::GetWeaponLevel(kPistol), 5);
    EXPECT_EQ(PersistenData::Coin(), 1234) << "a video upgrade costs no coins";
    EXPECT_TRUE(CoinFace());
    EXPECT_EQ(shop->lbLevel->text, "6");

    // The first video was used up by the upgrade, so another must load before the coin button can
    // work. The service is already running, so only the loading time is waited for.
    Frames(static_cast<int>(AdvertSystem::kLoadSeconds * 60) + 12);  // the next video loads
    Press("ButtonVideoCoins");
    UntilVideoClosed();
    EXPECT_EQ(PersistenData::Coin(), 1234 + 250) << "a video pays 250 coins";
}

// Unlike a weapon, a power-up has no owned state, only a count. It starts at 3 without a purchase,
// so one purchase gives 4 and takes the price once.
TEST_F(Shop, PowerUpsAreBoughtOneAtATimeIntoTheirStock) {
    test::SetBalance(1000);
    Open();
    Press("ButtonShopPowerUps");
    EXPECT_EQ(shop->lbName->text, Storage::instance()->powerUps[0].itemName);
    EXPECT_EQ(shop->lbAmount->text, "x3") << "never bought";
    EXPECT_TRUE(shop->groupNotUnlocked->activeSelf());
    Press("ButtonBuy");
    EXPECT_EQ(shop->lbAmount->text, "x4");
    EXPECT_EQ(Storage::instance()->powerUps[0].Amount(), 4);
    EXPECT_EQ(PersistenData::Coin(), 1000 - Storage::instance()->powerUps[0].price);
    EXPECT_TRUE(shop->groupNotUnlocked->activeSelf()) << "a power-up can always be bought again";
}

TEST_F(Shop, BoughtOutfitsAreWornAtOnceAndTheWearButtonTakesThemOff) {
    // Makes the plain outfit owned, as the test needs it to be worn at the start and to be there
    // to fall back on.
    PersistenData::SetOutfitLevel(0, 0);
    test::SetBalance(800);  // outfit 2's price
    Open();
    Press("ButtonShopOutfits");
    EXPECT_EQ(shop->showingOutfit.id, 0) << "the worn outfit is shown first";
    Press("ButtonShopOutfit2");
    Press("ButtonBuy");
    // The balance was exactly the price, so 800 - 800 leaves nothing.
    EXPECT_EQ(PersistenData::Coin(), 0);
    EXPECT_EQ(PersistenData::GetOutfitLevel(2), 0);
    EXPECT_EQ(PersistenData::UsingOutfit(), 2);
    EXPECT_EQ(Entry("ButtonShopOutfit2")->lbName->color, Color::Bytes(255, 234, 0, 255)) << "yellow: worn";
    EXPECT_EQ(Entry("ButtonShopOutfit0")->lbName->color, Color::white());
    EXPECT_EQ(shop->lbEquip->text, "装备");

    struct Case {
        const char* entry;
        int wornBefore, wornAfter;
    };
    // The cases run in order on the same state, each starting with what the one before left on: 2
    // comes off and gives 0, 0 stays 0, then 2 goes on again. Checking wornBefore makes a broken
    // chain show up at the case that broke it.
    const Case cases[] = {
        {"ButtonShopOutfit2", 2, 0},  // taken off: the plain outfit again
        {"ButtonShopOutfit0", 0, 0},  // the plain outfit stays on
        {"ButtonShopOutfit2", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ASSERT_EQ(PersistenData::UsingOutfit(), c.wornBefore);
        Press(c.entry);
        Press("ButtonEquip");
        EXPECT_EQ(PersistenData::UsingOutfit(), c.wornAfter);
    }
}

TEST_F(Shop, AnItemNotSoldForCoinsHasNoBuyButton) {
    Open();  // a fresh store without a match: even the plain outfit is not owned
    Press("ButtonShopOutfits");
    // A price of 0 means not sold for coins, not free: the item shows as not unlocked, yet offers
    // no coin button. Outfit 1 shows that the button comes back for an item with a price.
    ASSERT_EQ(shop->showingOutfit.price, 0);
    EXPECT_TRUE(shop->groupNotUnlocked->activeSelf());
    EXPECT_FALSE(shop->buttonCoin->activeSelf());
    Press("ButtonShopOutfit1");
    EXPECT_TRUE(shop->buttonCoin->activeSelf());
}

TEST_F(Shop, ReopenedOnItsTabItKeepsItsListAndItsChoice) {
    Open();
    Press("ButtonShopWeapon3");
    std::vector<ShopItemEntry*> before;
    // The entries are compared by address, so a list rebuilt with the same items would not pass:
    // reopening must keep the very same objects, and with them the choice of weapon 3.
    for (const Ref<ShopItemEntry>& e : shop->currentListing) before.push_back(e.get());
    ASSERT_EQ(before.size(), Storage::instance()->weapons.size());
    shop->HideShop();
    Open();
    std::vector<ShopItemEntry*> after;
    for (const Ref<ShopItemEntry>& e : shop->currentListing) after.push_back(e.get());
    EXPECT_EQ(after, before);
    EXPECT_EQ(shop->showingWeapon->id, 3);
    // Another tab lists anew, and the old entries go.
    Press("ButtonShopOutfits");
    EXPECT_EQ(shop->currentListing.size(), Storage::instance()->outfits.size());
    // The new listing is complete at once, but the grid's children are counted after a frame, when
    // the old entries have gone. If they stayed, the count would be weapons and outfits together.
    Frames(1);
    EXPECT_EQ(shop->grid->transform()->childCount(), static_cast<int>(Storage::instance()->outfits.size()));
}

// ---------------------------------------------------------------------------------------------
// The counter
// ---------------------------------------------------------------------------------------------

class Counter : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The balance is set before the counter is created, so it starts out showing 1000 and does
        // not count up to it; the tests work out their steps from there.
        test::SetBalance(1000);
        counter = Instantiate(LoadPrefab("CoinCounter"))->GetComponent<ShopCoinUI>();
        ASSERT_NE(counter, nullptr);
        Frames(1);
        ASSERT_EQ(counter->lbCoin->text, "1000");
    }
    // What the counter shows on each of the next n frames.
    std::vector<std::string> Shown(int n) {
        std::vector<std::string> out;
        // The label is read after each single frame, so every step of the count is seen and not
        // only where it ends.
        for (int i = 0; i < n; ++i) {
            Frames(1);
            out.push_back(counter->lbCoin->text);
        }
        return out;
    }
    ShopCoinUI* counter = nullptr;
};

TEST_F(Counter, CountsTowardTheNewBalanceOverFifteenFrames) {
    test::SetBalance(1300);
    std::vector<std::string> expected;
    // The step is the whole difference divided by 15, here 300 / 15 = 20, and it stays the same
    // until the end. Were it worked out again each frame, the second step would already be 280 /
    // 15 = 18.
    for (int v = 1020; v <= 1300; v += 20) expected.push_back(std::to_string(v));
    expected.push_back("1300");  // and stays there
    EXPECT_EQ(Shown(16), expected);

    // 10 / 15 truncates to a step of 0, which would never arrive, so such a small change has to be
    // shown in one go.
    test::SetBalance(1310);  // less than a coin a frame: at once
    EXPECT_EQ(Shown(2), (std::vector<std::string>{"1310", "1310"}));

    test::SetBalance(10);  // down by 86 a frame (1300 / 15, truncated), stopping exactly on the balance
    std::vector<std::string> down = Shown(17);
    EXPECT_EQ(down.front(), "1224");
    // Index 14 is the 15th frame: 1310 - 15 * 86 = 20. Another full step would give -66, so the
    // 16th frame must stop at 10.
    EXPECT_EQ(down[14], "20");
    EXPECT_EQ(down[15], "10");
    EXPECT_EQ(down[16], "10");
}

TEST_F(Counter, FollowsTheLivesAndStepsAsideDuringAMatch) {
    PersistenData::SetLife(3);
    // No frame is run in between: the lives change on the label at once and are not counted up
    // like the coins.
    EXPECT_EQ(counter->lbLife->text, "3");
    counter->ShowCoinTopRight(false);
    EXPECT_FALSE(counter->coinTopRight->activeSelf());
    test::SetBalance(1150);
    // 150 coins in 15 frames is 10 a frame, just enough to arrive. No frame follows the call that
    // shows the counter again, so the 1150 below must have been reached while it was hidden.
    Shown(15);
    counter->ShowCoinTopRight(true);
    EXPECT_EQ(counter->lbCoin->text, "1150") << "it counted on while hidden";
}

}  // namespace
}  // namespace rb
