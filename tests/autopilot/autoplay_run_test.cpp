// The real game binary under --autoplay, headless, from the main menu on: the pilot plays whole
// matches through the screen's buttons, and what it reports agrees with what the store keeps.
#include <vector>

#include "engine/prefs/preference_store.h"
#include "support/support.h"

namespace rb::test {
namespace {

TEST(Autoplay, PlaysWholeMatchesFromTheMenu) {
    TempDir dir;
    rb::PreferenceStore::OpenFolder(dir.path)->SetInt("TutorialCompleted", 1);
    // Four minutes of game time: a handful of matches in Release, affordable under the sanitizers.
    GameRun r = RunGame({"--autoplay", "--seconds", "240", "--seed", "3", "--data-dir", dir.path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    EXPECT_EQ(r.report["scene"], "Gameplay");
    const auto& p = r.report["probes"];
    EXPECT_GE(p.value("matches", 0.0), 1) << r.output;
    EXPECT_EQ(p.value("nan_count", -1.0), 0);
    EXPECT_GE(p.value("waves", 0.0), p.value("matches", 0.0));
    EXPECT_EQ(p.value("wins", 0.0) + p.value("losses", 0.0), p.value("matches", -1.0)) << "a verdict it could not read";
    EXPECT_EQ(r.output.find("error:"), std::string::npos) << r.output;

    // Its level and coins are the store's. The balance moves with more than the results now (the
    // daily reward, the coin video, the shop), so only the results' own coins are counted apart.
    auto store = rb::PreferenceStore::OpenFolder(dir.path);
    EXPECT_EQ(p.value("level", -1.0), store->GetInt("QuickPlayLevel", 0));
    EXPECT_EQ(p.value("coins", -1.0), store->GetInt("UserCoin", 0));
    EXPECT_GT(p.value("coins_earned", -1.0), 0);
    EXPECT_EQ(p.value("adverts_during_wave", -1.0), 0) << "no advert ever covers a fight";
    // Every win it read raised the level; the run may end on a won match's results still covered by
    // their interstitial, read by nobody yet.
    const double levels = p.value("level", -1.0) - p.value("level_start", 0.0);
    EXPECT_GE(levels, p.value("wins", -1.0));
    EXPECT_LE(levels, p.value("wins", -1.0) + 1);
}

// The novice, from the same store and seed, plays the same fight twice; it reaches a match's end,
// spends no power-up though its stock shows some, and counts its time alive.
TEST(Autoplay, TheNovicePlaysTheSameRunTwiceWithoutPowerUps) {
    std::vector<nlohmann::json> probes;
    for (int run = 0; run < 2; ++run) {
        TempDir dir;
        rb::PreferenceStore::OpenFolder(dir.path)->SetInt("TutorialCompleted", 1);
        GameRun r = RunGame({"--autoplay", "novice", "--seconds", "60", "--seed", "2", "--date", "2030-06-01", "--ads", "nofill",
                             "--data-dir", dir.path});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("as a novice"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("ButtonHeal at"), std::string::npos) << "no power-up";
        EXPECT_EQ(r.output.find("ButtonFreeze at"), std::string::npos);
        EXPECT_EQ(r.output.find("ButtonImmortal at"), std::string::npos);
        probes.push_back(r.report["probes"]);
    }
    const auto& p = probes[0];
    EXPECT_GE(p.value("matches", 0.0), 1) << p.dump();
    EXPECT_GT(p.value("alive_seconds", 0.0), 5);
    EXPECT_GE(p.value("first_match_won", -1.0), 0) << "the first match's outcome is read";
    EXPECT_EQ(p.value("nan_count", -1.0), 0);
    for (const char* k : {"matches", "wins", "alive_seconds", "first_match_alive_seconds", "waves", "player_kills"})
        EXPECT_EQ(probes[0].value(k, -1.0), probes[1].value(k, -2.0)) << k << ": a headless run repeats";
}

TEST(Autoplay, WaitsOnAScreenItDoesNotKnowAndSaysSoOnce) {
    TempDir dir;  // a development scene: no screen of the game's that the pilot knows
    GameRun r = RunGame({"--autoplay", "--seconds", "25", "--scene", "RenderSandbox", "--data-dir", dir.path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.report["scene"], "RenderSandbox") << r.output;
    std::size_t first = r.output.find("nothing it knows on screen");
    ASSERT_NE(first, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("nothing it knows on screen", first + 1), std::string::npos) << r.output;
    EXPECT_EQ(r.report["probes"].value("matches", -1.0), 0);
}

}  // namespace
}  // namespace rb::test
