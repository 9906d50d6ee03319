// A writer killed with SIGKILL at a random moment loses no write that had returned, and leaves a
// consistent file.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "engine/prefs/preference_store.h"
#include "support/support.h"

namespace rb::test {
namespace {

std::string IntegrityCheck(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string out = "(no answer)";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The child: writes one key per write and the coin balance, and reports each write after it returned.
[[noreturn]] void Writer(const std::string& folder, int reportFd, int from) {
    auto store = rb::PreferenceStore::OpenFolder(folder);
    for (int i = from;; ++i) {
        // The per-write key first: a balance of k then always has its key k.
        store->SetInt("Write" + std::to_string(i), i);
        store->SetInt("UserCoin", i);
        if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
    }
}

TEST(PrefsCrash, AKilledWriterKeepsEveryReturnedWrite) {
    TempDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    int confirmed = 0;  // the last write every round has seen returned
    for (int round = 0; round < 5; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Writer(dir.path, fds[1], confirmed + 1);
        }
        close(fds[1]);
        // Let it run for a random number of writes and a random part of one more.
        const int waitFor = confirmed + std::uniform_int_distribution<int>(20, 400)(rng);
        int last = confirmed, got = 0;
        while (last < waitFor && read(fds[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got)) last = got;
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own: " << status;
        while (read(fds[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got)) last = got;
        close(fds[0]);

        EXPECT_EQ(IntegrityCheck(dir / "prefs.sqlite"), "ok");
        auto store = rb::PreferenceStore::OpenFolder(dir.path);
        ASSERT_TRUE(store->movedAsideTo().empty());
        const int coin = store->GetInt("UserCoin", -1);
        // The write after the last report may have returned too; nothing may be missing.
        EXPECT_GE(coin, last);
        EXPECT_LE(coin, last + 1);
        for (int i = 1; i <= last; ++i) ASSERT_EQ(store->GetInt("Write" + std::to_string(i), -1), i) << "write " << i;
        confirmed = coin;
    }
}

}  // namespace
}  // namespace rb::test
