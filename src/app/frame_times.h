// Frame times of a run of any length, kept in a fixed number of log-spaced buckets: memory stays
// flat over a ten-hour run, and the report's median and p99 land within 1% of the exact figures.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace rb {

class FrameTimes {
public:
    // 10 ns: an empty scene's frame takes well under a microsecond; shorter ones share the bottom bucket.
    static constexpr double kLowestUs = 0.01;
    static constexpr int kDecades = 10;  // up to 100 s; a frame stuck longer lands in the top bucket
    // 10^(1/116) is a ratio of 1.020 from one bucket to the next, so a bucket's middle is within
    // 1% of every time in it.
    static constexpr int kPerDecade = 116;
    static constexpr int kBuckets = kDecades * kPerDecade + 2;  // with one below and one above the range

    void Add(double us) {
        if (!(us >= 0)) us = 0;  // NaN too
        counts_[static_cast<std::size_t>(Bucket(us))] += 1;
        if (count_ == 0 || us < min_) min_ = us;
        if (count_ == 0 || us > max_) max_ = us;
        ++count_;
    }

    std::uint64_t count() const { return count_; }
    double max() const { return max_; }
    double min() const { return min_; }

    // The time at rank round(q * (count - 1)) of the sorted times, as the middle of its bucket
    // (never outside the smallest and largest time seen); 0 without times.
    double Quantile(double q) const {
        if (count_ == 0) return 0;
        q = std::clamp(q, 0.0, 1.0);
        const auto rank = static_cast<std::uint64_t>(std::llround(q * static_cast<double>(count_ - 1)));
        std::uint64_t below = 0;
        for (int b = 0; b < kBuckets; ++b) {
            below += counts_[static_cast<std::size_t>(b)];
            if (below > rank) return std::clamp(Middle(b), min_, max_);
        }
        return max_;
    }

private:
    static int Bucket(double us) {
        if (us < kLowestUs) return 0;
        double steps = std::floor(std::log10(us / kLowestUs) * kPerDecade);
        return steps >= kDecades * kPerDecade ? kBuckets - 1 : 1 + static_cast<int>(steps);
    }
    double Middle(int b) const {
        if (b == 0) return min_;
        if (b == kBuckets - 1) return max_;
        return kLowestUs * std::pow(10.0, (b - 1 + 0.5) / kPerDecade);
    }

    std::array<std::uint64_t, kBuckets> counts_{};
    std::uint64_t count_ = 0;
    double min_ = 0, max_ = 0;
};

}  // namespace rb
