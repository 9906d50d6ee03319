// The stored player data: defaults of a fresh installation, flags, events, the weapon choice and
// the two date formats.
#include "progress/persisten_data.h"

#include <limits>

#include "platform/prefs.h"
#include "platform/text.h"
#include "progress/stored_keys.h"
#include "support/store.h"

namespace rb::test {
namespace {

using rb::PersistenData;
namespace stored = rb::stored;

using StoredData = StoreTest;

// Each value here is what a getter returns when its key is absent. Where 0 is a real value, "none"
// has to be something else: id 0 is a weapon and level 0 means owned, so the weapon in use and the
// item levels default to -1. Changing a default changes what players without that key get.
TEST_F(StoredData, AFreshInstallationReadsEveryDefault) {
    EXPECT_EQ(PersistenData::Coin(), 0);
    EXPECT_EQ(PersistenData::Life(), 5);
    EXPECT_FALSE(PersistenData::TutorialCompleted());
    EXPECT_TRUE(PersistenData::Sound());
    EXPECT_TRUE(PersistenData::Music());
    EXPECT_EQ(PersistenData::Language(), Texts::SystemLanguage()) << "no choice yet: the system's language";
    // This has to follow the read above: a getter that wrote its default back would turn the
    // system's language into a stored choice.
    EXPECT_FALSE(Prefs::HasKey("Language")) << "and it is not stored";
    EXPECT_EQ(PersistenData::UsingOutfit(), 0);
    EXPECT_EQ(PersistenData::UsingWeapon(), -1);
    for (int id : {0, 1, 7, 10}) {
        EXPECT_EQ(PersistenData::GetWeaponLevel(id), -1);
        EXPECT_EQ(PersistenData::GetOutfitLevel(id), -1);
    }
    EXPECT_EQ(PersistenData::DailyRewardDay(), (rb::Date{1990, 1, 1}));
    EXPECT_EQ(PersistenData::DailyRewardProgress(), -1);
    EXPECT_EQ(PersistenData::MissionDay(), (rb::Date{1970, 1, 1}));
    for (const char* p : {"Heal", "Immortal", "Freeze"}) EXPECT_EQ(stored::PowerUpStock.Get(p), 3);
    for (int slot : {0, 1, 6}) {
        EXPECT_EQ(stored::DailyMissionType.Get(slot), 0);
        EXPECT_EQ(stored::DailyMissionAmount.Get(slot), 0.0f);
        EXPECT_EQ(stored::DailyMissionProgress.Get(slot), 0.0f);
        EXPECT_FALSE(stored::DailyMissionCollect.GetFlag(slot));
    }
    EXPECT_EQ(stored::TimeShowAds.Get(), 45.0f);
    EXPECT_EQ(stored::QuickPlayLevel.Get(), 0);
    EXPECT_EQ(stored::LastPlayedGroup.Get(), -1);
    EXPECT_EQ(stored::PlayerRate.Get(), 0);
}

// The flags compare with 1 instead of converting to bool, under which 2 and -1 would read as on.
// The setters are checked through the raw key, with -5 as a fallback that tells a missing key from
// a stored 0 or 1.
TEST_F(StoredData, OnlyAStoredOneReadsAsOn) {
    struct Case {
        int stored;
        bool on;
    };
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        rb::Prefs::SetInt("Sound", c.stored);
        rb::Prefs::SetInt("Music", c.stored);
        rb::Prefs::SetInt("TutorialCompleted", c.stored);
        EXPECT_EQ(PersistenData::Sound(), c.on) << c.stored;
        EXPECT_EQ(PersistenData::Music(), c.on) << c.stored;
        EXPECT_EQ(PersistenData::TutorialCompleted(), c.on) << c.stored;
    }
    PersistenData::SetSound(true);
    EXPECT_EQ(rb::Prefs::GetInt("Sound", -5), 1);
    PersistenData::SetMusic(false);
    EXPECT_EQ(rb::Prefs::GetInt("Music", -5), 0);
}

// Coin listeners get the new balance, not the amount added: 250 and then 0 announce 250 twice.
TEST_F(StoredData, CoinAndMusicChangesWriteThenRaiseTheirEventEvenForTheSameValue) {
    std::vector<int> coins;
    std::vector<bool> music;
    // No balance reads as -1, so finding 250 here later shows that the listener ran.
    int seenInListener = -1;
    auto coinToken = PersistenData::OnCoinChange.Add([&](int v) {
        coins.push_back(v);
        seenInListener = PersistenData::Coin();  // the write is done before listeners run
    });
    auto musicToken = PersistenData::OnMusicChange.Add([&](bool v) { music.push_back(v); });

    PersistenData::AddCoin(250);
    PersistenData::AddCoin(0);
    EXPECT_EQ(coins, (std::vector<int>{250, 250}));
    EXPECT_EQ(seenInListener, 250);
    PersistenData::SetMusic(false);
    EXPECT_EQ(music, (std::vector<bool>{false}));
    PersistenData::SetSound(false);  // no event of its own
    // Still two entries: neither the music nor the sound setter raises the coin event.
    EXPECT_EQ(coins.size(), 2u);

    // The listeners hold references to this test's locals, while the events are static and outlive
    // it. Left registered, they would write to dead variables at the next change.
    PersistenData::OnCoinChange.Remove(coinToken);
    PersistenData::OnMusicChange.Remove(musicToken);
}

TEST_F(StoredData, TheBalanceStopsAtTheTopAndNeverGoesBelowZero) {
    constexpr int kTop = std::numeric_limits<int>::max();
    // This is 100 below the largest int, so adding 1000 would overflow by 900; the sum has to be
    // capped before it wraps to a negative number.
    test::SetBalance(2147483547);
    PersistenData::AddCoin(1000);
    EXPECT_EQ(PersistenData::Coin(), kTop);
    PersistenData::AddCoin(-5);
    EXPECT_EQ(PersistenData::Coin(), kTop) << "a negative amount adds nothing";

    int granted = 0;
    test::SetBalance(100);
    EXPECT_FALSE(PersistenData::SpendCoin(101, [&] { ++granted; }));
    // Taking -1 away would raise the balance from 100 to 101, so a negative price is refused as
    // one coin too many is, and the grant callback does not run.
    EXPECT_FALSE(PersistenData::SpendCoin(-1, [&] { ++granted; }));
    EXPECT_EQ(granted, 0) << "nothing bought, nothing granted";
    // The price may equal the balance: 100 of 100 is paid and leaves 0.
    EXPECT_TRUE(PersistenData::SpendCoin(100, [&] { ++granted; }));
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(PersistenData::Coin(), 0);

    // A negative balance was not written by this game: it reads as none, with one warning.
    rb::Prefs::SetInt("UserCoin", -2147474506);
    EXPECT_EQ(PersistenData::Coin(), 0);
    EXPECT_FALSE(PersistenData::SpendCoin(1));
    PersistenData::AddCoin(10);
    // The sum starts from the 0 that was read, not from the stored negative number, and the write
    // puts a valid balance back under the key.
    EXPECT_EQ(PersistenData::Coin(), 10);
    // The count covers the whole test, so the capped and refused amounts above must not warn
    // either.
    EXPECT_EQ(log->warnings.size(), 1u) << ::testing::PrintToString(log->warnings);
}

// A value out of range gives the default, not the nearest bound: a stock of -3 reads as 3, and a
// huge weapon level as not owned instead of as the top level. The second pass repeats the four
// reads and must add no warning.
TEST_F(StoredData, StoredValuesOutOfTheirRangeReadAsTheirDefaults) {
    rb::Prefs::SetInt("Weapon0", std::numeric_limits<int>::max());
    rb::Prefs::SetInt("QuickPlayLevel", -100);
    rb::Prefs::SetInt("PowerUpHeal", -3);
    rb::Prefs::SetInt("UsingWeapon", -7);
    for (int read = 0; read < 2; ++read) {
        EXPECT_EQ(PersistenData::GetWeaponLevel(0), -1) << "not owned";
        EXPECT_EQ(stored::QuickPlayLevel.Get(), 0);
        EXPECT_EQ(stored::PowerUpStock.Get("Heal"), 3);
        EXPECT_EQ(PersistenData::UsingWeapon(), -1);
    }
    EXPECT_EQ(log->warnings.size(), 4u) << "one a key: " << ::testing::PrintToString(log->warnings);
    // The highest level upgrades can reach, and the top of the stock, still read as stored.
    rb::Prefs::SetInt("Weapon0", stored::kMaxWeaponLevel);
    // The upper bound is inclusive, and a key that was warned about reads normally once it holds a
    // valid value.
    EXPECT_EQ(PersistenData::GetWeaponLevel(0), stored::kMaxWeaponLevel);
}

TEST_F(StoredData, LifeAndLanguageAnnounceTheirChanges) {
    std::vector<int> lives, languages;
    auto a = PersistenData::OnLifeChange.Add([&](int v) { lives.push_back(v); });
    auto b = PersistenData::OnLanguageChange.Add([&](int v) { languages.push_back(v); });
    PersistenData::SetLife(4);
    PersistenData::SetLanguage(2);
    EXPECT_EQ(lives, std::vector<int>{4});
    EXPECT_EQ(languages, std::vector<int>{2});
    EXPECT_EQ(PersistenData::Life(), 4);
    EXPECT_EQ(PersistenData::Language(), 2);
    PersistenData::OnLifeChange.Remove(a);
    PersistenData::OnLanguageChange.Remove(b);
}

// Owning a weapon means a stored level of 0 or more, so the level 0 set here is enough to choose
// it.
TEST_F(StoredData, OnlyAnOwnedWeaponCanBeChosen) {
    PersistenData::SetWeaponLevel(3, 0);
    PersistenData::UseWeapon(3);
    EXPECT_EQ(PersistenData::UsingWeapon(), 3);
    PersistenData::UseWeapon(5);  // not owned: the choice stays
    EXPECT_EQ(PersistenData::UsingWeapon(), 3);
    // Getting the fallback 99 back shows the key is absent; a stored -1 would look just as unowned
    // through the level getter.
    EXPECT_EQ(rb::Prefs::GetInt("Weapon5", 99), 99);  // and nothing is written for it
    PersistenData::SetWeaponLevel(5, 4);
    PersistenData::UseWeapon(5);
    EXPECT_EQ(PersistenData::UsingWeapon(), 5);
    // -1 stands for no weapon and skips the ownership check.
    PersistenData::UseWeapon(-1);
    EXPECT_EQ(PersistenData::UsingWeapon(), -1);
}

// Written through the setters and read back by raw key, this fixes the names in the store: under a
// changed prefix or a padded number, levels already saved would read as not owned.
TEST_F(StoredData, PerItemKeysAreThePrefixAndTheDecimalId) {
    PersistenData::SetWeaponLevel(7, 2);
    PersistenData::SetOutfitLevel(12, 0);
    EXPECT_EQ(rb::Prefs::GetInt("Weapon7", -9), 2);
    EXPECT_EQ(rb::Prefs::GetInt("Outfit12", -9), 0);
    EXPECT_EQ(PersistenData::GetWeaponLevel(7), 2);
    EXPECT_EQ(PersistenData::GetOutfitLevel(12), 0);
}

TEST_F(StoredData, TheDailyRewardRecordIsYearFirst) {
    // Saving takes only the progress and adds today's date itself, so the day is pinned first.
    rb::PinToday(rb::Date{2024, 3, 9});
    PersistenData::SaveRewardProgress(4);
    EXPECT_EQ(rb::Prefs::GetString("DailyRewardDay", ""), "2024:3:9:4");
    EXPECT_EQ(PersistenData::DailyRewardDay(), (rb::Date{2024, 3, 9}));
    EXPECT_EQ(PersistenData::DailyRewardProgress(), 4);
}

TEST_F(StoredData, TheMissionDayIsDayFirst) {
    PersistenData::SetMissionDay(rb::Date{2024, 3, 9});
    EXPECT_EQ(rb::Prefs::GetString("MissionDay", ""), "9:3:2024");
    EXPECT_EQ(PersistenData::MissionDay(), (rb::Date{2024, 3, 9}));
    // 31 cannot be a month, so a reader that swapped day and month would fail here.
    rb::Prefs::SetString("MissionDay", "31:12:1999");
    EXPECT_EQ(PersistenData::MissionDay(), (rb::Date{1999, 12, 31}));
}

TEST_F(StoredData, ADateTextThatDoesNotSplitReadsAsTheDefaultWithAWarning) {
    struct Case {
        const char* text;
        rb::Date day;
        int progress;
        int warnings;  // the day and the progress read the same text: one warning for both
    };
    const rb::Date defaultDay{1990, 1, 1};
    // Splitting and checking the date are separate steps. "2024:13:9:4" splits into four numbers,
    // so its progress 4 survives although the day falls back; "2024:x:9:4" does not split, and
    // both fall back.
    const Case cases[] = {
        {"2024:3:9:4", {2024, 3, 9}, 4, 0},
        {"2024:3:9:4:extra", {2024, 3, 9}, 4, 0},  // later fields are not read
        {"2024:3:9", {2024, 3, 9}, -1, 1},         // no progress field
        {"2024:3", defaultDay, -1, 1},
        {"", defaultDay, -1, 1},
        {"garbage", defaultDay, -1, 1},
        {"2024:x:9:4", defaultDay, -1, 1},
        {"2024::9:4", defaultDay, -1, 1},
        {"2024:13:9:4", defaultDay, 4, 1},        // no such month
        {"2023:2:29:1", defaultDay, 1, 1},        // no such day
        {"2024:2:29:1", {2024, 2, 29}, 1, 0},     // a leap day
        {"99999999999:1:1:0", defaultDay, -1, 1}, // not a 32-bit field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rb::Prefs::SetString("DailyRewardDay", c.text);
        // Cleared after the write, so that the count belongs to this text alone. All cases share
        // one key, so a new bad text must be warned about even though an earlier one already was.
        log->warnings.clear();
        for (int again = 0; again < 3; ++again) {  // read every frame by the calendar: said once
            EXPECT_EQ(PersistenData::DailyRewardDay(), c.day);
            EXPECT_EQ(PersistenData::DailyRewardProgress(), c.progress);
        }
        EXPECT_EQ(static_cast<int>(log->warnings.size()), c.warnings);
    }
    log->warnings.clear();
    log->errors.clear();
    // Read day first, this is day 2024 of month 3, which does not exist.
    rb::Prefs::SetString("MissionDay", "2024:3:9");  // year first where day first belongs
    EXPECT_EQ(PersistenData::MissionDay(), (rb::Date{1970, 1, 1}));
    EXPECT_TRUE(log->Warned("MissionDay"));
}

// A damaged store can hold megabytes in a date: the warning quotes the start of it, once.
TEST_F(StoredData, AHugeBadDateIsQuotedShortlyAndOnce) {
    // 7 characters, 10485760 nines and 2 control characters make the 10485769 bytes the warning
    // reports.
    const std::string huge = "2024:3:" + std::string(10u << 20, '9') + "\n\x01";
    for (const char* key : {"DailyRewardDay", "MissionDay"}) rb::Prefs::SetString(key, huge);
    log->warnings.clear();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PersistenData::DailyRewardDay(), (rb::Date{1990, 1, 1}));
        EXPECT_EQ(PersistenData::DailyRewardProgress(), -1);
        EXPECT_EQ(PersistenData::MissionDay(), (rb::Date{1970, 1, 1}));
    }
    // One warning for each key over nine reads: the reward's day and progress share theirs.
    ASSERT_EQ(log->warnings.size(), 2u);
    for (const std::string& w : log->warnings) {
        EXPECT_LT(w.size(), 200u) << w.substr(0, 300);
        // The quote stops after 40 characters, the 7 of the prefix and 33 nines, followed by the
        // full size.
        EXPECT_NE(w.find("holds \"2024:3:" + std::string(33, '9') + "\"... (10485769 bytes)"), std::string::npos) << w;
    }
    // Control characters within the quoted start are shown, not written out.
    rb::Prefs::SetString("MissionDay", "1:\n2:\x1b[31m");
    log->warnings.clear();
    // Called only for its warning. Written out raw, the newline would split the log line and the
    // escape sequence would colour a terminal.
    PersistenData::MissionDay();
    ASSERT_EQ(log->warnings.size(), 1u);
    EXPECT_NE(log->warnings[0].find("holds \"1:\\x0A2:\\x1B[31m\""), std::string::npos) << log->warnings[0];
}

}  // namespace
}  // namespace rb::test
