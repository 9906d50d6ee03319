// The preference store: typed values, defaults, persistence, no stale reads, and the file's shape.
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "support/store.h"

namespace rb::test {
namespace {

// Runs sql on a connection of its own, so it sees what is committed to the file and not what the
// store still holds in memory. Only the first column of the first row comes back, as text: a
// stored -100 gives "-100". A statement that fails or has no row gives an empty string.
std::string Pragma(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // The statement must go before the connection, because sqlite3_close refuses while one is
    // open. Finalizing the null left by a failed prepare does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Returns void because ASSERT_EQ needs that. A failed open leaves this helper only, and the
// calling test runs on.
void Exec(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    // SQLite allocates the message, so SQLite must free it; after a success it is null, which is
    // allowed.
    sqlite3_free(err);
    sqlite3_close(db);
}

using StoreValues = StoreTest;

TEST_F(StoreValues, AbsentKeysReadTheirDefaults) {
    EXPECT_EQ(rb::Prefs::GetInt("Nothing", 42), 42);
    EXPECT_EQ(rb::Prefs::GetFloat("Nothing", 1.5f), 1.5f);
    EXPECT_EQ(rb::Prefs::GetString("Nothing", "fallback"), "fallback");
    // Still absent after three reads, so handing out a default does not create the key.
    EXPECT_FALSE(rb::Prefs::HasKey("Nothing"));
}

TEST_F(StoreValues, EveryKindReadsBackExactly) {
    const int ints[] = {0, -1, 7, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (int v : ints) {
        rb::Prefs::SetInt("i", v);
        // The default 99 is not among the values, so a lost write cannot pass for a match.
        EXPECT_EQ(rb::Prefs::GetInt("i", 99), v);
    }
    const float floats[] = {0.1f, -45.25f, 1e-30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()};
    for (float v : floats) {
        rb::Prefs::SetFloat("f", v);
        EXPECT_EQ(rb::Prefs::GetFloat("f", 99), v);
    }
    // The length 10 is given because a plain literal would end at the nul and leave just "nul".
    // The empty text must read back as itself and not as the default "x".
    const std::string texts[] = {"", "2024:3:9:4", "今日 [FF0000FF]红[-]", std::string("nul\0inside", 10)};
    for (const std::string& v : texts) {
        rb::Prefs::SetString("t", v);
        EXPECT_EQ(rb::Prefs::GetString("t", "x"), v);
    }
    rb::Prefs::SetInt("", 5);  // an empty key is a key like any other
    EXPECT_EQ(rb::Prefs::GetInt("", 0), 5);
    EXPECT_TRUE(rb::Prefs::HasKey("i"));
}

TEST_F(StoreValues, AKeyReadAsAnotherKindGivesTheDefaultAndWarnsOnce) {
    rb::Prefs::SetString("k", "text");
    EXPECT_EQ(rb::Prefs::GetInt("k", 7), 7);
    EXPECT_EQ(rb::Prefs::GetInt("k", 7), 7);
    // Two wrong reads of the same key, one warning.
    EXPECT_EQ(log->warnings.size(), 1u);
    EXPECT_TRUE(log->Warned("\"k\""));
    // An integer reads as a number too.
    rb::Prefs::SetInt("n", 3);
    EXPECT_EQ(rb::Prefs::GetFloat("n", 0), 3.0f);
    EXPECT_EQ(rb::Prefs::GetString("n", "d"), "d");
}

TEST_F(StoreValues, IntegersOutsideTheirRangeReadAsTheDefaultWithOneWarningEach) {
    const std::string file = store->path();
    // The store is closed before the rows go in behind its back, and opened again afterwards so
    // that it loads them.
    rb::InstallPreferenceStore(nullptr);
    // Raw SQL, since 5000000000 does not fit the int that SetInt takes. The other two fit an int
    // and fall only outside the range their readers ask for.
    Exec(file, "INSERT INTO prefs VALUES('big', 5000000000), ('Weapon0', 2147483647), ('QuickPlayLevel', -100)");
    store = rb::InstallPreferenceStore(rb::PreferenceStore::OpenFolder(dir.path));
    EXPECT_EQ(rb::Prefs::GetInt("big", -1), -1);
    EXPECT_TRUE(log->Warned("outside 32 bits"));
    for (int read = 0; read < 3; ++read) {
        // Out of range means the default, not the nearest bound: 2147483647 with -1 to 1000 reads
        // as -1, not 1000.
        EXPECT_EQ(rb::Prefs::GetInt("Weapon0", -1, -1, 1000), -1);
        EXPECT_EQ(rb::Prefs::GetInt("QuickPlayLevel", 0, 0, 1000), 0);
    }
    // One for each of the three keys, though two of them were read three times.
    EXPECT_EQ(log->warnings.size(), 3u) << ::testing::PrintToString(log->warnings);
    EXPECT_TRUE(log->Warned("\"Weapon0\" holds 2147483647, outside -1 to 1000"));
    // A value in range reads as it is, and the file keeps what it held.
    EXPECT_EQ(rb::Prefs::GetInt("Weapon0", -1), 2147483647);
    EXPECT_EQ(Pragma(file, "SELECT value FROM prefs WHERE key = 'QuickPlayLevel'"), "-100");
}

TEST_F(StoreValues, ARefusedWriteIsReportedAndKeepsTheOldValue) {
    rb::Prefs::SetFloat("f", 2.0f);
    // NaN is the float refused here; infinity is accepted and reads back.
    rb::Prefs::SetFloat("f", std::nanf(""));
    EXPECT_EQ(log->errors.size(), 1u);
    EXPECT_EQ(rb::Prefs::GetFloat("f", 0), 2.0f);
}

TEST_F(StoreValues, ValuesLastAcrossReopening) {
    rb::Prefs::SetInt("UserCoin", 1234);
    rb::Prefs::SetString("DailyRewardDay", "2024:3:9:4");
    rb::InstallPreferenceStore(nullptr);
    // The fixture's store pointer is not renewed here, so the rest of the test goes through
    // rb::Prefs.
    rb::InstallPreferenceStore(rb::PreferenceStore::OpenFolder(dir.path));
    EXPECT_EQ(rb::Prefs::GetInt("UserCoin", 0), 1234);
    EXPECT_EQ(rb::Prefs::GetString("DailyRewardDay", ""), "2024:3:9:4");
}

TEST_F(StoreValues, ReadsComeFromMemoryWhileEveryWriteReachesTheFile) {
    rb::Prefs::SetInt("UserCoin", 77);
    EXPECT_EQ(Pragma(store->path(), "SELECT value FROM prefs WHERE key = 'UserCoin'"), "77");
    // Written behind the store's back (no game does: one holds the folder), the file changes but
    // the run goes on reading what it loaded and wrote itself; the next run reads the file.
    Exec(store->path(), "UPDATE prefs SET value = 5 WHERE key = 'UserCoin'");
    EXPECT_EQ(rb::Prefs::GetInt("UserCoin", 0), 77);
    EXPECT_EQ(rb::PreferenceStore::OpenFolder(dir.path)->GetInt("UserCoin", 0), 5);
}

TEST_F(StoreValues, ATransactionCommitsOnceWhenItsOutermostPartReturns) {
    std::vector<std::string> seen;
    rb::Prefs::Transaction([&] {
        rb::Prefs::SetInt("UserCoin", 800);
        rb::Prefs::Transaction([&] { rb::Prefs::SetInt("PowerUpHeal", 4); });
        rb::Prefs::AfterCommit([&](bool stored) { seen.push_back(stored ? "stored" : "kept"); });
        // Inside, reads see the writes at once, and the file none of them yet.
        EXPECT_EQ(rb::Prefs::GetInt("PowerUpHeal", 3), 4);
        // Two keys are written and the inner transaction has returned, yet the other connection
        // counts 0 rows: the inner return commits nothing.
        EXPECT_EQ(Pragma(store->path(), "SELECT count(*) FROM prefs"), "0");
        EXPECT_TRUE(seen.empty());
    });
    EXPECT_EQ(seen, std::vector<std::string>{"stored"});
    // The subquery sorts by key so that the joined text has a fixed order.
    EXPECT_EQ(Pragma(store->path(), "SELECT group_concat(key || '=' || value) FROM (SELECT * FROM prefs ORDER BY key)"),
              "PowerUpHeal=4,UserCoin=800");
    EXPECT_EQ(store->unstored(), 0u);
}

TEST_F(StoreValues, TheFileIsAPlainWalDatabase) {
    rb::Prefs::SetInt("UserCoin", 5);
    EXPECT_EQ(store->path(), dir / "prefs.sqlite");
    // WAL mode is recorded in the file itself, so a fresh connection reports it too.
    EXPECT_EQ(Pragma(store->path(), "PRAGMA journal_mode"), "wal");
    // typeof tells a stored integer from the text "5", which would look the same by value alone.
    EXPECT_EQ(Pragma(store->path(), "SELECT typeof(value) || ':' || value FROM prefs WHERE key = 'UserCoin'"),
              "integer:5");
}

TEST(StoreFallback, AFolderThatCannotBeMadeGivesAStoreInMemory) {
    TempDir dir;
    WriteFile(dir / "file", "x");
    LogRecorder log;
    // The parent is a regular file, so the folder cannot be made even by root, whom file modes
    // would not stop.
    auto store = rb::PreferenceStore::OpenFolder(dir / "file/sub");
    EXPECT_TRUE(store->inMemory());
    EXPECT_EQ(log.errors.size(), 1u);
    store->SetInt("UserCoin", 3);
    EXPECT_EQ(store->GetInt("UserCoin", 0), 3);
}

TEST(StoreFallback, WithoutAnInstalledStoreTheGameStillReadsAndWrites) {
    rb::InstallPreferenceStore(nullptr);
    rb::Prefs::SetInt("UserCoin", 9);
    EXPECT_EQ(rb::Prefs::GetInt("UserCoin", 0), 9);
    EXPECT_TRUE(rb::ActivePreferenceStore().inMemory());
    rb::InstallPreferenceStore(nullptr);
}

}  // namespace
}  // namespace rb::test
