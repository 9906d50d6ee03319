// A damaged or unreadable store file is moved aside (kept, never deleted), reported, and replaced by
// a fresh store; a file that is merely busy is left alone.
#include <sqlite3.h>

#include <random>

#include "engine/prefs/preference_store.h"
#include "support/support.h"

namespace rb::test {
namespace {

// The standard fixes the output of mt19937, so the same size and seed give the same bytes on each
// run. Tests can call this again to get the expected content instead of keeping a copy.
std::string Garbage(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// A real store with enough rows to span many pages, closed (so its WAL is folded in).
void MakeBigStore(const std::string& folder) {
    auto s = rb::PreferenceStore::OpenFolder(folder);
    // Two thousand values of 100 bytes come to about 200 KB, so cutting the file in half loses
    // many whole pages.
    for (int i = 0; i < 2000; ++i) s->SetString("Key" + std::to_string(i), std::string(100, 'a' + i % 26));
}

// The test runs make on a new temporary folder before any store is opened there. None of the
// lambdas captures anything, which lets them convert to this plain function pointer.
struct DamageCase {
    const char* name;
    void (*make)(const TempDir& dir);
    bool keepsBytes;  // the moved file holds exactly what was there
};

const DamageCase kCases[] = {
    {"garbage bytes", [](const TempDir& d) { WriteFile(d / "prefs.sqlite", Garbage(4096, 1)); }, true},
    {"a text file", [](const TempDir& d) { WriteFile(d / "prefs.sqlite", "coins=500\n"); }, true},
    {"a database header over garbage",
     [](const TempDir& d) { WriteFile(d / "prefs.sqlite", std::string("SQLite format 3", 16) + Garbage(8192, 2)); }, true},
    {"a truncated store",
     [](const TempDir& d) {
         MakeBigStore(d.path);
         std::string bytes = ReadFile(d / "prefs.sqlite");
         // The first half still begins with the database header, so the file looks like a store
         // while its later pages are gone.
         WriteFile(d / "prefs.sqlite", bytes.substr(0, bytes.size() / 2));
     },
     true},
    {"another program's table",
     [](const TempDir& d) {
         sqlite3* db = nullptr;
         sqlite3_open((d / "prefs.sqlite").c_str(), &db);
         // This is a sound SQLite file, but its prefs table has name and score where the store's
         // has key and value. The wrong shape alone must count as damage.
         sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, score INTEGER); INSERT INTO prefs VALUES('x', 1)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
     },
     true},
    {"a folder in its place", [](const TempDir& d) { fs::create_directory(d / "prefs.sqlite"); }, false},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStore : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStore, IsMovedAsideReportedAndReplaced) {
    TempDir dir;
    GetParam().make(dir);
    // Read before opening, since OpenFolder moves the file. A folder has no bytes to read, so that
    // case gets an empty string and skips the comparison through keepsBytes.
    std::string before = fs::is_regular_file(dir / "prefs.sqlite") ? ReadFile(dir / "prefs.sqlite") : "";
    // Must be alive before OpenFolder, or the warning about the move would be missed.
    LogRecorder log;
    auto store = rb::PreferenceStore::OpenFolder(dir.path);

    ASSERT_FALSE(store->inMemory());
    auto moved = dir.MovedStores();
    // Stops the test here on a wrong count, because the checks below index moved[0].
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(store->movedAsideTo(), dir / moved[0]);
    if (GetParam().keepsBytes) {
        // A plain comparison inside EXPECT_TRUE keeps a failure from printing kilobytes of binary
        // data, as EXPECT_EQ would.
        EXPECT_TRUE(ReadFile(dir / moved[0]) == before) << "the moved file differs from the damaged one";
    }
    EXPECT_TRUE(log.Warned(moved[0]));
    EXPECT_TRUE(log.errors.empty());

    // The fresh store starts from the defaults and keeps what is written to it.
    EXPECT_EQ(store->GetInt("UserCoin", 0), 0);
    store->SetInt("UserCoin", 300);
    // Closes the store before it is opened again, so the 300 read below has to come from the file.
    store.reset();
    auto again = rb::PreferenceStore::OpenFolder(dir.path);
    EXPECT_EQ(again->GetInt("UserCoin", 0), 300);
    EXPECT_TRUE(again->movedAsideTo().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStore, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores here, so "a
                             // text file" becomes "a_text_file". The cast matters because isalnum
                             // is undefined for negative char values.
                             for (char& c : n) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(DamagedStoreFiles, ItsJournalsMoveWithItAndNamesNeverCollide) {
    TempDir dir;
    // Each round's store closes at the end of the loop body, before the next round writes garbage
    // over its files. The seeds differ by round, so one round's journal can't pass for the
    // other's.
    for (int round = 0; round < 2; ++round) {
        WriteFile(dir / "prefs.sqlite", Garbage(4096, 3 + round));
        WriteFile(dir / "prefs.sqlite-wal", Garbage(4096, 7 + round));
        auto store = rb::PreferenceStore::OpenFolder(dir.path);
        const std::string moved = store->movedAsideTo();
        ASSERT_FALSE(moved.empty());
        // SQLite finds a journal by the database's name plus "-wal", so the moved pair must keep
        // matching names.
        EXPECT_TRUE(ReadFile(moved + "-wal") == Garbage(4096, 7 + round)) << "the journal was not kept as it was";
        store->SetInt("UserCoin", round);
    }
    // Both rounds happened within the same second, yet both old files are still there.
    EXPECT_EQ(dir.MovedStores().size(), 2u);
}

TEST(DamagedStoreFiles, AnEmptyFileIsAnEmptyStoreNotADamagedOne) {
    TempDir dir;
    // SQLite treats a file of zero bytes as a valid, empty database.
    WriteFile(dir / "prefs.sqlite", "");
    auto store = rb::PreferenceStore::OpenFolder(dir.path);
    EXPECT_TRUE(store->movedAsideTo().empty());
    EXPECT_TRUE(dir.Starting("prefs.sqlite.damaged").empty());
    store->SetInt("UserCoin", 1);
    EXPECT_EQ(store->GetInt("UserCoin", 0), 1);
}

TEST(DamagedStoreFiles, AStoreLockedByAnotherProgramIsLeftAlone) {
    TempDir dir;
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &holder), SQLITE_OK);
    // The table is committed first, then the exclusive transaction stays open, so its lock is held
    // until the COMMIT below, after the checks.
    ASSERT_EQ(sqlite3_exec(holder, "CREATE TABLE t(x); BEGIN EXCLUSIVE; INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    LogRecorder log;
    auto store = rb::PreferenceStore::OpenFolder(dir.path);
    EXPECT_TRUE(store->inMemory());
    EXPECT_TRUE(dir.Starting("prefs.sqlite.damaged").empty());
    // A busy file is an error because this run's changes won't reach it, while a damaged one that
    // was replaced gives only a warning.
    EXPECT_EQ(log.errors.size(), 1u);
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

}  // namespace
}  // namespace rb::test
