// The language the game speaks: the system's on a fresh installation (never stored), the player's
// stored choice over it whatever the system says, and --language for one run.
#include <string>

#include "engine/prefs/preference_store.h"
#include "support/support.h"

namespace rb::test {
namespace {

// A short run with the given locale; the category variables that would override LANG are cleared.
GameRun RunIn(const std::string& lang, const std::string& dataDir, std::vector<std::string> extra = {}) {
    GameArgs how;
    how.args = {"--autoplay", "--seconds", "3", "--data-dir", dataDir};
    how.args.insert(how.args.end(), extra.begin(), extra.end());
    how.env = {"LC_ALL=", "LC_MESSAGES=", "LANG=" + lang};
    return RunGame(how);
}

TEST(Language, AFreshInstallationSpeaksTheSystemsLanguageAndStoresNone) {
    const struct {
        const char* lang;
        int language;
    } cases[] = {{"en_US.UTF-8", 1}, {"zh_CN.UTF-8", 0}, {"vi_VN.UTF-8", 2}, {"de_DE.UTF-8", 1}};
    for (const auto& c : cases) {
        TempDir dir;
        GameRun r = RunIn(c.lang, dir.path);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.report["probes"].value("text_language", -1.0), c.language) << c.lang;
        EXPECT_EQ(r.report["probes"].value("untranslated_texts", -1.0), 0) << c.lang << "\n" << r.output;
        EXPECT_FALSE(PreferenceStore::OpenFolder(dir.path)->HasKey("Language")) << c.lang << ": the system's language is not stored";
    }
}

TEST(Language, AStoredChoiceWinsOverTheSystemAndTheSwitchHoldsForOneRun) {
    TempDir dir;
    PreferenceStore::OpenFolder(dir.path)->SetInt("Language", 2);
    for (const char* lang : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
        GameRun r = RunIn(lang, dir.path);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.report["probes"].value("text_language", -1.0), 2) << lang;
    }
    GameRun once = RunIn("vi_VN.UTF-8", dir.path, {"--language", "en"});
    ASSERT_EQ(once.exitCode, 0) << once.output;
    EXPECT_EQ(once.report["probes"].value("text_language", -1.0), 1);
    EXPECT_EQ(PreferenceStore::OpenFolder(dir.path)->GetInt("Language", -1), 2) << "the switch is not stored";

    GameRun bad = RunIn("en_US.UTF-8", dir.path, {"--language", "fr"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("--language: expected zh, en or vi, got 'fr'"), std::string::npos) << bad.output;
}

}  // namespace
}  // namespace rb::test
