// Pins the local date for tests of date-dependent behaviour (daily reward, missions).
#pragma once

#include <optional>

#include "platform/date.h"

namespace rb {

// While set, Date::Today() returns this date; reset with std::nullopt.
void PinToday(std::optional<Date> date);

}  // namespace rb
