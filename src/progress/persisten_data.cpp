/*
 * Turns calls for coins, lives, settings, equipment and dates into reads and writes of the typed
 * keys in stored_keys.h, keeping no copy of a value here. Coin changes funnel through one private
 * step that groups the balance and the caller's own writes into a single transaction and then
 * raises the event. Date and progress texts are parsed on each read by two helpers, which swap in
 * the key's default when the text is malformed. The only state kept here is the record of warnings
 * already given.
 */
#include "progress/persisten_data.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

#include "platform/debug.h"
#include "platform/text.h"
#include "progress/stored_date.h"
#include "progress/stored_keys.h"

namespace rb {

namespace {

// A stored text in a warning: enough to recognise it, never the whole of a damaged one.
constexpr std::size_t kQuotedBytes = 40;

std::string Quoted(std::string_view text) {
    // The cut moves back while it points at a UTF-8 continuation byte: with a three-byte character
    // at offsets 39 to 41, it goes from 40 to 39 and drops that character whole. A text of 40
    // bytes or fewer is kept entire.
    std::size_t cut = std::min(text.size(), kQuotedBytes);
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    std::string out = "\"";
    // Reading bytes as unsigned keeps those from 0x80 up out of the control-character test, so
    // UTF-8 text passes through unescaped.
    for (unsigned char c : text.substr(0, cut)) {
        if (c < 0x20 || c == 0x7f) out += Format("\\x%02X", c);
        else out += static_cast<char>(c);
    }
    out += '"';
    if (cut < text.size()) out += Format("... (%zu bytes)", text.size());
    return out;
}

// Several readers parse the same stored text (the reward's day and its progress) and read it again
// and again: a bad one is said once, until the key holds another text.
void WarnOnce(const stored::TextKey& key, std::string_view text, const char* shape, std::string_view fallback) {
    static std::map<std::string, std::size_t, std::less<>> said;  // key → hash of the text warned about
    const std::size_t hash = std::hash<std::string_view>{}(text);
    auto it = said.find(key.name);
    if (it != said.end() && it->second == hash) return;
    // Only the latest bad text is remembered per key, so going from one bad text to another and
    // back warns three times.
    said[std::string(key.name)] = hash;
    Debug::LogWarning("prefs: \"" + std::string(key.name) + "\" holds " + Quoted(text) + ", not " + shape + "; reading the default " +
                      std::string(fallback));
}

// Only the formats written by this game are expected; anything else reads as the default.
std::vector<int> FieldsOr(const stored::TextKey& key, std::string_view fallbackText, int count, const char* shape) {
    std::string text = Prefs::GetString(key.name, fallbackText);
    if (auto f = SplitStoredFields(text, count)) return *f;
    WarnOnce(key, text, shape, fallbackText);
    // Dereferenced unchecked: the fallback text must itself split into `count` integers.
    return *SplitStoredFields(fallbackText, count);
}

Date DateOr(const stored::TextKey& key, DateOrder order, const char* shape) {
    std::string text = key.Get();
    if (auto d = ParseStoredDate(text, order)) return *d;
    WarnOnce(key, text, shape, key.fallback);
    return *ParseStoredDate(key.fallback, order);
}

}  // namespace

bool PersistenData::TutorialCompleted() { return stored::TutorialCompleted.GetFlag(); }
void PersistenData::SetTutorialCompleted(bool completed) { stored::TutorialCompleted.SetFlag(completed); }

int PersistenData::Coin() { return stored::UserCoin.Get(); }

// The balance is written first, then the caller's writes, both inside the transaction. Listeners
// run after it returns, so a listener that reads Coin() finds the new balance.
void PersistenData::ChangeCoin(int balance, const std::function<void()>& alongside) {
    Prefs::Transaction([&] {
        // Both sides of the write in the log: what a killed run had stored can be checked against it.
        Debug::Log(Format("coins: writing %d", balance));
        stored::UserCoin.Set(balance);
        if (alongside) alongside();
    });
    Prefs::AfterCommit([balance](bool inFile) {
        if (inFile) Debug::Log(Format("coins: stored %d", balance));
        else Debug::Log(Format("coins: %d kept in memory only; the store cannot be written now", balance));
    });
    OnCoinChange.Invoke(balance);
}

void PersistenData::AddCoin(int amount, const std::function<void()>& record) {
    // Summed in 64 bits so the cap can be applied before narrowing: 2147483600 plus 100 gives
    // 2147483700, which is stored as 2147483647.
    long long sum = static_cast<long long>(Coin()) + std::max(amount, 0);
    ChangeCoin(static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max())), record);
}

