// The report's frame-time figures from a fixed histogram, against the exact figures of the times
// themselves, on shapes that frame times take.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "app/frame_times.h"
#include "support/support.h"

namespace rb::test {
namespace {

double Exact(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(std::llround(q * static_cast<double>(v.size() - 1)))];
}

TEST(FrameTimes, MedianAndP99AreWithinOnePercentOfTheExactFigures) {
    std::mt19937_64 rng(7);
    struct Shape {
        const char* name;
        std::function<double()> draw;
    };
    std::lognormal_distribution<double> steady(std::log(900.0), 0.3);
    std::uniform_real_distribution<double> flat(50, 20000), unit(0, 1);
    std::exponential_distribution<double> tail(1 / 400.0);
    std::bernoulli_distribution hitch(0.02);
    std::normal_distribution<double> slow(33000, 2000);
    const Shape shapes[] = {
        {"steady frames", [&] { return steady(rng); }},
        {"flat", [&] { return flat(rng); }},
        {"long tail", [&] { return 100 + tail(rng); }},
        {"an empty scene's frames", [&] { return steady(rng) / 1500; }},
        // 2% hitches: p99 sits among them, the median among the fast frames.
        {"hitches", [&] { return hitch(rng) ? slow(rng) : steady(rng); }},
        // 1% below the lowest bucket, 2% above the highest: p99 is the stuck frames' time.
        {"out of range", [&] {
             double r = unit(rng);
             return r < 0.01 ? 0.002 : r < 0.03 ? 3e8 : steady(rng);
         }},
    };
    for (const Shape& s : shapes) {
        FrameTimes h;
        std::vector<double> all;
        for (int i = 0; i < 200000; ++i) {
            double us = s.draw();
            h.Add(us);
            all.push_back(us);
        }
        EXPECT_EQ(h.count(), all.size());
        EXPECT_EQ(h.max(), *std::max_element(all.begin(), all.end())) << s.name;
        for (double q : {0.5, 0.99}) EXPECT_NEAR(h.Quantile(q), Exact(all, q), 0.0101 * Exact(all, q)) << s.name << " q " << q;
    }
}

TEST(FrameTimes, FewTimesAreReportedAsTheyAre) {
    FrameTimes none;
    EXPECT_EQ(none.Quantile(0.5), 0);
    EXPECT_EQ(none.max(), 0);

    FrameTimes one;
    one.Add(1234.5);
    EXPECT_EQ(one.Quantile(0.5), 1234.5);  // the bucket's middle is held inside the times seen
    EXPECT_EQ(one.Quantile(0.99), 1234.5);

    FrameTimes same;
    for (int i = 0; i < 1000; ++i) same.Add(16666);
    EXPECT_EQ(same.Quantile(0.5), 16666);

    FrameTimes odd;  // a clock that went backwards or a NaN counts as a zero-length frame
    odd.Add(-3);
    odd.Add(std::nan(""));
    odd.Add(500);
    EXPECT_EQ(odd.count(), 3u);
    EXPECT_EQ(odd.Quantile(0.5), 0);
    EXPECT_EQ(odd.max(), 500);
}

}  // namespace
}  // namespace rb::test
