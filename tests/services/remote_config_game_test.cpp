// The game with a remote configuration served over loopback: the advert interval and the promotion
// button applied, kept across a restart, bad values refused, and a failing server never holding
// the game back.
#include <gtest/gtest.h>

#include "engine/prefs/preference_store.h"
#include "platform/render.h"
#include "services/zupromo.h"
#include "support/http_server.h"
#include "support/support.h"

namespace rb::test {
namespace {

// A square picture for the promotion button.
std::string PromotionPicture() {
    // Each pixel takes four bytes, so the loop steps by four over 64 * 64 * 4 = 16384 bytes and
    // gives every pixel the same opaque colour.
    Texture2D t(64, 64);
    for (std::size_t i = 0; i < t.pixels().size(); i += 4) {
        t.pixels()[i] = 240;
        t.pixels()[i + 1] = 120;
        t.pixels()[i + 2] = 40;
        t.pixels()[i + 3] = 255;
    }
    std::vector<std::uint8_t> png;
    EXPECT_TRUE(t.EncodeToPNG(png));
    // Built from the two iterators, the string keeps zero bytes, which a PNG contains and a C
    // string would stop at.
    return std::string(png.begin(), png.end());
}

// The interval as the game reads it: 45 when nothing was stored.
float StoredInterval(const std::string& dataDir, float fallback = 45) {
    // A folder that can't be opened gives -2, which no test here expects as an interval or passes
    // as a fallback, so it can't pass for "nothing stored".
    auto store = PreferenceStore::OpenFolder(dataDir);
    return store ? store->GetFloat("TimeShowAds", fallback) : -2;
}

// The Gameplay scene with its menu; the day's reward calendar, which covers the menu on a first
// start, collected as a player would.
GameRun RunWith(const std::string& dataDir, const std::string& configUrl, double seconds = 3) {
    return RunGame({"--scene", "Gameplay", "--seconds", std::to_string(seconds), "--data-dir", dataDir, "--remote-config", configUrl,
                    "--input", Source("tests/scenarios/collect-reward.input")});
}

// Both runs share one data folder. The first stores 120 from the server; the second can't reach a
// server, so the 120 found after it can only come from the folder.
TEST(RemoteConfiguration, TheIntervalAndThePromotionApplyAndTheIntervalOutlivesTheRun) {
    HttpServer server;
    server.Route("/promo.png", {200, PromotionPicture(), "image/png"});
    server.Route("/config.json", {200,
                                  R"({"game_time_show_ad": 120, "crosspromotion_url_game": "https://example.org/game",
                                      "image_url_game": ")" + server.Url("/promo.png") + R"("})",
                                  "application/json"});
    TempDir data;
    GameRun first = RunWith(data.path, server.Url("/config.json"));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("Call fetch done"), std::string::npos) << first.output;
    EXPECT_FLOAT_EQ(StoredInterval(data.path), 120);
    EXPECT_EQ(server.Hits("/promo.png"), 1);
    // A probe missing from the report reads as -1, which fails here and also fails the later check
    // for 0, so a lost probe is never taken for a hidden button.
    EXPECT_EQ(first.report["probes"].value("promotion_shown", -1.0), 1.0) << "the button shows in the main menu";

    // The next run's server is gone: the stored interval holds, and no promotion shows.
    const std::string refused = "http://127.0.0.1:" + std::to_string(HttpServer::RefusedPort()) + "/config.json";
    GameRun second = RunWith(data.path, refused);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(second.output.find("Call fetch done"), std::string::npos);
    EXPECT_FLOAT_EQ(StoredInterval(data.path), 120);
    EXPECT_EQ(second.report["probes"].value("promotion_shown", -1.0), 0.0);
}

