// The real game binary, headless: it starts on a damaged store (keeping the old file beside the new
// one), opens the tutorial on a fresh data folder and the main game once the tutorial flag is set.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "temp_store.h"

namespace rbtest {
namespace {

struct GameResult {
    int exitCode = -1;
    std::string log;
    nlohmann::json report;
};

// Runs `ragbrawl --headless --seconds 2 --data-dir DIR --report FILE` without a shell.
GameResult RunGame(const TempDir& dir) {
    const std::string reportPath = dir / "report.json", logPath = dir / "log.txt";
    std::vector<std::string> args = {RAGBRAWL_BINARY, "--headless", "--seconds", "2",
                                     "--data-dir", dir.path, "--report", reportPath};
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    GameResult r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.log = ReadFile(logPath);
    r.report = nlohmann::json::parse(ReadFile(reportPath), nullptr, false);
    return r;
}

TEST(GameRun, StartsOnADamagedStoreAndKeepsTheOldFile) {
    TempDir dir;
    const std::string garbage = "\x01\x02 not a database at all \xff\xfe" + std::string(3000, '\x7f');
    WriteFile(dir / "prefs.sqlite", garbage);
    GameResult r = RunGame(dir);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_TRUE(r.report.is_object()) << r.log;
    EXPECT_EQ(r.report["frames"], 120);
    EXPECT_EQ(r.report["scene"], "Tutorial");
    auto moved = dir.MovedStores();
    ASSERT_EQ(moved.size(), 1u) << r.log;
    EXPECT_TRUE(ReadFile(dir / moved[0]) == garbage) << "the old file was not kept as it was";
    EXPECT_NE(r.log.find(moved[0]), std::string::npos) << r.log;
    // The new file is a healthy store.
    auto store = rb::PreferenceStore::OpenFolder(dir.path);
    EXPECT_TRUE(store->movedAsideTo().empty());
}

TEST(GameRun, AFreshDataFolderOpensTheTutorial) {
    TempDir dir;
    GameResult r = RunGame(dir);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(r.report["scene"], "Tutorial") << r.log;
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite"));
}

TEST(GameRun, ASetTutorialFlagOpensTheMainGame) {
    TempDir dir;
    rb::PreferenceStore::OpenFolder(dir.path)->SetInt("TutorialCompleted", 1);
    GameResult r = RunGame(dir);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(r.report["scene"], "Gameplay") << r.log;
}

}  // namespace
}  // namespace rbtest
