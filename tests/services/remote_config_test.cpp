// The remote configuration: the bundled file and a loopback server as its address, values after a
// fetch and an activation, bodies and transfers that fail (the active values stay), throttling,
// the cache, and cancellation. Continuations are met at the frame point, on the service thread.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "engine/services/remote_config_service.h"
#include "engine/services/services_system.h"
#include "platform/analytics.h"
#include "support/http_server.h"
#include "support/support.h"

namespace rb::test {
namespace {

// Far longer than any time-out below: the server keeps these clients waiting until it is destroyed.
constexpr double kNeverAnswers = 120;

// Written by the continuation on the service's thread and read by the test's thread. Read status
// and thread only once calls is above zero, because status already holds a value before anything
// has run.
struct Outcome {
    std::atomic<int> calls{0};
    std::atomic<FetchTaskStatus> status{FetchTaskStatus::Canceled};
    // Not atomic: it is written before calls is raised, and that increment is what makes it
    // visible to a reader who has seen the new count.
    std::thread::id thread;
};

// Gives each test a service with a data folder of its own and a short time-out. The service's
// settings are static, so whatever SetUp changes, TearDown has to put back for the tests that
// follow.
class RemoteConfigTest : public World {
protected:
    void SetUp() override {
        World::SetUp();
        RemoteConfigService::Configure({}, data.path);
        WebLimits quick;
        // Half a second lets the case of the silent server end soon. The size cap stays at its
        // normal value, so the oversized bodies are measured against the real limit.
        quick.timeoutSeconds = 0.5;
        quick.maxBytes = RemoteConfigService::kMaxBytes;
        RemoteConfigService::SetLimits(quick);
    }
    void TearDown() override {
        World::TearDown();
        // Takes the service off the temporary folder while that folder still exists; the data
        // member is destroyed only after TearDown.
        RemoteConfigService::Configure({}, {});
        RemoteConfigService::SetLimits({RemoteConfigService::kTimeoutSeconds, RemoteConfigService::kMaxBytes});
    }

