// The whole game through the autopilot in each language at each screen shape: from the tutorial
// through the menu, the daily reward, the shop, the missions and matches to the results. Every
// text shown has its language's entry, and fits its label as measured with the game's own font; and
// versus the same way, from its join screen to a match's winner.
#include <string>
#include <tuple>

#include "engine/prefs/preference_store.h"
#include "support/support.h"

namespace rb::test {
namespace {

class LanguageAutoplay : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

const auto kLanguagesAndShapes =
    ::testing::Combine(::testing::Values("zh", "en", "vi"), ::testing::Values("1280x720", "1920x1080", "844x390"));
std::string ParamName(const ::testing::TestParamInfo<std::tuple<const char*, const char*>>& info) {
    std::string size = std::get<1>(info.param);
    for (char& c : size)
        if (c == 'x') c = '_';
    return std::string(std::get<0>(info.param)) + "_" + size;
}

TEST_P(LanguageAutoplay, EveryTextShownIsTranslatedAndFitsItsLabel) {
    const auto [language, size] = GetParam();
    TempDir dir;
    {
        // No tutorial done, so it starts there; coins for the shop and a finished mission of the
        // pinned day, so the pilot opens every screen early.
        auto store = PreferenceStore::OpenFolder(dir.path);
        store->SetInt("UserCoin", 5000);
        store->SetString("MissionDay", "30:1:2031");
        const struct {
            int type;
            float amount, progress;
        } missions[] = {{0, 18, 18}, {1, 400, 0}, {2, 5, 0}};
        for (int slot = 0; slot < 3; ++slot) {
            const auto& m = missions[slot];
            const std::string s = std::to_string(slot);
            store->SetInt("DailyMissionType" + s, m.type);
            store->SetFloat("DailyMissionAmount" + s, m.amount);
            store->SetFloat("DailyMissionProgress" + s, m.progress);
            store->SetInt("DailyMissionCollect" + s, 0);
        }
    }
    GameArgs how;
    how.args = {"--autoplay", "--seconds", "200", "--date", "2031-01-30", "--language", language, "--size", size, "--data-dir", dir.path};
    how.timeLimit = 3 * kGameRunTimeLimit;  // nine of these run side by side under the sanitizers
    GameRun r = RunGame(how);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto& p = r.report["probes"];
    for (const char* screen : {"tutorial", "menu", "options", "daily_reward", "shop", "missions", "weapon_choice", "fight", "results"})
        EXPECT_GE(p.value(std::string("visited_") + screen, 0.0), 1) << screen << " was not reached\n" << r.output;
    EXPECT_EQ(p.value("untranslated_texts", -1.0), 0) << r.output;
    EXPECT_EQ(p.value("texts_not_fitting", 0.0), 0) << r.output;
    EXPECT_EQ(p.value("text_language", -1.0), std::string(language) == "zh" ? 0 : std::string(language) == "en" ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(AllLanguagesAndShapes, LanguageAutoplay, kLanguagesAndShapes, ParamName);

// Versus in each language at each shape: the join screen, the rounds' captions and the scoreboard
// with its winner, as the autopilot's two people play them.
class VersusLanguageAutoplay : public LanguageAutoplay {};

TEST_P(VersusLanguageAutoplay, EveryVersusTextShownIsTranslatedAndFitsItsLabel) {
    const auto [language, size] = GetParam();
    GameArgs how;
    how.args = {"--autoplay", "--mode", "versus", "--players", "2", "--seconds", "240", "--seed", "3", "--language", language, "--size", size};
    how.timeLimit = 3 * kGameRunTimeLimit;
    GameRun r = RunGame(how);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto& p = r.report["probes"];
    EXPECT_GE(p.value("versus_rounds", 0.0), 1) << r.output;
    EXPECT_GE(p.value("versus_matches", 0.0), 1) << "no match was won, so its winner's texts were not shown\n" << r.output;
    EXPECT_EQ(p.value("untranslated_texts", -1.0), 0) << r.output;
    EXPECT_EQ(p.value("texts_not_fitting", 0.0), 0) << r.output;
}

INSTANTIATE_TEST_SUITE_P(AllLanguagesAndShapes, VersusLanguageAutoplay, kLanguagesAndShapes, ParamName);

}  // namespace
}  // namespace rb::test
