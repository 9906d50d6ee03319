// The store under SIGKILL: the real game, playing under the autopilot (buying, collecting, earning),
// is killed at random moments and started again on the same data folder. Every time the store must
// pass SQLite's integrity check and hold the last balance whose write had returned (or the one being
// written when the kill came), as the run's own log says.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "engine/prefs/preference_store.h"
#include "support/store.h"
#include "support/support.h"

namespace rb::test {
namespace {

// Kills per run of the test: enough to land in every phase of the game's writes; `RAGBRAWL_KILLS`
// asks for more (the figure in the README comes from 100).
int Kills() {
    const char* n = std::getenv("RAGBRAWL_KILLS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 24;
}

// The balances a killed run's store may hold: the last one stored, or the one being written after it.
struct Acknowledged {
    int stored = -1;
    int writing = -1;  // -1: no write in flight
};

Acknowledged Read(const std::string& output, Acknowledged before) {
    std::istringstream in(output);
    std::string line;
    Acknowledged a{before.stored, -1};
    // Only whole lines: the kill may cut the last one short.
    while (std::getline(in, line)) {
        if (in.eof()) break;
        int n = 0;
        if (std::sscanf(line.c_str(), "coins: writing %d", &n) == 1) a.writing = n;
        else if (std::sscanf(line.c_str(), "coins: stored %d", &n) == 1) a = {n, -1};
    }
    return a;
}

TEST(KilledRuns, TheStoreStaysWholeAndKeepsEveryBalanceWritten) {
    TempDir data;
    {
        auto store = PreferenceStore::OpenFolder(data.path);
        store->SetInt("TutorialCompleted", 1);
        store->SetInt("UserCoin", 5000);  // enough for the pilot to shop: coins go down as well as up
    }
    std::mt19937 rng(7);
    // Wall seconds before the kill: from start-up itself to well into a match.
    std::uniform_real_distribution<double> when(0.2, 6.0);
    Acknowledged ack{5000, -1};
    int writesSeen = 0, killedInFlight = 0;
    for (int k = 0; k < Kills(); ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        GameArgs how;
        how.args = {"--autoplay", "--seed", std::to_string(k + 1), "--data-dir", data.path};
        how.report = false;
        how.timeLimit = when(rng);
        GameRun run = RunGame(how);
        ASSERT_TRUE(run.timedOut || run.exitCode == 0) << run.output;
        if (run.exitCode > 0 || (run.signal && run.signal != SIGKILL)) FAIL() << "the game itself failed:\n" << run.output;
        ASSERT_EQ(IntegrityCheck(data / PreferenceStore::kFileName), "ok");
        ack = Read(run.output, ack);
        const int stored = PreferenceStore::OpenFolder(data.path)->GetInt("UserCoin", -1);
        EXPECT_TRUE(stored == ack.stored || (ack.writing >= 0 && stored == ack.writing))
            << "the store holds " << stored << "; the log had stored " << ack.stored << " and was writing " << ack.writing;
        if (ack.writing >= 0 && stored == ack.writing) ++killedInFlight;
        writesSeen += ack.stored != 5000;
        ack = {stored, -1};
    }
    EXPECT_GT(writesSeen, 0) << "no run got as far as a coin write";
    RecordProperty("kills_between_a_write_and_its_acknowledgement", killedInFlight);
}

}  // namespace
}  // namespace rb::test