// A missing interval is stored as 0, while a value that is present but unusable leaves the 45
// alone. The promotion cases carry a valid 60 to show that refusing the button does not refuse the
// interval beside it.
TEST(RemoteConfiguration, MissingKeysReadAsEmptyAndBadValuesAreRefused) {
    HttpServer server;
    // The status is 200, so the refusal has to come from the content and not from an HTTP error.
    server.Route("/not-a-picture.png", {200, "<html>not found</html>", "text/html"});
    // A few dozen bytes that declare 16000 × 16000 pixels: 1 GB once decoded.
    server.Route("/huge.png", {200, PngDeclaring(16000, 16000), "image/png"});
    struct Case {
        const char* name;
        std::string body;
        float interval;     // stored after the run, which starts from 45
        const char* warns;  // part of a warning, or null for none
    };
    const Case cases[] = {
        {"missing interval", R"({"other": 1})", 0, nullptr},
        {"text interval", R"({"game_time_show_ad": "soon"})", 45, "not a whole number"},
        {"negative interval", R"({"game_time_show_ad": -30})", 45, "outside"},
        {"absurd interval", R"({"game_time_show_ad": 99999999})", 45, "outside"},
        {"promotion to a local file", R"({"game_time_show_ad": 60, "crosspromotion_url_game": "file:///etc/passwd",
                                         "image_url_game": "https://example.org/a.png"})", 60, "not an http(s) address"},
        {"promotion picture that is a page", R"({"game_time_show_ad": 60, "crosspromotion_url_game": "https://example.org/",
                                                "image_url_game": ")" + server.Url("/not-a-picture.png") + R"("})", 60,
         "not a picture"},
        {"promotion picture too large to decode", R"({"game_time_show_ad": 60, "crosspromotion_url_game": "https://example.org/",
                                                     "image_url_game": ")" + server.Url("/huge.png") + R"("})", 60,
         "(the picture declares 16000 x 16000 pixels, more than 4096 a side); no promotion button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Route("/config.json", {200, c.body, "application/json"});
        // A new folder for each case: the 0 stored by the first case would otherwise be found by
        // the next ones, which expect 45.
        TempDir data;
        GameRun run = RunWith(data.path, server.Url("/config.json"));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_FLOAT_EQ(StoredInterval(data.path), c.interval);
        if (c.warns) {
            EXPECT_NE(run.output.find(c.warns), std::string::npos) << run.output;
            // The first and the last match being at the same place means the text occurs once. Two
            // failed searches would also be equal, so the check above is needed as well.
            EXPECT_EQ(run.output.find(c.warns), run.output.rfind(c.warns)) << "said once\n" << run.output;
        }
        else EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
        EXPECT_EQ(run.report["probes"].value("promotion_shown", -1.0), 0.0) << "no promotion button";
    }
}

// The answer is held back for 120 seconds and the run covers 20 simulated ones. Had the body been
// applied, 5 would be stored; the fallback of -1 tells "no key" apart from a stored 45.
TEST(RemoteConfiguration, ASlowServerNeitherHoldsTheGameNorChangesTheInterval) {
    HttpServer server;
    server.Route("/slow.json", {200, R"({"game_time_show_ad": 5})", "application/json", {}, 120});
    TempDir data;
    GameRun run = RunWith(data.path, server.Url("/slow.json"), 20);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NEAR(run.report.value("sim_seconds", 0.0), 20, 0.1);
    EXPECT_FLOAT_EQ(StoredInterval(data.path, -1), -1) << "nothing fetched, nothing stored";
}

class PromotionButton : public World {};

TEST_F(PromotionButton, SitsInItsCorner) {
    struct Case {
        CrossPromotionPosition corner;
        Rect at;
    };
    ZUPROMO& promo = *GameObject::Create("Promotion")->AddComponent<ZUPROMO>();
    promo.size = Vector2(0.15f * 1080, 0.15f * 1080);
    // With a side of 0.15 * 1080 = 162 and a margin of 10, the right column starts at 1080 - 162 -
    // 10 = 908 and the bottom row at 1920 - 162 - 10 = 1748; y grows downwards. The value 7
    // matches no corner and leaves the button at the origin, without a margin.
    const Case cases[] = {
        {CrossPromotionPosition::BottomLeft, Rect(10, 1748, 162, 162)},
        {CrossPromotionPosition::TopLeft, Rect(10, 10, 162, 162)},
        {CrossPromotionPosition::TopRight, Rect(908, 10, 162, 162)},
        {CrossPromotionPosition::BottomRight, Rect(908, 1748, 162, 162)},
        {static_cast<CrossPromotionPosition>(7), Rect(0, 0, 162, 162)},
    };
    for (const Case& c : cases) {
        promo.position = c.corner;
        Rect r = promo.ButtonRect(1080, 1920);
        EXPECT_FLOAT_EQ(r.x, c.at.x);
        EXPECT_FLOAT_EQ(r.y, c.at.y);
        EXPECT_FLOAT_EQ(r.width, c.at.width);
        EXPECT_FLOAT_EQ(r.height, c.at.height);
    }
}

}  // namespace
}  // namespace rb::test
