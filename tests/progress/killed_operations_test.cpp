// Every operation that moves coins and grants or records something, killed at each of its store
// writes in turn (SIGKILL raised by the file system under SQLite: before the write, or with half of
// it written), leaves the whole operation or none of it; collected again the same day afterwards, a
// reward pays exactly once. Each try runs in a child process on a fresh copy of the data folder.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "daily/daily_mission_controller.h"
#include "daily/daily_mission_ui.h"
#include "daily/mission.h"
#include "engine/prefs/local_date.h"
#include "engine/prefs/preference_store.h"
#include "platform/core.h"
#include "progress/persisten_data.h"
#include "shop/shop_item_ui.h"
#include "support/fault_vfs.h"
#include "support/scenes.h"
#include "support/store.h"
#include "support/support.h"

namespace rb::test {
namespace {

constexpr Date kToday{2031, 1, 30};

struct Operation {
    const char* name;
    std::vector<const char*> keys;  // what the operation changes besides the balance
    // In the child, before the kill is armed: the screen, as the player would have it up.
    std::function<void(const std::function<void(int)>& frames)> setup;
    // The player's press that runs the operation.
    const char* press;
    bool paysOnce;  // a reward, collected again the same day afterwards
};

class KilledAtEveryWrite : public World {
protected:
    // The keys of the store in `folder` as one line: UserCoin first, then the operation's keys.
    std::string Snapshot(const fs::path& folder, const Operation& op) {
        EXPECT_EQ(IntegrityCheck(folder / PreferenceStore::kFileName), "ok");
        auto store = PreferenceStore::OpenFolder(folder.string());
        EXPECT_TRUE(store->movedAsideTo().empty());
        std::string line = "UserCoin=" + std::to_string(store->GetInt("UserCoin", -1));
        for (const char* k : op.keys) {
            line += std::string(" ") + k + "=";
            if (!store->HasKey(k)) line += "absent";
            else if (std::string(k) == "DailyRewardDay") line += store->GetString(k, "");
            else line += std::to_string(store->GetInt(k, 0));
        }
        return line;
    }

