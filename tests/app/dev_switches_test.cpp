// The development switches of the services: --remote-config, --date and --ads are checked before
// the first frame (one line and exit code 2 for a bad value), and good values run the game.
#include <algorithm>

#include "support/support.h"

namespace rb::test {
namespace {

TEST(DevSwitches, BadValuesAreRefusedWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--date", "2023-02-29"}, "--date: there is no day 2023-02-29 in the calendar"},
        {{"--date", "2024-13-01"}, "--date: there is no day"},
        {{"--date", "2024-04-31"}, "--date: there is no day"},
        {{"--date", "0000-01-01"}, "--date: there is no day"},
        {{"--date", "2024-1-05"}, "--date: expected a calendar date YYYY-MM-DD, got '2024-1-05'"},
        {{"--date", "2024/01/05"}, "expected a calendar date"},
        {{"--date", "+024-01-05"}, "expected a calendar date"},
        {{"--date", "2024-01-05x"}, "expected a calendar date"},
        {{"--date", "today"}, "expected a calendar date"},
        {{"--ads", "maybe"}, "--ads: expected watch, skip, nofill or fail, got 'maybe'"},
        {{"--ads", "WATCH"}, "--ads: expected watch"},
        {{"--ads", ""}, "--ads: expected watch"},
        {{"--remote-config", "ftp://127.0.0.1/config.json"}, "--remote-config: expected an http://, https:// or file:// address"},
        {{"--remote-config", "javascript:alert(1)"}, "--remote-config: expected an http://"},
        {{"--remote-config", "config.json"}, "--remote-config: expected an http://"},
        {{"--remote-config", "file://config.json"}, "--remote-config: a file:// address needs an absolute path"},
        {{"--remote-config", "file:///tmp/c.json?x=1"}, "needs an absolute path and nothing after it"},
        {{"--remote-config", "http://"}, "--remote-config: not a valid address"},
        {{"--remote-config", "http://a b/"}, "a space or a control character"},
    };
    for (const Case& c : cases) {
        GameArgs how;
        how.args = c.args;
        // The rest of the command line is valid, so the refusal comes from the switch in the row.
        how.args.insert(how.args.end(), {"--seconds", "1", "--scene", "Smoke"});
        how.report = false;
        how.timeLimit = 60;
        GameRun r = RunGame(how);
        // Failure messages name the row by its value, args[1], so each row needs a switch and a
        // value.
        EXPECT_EQ(r.exitCode, 2) << c.args[1] << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args[1] << "\n" << r.output;
        // Newlines are counted here, not lines with text: the message must end in one, and a blank
        // line beside it would fail the test.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.args[1] << "\n" << r.output;
    }
}

TEST(DevSwitches, GoodValuesRunAndTheCacheFolderIsMade) {
    TempDir data;
    GameArgs how;
    how.args = {"--seconds", "1", "--scene", "Smoke", "--date", "2024-02-29", "--ads", "nofill", "--data-dir", data.path,
                "--remote-config", "file://" + Source("assets/config/remote_config.json")};
    GameRun r = RunGame(how);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // One second at 60 frames a second, so the switches did not cut the run short.
    EXPECT_EQ(r.report["frames"], 60) << r.output;
    EXPECT_TRUE(fs::is_directory(data / "cache")) << "a run given --data-dir keeps its cache there";
}

TEST(DevSwitches, HelpListsThem) {
    GameArgs how;
    how.args = {"--help"};
    // --help prints and exits without running a scene, so there is no report to ask for.
    how.report = false;
    GameRun r = RunGame(how);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Each option is looked up together with the placeholder of its value, so help text that drops
    // the placeholder fails too.
    for (const char* option : {"--remote-config URL", "--date YYYY-MM-DD", "--ads MODE"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option << "\n" << r.output;
}

}  // namespace
}  // namespace rb::test
