// The real game binary, headless: it starts on a damaged store (keeping the old file beside the new
// one), opens the tutorial on a fresh data folder and the main game once the tutorial flag is set.
#include "engine/prefs/preference_store.h"
#include "support/support.h"

namespace rb::test {
namespace {

// `ragbrawl --headless --seconds 2 --data-dir DIR`, with a report.
GameRun RunTwoSeconds(const TempDir& dir) { return RunGame({"--seconds", "2", "--data-dir", dir.path}); }

TEST(GameRun, StartsOnADamagedStoreAndKeepsTheOldFile) {
    TempDir dir;
    const std::string garbage = "\x01\x02 not a database at all \xff\xfe" + std::string(3000, '\x7f');
    WriteFile(dir / "prefs.sqlite", garbage);
    GameRun r = RunTwoSeconds(dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    EXPECT_EQ(r.report["frames"], 120);
    EXPECT_EQ(r.report["scene"], "Tutorial");
    auto moved = dir.MovedStores();
    ASSERT_EQ(moved.size(), 1u) << r.output;
    EXPECT_TRUE(ReadFile(dir / moved[0]) == garbage) << "the old file was not kept as it was";
    EXPECT_NE(r.output.find(moved[0]), std::string::npos) << r.output;
    // The new file is a healthy store.
    auto store = rb::PreferenceStore::OpenFolder(dir.path);
    EXPECT_TRUE(store->movedAsideTo().empty());
}

TEST(GameRun, AFreshDataFolderOpensTheTutorial) {
    TempDir dir;
    GameRun r = RunTwoSeconds(dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.report["scene"], "Tutorial") << r.output;
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite"));
}

TEST(GameRun, ASetTutorialFlagOpensTheMainGame) {
    TempDir dir;
    rb::PreferenceStore::OpenFolder(dir.path)->SetInt("TutorialCompleted", 1);
    GameRun r = RunTwoSeconds(dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.report["scene"], "Gameplay") << r.output;
}

}  // namespace
}  // namespace rb::test
