// Dates stored as text: decimal integers without leading zeros joined by ':' (no time of day).
// Each key keeps its own field order: year first for the daily reward, day first for the missions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date.h"

namespace rb {

enum class DateOrder { YearFirst, DayFirst };

std::string FormatStoredDate(Date date, DateOrder order);
// The first `count` ':'-separated fields as 32-bit decimal integers (an optional sign, then
// digits); null when the text has fewer fields or one of them is not such an integer.
std::optional<std::vector<int>> SplitStoredFields(std::string_view text, int count);
// The date in the first three fields; null when they do not split or name no calendar day.
std::optional<Date> ParseStoredDate(std::string_view text, DateOrder order);

}  // namespace rb
