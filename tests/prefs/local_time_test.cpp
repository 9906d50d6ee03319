// Moments shown in the local time zone, as the log writes them (a throttled fetch's end, say): the
// zone is the system's, and a number from a damaged record names no moment rather than a wrong one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "platform/date.h"

namespace rb {
namespace {

// Sets the process's time zone for one test and puts the old one back.
class InZone {
public:
    explicit InZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~InZone() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    InZone(const InZone&) = delete;
    InZone& operator=(const InZone&) = delete;

private:
    std::optional<std::string> old_;
};

TEST(LocalTimeText, ShowsTheMomentInTheLocalZoneToTheSecond) {
    struct Case {
        const char* zone;  // POSIX: "<+02>-2" is two hours east of UTC
        double seconds;
        const char* shown;
    };
    const Case cases[] = {
        {"UTC0", 0, "1970-01-01 00:00:00"},
        {"UTC0", 1714572239, "2024-05-01 14:03:59"},
        {"UTC0", 1714572239.97, "2024-05-01 14:03:59"},  // the second it lies in, not the nearest
        {"UTC0", -1.5, "1969-12-31 23:59:58"},
        {"UTC0", 951782400, "2000-02-29 00:00:00"},
        {"<+02>-2", 0, "1970-01-01 02:00:00"},
        {"<-0530>5:30", 1714572239, "2024-05-01 08:33:59"},
        {"UTC0", 253402214399, "9999-12-30 23:59:59"},  // the last it shows
    };
    for (const Case& c : cases) {
        InZone zone(c.zone);
        EXPECT_EQ(LocalTimeText(c.seconds), c.shown) << c.zone << " " << c.seconds;
    }
}

TEST(LocalTimeText, ANumberThatNamesNoMomentSaysSo) {
    InZone zone("UTC0");
    for (double seconds : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e300, -1e300, 253402300800.0, -62135596801.0})
        EXPECT_EQ(LocalTimeText(seconds), "an unknown time") << seconds;
}

}  // namespace
}  // namespace rb
