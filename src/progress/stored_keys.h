// Every key of the player's stored data, with the default read while the key is absent. The names,
// kinds, defaults and text formats bind: a build must read what an earlier build wrote.
//
//   key                          kind     default        written by
//   UserCoin                     integer  0              PersistenData::AddCoin / SpendCoin only
//   UserLife                     integer  5              PersistenData::SetLife
//   TutorialCompleted            flag     0              the tutorial; read by the loader
//   Sound, Music                 flag     1              options
//   Language                     integer  0 (absent: the system's language, not stored) options
//   UsingOutfit                  integer  0              shop (outfit id = catalogue position)
//   UsingWeapon                  integer  -1             backpack / shop (-1: none)
//   Weapon<id>, Outfit<id>       integer  -1             shop: -1 not owned, 0 owned, n upgrades
//   DailyRewardDay               text     see below      daily reward: "year:month:day:progress"
//   PowerUp<Heal|Immortal|Freeze> integer 3              power-up stock
//   MissionDay                   text     "1:1:1970"     daily missions: "day:month:year"
//   DailyMissionType<slot>       integer  0              daily missions
//   DailyMissionAmount<slot>     float    0              daily missions
//   DailyMissionProgress<slot>   float    0              daily missions
//   DailyMissionCollect<slot>    flag     0              daily missions
//   TimeShowAds                  float    45             advert service
//   QuickPlayLevel               integer  0              quick-play session
//   LastPlayedGroup              integer  -1             quick-play session
//   PlayerRate                   integer  0              results screen
//
// Flags are stored as 1 and 0, and only a stored 1 reads as true. Per-item keys are the prefix
// followed by the id in decimal (no leading zeros) or, for power-ups, the PowerUpType name.
// An integer outside its key's range (a negative balance, a level no play can reach) reads as the
// default, with one warning for the key: it was not written by this game.
#pragma once

#include <limits>
#include <string>
#include <string_view>

#include "platform/prefs.h"

namespace rb::stored {

inline constexpr int kIntMin = std::numeric_limits<int>::min();
inline constexpr int kIntMax = std::numeric_limits<int>::max();

struct IntKey {
    std::string_view name;
    int fallback;
    int min = kIntMin, max = kIntMax;
    int Get() const { return Prefs::GetInt(name, fallback, min, max); }
    void Set(int value) const { Prefs::SetInt(name, value); }
    bool GetFlag() const { return Get() == 1; }
    void SetFlag(bool on) const { Set(on ? 1 : 0); }
};

struct FloatKey {
    std::string_view name;
    float fallback;
    float Get() const { return Prefs::GetFloat(name, fallback); }
    void Set(float value) const { Prefs::SetFloat(name, value); }
};

struct TextKey {
    std::string_view name;
    std::string_view fallback;
    std::string Get() const { return Prefs::GetString(name, fallback); }
    void Set(std::string_view value) const { Prefs::SetString(name, value); }
};

// One integer per item: prefix + id, or prefix + name.
struct IntKeyPerItem {
    std::string_view prefix;
    int fallback;
    int min = kIntMin, max = kIntMax;
    std::string Name(int id) const { return std::string(prefix) + std::to_string(id); }
    std::string Name(std::string_view suffix) const { return std::string(prefix) + std::string(suffix); }
    int Get(int id) const { return Prefs::GetInt(Name(id), fallback, min, max); }
    void Set(int id, int value) const { Prefs::SetInt(Name(id), value); }
    int Get(std::string_view suffix) const { return Prefs::GetInt(Name(suffix), fallback, min, max); }
    void Set(std::string_view suffix, int value) const { Prefs::SetInt(Name(suffix), value); }
    bool GetFlag(int id) const { return Get(id) == 1; }
    void SetFlag(int id, bool on) const { Set(id, on ? 1 : 0); }
};

struct FloatKeyPerItem {
    std::string_view prefix;
    float fallback;
    std::string Name(int id) const { return std::string(prefix) + std::to_string(id); }
    float Get(int id) const { return Prefs::GetFloat(Name(id), fallback); }
    void Set(int id, float value) const { Prefs::SetFloat(Name(id), value); }
};

// A weapon's level far past any that coins can pay for (the upgrade price leaves the balance's range
// near level 70), yet low enough that every levelled figure (1.03^level damage, say) stays finite.
inline constexpr int kMaxWeaponLevel = 1000;
// A quick-play level no play reaches (its points target grows 1.05 times a level), below the level
// where that target stops being a finite float (near 1800).
inline constexpr int kMaxQuickPlayLevel = 1000;

inline constexpr IntKey UserCoin{"UserCoin", 0, 0, kIntMax};
inline constexpr IntKey UserLife{"UserLife", 5, 0, kIntMax};
inline constexpr IntKey TutorialCompleted{"TutorialCompleted", 0};
inline constexpr IntKey Sound{"Sound", 1};
inline constexpr IntKey Music{"Music", 1};
inline constexpr IntKey Language{"Language", 0};
inline constexpr IntKey UsingOutfit{"UsingOutfit", 0, 0, kIntMax};
inline constexpr IntKey UsingWeapon{"UsingWeapon", -1, -1, kIntMax};
inline constexpr IntKeyPerItem WeaponLevel{"Weapon", -1, -1, kMaxWeaponLevel};
inline constexpr IntKeyPerItem OutfitLevel{"Outfit", -1, -1, kIntMax};
// The date reads from this default while the key is absent, the progress from the second one, so
// a fresh installation reads as last collected on 1 January 1990 with progress -1.
inline constexpr TextKey DailyRewardDay{"DailyRewardDay", "1990:1:1:0"};
inline constexpr std::string_view DailyRewardProgressFallback = "1990:1:1:-1";
inline constexpr IntKeyPerItem PowerUpStock{"PowerUp", 3, 0, kIntMax};
inline constexpr TextKey MissionDay{"MissionDay", "1:1:1970"};
inline constexpr IntKeyPerItem DailyMissionType{"DailyMissionType", 0};
inline constexpr FloatKeyPerItem DailyMissionAmount{"DailyMissionAmount", 0};
inline constexpr FloatKeyPerItem DailyMissionProgress{"DailyMissionProgress", 0};
inline constexpr IntKeyPerItem DailyMissionCollect{"DailyMissionCollect", 0};
inline constexpr FloatKey TimeShowAds{"TimeShowAds", 45};
inline constexpr IntKey QuickPlayLevel{"QuickPlayLevel", 0, 0, kMaxQuickPlayLevel};
inline constexpr IntKey LastPlayedGroup{"LastPlayedGroup", -1, -1, kIntMax};
inline constexpr IntKey PlayerRate{"PlayerRate", 0};

}  // namespace rb::stored
