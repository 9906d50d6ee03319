// One daily-mission slot. The slot number and kind live here; the target, the progress and
// whether the reward was collected live in the store under "DailyMission…" + slot, so a mission
// survives a restart within its day.
#pragma once

#include <string>

#include "daily/mission_type.h"
#include "platform/reflect.h"
#include "platform/text.h"

namespace rb {

struct Mission {
    RB_RECORD(Mission)
    int missionOrder = 0;  // the slot, from 0
    MissionType type = MissionType::Kill;

    Mission() = default;
    // A new mission of `type` in slot `missionOrder`: progress 0, a freshly drawn target, not
    // collected, all stored.
    Mission(int missionOrder, MissionType type);
    // The stored mission of that slot.
    explicit Mission(int missionOrder);

    std::string PrefKeyProgress() const;
    std::string PrefKeyCollect() const;
    std::string PrefKeyAmount() const;
    std::string PrefKeyType() const;

    float CurrentProgress() const;
    void SetCurrentProgress(float progress) const;
    float Amount() const;  // the target
    void SetAmount(float amount) const;
    int IntType() const;
    void SetIntType(int type) const;
    bool Collected() const;
    // True is stored only for a finished mission; false always is.
    void SetCollected(bool collected) const;
    // The stored progress has reached the stored target.
    bool IsDone() const;
    // "消灭 18 敌人" and so on; "" for a kind the game does not know.
    std::string Description() const;
    // The same, to show in the player's language.
    LocalText LocalDescription() const;
    // Coins for finishing it: the target times the kind's factor, rounded half to even; 0 for a
    // kind the game does not know, and never below 0.
    int Reward() const;

    // A fresh target for a kind (Random::Range draws: the upper bounds are excluded).
    static float DrawTarget(MissionType type);
    // The kind's description of a target, and its coin reward.
    static std::string DescriptionFor(MissionType type, float target);
    static LocalText LocalDescriptionFor(MissionType type, float target);
    static int RewardFor(MissionType type, float target);
};

// A stored amount as a whole number for the screen: rounded half to even; a value no integer
// holds reads as its nearest end, a value that is not a number as 0.
std::string WholeNumberText(float value);

}  // namespace rb
