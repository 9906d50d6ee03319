// One game per data folder: a second game started on a folder that a running game holds says so in
// one line and exits with 2 before it touches the data; once the first is gone, however it ended,
// the folder is free again.
#include <chrono>
#include <thread>

#include "engine/prefs/preference_store.h"
#include "support/support.h"

namespace rb::test {
namespace {

TEST(DataFolderLock, ASecondGameOnTheFolderSaysSoAndExitsWithTwo) {
    TempDir dir;
    {
        auto store = PreferenceStore::OpenFolder(dir.path);
        store->SetInt("UserCoin", 76110);
    }
    // The first game plays on until the test kills it.
    GameRun first;
    std::thread running([&] {
        GameArgs how;
        how.args = {"--autoplay", "--seconds", "864000", "--data-dir", dir.path};
        how.report = false;
        how.timeLimit = 20;
        first = RunGame(how);
    });
    // It holds the folder before it opens the store, so the store's journal shows it is up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!fs::exists(dir / "prefs.sqlite-wal") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(dir / "prefs.sqlite-wal")) << "the first game did not start";

    const auto started = std::chrono::steady_clock::now();
    GameArgs second;
    second.args = {"--autoplay", "--seconds", "30", "--data-dir", dir.path};
    second.report = false;
    GameRun refused = RunGame(second);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_EQ(refused.output, "ragbrawl: another game is running on the data folder " + dir.path +
                                  "; close it first, or give this one its own --data-dir\n");
    EXPECT_LT(seconds, 10);

    running.join();
    EXPECT_TRUE(first.timedOut) << "the first game stopped by itself:\n" << first.output;
    // Killed, it let go of the folder: the next game plays.
    GameRun after = RunGame({"--seconds", "2", "--data-dir", dir.path});
    EXPECT_EQ(after.exitCode, 0) << after.output;
}

}  // namespace
}  // namespace rb::test
