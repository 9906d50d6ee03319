/*
 * Checks calendar dates and reads the current local one from the system clock, unless a pinned
 * date stands in for it.
 */
#include "engine/prefs/local_date.h"

#include <ctime>

namespace rb {

namespace {
std::optional<Date>& Pinned() {
    static std::optional<Date> pinned;
    return pinned;
}
}  // namespace

void PinToday(std::optional<Date> date) { Pinned() = date; }

bool Date::IsValid() const {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // February gains a day in leap years: 2000 divides by 400 and gets 29, 1900 does not and gets
    // 28.
    int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

Date Date::Today() {
    if (Pinned()) return *Pinned();
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // std::tm counts years from 1900 and months from 0.
    return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace rb
