// What a shop entry or the shop's detail area shows.
#pragma once

#include <cstdint>

#include "platform/reflect.h"

namespace rb {

enum class ShopItemType : std::int32_t { Outfit = 0, Weapon = 1, PowerUp = 2, SpecialBundle = 3 };
RB_ENUM_NAMES(ShopItemType, "Outfit", "Weapon", "PowerUp", "SpecialBundle")

}  // namespace rb
