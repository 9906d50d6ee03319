// Calendar dates of the system clock's local time zone (no time of day).
#pragma once

#include <compare>

namespace rb {

struct Date {
    int year = 1970;
    int month = 1;  // 1–12
    int day = 1;    // 1–31

    auto operator<=>(const Date&) const = default;
    // A real calendar day (leap years included), years 1 to 9999.
    bool IsValid() const;
    // Today in the local time zone.
    static Date Today();
};

}  // namespace rb