    // The operation in a child process on `folder`, killed at write `k` (0: never); its wait status.
    int Run(const fs::path& folder, const Operation& op, int k, FaultVfs::Kill how) {
        pid_t pid = fork();
        if (pid == 0) {
            FaultVfs::Install();
            PinToday(kToday);
            InstallPreferenceStore(PreferenceStore::OpenFolder(folder.string()));
            op.setup([this](int n) { Frames(n); });
            FaultVfs::KillAt(k, how);
            PressButton(op.press);
            // Closing folds the journal into the file: its writes count too.
            InstallPreferenceStore(nullptr);
            _exit(::testing::Test::HasFailure() ? 3 : 0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    void Fresh(const fs::path& from, const fs::path& to) {
        fs::remove_all(to);
        fs::copy(from, to, fs::copy_options::recursive);
    }

    void Check(const Operation& op, const std::function<void(PreferenceStore&)>& start) {
        TempDir dir;
        const fs::path pristine = dir / "pristine", work = dir / "work", again = dir / "again";
        fs::create_directory(pristine);
        {
            auto store = PreferenceStore::OpenFolder(pristine.string());
            start(*store);
        }
        const std::string none = Snapshot(pristine, op);
        Fresh(pristine, work);
        ASSERT_EQ(Run(work, op, 0, FaultVfs::Kill::Before), 0) << "the operation itself failed";
        const std::string whole = Snapshot(work, op);
        ASSERT_NE(whole, none) << "the operation changed nothing";

        int sawNone = 0, sawWhole = 0;
        for (FaultVfs::Kill how : {FaultVfs::Kill::Before, FaultVfs::Kill::Torn}) {
            for (int k = 1;; ++k) {
                SCOPED_TRACE(std::string(how == FaultVfs::Kill::Torn ? "torn" : "killed before") + " write " + std::to_string(k));
                ASSERT_LT(k, 200) << "the operation never ends";
                Fresh(pristine, work);
                const int status = Run(work, op, k, how);
                const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
                ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
                const std::string found = Snapshot(work, op);
                EXPECT_TRUE(found == none || found == whole) << "half an operation: " << found << "\n  none:  " << none
                                                            << "\n  whole: " << whole;
                sawNone += found == none;
                sawWhole += found == whole;
                if (op.paysOnce) {
                    // The same day again, on what the kill left: one collection in all.
                    Fresh(work, again);
                    ASSERT_EQ(Run(again, op, 0, FaultVfs::Kill::Before), 0);
                    EXPECT_EQ(Snapshot(again, op), whole) << "collected again after the kill";
                }
                if (!killed) break;  // past the operation's last write
            }
        }
        EXPECT_GT(sawNone, 0) << "no kill came before the commit";
        EXPECT_GT(sawWhole, 2) << "no kill came after it";
        RecordProperty(std::string(op.name) + "_outcomes", std::to_string(sawNone) + " none, " + std::to_string(sawWhole) + " whole");
    }
};

// The shop open on the entry `entry` of the tab `tab`.
auto ShopOn(const char* tab, std::string entry) {
    return [tab, entry](const std::function<void(int)>& frames) {
        Instantiate(LoadPrefab("Catalogue"));
        Instantiate(LoadPrefab("Shop"))->GetComponent<ShopItemUI>()->ShowShop();
        frames(30);
        PressButton(tab);
        PressButton(entry);
    };
}

TEST_F(KilledAtEveryWrite, APurchaseIsWholeOrNone) {
    const Operation ops[] = {
        {"power-up", {"PowerUpHeal"}, ShopOn("ButtonShopPowerUps", "ButtonShopPowerUpHeal"), "ButtonBuy", false},
        {"weapon", {"Weapon0"}, ShopOn("ButtonShopWeapons", "ButtonShopWeapon0"), "ButtonBuy", false},
        {"outfit", {"Outfit2", "UsingOutfit"}, ShopOn("ButtonShopOutfits", "ButtonShopOutfit2"), "ButtonBuy", false},
    };
    for (const Operation& op : ops) {
        SCOPED_TRACE(op.name);
        Check(op, [](PreferenceStore& s) {
            s.SetInt("UserCoin", 1000);
            s.SetInt("Outfit0", 0);
        });
    }
}

TEST_F(KilledAtEveryWrite, AnUpgradeIsWholeOrNone) {
    const Operation op{"upgrade", {"Weapon0"}, ShopOn("ButtonShopWeapons", "ButtonShopWeapon0"), "ButtonUpgrade", false};
    Check(op, [](PreferenceStore& s) {
        s.SetInt("UserCoin", 1000);
        s.SetInt("Weapon0", 0);
    });
}

TEST_F(KilledAtEveryWrite, TheDailyRewardPaysOnce) {
    const Operation op{"daily reward",
                       {"DailyRewardDay"},
                       [](const std::function<void(int)>& frames) {
                           Instantiate(LoadPrefab("DailyReward"));
                           frames(90);
                       },
                       "ButtonCollect",
                       true};
    Check(op, [](PreferenceStore& s) { s.SetInt("UserCoin", 1000); });
}

TEST_F(KilledAtEveryWrite, AFinishedMissionPaysOnce) {
    const Operation op{"mission",
                       {"DailyMissionCollect0"},
                       [](const std::function<void(int)>& frames) {
                           GameObject* copy = Instantiate(LoadPrefab("DailyMissions"));
                           frames(1);
                           copy->GetComponent<DailyMissionUI>()->ShowPanel();
                           frames(20);
                       },
                       "ButtonMission0",
                       true};
    Check(op, [](PreferenceStore& s) {
        s.SetInt("UserCoin", 1000);
        // Today's missions as the day's first start drew them, slot 0 finished.
        s.SetString("MissionDay", "30:1:2031");
        for (int slot = 0; slot < 3; ++slot) {
            s.SetInt("DailyMissionType" + std::to_string(slot), slot);
            s.SetFloat("DailyMissionAmount" + std::to_string(slot), 20);
            s.SetFloat("DailyMissionProgress" + std::to_string(slot), slot == 0 ? 20 : 0);
            s.SetInt("DailyMissionCollect" + std::to_string(slot), 0);
        }
    });
}

}  // namespace
}  // namespace rb::test
