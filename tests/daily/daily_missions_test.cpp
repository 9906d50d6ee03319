// The daily missions: the day's draw and what the store keeps of it, progress and its display, the
// collection and the menu badge (from the real prefab, on pinned dates), and the reports a real match
// sends in the "Gameplay" scene.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "control/controller.h"
#include "daily/daily_mission_controller.h"
#include "daily/daily_mission_entry.h"
#include "daily/daily_mission_ui.h"
#include "engine/input/input_system.h"
#include "match/game.h"
#include "match/ingame_ui.h"
#include "platform/core.h"
#include "platform/prefs.h"
#include "progress/persisten_data.h"
#include "support/scenes.h"
#include "support/store.h"

namespace rb {
namespace {

class Missions : public test::StoreTest {
protected:
    // The panel and its controller as a start of the main game scene on `today` makes them, with a
    // badge of its own.
    DailyMissionUI* Start(Date today) {
        PinToday(today);
        if (ui) Destroy(ui->gameObject());
        if (badge) Destroy(badge->gameObject());
        badge = GameObject::Create("Badge")->AddComponent<TweenScale>();
        badge->gameObject()->SetActive(false);
        GameObject* copy = Instantiate(LoadPrefab("DailyMissions"));
        ui = copy->GetComponent<DailyMissionUI>();
        missions = copy->GetComponent<DailyMissionController>();
        missions->tweener = badge;
        Frames(1);
        return ui;
    }
    // What the store holds of every slot, in order.
    std::vector<std::string> Stored() const {
        std::vector<std::string> out;
        for (const Mission& m : missions->todayMissions)
            out.push_back(std::to_string(m.IntType()) + "/" + WholeNumberText(m.Amount()) + "/" +
                          WholeNumberText(m.CurrentProgress()) + "/" + std::to_string(m.Collected()));
        return out;
    }
    // Slot 0 made a mission of `type` with `target`, as a draw would.
    const Mission& Slot0(MissionType type, float target) {
        missions->todayMissions[0] = Mission(0, type);
        missions->todayMissions[0].SetAmount(target);
        return missions->todayMissions[0];
    }
    DailyMissionEntry& Row(int i) const { return *ui->items[static_cast<std::size_t>(i)]; }
    bool BadgeShown() const { return badge->gameObject()->activeSelf(); }
    // Holds a button from now on, as an input script would (its times count from the run's start).
    static void Hold(const std::string& button, float seconds) {
        std::string script = Format("%.4f button hold %s %.4f\n", Time::unscaledTime(), button.c_str(), seconds);
        std::string error;
        ASSERT_TRUE(InputSystem::Get().LoadScript(script, "hold.input", &error)) << error;
    }

