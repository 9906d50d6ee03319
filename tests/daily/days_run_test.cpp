// The real game binary on three consecutive dates (--date) with one data folder: the daily reward
// opens each day and moves on a cell when collected, and the missions are drawn anew each day and
// kept within it.
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/preference_store.h"
#include "support/support.h"

namespace rb::test {
namespace {

struct Day {
    std::string rewardRecord;      // "DailyRewardDay"
    std::string missionDay;        // "MissionDay"
    std::string missions;          // every slot's type and target
    float progress0 = 0;           // slot 0's progress
};

Day ReadDay(const std::string& folder) {
    auto store = PreferenceStore::OpenFolder(folder);
    Day d;
    d.rewardRecord = store->GetString("DailyRewardDay", "");
    d.missionDay = store->GetString("MissionDay", "");
    for (int i = 0; i < 3; ++i)
        d.missions += std::to_string(store->GetInt("DailyMissionType" + std::to_string(i), -1)) + ":" +
                      std::to_string(store->GetFloat("DailyMissionAmount" + std::to_string(i), -1)) + " ";
    d.progress0 = store->GetFloat("DailyMissionProgress0", -1);
    return d;
}

TEST(DaysRun, TheRewardStepsOnADayAndTheMissionsAreDrawnOnceADay) {
    TempDir dir;
    PreferenceStore::OpenFolder(dir.path)->SetInt("TutorialCompleted", 1);
    const std::string collect = dir / "collect.input";
    WriteFile(collect, "4 button ButtonCollect\n");  // past the loader, once the calendar's entrance has settled

    // Each run with a seed of its own, as a window picks one: the draw is random.
    int seed = 0;
    auto run = [&](const std::string& date, bool collectIt) {
        std::vector<std::string> args = {"--date", date, "--seconds", "5", "--data-dir", dir.path, "--seed",
                                         std::to_string(++seed)};
        if (collectIt) args.insert(args.end(), {"--input", collect});
        GameRun r = RunGame(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.report["scene"], "Gameplay") << r.output;
        EXPECT_EQ(r.output.find("no enabled hit area"), std::string::npos) << "the calendar did not open on " << date;
        return ReadDay(dir.path);
    };

    Day first = run("2031-01-30", true);
    EXPECT_EQ(first.rewardRecord, "2031:1:30:0");
    EXPECT_EQ(first.missionDay, "30:1:2031");

    // Progress made on the first day survives a restart within it; the calendar stays shut.
    PreferenceStore::OpenFolder(dir.path)->SetFloat("DailyMissionProgress0", 7);
    Day again = run("2031-01-30", false);
    EXPECT_EQ(again.rewardRecord, first.rewardRecord);
    EXPECT_EQ(again.missions, first.missions);
    EXPECT_EQ(again.progress0, 7);

    Day second = run("2031-01-31", true);
    EXPECT_EQ(second.rewardRecord, "2031:1:31:1");
    EXPECT_EQ(second.missionDay, "31:1:2031");
    EXPECT_EQ(second.progress0, 0) << "a new day's missions start from nothing";

    Day third = run("2031-02-01", true);
    EXPECT_EQ(third.rewardRecord, "2031:2:1:2");
    EXPECT_EQ(third.missionDay, "1:2:2031");
    // Three draws of three kinds and their targets: the same draw three days running is not
    // impossible, but far too rare to expect.
    EXPECT_FALSE(first.missions == second.missions && second.missions == third.missions) << first.missions;

    auto store = PreferenceStore::OpenFolder(dir.path);
    EXPECT_EQ(store->GetInt("UserCoin", 0), 100 + 200 + 300) << "the first three cells";
}

}  // namespace
}  // namespace rb::test
