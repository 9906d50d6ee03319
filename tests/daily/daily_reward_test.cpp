// The daily-reward calendar from its real prefab, on pinned dates: when it opens, what its cells
// show, collecting once or doubled by a video from the simulated advert network.
#include <gtest/gtest.h>

#include <string>

#include "daily/daily_reward_entry.h"
#include "daily/daily_reward_ui.h"
#include "engine/services/advert_system.h"
#include "platform/core.h"
#include "platform/prefs.h"
#include "progress/persisten_data.h"
#include "services/zuad.h"
#include "support/scenes.h"
#include "support/store.h"

namespace rb {
namespace {

// Each test pins a date, opens a fresh panel through Open and reads it through Shown and Cell.
// Open must come first, because both helpers use ui without a null check.
class DailyReward : public test::StoreTest {
protected:
    void TearDown() override {
        StoreTest::TearDown();
        // Only a test that started the advert system sets the flag, so the others leave it alone.
        if (adverts) AdvertSystem::Get().Shutdown();
    }
    // The panel as the main game scene makes it on `today`, settled.
    DailyRewardUI* Open(Date today) {
        PinToday(today);
        // A test may open the calendar several times; the previous panel goes first, so ui always
        // means the latest one.
        if (ui) Destroy(ui->gameObject());
        ui = Instantiate(LoadPrefab("DailyReward"))->GetComponent<DailyRewardUI>();
        Frames(90);
        return ui;
    }
    // Reads the inner Panel rather than the component's own object, so it still answers after the
    // calendar has closed.
    bool Shown() const { return ui->Panel->activeSelf(); }
    const DailyRewardEntry& Cell(int i) const { return *ui->rewardItems[static_cast<std::size_t>(i)]; }
    // Yesterday's collection of cell `progress`, as the store keeps it.
    void CollectedOn(Date day, int progress) {
        // SaveRewardProgress takes no date, so the collection day has to be pinned before the
        // call. Open then pins the day of the visit.
        PinToday(day);
        PersistenData::SaveRewardProgress(progress);
    }

    DailyRewardUI* ui = nullptr;
    bool adverts = false;
};

TEST_F(DailyReward, TheFirstStartOffersTheFirstCell) {
    Open({2024, 5, 1});
    ASSERT_TRUE(Shown());
    ASSERT_EQ(ui->rewardItems.size(), 7u);
    EXPECT_EQ(ui->rewardDay, 0);
    EXPECT_EQ(Cell(0).lbDay->text, "今日");
    EXPECT_EQ(Cell(0).lbAmount->text, "+" + std::to_string(ui->rewards[0]));
    EXPECT_EQ(Cell(0).lbAmount->color, Color::Bytes(255, 234, 0, 255));
    EXPECT_EQ(Cell(0).spriteBG->spriteName, "khung_nho_chon");
    for (int i = 1; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Cell(i).lbDay->text, "天 " + std::to_string(i + 1));
        EXPECT_EQ(Cell(i).lbAmount->text, "+" + std::to_string(ui->rewards[static_cast<std::size_t>(i)]));
        EXPECT_EQ(Cell(i).lbAmount->color, Color::white());
        EXPECT_EQ(Cell(i).spriteBG->spriteName, "khung-1");
    }
    test::PressButton("ButtonCollect");
    EXPECT_FALSE(Shown());
    EXPECT_EQ(PersistenData::Coin(), ui->rewards[0]);
    // Year, month, day, then the zero-based index of the collected cell.
    EXPECT_EQ(Prefs::GetString("DailyRewardDay"), "2024:5:1:0");
    test::PressButton("ButtonCollect");  // gone with the panel
    EXPECT_EQ(PersistenData::Coin(), ui->rewards[0]);
}

TEST_F(DailyReward, WhichCellADayOffers) {
    struct Case {
        const char* what;
        Date collected;
        int progress;
        Date today;
        bool shown;
        int offered;
    };
    // Progress is the zero-based cell last collected, and the offer is the one after it, modulo
    // seven: 2 gives 3, 6 wraps to 0. The -1 of a closed calendar is never compared.
    const Case cases[] = {
        {"the next cell the next day", {2024, 5, 1}, 2, {2024, 5, 2}, true, 3},
        {"days without a visit skip nothing", {2024, 5, 1}, 0, {2024, 5, 5}, true, 1},
        {"after the last cell, the first", {2024, 5, 1}, 6, {2024, 5, 2}, true, 0},
        {"a new year", {2024, 12, 31}, 4, {2025, 1, 1}, true, 5},
        {"the same day again", {2024, 5, 1}, 2, {2024, 5, 1}, false, -1},
        {"a clock set back", {2024, 5, 10}, 2, {2024, 5, 9}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollectedOn(c.collected, c.progress);
        Open(c.today);
        EXPECT_EQ(Shown(), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(ui->rewardDay, c.offered);
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            const std::string rewarded = "Rewarded";
            // When the offer has wrapped to cell 0, no cell may still read as rewarded.
            if (i < c.offered) EXPECT_EQ(Cell(i).lbAmount->text, rewarded);
            else EXPECT_NE(Cell(i).lbAmount->text, rewarded);
            EXPECT_EQ(Cell(i).lbDay->text == "今日", i == c.offered);
        }
    }
}

TEST_F(DailyReward, AWatchedVideoDoublesTheAmountAndStoresTheSameProgress) {
    CollectedOn({2024, 5, 1}, 2);
    Open({2024, 5, 2});
    auto* doubled = ui->btnCollectX2.get();
    ASSERT_NE(doubled, nullptr);
    EXPECT_FALSE(doubled->isEnabled()) << "no advert service: greyed";
    // A press on the greyed button must neither close the panel nor pay.
    test::PressButton("ButtonCollectX2");
    EXPECT_TRUE(Shown());
    EXPECT_EQ(PersistenData::Coin(), 0);

    EngineOptions o;
    o.headless = true;
    o.ads = "watch";
    AdvertSystem::Get().Init(o);
    adverts = true;
    GameObject::Create("Services")->AddComponent<ZUAD>()->rewardedID = "unit/rewarded";
    // Time for the service to start and load a video, at 60 frames a second, plus 12 frames (0.2
    // s) of margin.
    Frames(static_cast<int>((AdvertSystem::kInitSeconds + AdvertSystem::kLoadSeconds) * 60) + 12);
    EXPECT_TRUE(doubled->isEnabled());
    test::PressButton("ButtonCollectX2");
    // Ends as soon as the video closes, and after 1800 frames (30 s) at the latest, so a stuck
    // advert fails the checks below instead of hanging the test.
    for (int i = 0; i < 60 * 30 && AdvertSystem::Get().showingFullScreen(); ++i) Frames(1);
    Frames(2);
    EXPECT_FALSE(Shown());
    // Cell 2 was collected the day before, so cell 3 pays, twice over, on a balance of 0.
    EXPECT_EQ(PersistenData::Coin(), 2 * ui->rewards[3]);
    // Doubling changes the coins only: progress moves one cell, from 2 to 3, not two.
    EXPECT_EQ(PersistenData::DailyRewardProgress(), 3);
    EXPECT_EQ(PersistenData::DailyRewardDay(), (Date{2024, 5, 2}));
}

}  // namespace
}  // namespace rb
