#include "engine/prefs/local_date.h"

#include <cmath>
#include <ctime>

namespace rb {

namespace {
// The first and the last second the text can show (0001-01-01 and 9999-12-31 in UTC); a day's
// margin either way keeps every time zone's local years within four digits.
constexpr double kFirstSecond = -62135596800.0 + 86400, kLastSecond = 253402300799.0 - 86400;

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

std::string LocalTimeText(double epochSeconds) {
    const char* unknown = "an unknown time";
    if (!std::isfinite(epochSeconds) || epochSeconds < kFirstSecond || epochSeconds > kLastSecond) return unknown;
    const std::time_t t = static_cast<std::time_t>(std::floor(epochSeconds));
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return unknown;
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

}  // namespace rb