    DailyMissionUI* ui = nullptr;
    DailyMissionController* missions = nullptr;
    TweenScale* badge = nullptr;
};

TEST_F(Missions, EachDayDrawsDifferentKindsAndKeepsThemUntilTheNext) {
    Start({2024, 3, 9});  // nothing stored yet: drawn at once
    ASSERT_EQ(missions->todayMissions.size(), 3u);
    EXPECT_EQ(Prefs::GetString("MissionDay"), "9:3:2024");
    std::set<MissionType> kinds;
    for (const Mission& m : missions->todayMissions) {
        kinds.insert(m.type);
        EXPECT_EQ(m.IntType(), static_cast<int>(m.type));
        EXPECT_GT(m.Amount(), 0);
        EXPECT_EQ(m.CurrentProgress(), 0);
        EXPECT_FALSE(m.Collected());
    }
    EXPECT_EQ(kinds.size(), 3u) << "three different kinds";

    missions->AddMissionProgress(missions->todayMissions[1].type, 2);
    missions->todayMissions[2].SetCurrentProgress(missions->todayMissions[2].Amount());
    ASSERT_TRUE(missions->CollectPrize(2));
    const std::vector<std::string> day = Stored();

    Start({2024, 3, 9});  // a restart within the day
    EXPECT_EQ(Stored(), day);
    Start({2024, 3, 8});  // the clock set back
    EXPECT_EQ(Stored(), day);

    Start({2024, 3, 10});
    EXPECT_EQ(Prefs::GetString("MissionDay"), "10:3:2024");
    for (const Mission& m : missions->todayMissions) {
        EXPECT_EQ(m.CurrentProgress(), 0);
        EXPECT_FALSE(m.Collected());
    }
}

TEST_F(Missions, ProgressGoesToTheFirstUnfinishedSlotOfItsKindUncapped) {
    Start({2024, 3, 9});
    const Mission& m = Slot0(MissionType::DealDamage, 6000);
    m.SetCurrentProgress(5900);
    missions->todayMissions[1] = Mission(1, MissionType::DealDamage);  // a second slot of the kind
    missions->todayMissions[1].SetAmount(100);

    missions->AddMissionProgress(MissionType::DealDamage, 250);
    EXPECT_FLOAT_EQ(m.CurrentProgress(), 6150) << "not capped at the target";
    EXPECT_EQ(missions->todayMissions[1].CurrentProgress(), 0);
    missions->AddMissionProgress(MissionType::DealDamage, 40);  // slot 0 is done: the next one counts
    EXPECT_FLOAT_EQ(m.CurrentProgress(), 6150);
    EXPECT_FLOAT_EQ(missions->todayMissions[1].CurrentProgress(), 40);
    missions->AddMissionProgress(MissionType::Headshot, 1);  // no slot of that kind
    missions->AddMissionProgress(MissionType::DealDamage, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(missions->todayMissions[1].CurrentProgress(), 40);

    ui->ShowPanel();
    EXPECT_EQ(Row(0).missionDesc->text, "造成 6000 伤害");
    EXPECT_EQ(Row(0).missionReward->text, "720");
    EXPECT_EQ(Row(0).missionProgress->text, "获取奖励");
    EXPECT_TRUE(Row(0).sprButton->GetComponent<UIButton>()->isEnabled());
    EXPECT_EQ(Row(0).sprMission->spriteName, "mission3");
}

TEST_F(Missions, WhatARowShows) {
    Start({2024, 3, 9});
    struct Case {
        MissionType type;
        float target, progress;
        const char* description;
        int reward;
        const char* progressText;
    };
    const Case cases[] = {
        // Progress and target rounded half to even.
        {MissionType::Run, 2300, 12.5f, "移动 2300 单位", 1150, "[FF0000FF]12[-][ffffff]/2300[-]"},
        {MissionType::Run, 2300, 13.5f, "移动 2300 单位", 1150, "[FF0000FF]14[-][ffffff]/2300[-]"},
        {MissionType::Kill, 18, 0, "消灭 18 敌人", 900, "[FF0000FF]0[-][ffffff]/18[-]"},
        {MissionType::Shoot, 700, 699.4f, "射击 700 子弹", 1050, "[FF0000FF]699[-][ffffff]/700[-]"},
        {MissionType::Win, 11, 3, "完成 11 关卡", 1650, "[FF0000FF]3[-][ffffff]/11[-]"},
        {MissionType::PickUpWeapon, 15, 1, "捡起 15 武器", 450, "[FF0000FF]1[-][ffffff]/15[-]"},
        {MissionType::Headshot, 59, 2, "完成 59 爆头", 1475, "[FF0000FF]2[-][ffffff]/59[-]"},
        {static_cast<MissionType>(9), 10, 1, "", 0, "[FF0000FF]1[-][ffffff]/10[-]"},  // a kind this build does not know
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Slot0(c.type, c.target).SetCurrentProgress(c.progress);
        ui->ShowPanel();
        EXPECT_EQ(Row(0).missionDesc->text, c.description);
        EXPECT_EQ(Row(0).missionReward->text, std::to_string(c.reward));
        EXPECT_EQ(Row(0).missionProgress->text, c.progressText);
        EXPECT_FALSE(Row(0).sprButton->GetComponent<UIButton>()->isEnabled());
    }
}

TEST_F(Missions, AFinishedMissionPaysOnceAndTheBadgeGoesWithIt) {
    Start({2024, 3, 9});
    test::SetBalance(100);
    const Mission& m = Slot0(MissionType::Kill, 20);
    missions->CheckMissions();
    EXPECT_FALSE(BadgeShown());
    EXPECT_FALSE(missions->CollectPrize(0)) << "not finished: nothing to collect";
    EXPECT_EQ(PersistenData::Coin(), 100);

    for (int i = 0; i < 20; ++i) missions->AddMissionProgress(MissionType::Kill, 1);
    ASSERT_TRUE(m.IsDone());
    missions->CheckMissions();
    EXPECT_TRUE(BadgeShown());

    ui->ShowPanel();
    Frames(20);
    test::PressButton("ButtonMission0");
    EXPECT_EQ(PersistenData::Coin(), 100 + 1000);
    EXPECT_TRUE(m.Collected());
    EXPECT_EQ(Row(0).missionProgress->text, "已获取");
    EXPECT_EQ(Row(0).missionProgress->color, Color::Bytes(0, 255, 0, 255));
    EXPECT_FALSE(Row(0).sprButton->GetComponent<UIButton>()->isEnabled());
    EXPECT_FALSE(BadgeShown());
    EXPECT_FALSE(missions->CollectPrize(0)) << "once only";
    EXPECT_EQ(PersistenData::Coin(), 1100);

    ui->ShowPanel();  // shown again it still reads collected
    EXPECT_EQ(Row(0).missionProgress->text, "已获取");
}

// ---------------------------------------------------------------------------------------------
// Reports from a real match
// ---------------------------------------------------------------------------------------------

TEST_F(Missions, AMatchReportsThePlayersKillsDamageShotsPickUpsAndRuns) {
    // Today's missions, as a draw would have stored them: a kill, a shot, a run... and a pick-up
    // and damage in the two slots a second scene reads.
    PinToday(Date{2024, 3, 9});
    PersistenData::SetTutorialCompleted(true);
    PersistenData::SetMissionDay({2024, 3, 9});
    const MissionType kinds[] = {MissionType::Kill, MissionType::Shoot, MissionType::Run};
    for (int i = 0; i < 3; ++i) {
        Mission(i, kinds[i]).SetAmount(100000);
    }
    PersistenData::SetWeaponLevel(0, 0);
    PersistenData::UseWeapon(0);  // carried into the match: its pick-up counts

    Game* game = test::OpenGameplay(90);
    ASSERT_NE(game, nullptr);
    DailyMissionController* live = FindObjectOfType<DailyMissionController>();
    ASSERT_NE(live, nullptr);
    ASSERT_EQ(live->todayMissions[0].type, MissionType::Kill) << "read from the store, not drawn";
    test::PressButton("ButtonPlay");
    Frames(30);
    test::PressButton("ButtonStart");
    Frames(4 * 60);
    ASSERT_TRUE(game->playerController->canControl);
    EXPECT_EQ(live->todayMissions[0].CurrentProgress(), 0);

    // Shots: one for every physics step the attack is held while armed.
    Hold("ButtonAttack", 0.5f);
    Frames(40);
    EXPECT_NEAR(live->todayMissions[1].CurrentProgress(), 30, 2);
    // Running: each frame the body's speed / 250.
    const float ran = live->todayMissions[2].CurrentProgress();
    Hold("ButtonLeft", 1.5f);
    Frames(100);
    EXPECT_GT(live->todayMissions[2].CurrentProgress() - ran, 0.2f) << "it walked";

    InputSystem::Get().QueueKey(KeyCode::H, true);  // the developer key: every opponent falls to the player
    Frames(1);
    InputSystem::Get().QueueKey(KeyCode::H, false);
    Frames(2);
    EXPECT_EQ(live->todayMissions[0].CurrentProgress(), 3);

    // A second start of the day with the other kinds: damage and the pick-up.
    Mission(0, MissionType::DealDamage).SetAmount(100000);
    Mission(1, MissionType::PickUpWeapon).SetAmount(100000);
    Mission(2, MissionType::Headshot).SetAmount(100000);
    game = test::OpenGameplay(90);
    ASSERT_NE(game, nullptr);
    live = FindObjectOfType<DailyMissionController>();
    ASSERT_NE(live, nullptr);
    test::PressButton("ButtonPlay");
    Frames(30);
    test::PressButton("ButtonStart");
    Frames(4 * 60);
    EXPECT_EQ(live->todayMissions[1].CurrentProgress(), 1) << "the weapon carried in was picked up";
    InputSystem::Get().QueueKey(KeyCode::H, true);
    Frames(1);
    InputSystem::Get().QueueKey(KeyCode::H, false);
    Frames(2);
    EXPECT_EQ(live->todayMissions[0].CurrentProgress(), 3 * 10000) << "the developer key deals 10000 to each opponent";
    EXPECT_EQ(live->todayMissions[2].CurrentProgress(), 0) << "the developer key hits no heads";
}

}  // namespace
}  // namespace rb
