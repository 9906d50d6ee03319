// Analytics events as JSON lines in the data folder, a folder it cannot write to, the dependency
// check's hand-over at the frame point, and the simulated social SDK's start-up.
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "engine/services/analytics_service.h"
#include "engine/services/social_service.h"
#include "platform/analytics.h"
#include "platform/social.h"
#include "support/support.h"

namespace rb::test {
namespace {

// Drives the analytics and social SDK calls the way a game would and checks what comes out: lines
// in the event file, debug-log lines, warnings and callbacks. Frames is the clock here: it moves
// the game time on, and queued answers arrive while it runs, so the tests check state both before
// and after a call to it. The analytics tests share a fixture that gives each one a temporary
// folder and closes the service at the end. Lines parses without exceptions, so a malformed line
// becomes a discarded value that the is_object check then reports.
std::vector<nlohmann::json> Lines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

class AnalyticsTest : public World {
protected:
    void TearDown() override {
        // The service closes while its folder still exists: data is a member, so it is destroyed
        // only after TearDown has returned.
        AnalyticsService::Close();
        World::TearDown();
    }
    TempDir data;
};

TEST_F(AnalyticsTest, EventsAreJsonLinesWithTheirParametersAndClocks) {
    AnalyticsService::Open(data.path);
    // Reading the wall clock on both sides of the calls bounds each wall_time without knowing the
    // exact moment; the checks below allow one second of slack each way.
    const double before = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    Analytics::LogEvent(Analytics::kEventAppOpen);
    // Thirty frames at a sixtieth of a second give the 0.5 expected as the second event's
    // game_time, while the first stays at 0.
    Frames(30);
    Analytics::LogEvent("player_data", "enemies_killed", "killed_3");
    // Text as the game may hand it: quotes, a line break, a byte that is not UTF-8.
    Analytics::LogEvent("player_share_game", "note", "say \"hi\"\nbye \xff");
    // An event without a name is warned about and writes no line, so four calls leave three lines.
    Analytics::LogEvent("");
    const double after = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();

    std::vector<nlohmann::json> lines = Lines(data / AnalyticsService::kFileName);
    ASSERT_EQ(lines.size(), 3u) << ReadFile(data / AnalyticsService::kFileName);
    const std::vector<std::string> keys = {"event", "params", "game_time", "wall_time"};
    for (auto& l : lines) {
        ASSERT_TRUE(l.is_object()) << "every line is JSON of its own";
        std::vector<std::string> got;
        for (auto& [k, v] : l.items()) got.push_back(k);
        // The same count together with the presence of each key means exactly these four keys, in
        // whatever order they were written.
        EXPECT_EQ(got.size(), keys.size());
        for (const std::string& k : keys) EXPECT_TRUE(l.contains(k)) << k;
        EXPECT_TRUE(l["params"].is_object());
        EXPECT_GE(l["wall_time"].get<double>(), before - 1);
        EXPECT_LE(l["wall_time"].get<double>(), after + 1);
    }
    EXPECT_EQ(lines[0]["event"], "app_open");
    EXPECT_TRUE(lines[0]["params"].empty());
    EXPECT_DOUBLE_EQ(lines[0]["game_time"].get<double>(), 0);
    EXPECT_EQ(lines[1]["event"], "player_data");
    EXPECT_EQ(lines[1]["params"], nlohmann::json({{"enemies_killed", "killed_3"}}));
    EXPECT_NEAR(lines[1]["game_time"].get<double>(), 0.5, 1e-6);
    // The lone byte 0xFF comes back as U+FFFD, which is EF BF BD in UTF-8. The quotes and the line
    // break survive because JSON escapes them within the one line.
    EXPECT_EQ(lines[2]["params"]["note"], "say \"hi\"\nbye \xef\xbf\xbd");
    EXPECT_TRUE(log->Warned("an event without a name"));
}

TEST_F(AnalyticsTest, AFileItCannotWriteWarnsOnceAndTheGameGoesOn) {
    fs::create_directories(data / AnalyticsService::kFileName);  // a folder where the file should be
    AnalyticsService::Open(data.path);
    std::vector<std::string> lines;
    // The sink holds references to local variables, so it has to be removed before they go out of
    // scope. It files the warnings itself, which lets the test count them apart from plain lines.
    Debug::SetSink([&](LogKind k, std::string_view line) {
        if (k == LogKind::Line) lines.emplace_back(line);
        else log->warnings.emplace_back(line);
    });
    for (int i = 0; i < 3; ++i) Analytics::LogEvent("player_data", "enemies_killed", "killed_" + std::to_string(i));
    Debug::SetSink(nullptr);
    ASSERT_EQ(log->warnings.size(), 1u);
    EXPECT_NE(log->warnings[0].find("analytics: cannot write"), std::string::npos) << log->warnings[0];
    EXPECT_NE(log->warnings[0].find("events go to the log only"), std::string::npos) << log->warnings[0];
    ASSERT_EQ(lines.size(), 3u) << "every event still reaches the debug log";
    EXPECT_EQ(lines[2], "analytics: player_data enemies_killed=killed_2");
}

TEST_F(AnalyticsTest, TheDependencyCheckAnswersAtTheNextFrameOnTheServiceThread) {
    std::atomic<int> calls{0};
    // It starts at a value the check is not expected to give, so Available can only have come from
    // the callback.
    std::atomic<DependencyStatus> status{DependencyStatus::UnavailableOther};
    std::thread::id thread;
    Analytics::CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        // The thread id is not atomic. It is written before the atomic increment of calls, and the
        // main thread reads it only after seeing the count at 1, so the two do not race.
        thread = std::this_thread::get_id();
        status = s;
        ++calls;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 0) << "nothing answers between frames";
    Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(status, DependencyStatus::Available);
    EXPECT_NE(thread, std::this_thread::get_id());
    Frames(3);
    EXPECT_EQ(calls, 1);
}

class SocialTest : public World {};

TEST_F(SocialTest, ItInitialisesAtTheNextFrameStartOnTheMainThread) {
    std::vector<std::string> calls;
    std::thread::id thread;
    EXPECT_FALSE(SocialSdk::IsInitialized());
    SocialSdk::ActivateApp();
    EXPECT_TRUE(log->Warned("ActivateApp before the SDK was initialised"));
    SocialSdk::Init(
        [&] {
            thread = std::this_thread::get_id();
            // Recording the flag from inside the callback shows that it is already set when the
            // callback runs.
            calls.push_back(SocialSdk::IsInitialized() ? "init, initialised" : "init, not initialised");
        },
        [&](bool shown) { calls.push_back(shown ? "shown" : "hidden"); });
    EXPECT_FALSE(SocialSdk::IsInitialized());
    Frames(1);
    EXPECT_TRUE(SocialSdk::IsInitialized());
    EXPECT_EQ(thread, std::this_thread::get_id());
    SocialService::HideGame(false);
    // Both requests are made before a frame runs, and both are delivered in order: the second does
    // not replace the first.
    SocialService::HideGame(true);
    EXPECT_EQ(calls.size(), 1u) << "the SDK's interface comes and goes at a frame's start";
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"init, initialised", "hidden", "shown"}));
    // The warning from the early ActivateApp is still in the list and would fail the check below.
    log->warnings.clear();
    SocialSdk::ActivateApp();
    EXPECT_TRUE(log->warnings.empty());
    Runtime::Get().Reset();
    EXPECT_FALSE(SocialSdk::IsInitialized()) << "a wiped world starts the SDK afresh";
}

}  // namespace
}  // namespace rb::test
