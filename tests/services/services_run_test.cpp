// The real game with a remote configuration that never answers or cannot be reached: it starts,
// runs all its frames and exits at once with code 0 and its report.
#include "support/http_server.h"
#include "support/support.h"

namespace rb::test {
namespace {

TEST(ServicesRun, TheGameRunsWhileTheConfigurationServerFails) {
    HttpServer server;
    // Far beyond the run and the configuration's time-out: only the game's shutdown ends it.
    server.Route("/slow", {200, "{}", "application/json", {}, 600});
    const std::string refused = "http://127.0.0.1:" + std::to_string(HttpServer::RefusedPort()) + "/config.json";
    struct Case {
        std::string address;
        const char* ends;  // how the fetch ends, once the game's scenes ask for the configuration
    };
    bool askedSlow = false;
    for (const Case& c : {Case{server.Url("/slow"), "was cancelled"}, Case{refused, "Connection refused"}}) {
        GameArgs how;
        how.args = {"--seconds", "3", "--remote-config", c.address};
        GameRun r = RunGame(how);
        EXPECT_EQ(r.exitCode, 0) << c.address << "\n" << r.output;
        EXPECT_EQ(r.signal, 0) << c.address;
        ASSERT_TRUE(r.report.is_object()) << c.address << "\n" << r.output;
        EXPECT_EQ(r.report["frames"], 180) << c.address;
        EXPECT_EQ(r.output.find("error:"), std::string::npos) << c.address << "\n" << r.output;
        if (r.output.find("remote configuration:") != std::string::npos) {
            EXPECT_NE(r.output.find(c.ends), std::string::npos) << c.address << "\n" << r.output;
            askedSlow = askedSlow || c.address == server.Url("/slow");
        }
    }
    if (askedSlow) {
        EXPECT_EQ(server.Hits("/slow"), 1);
    }
}

}  // namespace
}  // namespace rb::test
