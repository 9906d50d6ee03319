// Stored dates and number lists read back from the preference store. The first byte picks how many
// fields are asked for and the date's field order; the rest is the stored text. Besides no fault: a
// split gives exactly the fields asked for, a parsed date is a calendar day, and writing it again
// reads back the same day.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "progress/stored_date.h"

namespace {

// The game asks for up to six fields (a date and a count or two); a few more cover the limit.
constexpr int kMaxFields = 8;

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int count = data[0] % kMaxFields + 1;
    const rb::DateOrder order = (data[0] / kMaxFields) % 2 ? rb::DateOrder::DayFirst : rb::DateOrder::YearFirst;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    if (auto fields = rb::SplitStoredFields(text, count)) Check(static_cast<int>(fields->size()) == count);

    if (auto date = rb::ParseStoredDate(text, order)) {
        Check(date->IsValid());
        auto again = rb::ParseStoredDate(rb::FormatStoredDate(*date, order), order);
        Check(again && *again == *date);
    }
    return 0;
}
