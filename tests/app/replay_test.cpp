// The real game binary, recorded and replayed: an autoplayed run of the tutorial and whole matches
// written with --record and played back with --input from a copy of the same starting data folder
// ends with the same report, the same stored values and the same analytics events; a recording cut
// short by SIGKILL replays; a recording that cannot be written stops the run before its first frame.
#include <signal.h>
#include <sqlite3.h>

#include <map>

#include "engine/input/input_system.h"
#include "support/support.h"

namespace rb::test {
namespace {

// Every stored value with the type SQLite keeps it in: "integer 5", "real 30.68...", "text 1:3:2024".
std::map<std::string, std::string> StoredValues(const std::string& folder) {
    std::map<std::string, std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((folder + "/prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "no store in " << folder;
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, typeof(value), quote(value) FROM prefs", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + " " +
                reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The analytics log, each event without the one field that reads the wall clock.
std::vector<nlohmann::json> AnalyticsEvents(const std::string& folder) {
    std::vector<nlohmann::json> out;
    std::istringstream in(ReadFile(folder + "/analytics.jsonl"));
    for (std::string line; std::getline(in, line);) {
        nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_object()) e.erase("wall_time");
        out.push_back(e);
    }
    return out;
}

// A recording's events, without its comments.
std::string EventLines(const std::string& file) {
    std::istringstream in(ReadFile(file));
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') out += line + "\n";
    return out;
}

std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Replay, AnAutoplayedRunReplaysToTheSameReportStoreAndAnalytics) {
    TempDir start, recordedData, replayedData, files;
    // A fresh data folder: the run goes through the tutorial, the day's reward and the shop into matches.
    fs::copy(start.path, recordedData.path, fs::copy_options::recursive);
    fs::copy(start.path, replayedData.path, fs::copy_options::recursive);
    const std::vector<std::string> shape = {"--seconds", "150", "--seed", "3", "--date", "2024-03-01"};
    GameRun recorded = RunGame(Plus(shape, {"--autoplay", "--record", files / "run.input", "--data-dir", recordedData.path}));
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    GameRun replayed = RunGame(Plus(shape, {"--input", files / "run.input", "--record", files / "again.input", "--data-dir",
                                            replayedData.path}));
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    ASSERT_TRUE(recorded.report.is_object() && replayed.report.is_object()) << recorded.output << replayed.output;

    const nlohmann::json& pilot = recorded.report["probes"];
    ASSERT_GE(pilot.value("matches", 0.0), 1) << "no whole match was recorded\n" << recorded.output;
    for (const char* field : {"scene", "frames", "sim_seconds"}) EXPECT_EQ(replayed.report[field], recorded.report[field]) << field;
    // Every probe of the game is the same; the recorded run has the pilot's own tallies besides.
    const nlohmann::json& game = replayed.report["probes"];
    EXPECT_FALSE(game.contains("matches")) << "the replay ran without the pilot";
    EXPECT_TRUE(game.contains("ads_rewards_paid") && game.contains("hud_screen")) << game.dump(1);
    for (auto& [name, value] : game.items()) EXPECT_EQ(value, pilot.value(name, nlohmann::json())) << name;

    const auto stored = StoredValues(recordedData.path);
    EXPECT_GT(stored.size(), 10u);
    EXPECT_EQ(StoredValues(replayedData.path), stored);
    const auto events = AnalyticsEvents(recordedData.path);
    EXPECT_GE(events.size(), 3u) << "the app opened, the tutorial ended, a match was played";
    EXPECT_EQ(AnalyticsEvents(replayedData.path), events);
    // And the replay, recorded in its turn, took the same events in the same frames.
    EXPECT_EQ(EventLines(files / "again.input"), EventLines(files / "run.input"));
}

TEST(Replay, ARecordingCutShortByAKillReplaysUpToWhereItStopped) {
    TempDir killedData, replayedData, files;
    GameArgs how;
    how.args = {"--autoplay", "--seconds", "36000", "--seed", "5", "--date", "2024-03-01", "--record", files / "cut.input",
                "--data-dir", killedData.path};
    how.report = false;
    how.timeLimit = 6;  // wall seconds: well into the run, which has ten hours to go
    GameRun killed = RunGame(how);
    ASSERT_TRUE(killed.timedOut) << killed.output;
    EXPECT_EQ(killed.signal, SIGKILL);

    const std::string text = ReadFile(files / "cut.input");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "a line cut in two";
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, "cut.input", events, &error)) << error;
    ASSERT_FALSE(events.empty()) << text;
    const long last = events.back().frame;
    ASSERT_GT(last, 0);

    GameRun replayed = RunGame({"--seconds", std::to_string(static_cast<double>(last + 1) / 60.0), "--seed", "5", "--date", "2024-03-01", "--input",
                                files / "cut.input", "--record", files / "again.input", "--data-dir", replayedData.path});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    EXPECT_EQ(replayed.report["frames"], last + 1);
    EXPECT_EQ(replayed.output.find("error:"), std::string::npos) << replayed.output;
    EXPECT_EQ(EventLines(files / "again.input"), EventLines(files / "cut.input"));
}

TEST(Replay, ARecordingThatCannotBeWrittenStopsTheRunBeforeItsFirstFrame) {
    TempDir dir;
    fs::create_directories(dir / "folder");
    const std::string script = "0.5 key tap space  # a hand-written script\n";
    WriteFile(dir / "script.input", script);
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--record", dir / "folder"}, "cannot record the input to " + dir / "folder" + ": it is a folder, not a file"},
        {{"--record", dir / "missing/run.input"},
         "cannot record the input to " + dir / "missing/run.input" + ": there is no folder " + dir / "missing"},
        {{"--record", dir / "script.input/run.input"},
         "cannot record the input to " + dir / "script.input/run.input" + ": " + dir / "script.input" + " is a file, not a folder"},
        {{"--input", dir / "script.input", "--record", dir / "folder/../script.input"},
         "--record and --input name the same file " + dir / "folder/../script.input" +
             "; the recording would overwrite the script it replays"},
    };
    for (const Case& c : cases) {
        GameRun r = RunGame(Plus({"--seconds", "1"}, c.args));
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_EQ(r.output, "ragbrawl: " + c.says + "\n");
        EXPECT_TRUE(r.report.is_discarded()) << "it ran frames: " << r.report.dump();
    }
    EXPECT_EQ(ReadFile(dir / "script.input"), script);
}

}  // namespace
}  // namespace rb::test
