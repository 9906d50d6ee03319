// The player's stored data as the game sees it: coins, lives, settings, owned weapons and outfits,
// the chosen weapon and outfit, the tutorial flag and the daily-reward record. A stateless facade:
// every read goes to the store (platform/prefs.h), so two readers never disagree. The keys and
// defaults are in stored_keys.h.
//
// The coin balance changes only through AddCoin and SpendCoin, each one stored operation together
// with what the coins pay for or what paid them, so a process killed at any moment keeps the
// whole of it or none.
//
// Events carry the new value and are raised synchronously after the write, also when the value
// did not change. A listener may read and write stored data, and add or remove listeners.
#pragma once

#include <functional>

#include "platform/date.h"
#include "platform/event.h"

namespace rb {

class PersistenData {
public:
    static bool TutorialCompleted();
    static void SetTutorialCompleted(bool completed);
    // The balance; a stored one below 0 reads as 0, with a warning.
    static int Coin();
    // Adds `amount` to the balance (a negative amount adds nothing; the balance stops at the top
    // of the 32-bit range rather than wrapping) and runs `record`, the writes that say what paid
    // it (a reward's date, a mission's flag), in the same store transaction. Raises OnCoinChange.
    static void AddCoin(int amount, const std::function<void()>& record = {});
    // Takes `price` from the balance when it covers it and runs `grant`, the writes of what it
    // buys, in the same store transaction; false, and nothing runs or changes, when it does not
    // or the price is negative. Raises OnCoinChange.
    static bool SpendCoin(int price, const std::function<void()>& grant = {});
    static int Life();
    static void SetLife(int lives);  // raises OnLifeChange
    static bool Sound();
    static void SetSound(bool on);
    static bool Music();
    static void SetMusic(bool on);  // raises OnMusicChange
    // The language of the texts (0 中文, 1 English, 2 Tiếng Việt): the one given for this run
    // (--language), else the stored choice, else the system's language, which is not stored: a
    // fresh installation follows its system until the player picks a language. A stored index out
    // of range is given as it is, and its texts show in Chinese (the options show the first name).
    static int Language();
    // Stores the choice and shows every text in it from the next frame on; raises OnLanguageChange.
    static void SetLanguage(int index);

    // The daily reward: the date of the last collection and the calendar position collected then.
    // A stored text that does not split into enough integer fields reads as the defaults
    // (1 January 1990, progress -1), with a warning.
    static Date DailyRewardDay();
    static int DailyRewardProgress();
    // Stores today's date with `saveProg` as "year:month:day:progress".
    static void SaveRewardProgress(int saveProg);

    static int UsingOutfit();
    static void SetUsingOutfit(int outfitID);
    static int UsingWeapon();
    static void SetUsingWeapon(int weaponID);
    // Chooses the weapon to carry into matches: -1 for none; a weapon that is not owned leaves
    // the choice as it was.
    static void UseWeapon(int weaponID);

    // -1 not owned, 0 owned at base level, n after n upgrades.
    static int GetWeaponLevel(int id);
    static void SetWeaponLevel(int id, int level);
    // -1 not owned, 0 owned.
    static int GetOutfitLevel(int id);
    static void SetOutfitLevel(int id, int level);

    // The date on which the current daily missions were drawn, stored day first ("9:3:2024");
    // a text that does not split reads as 1 January 1970, with a warning.
    static Date MissionDay();
    static void SetMissionDay(Date date);

    inline static Event<int> OnCoinChange;
    inline static Event<int> OnLifeChange;
    inline static Event<int> OnLanguageChange;
    inline static Event<bool> OnMusicChange;

private:
    static void ChangeCoin(int balance, const std::function<void()>& alongside);
};

}  // namespace rb
