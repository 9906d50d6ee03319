// Calendar dates of the system clock's local time zone, and moments shown in its local time.
#pragma once

#include <compare>
#include <string>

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

// The moment `epochSeconds` (seconds since 1970-01-01 UTC, fractions dropped) in the local time
// zone, as the log shows it: "2024-05-01 14:03:59". A number that names no moment of the years 1
// to 9999 (from a damaged record, say) reads "an unknown time".
std::string LocalTimeText(double epochSeconds);

}  // namespace rb
