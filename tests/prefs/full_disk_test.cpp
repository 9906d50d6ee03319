// A full disk is not a damaged store: the file stays where it is, the run reads what it holds and
// keeps its changes in memory, the log says so once, and the changes are stored once there is room.
// A file found damaged while playing is moved aside and the run's values go into a fresh one. The
// disk is made full (or the file damaged) by a file system under SQLite whose writes fail so.
#include <sqlite3.h>

#include <string>

#include "engine/prefs/preference_store.h"
#include "platform/prefs.h"
#include "progress/persisten_data.h"
#include "support/fault_vfs.h"
#include "support/support.h"

namespace rb::test {
namespace {

// What the file holds, read past the full disk (through the real file system).
std::string Query(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string out = "(no answer)";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, "unix") == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

int Counting(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

struct FullCase {
    const char* name;
    bool fullAtOpen;  // the disk is full when the game starts, or fills while it runs
};

class FullDisk : public ::testing::TestWithParam<FullCase> {
protected:
    void SetUp() override { FaultVfs::Install(); }
    void TearDown() override { FaultVfs::SetFull(false); }
};

TEST_P(FullDisk, KeepsTheStoreWhereItIsAndStoresTheChangesOnceThereIsRoom) {
    TempDir dir;
    const std::string file = dir / PreferenceStore::kFileName;
    {
        auto healthy = PreferenceStore::OpenFolder(dir.path);
        healthy->SetInt("UserCoin", 77777);
        healthy->SetInt("Weapon3", 2);
    }
    LogRecorder log;
    if (GetParam().fullAtOpen) FaultVfs::SetFull(true);
    auto* store = InstallPreferenceStore(PreferenceStore::OpenFolder(dir.path));
    FaultVfs::SetFull(true);

    EXPECT_TRUE(store->movedAsideTo().empty());
    EXPECT_TRUE(dir.Starting("prefs.sqlite.damaged").empty()) << "a full disk was taken for damage";
    EXPECT_EQ(Prefs::GetInt("UserCoin", 0), 77777);
    // A purchase and a reward while the disk is full: they read back at once, and the log says what
    // was stored, which is nothing.
    ASSERT_TRUE(PersistenData::SpendCoin(777, [] { Prefs::SetInt("Weapon5", 0); }));
    PersistenData::AddCoin(100, [] { Prefs::SetString("DailyRewardDay", "2031:1:30:0"); });
    for (int i = 0; i < 50; ++i) Prefs::SetFloat("DailyMissionProgress0", static_cast<float>(i));
    EXPECT_EQ(Prefs::GetInt("UserCoin", 0), 77100);
    EXPECT_EQ(Prefs::GetInt("Weapon5", -1), 0);
    EXPECT_EQ(Query(file, "SELECT value FROM prefs WHERE key = 'UserCoin'"), "77777");
    EXPECT_EQ(store->unstored(), 4u);
    EXPECT_EQ(log.errors.size(), 1u) << "said once: " << ::testing::PrintToString(log.errors);
    EXPECT_EQ(Counting(log.lines, "coins: stored"), 0) << ::testing::PrintToString(log.lines);
    EXPECT_EQ(Counting(log.lines, "coins: 77100 kept in memory only"), 1) << ::testing::PrintToString(log.lines);

    // Room again: the next try stores every change kept, and says so.
    FaultVfs::SetFull(false);
    EXPECT_TRUE(store->Retry(true));
    EXPECT_EQ(store->unstored(), 0u);
    EXPECT_EQ(Query(file, "SELECT value FROM prefs WHERE key = 'UserCoin'"), "77100");
    EXPECT_TRUE(log.Logged("stored in " + file + " now"));
    PersistenData::AddCoin(1);
    EXPECT_EQ(Counting(log.lines, "coins: stored 77101"), 1);
    InstallPreferenceStore(nullptr);

    auto again = PreferenceStore::OpenFolder(dir.path);
    EXPECT_EQ(again->GetInt("UserCoin", 0), 77101);
    EXPECT_EQ(again->GetInt("Weapon3", -1), 2);
    EXPECT_EQ(again->GetInt("Weapon5", -1), 0);
    EXPECT_EQ(again->GetString("DailyRewardDay", ""), "2031:1:30:0");
    EXPECT_EQ(again->GetFloat("DailyMissionProgress0", 0), 49.0f);
    EXPECT_EQ(log.errors.size(), 1u) << ::testing::PrintToString(log.errors);
}

TEST(FullDiskToTheEnd, ChangesThatNeverFoundRoomAreSaidToBeLost) {
    FaultVfs::Install();
    TempDir dir;
    LogRecorder log;
    {
        auto store = PreferenceStore::OpenFolder(dir.path);
        store->SetInt("UserCoin", 5);
        FaultVfs::SetFull(true);
        store->SetInt("UserCoin", 6);
        EXPECT_EQ(store->GetInt("UserCoin", 0), 6);
    }
    FaultVfs::SetFull(false);
    EXPECT_EQ(log.errors.size(), 2u) << ::testing::PrintToString(log.errors);
    EXPECT_TRUE(log.Logged("1 changes of this run could not be stored"));
    EXPECT_EQ(PreferenceStore::OpenFolder(dir.path)->GetInt("UserCoin", 0), 5);
    EXPECT_TRUE(dir.Starting("prefs.sqlite.damaged").empty());
}

TEST(DamagedWhilePlaying, TheFileIsMovedAsideAndTheRunsValuesGoIntoAFreshOne) {
    FaultVfs::Install();
    TempDir dir;
    LogRecorder log;
    auto store = PreferenceStore::OpenFolder(dir.path);
    store->SetInt("UserCoin", 4200);
    store->SetString("DailyRewardDay", "2031:1:30:2");
    FaultVfs::DamageNextWrite();
    store->SetInt("Weapon1", 0);
    ASSERT_FALSE(store->movedAsideTo().empty());
    EXPECT_TRUE(fs::exists(store->movedAsideTo()));
    EXPECT_EQ(store->unstored(), 0u);
    EXPECT_EQ(log.warnings.size(), 1u) << ::testing::PrintToString(log.warnings);
    EXPECT_TRUE(log.Warned("was found damaged while writing"));
    store.reset();
    auto again = PreferenceStore::OpenFolder(dir.path);
    EXPECT_TRUE(again->movedAsideTo().empty());
    EXPECT_EQ(again->GetInt("UserCoin", 0), 4200);
    EXPECT_EQ(again->GetString("DailyRewardDay", ""), "2031:1:30:2");
    EXPECT_EQ(again->GetInt("Weapon1", -1), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk, ::testing::Values(FullCase{"WhenTheGameStarts", true}, FullCase{"WhileItRuns", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rb::test
