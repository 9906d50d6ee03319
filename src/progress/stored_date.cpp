/*
 * Turns dates into colon-joined text and back. Parsing splits the text into integers, places them
 * by the caller's order and then checks the calendar, so reader and writer must pass the same
 * DateOrder.
 */
#include "progress/stored_date.h"

#include <charconv>

namespace rb {

std::string FormatStoredDate(Date d, DateOrder order) {
    auto f = [](int a, int b, int c) { return std::to_string(a) + ":" + std::to_string(b) + ":" + std::to_string(c); };
    return order == DateOrder::YearFirst ? f(d.year, d.month, d.day) : f(d.day, d.month, d.year);
}

std::optional<std::vector<int>> SplitStoredFields(std::string_view text, int count) {
    std::vector<int> out;
    std::size_t start = 0;
    while (static_cast<int>(out.size()) < count) {
        // Only a field without a closing ':' moves start past the end: "1:2" stops here at the
        // third field, while "1:2:" goes on to an empty one, refused below.
        if (start > text.size()) return std::nullopt;
        std::size_t end = text.find(':', start);
        std::string_view field = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // from_chars takes no '+'; a written date never carries one, but a sign is still a number.
        if (field.size() > 1 && field[0] == '+' && field[1] >= '0' && field[1] <= '9') field.remove_prefix(1);
        int value = 0;
        auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
        // The ptr test refuses leftovers, as in "12a"; ec refuses values too large for int.
        if (field.empty() || ec != std::errc() || ptr != field.data() + field.size()) return std::nullopt;
        out.push_back(value);
        if (end == std::string_view::npos) start = text.size() + 1;
        else start = end + 1;
    }
    // Text after the last requested field is ignored: "1990:1:1:0" with count 3 gives 1990, 1, 1.
    return out;
}

std::optional<Date> ParseStoredDate(std::string_view text, DateOrder order) {
    auto f = SplitStoredFields(text, 3);
    if (!f) return std::nullopt;
    Date d = order == DateOrder::YearFirst ? Date{(*f)[0], (*f)[1], (*f)[2]} : Date{(*f)[2], (*f)[1], (*f)[0]};
    if (!d.IsValid()) return std::nullopt;
    return d;
}

}  // namespace rb
