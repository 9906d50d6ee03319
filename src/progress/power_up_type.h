// The three power-ups; the names are part of their stored keys ("PowerUpHeal").
#pragma once

#include <cstdint>

#include "platform/reflect.h"

namespace rb {

enum class PowerUpType : std::int32_t { Heal = 0, Immortal = 1, Freeze = 2 };
RB_ENUM_NAMES(PowerUpType, "Heal", "Immortal", "Freeze")

}  // namespace rb
