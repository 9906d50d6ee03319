// The debug log from several threads at once (the services' continuations log from theirs): every
// line reaches the sink whole, one at a time, and every warning is counted.
#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/debug.h"
#include "support/support.h"

namespace rb::test {
namespace {

TEST(DebugLog, ThreadsLogAtOnceWithoutLosingOrTearingALine) {
    constexpr int kThreads = 4, kLines = 500;
    std::vector<std::string> lines;
    int inside = 0, mostInside = 0;
    Debug::SetQuiet(true);
    // Not thread-safe by itself: the log must hand it one line at a time.
    Debug::SetSink([&](LogKind kind, std::string_view line) {
        mostInside = std::max(mostInside, ++inside);
        lines.emplace_back(std::string(kind == LogKind::Line ? "" : "!") + std::string(line));
        --inside;
    });
    const int warningsBefore = Debug::warningCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                const std::string line = "thread " + std::to_string(t) + " line " + std::to_string(i);
                if (i % 5 == 0) Debug::LogWarning(line);
                else Debug::Log(line);
            }
        });
    for (auto& th : threads) th.join();
    Debug::SetSink(nullptr);
    Debug::SetQuiet(false);

    EXPECT_EQ(mostInside, 1);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    EXPECT_EQ(Debug::warningCount() - warningsBefore, kThreads * kLines / 5);
    // Each thread's lines arrive whole and in its own order.
    std::vector<int> next(kThreads, 0);
    for (const std::string& l : lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(l.c_str() + (l[0] == '!' ? 1 : 0), "thread %d line %d", &t, &i), 2) << l;
        ASSERT_TRUE(t >= 0 && t < kThreads) << l;
        EXPECT_EQ(i, next[t]++) << l;
        EXPECT_EQ(l[0] == '!', i % 5 == 0) << l;
    }
}

}  // namespace
}  // namespace rb::test
