// The kinds of daily mission. The values are stored ("DailyMissionType" + slot) and name the
// kind's picture ("mission" + value), so they never change.
#pragma once

#include <cstdint>

#include "platform/reflect.h"

namespace rb {

enum class MissionType : std::int32_t { Kill = 0, Shoot = 1, Win = 2, DealDamage = 3, Run = 4, PickUpWeapon = 5, Headshot = 6 };
RB_ENUM_NAMES(MissionType, "Kill", "Shoot", "Win", "DealDamage", "Run", "PickUpWeapon", "Headshot")

// How many kinds there are: a day draws each of its missions from a different one.
inline constexpr int kMissionKinds = 7;

// Run progress: each frame, the speed of the player's stickman divided by this.
inline constexpr float kRunSpeedPerUnit = 250;

}  // namespace rb