bool PersistenData::SpendCoin(int price, const std::function<void()>& grant) {
    int balance = Coin();
    // Without the sign test, a negative price would pass the balance test and add coins. A price
    // equal to the balance is accepted and leaves 0.
    if (price < 0 || balance < price) return false;
    ChangeCoin(balance - price, grant);
    return true;
}

int PersistenData::Life() { return stored::UserLife.Get(); }
void PersistenData::SetLife(int lives) {
    stored::UserLife.Set(lives);
    OnLifeChange.Invoke(lives);
}

bool PersistenData::Sound() { return stored::Sound.GetFlag(); }
void PersistenData::SetSound(bool on) { stored::Sound.SetFlag(on); }

bool PersistenData::Music() { return stored::Music.GetFlag(); }
void PersistenData::SetMusic(bool on) {
    stored::Music.SetFlag(on);
    OnMusicChange.Invoke(on);
}

int PersistenData::Language() {
    if (Texts::RunLanguage() >= 0) return Texts::RunLanguage();
    // Presence is tested first because Get() returns 0 for an absent key, the same as a stored
    // choice of 0.
    if (!Prefs::HasKey(stored::Language.name)) return Texts::SystemLanguage();
    return stored::Language.Get();
}
void PersistenData::SetLanguage(int index) {
    stored::Language.Set(index);
    // Only the displayed texts fall back to 0; with -1, both the store and the event still carry
    // -1.
    Texts::SetLanguage(index >= 0 && index < Texts::kLanguages ? index : 0);
    OnLanguageChange.Invoke(index);
}

Date PersistenData::DailyRewardDay() {
    return DateOr(stored::DailyRewardDay, DateOrder::YearFirst, "year:month:day:progress");
}

// Shares its key with DailyRewardDay but needs the fourth field too: "2024:3:9" yields a valid day
// there, yet here reads as -1 with a warning.
int PersistenData::DailyRewardProgress() {
    return FieldsOr(stored::DailyRewardDay, stored::DailyRewardProgressFallback, 4, "year:month:day:progress")[3];
}

void PersistenData::SaveRewardProgress(int saveProg) {
    // Day and progress go into one text and one write, so neither can be stored without the other.
    std::string text = FormatStoredDate(Date::Today(), DateOrder::YearFirst) + ":" + std::to_string(saveProg);
    Debug::Log(text);
    stored::DailyRewardDay.Set(text);
}

int PersistenData::UsingOutfit() { return stored::UsingOutfit.Get(); }
void PersistenData::SetUsingOutfit(int outfitID) { stored::UsingOutfit.Set(outfitID); }
int PersistenData::UsingWeapon() { return stored::UsingWeapon.Get(); }
void PersistenData::SetUsingWeapon(int weaponID) { stored::UsingWeapon.Set(weaponID); }

void PersistenData::UseWeapon(int weaponID) {
    if (weaponID == -1) {
        SetUsingWeapon(-1);
        return;
    }
    // Level 0 counts as owned. SetUsingWeapon itself makes no ownership check, so this is where
    // the rule is kept.
    if (GetWeaponLevel(weaponID) >= 0) SetUsingWeapon(weaponID);
}

int PersistenData::GetWeaponLevel(int id) { return stored::WeaponLevel.Get(id); }
void PersistenData::SetWeaponLevel(int id, int level) { stored::WeaponLevel.Set(id, level); }
int PersistenData::GetOutfitLevel(int id) { return stored::OutfitLevel.Get(id); }
void PersistenData::SetOutfitLevel(int id, int level) { stored::OutfitLevel.Set(id, level); }

Date PersistenData::MissionDay() { return DateOr(stored::MissionDay, DateOrder::DayFirst, "day:month:year"); }
// Must use the same field order as MissionDay(), since the text does not record which order it was
// written in.
void PersistenData::SetMissionDay(Date date) { stored::MissionDay.Set(FormatStoredDate(date, DateOrder::DayFirst)); }

}  // namespace rb
