// The preference store: typed values, defaults, persistence, no stale reads, and the file's shape.
#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "platform/prefs.h"
#include "support/store.h"

namespace rb::test {
namespace {

std::string Pragma(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // Finalize comes before close, because sqlite3_close refuses to close a connection that still
    // has statements. Finalizing a null statement does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

void Exec(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    // ASSERT returns only from this helper, so the calling test goes on after a failed open.
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    // SQLite allocates the message, so it is freed with sqlite3_free, which accepts null.
    sqlite3_free(err);
    sqlite3_close(db);
}

using StoreValues = StoreTest;

TEST_F(StoreValues, AbsentKeysReadTheirDefaults) {
    EXPECT_EQ(rb::Prefs::GetInt("Nothing", 42), 42);
    EXPECT_EQ(rb::Prefs::GetFloat("Nothing", 1.5f), 1.5f);
    EXPECT_EQ(rb::Prefs::GetString("Nothing", "fallback"), "fallback");
    // Checked after the three reads, so it also shows that reading a default doesn't store it.
    EXPECT_FALSE(rb::Prefs::HasKey("Nothing"));
}

TEST_F(StoreValues, EveryKindReadsBackExactly) {
    const int ints[] = {0, -1, 7, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (int v : ints) {
        rb::Prefs::SetInt("i", v);
        // The default 99 is not among the values, so a lost write can't pass as a correct read.
        EXPECT_EQ(rb::Prefs::GetInt("i", 99), v);
    }
    const float floats[] = {0.1f, -45.25f, 1e-30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()};
    for (float v : floats) {
        rb::Prefs::SetFloat("f", v);
        EXPECT_EQ(rb::Prefs::GetFloat("f", 99), v);
    }
    // The explicit length 10 keeps the bytes after the NUL (3 + 1 + 6); without it the string
    // would end at "nul". The empty text is read with default "x", which tells a stored empty
    // value from an absent key.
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
    // Two wrong reads, one warning: the second read of the same key stays silent.
    EXPECT_EQ(log->warnings.size(), 1u);
    EXPECT_TRUE(log->Warned("\"k\""));
    // An integer reads as a number too.
    rb::Prefs::SetInt("n", 3);
    EXPECT_EQ(rb::Prefs::GetFloat("n", 0), 3.0f);
    // The conversion goes one way only: an integer is not turned into text.
    EXPECT_EQ(rb::Prefs::GetString("n", "d"), "d");
}

TEST_F(StoreValues, AnIntegerOutsideThirtyTwoBitsReadsAsTheDefault) {
    // Written with SQL because the value doesn't fit an int, whose maximum is 2147483647. Cut to
    // 32 bits it would read as 705032704, so getting -1 shows that it was rejected and not
    // truncated.
    Exec(store->path(), "INSERT INTO prefs VALUES('big', 5000000000)");
    EXPECT_EQ(rb::Prefs::GetInt("big", -1), -1);
    EXPECT_TRUE(log->Warned("outside 32 bits"));
}

TEST_F(StoreValues, ARefusedWriteIsReportedAndKeepsTheOldValue) {
    rb::Prefs::SetFloat("f", 2.0f);
    // NaN is the refused value. SQLite would store it as NULL, not as a number.
    rb::Prefs::SetFloat("f", std::nanf(""));
    EXPECT_EQ(log->errors.size(), 1u);
    EXPECT_EQ(rb::Prefs::GetFloat("f", 0), 2.0f);
}

TEST_F(StoreValues, ValuesLastAcrossReopening) {
    rb::Prefs::SetInt("UserCoin", 1234);
    rb::Prefs::SetString("DailyRewardDay", "2024:3:9:4");
    // Takes out the first store before the folder is opened again, so the values below must come
    // from the file. The checks use Prefs, which goes to the installed store, not the fixture's
    // pointer to the earlier one.
    rb::InstallPreferenceStore(nullptr);
    rb::InstallPreferenceStore(rb::PreferenceStore::OpenFolder(dir.path));
    EXPECT_EQ(rb::Prefs::GetInt("UserCoin", 0), 1234);
    EXPECT_EQ(rb::Prefs::GetString("DailyRewardDay", ""), "2024:3:9:4");
}

TEST_F(StoreValues, ASecondWriterIsSeenAtOnce) {
    // Another process with the same file: nothing is cached between two reads.
    auto other = rb::PreferenceStore::OpenFolder(dir.path);
    // This read comes before the other store writes, so a store that cached the result would still
    // answer 0 below.
    EXPECT_EQ(rb::Prefs::GetInt("UserCoin", 0), 0);
    other->SetInt("UserCoin", 77);
    EXPECT_EQ(rb::Prefs::GetInt("UserCoin", 0), 77);
    rb::Prefs::SetInt("UserCoin", 78);
    EXPECT_EQ(other->GetInt("UserCoin", 0), 78);
}

TEST_F(StoreValues, TheFileIsAPlainWalDatabase) {
    rb::Prefs::SetInt("UserCoin", 5);
    EXPECT_EQ(store->path(), dir / "prefs.sqlite");
    // WAL mode is recorded in the database file, so a separate connection reports it too.
    EXPECT_EQ(Pragma(store->path(), "PRAGMA journal_mode"), "wal");
    // typeof gives the storage class, so a 5 saved as text would show up as "text:5".
    EXPECT_EQ(Pragma(store->path(), "SELECT typeof(value) || ':' || value FROM prefs WHERE key = 'UserCoin'"),
              "integer:5");
}

TEST(StoreFallback, AFolderThatCannotBeMadeGivesAStoreInMemory) {
    TempDir dir;
    WriteFile(dir / "file", "x");
    LogRecorder log;
    // A path can't continue through a regular file, so creating this folder fails even for root,
    // which permission bits would not stop.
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
    // With nothing installed, the active store is one in memory, so the 9 above was kept without a
    // file.
    EXPECT_TRUE(rb::ActivePreferenceStore().inMemory());
    rb::InstallPreferenceStore(nullptr);
}

}  // namespace
}  // namespace rb::test
