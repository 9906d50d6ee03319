// Web requests against a loopback server: complete answers, every way a request fails (each ends
// with ok == false and a reason, within its time-out), the size cap, and only http(s) fetched.
#include <chrono>

#include "engine/services/web_service.h"
#include "platform/render.h"
#include "platform/web.h"
#include "support/http_server.h"
#include "support/support.h"

namespace rb::test {
namespace {

using Clock = std::chrono::steady_clock;

// Far longer than any time-out below: the server keeps these clients waiting until it is destroyed.
constexpr double kNeverAnswers = 120;

std::string Text(const std::vector<std::uint8_t>& body) { return std::string(body.begin(), body.end()); }

TEST(WebRequest, AnswersAndFailures) {
    HttpServer server;
    server.Route("/config.json", {200, R"({"game_time_show_ad": 30})", "application/json"});
    server.Route("/slow", {200, "late", "text/plain", {}, kNeverAnswers});
    server.Route("/big", {200, std::string(100 * 1024, 'x')});
    server.Route("/big-streamed", {200, std::string(100 * 1024, 'x'), "text/plain", {}, 0, false});
    // A server that announces far more than it sends: refused on the announcement, not after a wait.
    server.Route("/announces-big", {200, "tiny", "text/plain", {}, 0, true, std::size_t{1} << 30});
    server.Route("/to-disk", {302, "", "text/plain", {"Location: file:///etc/passwd"}});
    server.Route("/to-config", {302, "", "text/plain", {"Location: " + server.Url("/config.json")}});
    server.Route("/error", {500, "broken"});
    const std::string refused = "http://127.0.0.1:" + std::to_string(HttpServer::RefusedPort()) + "/config.json";

    struct Case {
        std::string url;
        bool ok;
        int status;
        const char* says;  // part of the error; for a good answer, of the body
    };
    const Case cases[] = {
        {server.Url("/config.json"), true, 200, "game_time_show_ad"},
        {server.Url("/config.json?v=2"), true, 200, "game_time_show_ad"},
        {server.Url("/to-config"), true, 200, "game_time_show_ad"},
        {server.Url("/missing"), false, 404, "HTTP status 404"},
        {server.Url("/error"), false, 500, "HTTP status 500"},
        {server.Url("/slow"), false, 0, "time-out of 0.5 s"},
        {server.Url("/big"), false, 200, "larger than the cap of 65536 bytes"},
        {server.Url("/big-streamed"), false, 200, "larger than the cap of 65536 bytes"},
        {server.Url("/announces-big"), false, 200, "larger than the cap"},
        {server.Url("/to-disk"), false, 302, "file"},
        {refused, false, 0, "Connection refused"},
    };
    WebLimits limits;
    limits.timeoutSeconds = 0.5;
    limits.maxBytes = 64 * 1024;
    // All at once: the one worker runs them side by side, and a slow one holds none of the others.
    std::vector<std::shared_ptr<WebRequest>> requests;
    const auto start = Clock::now();
    for (const Case& c : cases) requests.push_back(WebRequest::Get(c.url, limits));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const Case& c = cases[i];
        const WebResult& r = requests[i]->Wait();
        EXPECT_TRUE(requests[i]->isDone());
        EXPECT_EQ(r.ok, c.ok) << c.url << ": " << r.error;
        EXPECT_EQ(r.status, c.status) << c.url;
        if (c.ok) {
            EXPECT_TRUE(r.error.empty()) << c.url << ": " << r.error;
            EXPECT_NE(Text(r.body).find(c.says), std::string::npos) << c.url;
        } else {
            EXPECT_NE(r.error.find(c.says), std::string::npos) << c.url << ": " << r.error;
            if (c.status == 200) {
                EXPECT_TRUE(r.body.empty()) << c.url << ": a cut-off body is not handed out";
            }
        }
    }
    // The slow answer ended with the client's time-out, long before the server would have answered.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), kNeverAnswers / 2);
    EXPECT_EQ(server.Hits("/config.json"), 3);
}

TEST(WebRequest, ADownloadedPictureDecodes) {
    Texture2D picture(3, 2);
    for (std::size_t i = 0; i < picture.pixels().size(); ++i) picture.pixels()[i] = static_cast<std::uint8_t>(i * 10);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(picture.EncodeToPNG(png));
    HttpServer server;
    server.Route("/promo.png", {200, std::string(png.begin(), png.end()), "image/png"});

    auto request = WebRequest::Get(server.Url("/promo.png"));
    const WebResult& r = request->Wait();
    ASSERT_TRUE(r.ok) << r.error;
    std::string error;
    auto decoded = Texture2D::Decode(r.body, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->width(), 3);
    EXPECT_EQ(decoded->height(), 2);
    EXPECT_EQ(decoded->pixels(), picture.pixels());
}

TEST(WebRequest, OnlyHttpAddressesAreFetched) {
    struct Case {
        const char* url;
        const char* says;
    };
    const Case cases[] = {
        {"file:///etc/passwd", "never reads the game's own disk"},
        {"FILE:///etc/passwd", "never reads the game's own disk"},
        {"ftp://127.0.0.1/x", "ftp: addresses are not fetched"},
        {"gopher://127.0.0.1/", "gopher: addresses are not fetched"},
        {"javascript:alert(1)", "javascript: addresses are not fetched"},
        {"127.0.0.1/config.json", "does not start with http"},
        {"", "empty"},
        {"http://", "not a valid address"},
        {"http://exa mple.com/", "a space or a control character"},
        {"http://example.com/\r\nHost: evil", "a space or a control character"},
    };
    for (const Case& c : cases) {
        auto request = WebRequest::Get(c.url);
        // Refused before any thread or socket is involved.
        ASSERT_TRUE(request->isDone()) << c.url;
        EXPECT_FALSE(request->result().ok) << c.url;
        EXPECT_NE(request->result().error.find(c.says), std::string::npos) << c.url << ": " << request->result().error;
    }
    WebLimits noTime;
    noTime.timeoutSeconds = 0;
    auto request = WebRequest::Get("http://127.0.0.1/", noTime);
    ASSERT_TRUE(request->isDone());
    EXPECT_NE(request->result().error.find("time-out"), std::string::npos) << request->result().error;
}

TEST(WebRequest, ARequestDroppedOrCutByShutdownEndsCleanly) {
    HttpServer server;
    server.Route("/slow", {200, "late", "text/plain", {}, kNeverAnswers});
    WebLimits patient;
    patient.timeoutSeconds = kNeverAnswers;

    // Dropped while running: the worker still owns its state, and lets the transfer go.
    WebRequest::Get(server.Url("/slow"), patient).reset();
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (WebService::running() > 0 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(WebService::running(), 0u) << "the abandoned transfer is still running";

    // Shutdown with a transfer hanging on a server that never answers: it ends at once, cancelled.
    const int hits = server.Hits("/slow");
    auto hanging = WebRequest::Get(server.Url("/slow"), patient);
    while (server.Hits("/slow") == hits && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = Clock::now();
    WebService::Shutdown();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), kNeverAnswers / 2);
    ASSERT_TRUE(hanging->isDone());
    EXPECT_FALSE(hanging->result().ok);
    EXPECT_NE(hanging->result().error.find("the game is closing"), std::string::npos) << hanging->result().error;

    // A request after the shutdown starts the worker again.
    server.Route("/hello", {200, "hello"});
    auto again = WebRequest::Get(server.Url("/hello"));
    EXPECT_EQ(Text(again->Wait().body), "hello");
}

}  // namespace
}  // namespace rb::test