    // Starts a fetch and returns at once; the caller runs the frames. The continuation holds its
    // own share of the outcome, so one that runs late still writes to live memory. The default
    // expiration of zero rules out an answer from the cache.
    std::shared_ptr<Outcome> Fetch(double cacheExpiration = 0) {
        auto o = std::make_shared<Outcome>();
        RemoteConfig::FetchAsync(cacheExpiration, [o](FetchTaskStatus s) {
            o->thread = std::this_thread::get_id();
            o->status = s;
            // Raised last, since Await takes a non-zero count as the sign that the thread and the
            // status are already stored.
            ++o->calls;
        });
        return o;
    }
    // Frames until the continuation ran; a web answer takes real time, so frames wait a little.
    FetchTaskStatus Await(const std::shared_ptr<Outcome>& o) {
        // At most 4000 frames with 3 ms between them, so at least 12 seconds, well beyond the 0.5
        // s time-out. An answer that comes in the first frame costs no sleep, and giving up shows
        // as a count of 0 below.
        for (int i = 0; i < 4000 && o->calls == 0; ++i) {
            Frames(1);
            if (o->calls == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        EXPECT_EQ(o->calls, 1);
        return o->status;
    }
    // Changes the address but keeps the data folder, so the throttle record carries over from one
    // call to the next. The values already active survive the change too, which the failure test
    // relies on.
    FetchTaskStatus FetchFrom(const std::string& address) {
        RemoteConfigService::Configure(address, data.path);
        return Await(Fetch());
    }

    TempDir data;
};

TEST_F(RemoteConfigTest, TheBundledConfigurationArrivesAtTheNextFrame) {
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(RemoteConfigService::address().rfind("file:///", 0), 0u) << RemoteConfigService::address();
    auto o = Fetch();
    // Read before any frame has run, while the fetch can't have been answered yet.
    EXPECT_EQ(RemoteConfig::info().lastFetchStatus, LastFetchStatus::Pending);
    Frames(1);
    // The same frame every run: the main thread waited for the service thread at the frame point.
    ASSERT_EQ(o->calls, 1);
    EXPECT_NE(o->thread, std::this_thread::get_id()) << "continuations run on the service's thread";
    EXPECT_EQ(o->status, FetchTaskStatus::Completed);
    EXPECT_EQ(RemoteConfig::info().lastFetchStatus, LastFetchStatus::Success);

    EXPECT_FALSE(RemoteConfig::GetValue("game_time_show_ad").present) << "fetched values wait for their activation";
    ASSERT_TRUE(RemoteConfig::ActivateFetched());
    EXPECT_FALSE(RemoteConfig::ActivateFetched()) << "nothing new since";
    EXPECT_EQ(RemoteConfig::GetValue("game_time_show_ad").AsInt64(), 120) << "the bundled interval";
    for (const char* promotion : {"crosspromotion_url_game", "image_url_game"}) {
        ConfigValue v = RemoteConfig::GetValue(promotion);
        EXPECT_TRUE(v.present) << promotion;
        EXPECT_EQ(v.text, "") << promotion << ": the game is offline by default";
    }
    // An absent key gives empty text and the number 0, without a warning. The caller has to look
    // at present to tell it from a stored zero.
    ConfigValue missing = RemoteConfig::GetValue("no_such_key");
    EXPECT_FALSE(missing.present);
    EXPECT_EQ(missing.text, "");
    EXPECT_EQ(missing.AsInt64(), 0);
    EXPECT_TRUE(log->warnings.empty());
}

// Every JSON scalar is kept as text, and AsInt64 gives a number only when that text is a whole
// one. The twenty nines of "huge" don't fit 64 bits, so they come back as the floating-point text
// 1e+20 and have no whole number.
TEST_F(RemoteConfigTest, ServedValuesAreAppliedAfterActivation) {
    HttpServer server;
    server.Route("/config.json", {200,
                                  R"({"game_time_show_ad": 120, "crosspromotion_url_game": "https://example.com/game",
                                      "image_url_game": "", "flag": true, "ratio": 0.5, "offset": -7, "label": "soon",
                                      "huge": 99999999999999999999})",
                                  "application/json"});
    ASSERT_EQ(FetchFrom(server.Url("/config.json")), FetchTaskStatus::Completed);
    ASSERT_TRUE(RemoteConfig::ActivateFetched());
    struct Case {
        const char* key;
        const char* text;
        std::optional<std::int64_t> number;
    };
    const Case cases[] = {
        {"game_time_show_ad", "120", 120},
        {"crosspromotion_url_game", "https://example.com/game", std::nullopt},
        {"image_url_game", "", std::nullopt},
        {"flag", "true", std::nullopt},
        {"ratio", "0.5", std::nullopt},
        {"offset", "-7", -7},
        {"label", "soon", std::nullopt},
        {"huge", "1e+20", std::nullopt},
    };
    for (const Case& c : cases) {
        ConfigValue v = RemoteConfig::GetValue(c.key);
        EXPECT_TRUE(v.present) << c.key;
        EXPECT_EQ(v.text, c.text) << c.key;
        EXPECT_EQ(v.AsInt64(), c.number) << c.key;
    }
}

// The whole text must be a decimal integer that fits 64 bits: INT64_MAX is read, one more is not.
// Spaces, a plus sign, a fraction, an exponent and a hex prefix are each refused rather than read
// in part.
TEST(ConfigValue, WholeNumbersOnly) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> number;
    };
    const Case cases[] = {
        {"45", 45}, {"0", 0}, {"-3", -3}, {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt}, {"45.0", std::nullopt}, {"4.5e1", std::nullopt}, {"+5", std::nullopt},
        {" 45", std::nullopt}, {"45 ", std::nullopt}, {"0x2d", std::nullopt}, {"", std::nullopt}, {"soon", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ((ConfigValue{true, c.text}.AsInt64()), c.number) << "'" << c.text << "'";
    // Empty text has two readings: here present is false and the number is 0, while the same text
    // marked present in the table above has no number.
    EXPECT_EQ(ConfigValue{}.AsInt64(), 0) << "an absent key reads as the empty value";
}

// Activates the bundled 120 first, so that each failing address afterwards has something to
// damage.
TEST_F(RemoteConfigTest, AFailedFetchSaysWhyAndKeepsTheActiveValues) {
    ASSERT_EQ(Await(Fetch()), FetchTaskStatus::Completed);
    ASSERT_TRUE(RemoteConfig::ActivateFetched());

    HttpServer server;
    server.Route("/list", {200, "[1, 2]"});
    server.Route("/text", {200, R"("hello")"});
    // The interval beside the null is valid, yet 120 must stay: one bad value refuses the whole
    // body, not just its own key.
    server.Route("/null-value", {200, R"({"game_time_show_ad": 0, "a": null})"});
    server.Route("/list-value", {200, R"({"a": [1]})"});
    server.Route("/object-value", {200, R"({"a": {"b": 1}})"});
    server.Route("/broken", {200, R"({"a": )"});
    // A double ends near 1.8e308, so 4e466 is well-formed JSON that still can't be held.
    server.Route("/overflow", {200, R"({"game_time_show_ad": 4e466})"});
    server.Route("/empty", {200, ""});
    server.Route("/slow", {200, "{}", "application/json", {}, kNeverAnswers});
    // The wrapping adds nine bytes to a text that already fills the cap, so the body is valid JSON
    // and fails on its size alone.
    server.Route("/big", {200, "{\"a\": \"" + std::string(RemoteConfigService::kMaxBytes, 'x') + "\"}"});
    TempDir files;
    WriteFile(files / "broken.json", "{\"game_time_show_ad\": 1,");
    WriteFile(files / "big.json", std::string(RemoteConfigService::kMaxBytes + 1, ' '));
    // Opening a pipe for reading normally blocks until someone writes to it, and nobody does here.
    ASSERT_EQ(mkfifo((files / "pipe.json").c_str(), 0600), 0);
    fs::create_directories(files / "folder.json");
    const std::string refused = "http://127.0.0.1:" + std::to_string(HttpServer::RefusedPort()) + "/config.json";

    struct Case {
        std::string address;
        const char* says;
    };
    const Case cases[] = {
        {server.Url("/list"), "the body is a list, not an object of keys and values"},
        {server.Url("/text"), "the body is a single value"},
        {server.Url("/null-value"), "the value of \"a\" is null; values must be text, numbers or true/false"},
        {server.Url("/list-value"), "the value of \"a\" is a list"},
        {server.Url("/object-value"), "the value of \"a\" is an object"},
        {server.Url("/broken"), "the body is not JSON"},
        {server.Url("/overflow"), "number overflow parsing '4e466'"},
        {server.Url("/empty"), "the body is empty"},
        {server.Url("/missing"), "HTTP status 404"},
        {server.Url("/slow"), "time-out of 0.5 s"},
        {server.Url("/big"), "larger than the cap"},
        {refused, "Connection refused"},
        {"file://" + (files / "none.json"), "No such file"},
        {"file://" + (files / "broken.json"), "the body is not JSON"},
        {"file://" + (files / "big.json"), "larger than the cap"},
        // Neither may hold the frame that waits for it.
        {"file://" + (files / "pipe.json"), "is not a regular file"},
        {"file://" + (files / "folder.json"), "is not a regular file"},
        {"ftp://127.0.0.1/config.json", "expected an http://, https:// or file:// address"},
        {"file://config.json", "needs an absolute path"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count of one below belongs to this address alone.
        log->warnings.clear();
        EXPECT_EQ(FetchFrom(c.address), FetchTaskStatus::Faulted) << c.address;
        ConfigInfo info = RemoteConfig::info();
        EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure) << c.address;
        EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Error) << c.address;
        ASSERT_EQ(log->warnings.size(), 1u) << c.address;
        EXPECT_NE(log->warnings[0].find(c.says), std::string::npos) << c.address << "\n" << log->warnings[0];
        EXPECT_FALSE(RemoteConfig::ActivateFetched()) << c.address;
        EXPECT_EQ(RemoteConfig::GetValue("game_time_show_ad").AsInt64(), 120) << c.address << ": the bundled interval stays";
    }
}

// Uses up the quota of one address, then checks what the next fetch reports, what survives a
// restart, and which addresses are not affected.
TEST_F(RemoteConfigTest, TheServiceThrottlesAWebAddressAcrossRestarts) {
    HttpServer server;
    server.Route("/config.json", {200, R"({"game_time_show_ad": 60})"});
    const std::string address = server.Url("/config.json");
    for (int i = 0; i < RemoteConfigService::kThrottleFetches; ++i) ASSERT_EQ(FetchFrom(address), FetchTaskStatus::Completed) << i;

    // Taken after the counted fetches, so none of them is later than now and the window can't end
    // after now plus its length. The 60 seconds in the lower bound allow for the time those
    // fetches took.
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_EQ(FetchFrom(address), FetchTaskStatus::Faulted);
    ConfigInfo info = RemoteConfig::info();
    EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Throttled);
    // The oldest fetch of the window leaves it an hour after it was made, a few seconds ago.
    EXPECT_GT(info.throttledEndTime, now + RemoteConfigService::kThrottleWindowSeconds - 60);
    EXPECT_LE(info.throttledEndTime, now + RemoteConfigService::kThrottleWindowSeconds);
    EXPECT_EQ(server.Hits("/config.json"), RemoteConfigService::kThrottleFetches) << "a throttled fetch never reaches the server";
    EXPECT_TRUE(log->warnings.empty()) << "throttling is the service's answer, not a fault";

    // A restart remembers the window; another address has a quota of its own.
    RemoteConfigService::Forget();
    EXPECT_EQ(FetchFrom(address), FetchTaskStatus::Faulted);
    EXPECT_EQ(RemoteConfig::info().lastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_EQ(FetchFrom(server.Url("/config.json?other")), FetchTaskStatus::Completed);
    // The bundled file has no service behind it.
    for (int i = 0; i <= RemoteConfigService::kThrottleFetches; ++i) ASSERT_EQ(FetchFrom(""), FetchTaskStatus::Completed) << i;

    // With exceptions turned off, a parse error gives a value that is not an object, so the check
    // below fails and prints the file.
    auto record = nlohmann::json::parse(ReadFile(data / RemoteConfigService::kThrottleFileName), nullptr, false);
    ASSERT_TRUE(record.is_object()) << ReadFile(data / RemoteConfigService::kThrottleFileName);
    // Two more fetches of this address were refused in between, and the count shows that refused
    // ones are not recorded. Otherwise each retry would push the end of the window further away.
    EXPECT_EQ(record[address].size(), static_cast<std::size_t>(RemoteConfigService::kThrottleFetches));

    // A damaged record is said and started again; the fetch goes ahead.
    WriteFile(data / RemoteConfigService::kThrottleFileName, "{\"nonsense");
    // Nothing is forgotten before this call, so its success shows that the record is read from
    // disk again and not kept from the last refusal.
    EXPECT_EQ(FetchFrom(address), FetchTaskStatus::Completed);
    EXPECT_TRUE(log->Warned("is damaged; it starts again empty"));
}

TEST_F(RemoteConfigTest, FreshValuesAreReusedWithinTheCacheTime) {
    HttpServer server;
    server.Route("/config.json", {200, R"({"game_time_show_ad": 60})"});
    RemoteConfigService::Configure(server.Url("/config.json"), data.path);
    ASSERT_EQ(Await(Fetch()), FetchTaskStatus::Completed);
    ASSERT_TRUE(RemoteConfig::ActivateFetched());
    // The values are moments old, well within 3600 seconds, so the fetch completes without a
    // second request to the server.
    EXPECT_EQ(Await(Fetch(3600)), FetchTaskStatus::Completed);
    EXPECT_EQ(server.Hits("/config.json"), 1);
    EXPECT_FALSE(RemoteConfig::ActivateFetched()) << "the cache brought nothing new";
    EXPECT_EQ(RemoteConfig::info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(Await(Fetch(0)), FetchTaskStatus::Completed);
    EXPECT_EQ(server.Hits("/config.json"), 2) << "an expiration of zero always asks the server";
}

TEST_F(RemoteConfigTest, AWipedWorldOrAShutdownCancelsAWaitingFetch) {
    HttpServer server;
    server.Route("/slow", {200, "{}", "application/json", {}, kNeverAnswers});
    // Raises the time-out from the fixture's 0.5 s, so that the fetch is still waiting when the
    // reset or the shutdown comes and can't fail by itself first.
    RemoteConfigService::SetLimits({kNeverAnswers, RemoteConfigService::kMaxBytes});
    for (bool shutdown : {false, true}) {
        RemoteConfigService::Configure(server.Url("/slow"), data.path);
        auto o = Fetch();
        // Three frames pass with the request still open: a web fetch, unlike the bundled file,
        // does not hold the frame.
        Frames(3);
        ASSERT_EQ(o->calls, 0);
        if (shutdown) ServicesSystem::Get().Shutdown();
        else Runtime::Get().Reset();
        // No frame runs between the cancelling call and this check, so the continuation has to
        // finish before Reset or Shutdown returns.
        EXPECT_EQ(o->calls, 1) << (shutdown ? "shutdown" : "reset");
        EXPECT_EQ(o->status, FetchTaskStatus::Canceled);
        Frames(2);
        EXPECT_EQ(o->calls, 1) << "a continuation runs once";
    }
}

}  // namespace
}  // namespace rb::test
