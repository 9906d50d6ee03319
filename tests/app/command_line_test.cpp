// The game binary refuses a bad command line, a bad input file, a report it cannot write, a window
// nobody can see and files that are not what they should be: one line that names the fault, exit
// code 2, and nothing run.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "support/support.h"

namespace rb::test {
namespace {

// The lines of the output that are not empty.
std::vector<std::string> Lines(const std::string& output) {
    // std::getline also returns a last line that has no newline after it, so a message without a
    // line end still counts as one.
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) lines.push_back(l);
    return lines;
}

// The search resumes one character after the start of a match, not after its end, so overlapping
// matches count too: "aa" is found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(CommandLine, BadRunsAreRefusedWithOneLine) {
    TempDir dir;
    fs::create_directories(dir / "folder");
    const std::string missing = dir / "no-such.input";
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        // Each run would have aborted, or never stopped.
        {{"--seconds", "1e8"}, "--seconds: expected seconds above 0 and at most 864000, got '1e8'"},
        {{"--seconds", "nan"}, "--seconds: expected seconds above 0"},
        {{"--seconds", "inf"}, "--seconds: expected seconds above 0"},
        {{"--seconds", "1e308"}, "--seconds: expected seconds above 0"},
        {{"--seconds", "0"}, "--seconds: expected seconds above 0"},
        {{"--seconds", "-5"}, "--seconds: expected seconds above 0"},
        {{"--seconds", "5s"}, "got '5s'"},
        {{"--seconds", " 5"}, "got ' 5'"},
        {{"--seconds", "+5"}, "got '+5'"},
        {{"--seconds", "0x10"}, "got '0x10'"},
        {{"--seconds", "5e"}, "got '5e'"},
        {{"--seconds", "."}, "got '.'"},
        {{"--seconds", "1", "--capture-every", "nan"}, "--capture-every: expected seconds above 0"},
        {{"--seconds", "1", "--size", "1280x720abc"}, "--size: expected WxH with each side from 64 to 8192 pixels, got '1280x720abc'"},
        {{"--seconds", "1", "--size", "99999999999x720"}, "--size: expected WxH"},
        {{"--seconds", "1", "--size", "1280x8193"}, "--size: expected WxH"},
        {{"--seconds", "1", "--size", "63x720"}, "--size: expected WxH"},
        {{"--seconds", "1", "--size", "-1280x720"}, "--size: expected WxH"},
        {{"--seconds", "1", "--size", "1280*720"}, "--size: expected WxH"},
        {{"--seconds", "1", "--seed", "-1"}, "--seed: expected a whole number from 0 to 4294967295"},
        {{"--seconds", "1", "--seed", "4294967296"}, "--seed: expected a whole number"},
        {{"--seconds", "1", "--frobnicate"}, "--frobnicate"},
        // Input files: an endless one, a folder, a missing one.
        {{"--seconds", "1", "--input", "/dev/zero"}, "bad input script: /dev/zero: not a regular file but a character device"},
        {{"--seconds", "1", "--input", dir / "folder"}, "folder: a folder, not an input script"},
        {{"--seconds", "1", "--input", missing}, "no-such.input: no such file"},
        // The longest bounds pass (the run stops at its missing input file, before any frame).
        {{"--seconds", "36000", "--size", "64x8192", "--seed", "4294967295", "--input", missing}, "no-such.input: no such file"},
        {{"--seconds", "864000", "--input", missing}, "no-such.input: no such file"},
        // A report that has nowhere to go is refused before the run, not after it.
        {{"--seconds", "1", "--report", dir / "gone/report.json"}, "cannot write the report to"},
        {{"--seconds", "1", "--report", dir / "folder"}, "is a folder; --report takes a file name or -"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        GameArgs how;
        how.args = c.args;
        how.args.insert(how.args.end(), {"--scene", "Smoke"});
        how.report = std::find(c.args.begin(), c.args.end(), "--report") == c.args.end();
        how.timeLimit = 60;
        GameRun r = RunGame(how);
        EXPECT_EQ(r.exitCode, 2) << shown << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << shown << "\n" << r.output;
        EXPECT_EQ(Lines(r.output).size(), 1u) << shown << "\n" << r.output;
        EXPECT_TRUE(r.report.is_discarded()) << shown << ": a refused run writes no report";
    }
}

// /dev/full can be opened for writing, but every write to it fails with "No space left on device".
// The fault therefore shows when the report is written, unlike the missing folder in the table
// above, which is refused before the run.
TEST(CommandLine, AReportThatCannotBeWrittenFailsTheRun) {
    GameArgs how;
    how.args = {"--seconds", "0.1", "--scene", "Smoke", "--report", "/dev/full"};
    how.report = false;
    GameRun r = RunGame(how);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("ragbrawl: cannot write the report to /dev/full: No space left on device"), std::string::npos)
        << r.output;
}

TEST(CommandLine, AMissingSceneIsSaidOnce) {
    GameRun r = RunGame({"--seconds", "1", "--scene", "NoSuchScene"});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    // Exactly one mention: a loader and its caller both reporting the same missing file would give
    // 2.
    EXPECT_EQ(Count(r.output, "NoSuchScene.json"), 1u) << r.output;
}

TEST(CommandLine, AWindowWithoutADisplayIsRefused) {
    GameArgs how;
    how.args = {"--seconds", "1", "--scene", "Smoke"};
    how.headless = false;
    // No display to find, and no console display either: this never opens a window, even on a desktop.
    how.env = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_KMSDRM_REQUIRE_DRM_MASTER=1"};
    how.timeLimit = 60;
    GameRun r = RunGame(how);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("no display found"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
    // The report is left on here, so a run that got as far as drawing would have left one to
    // parse.
    EXPECT_TRUE(r.report.is_discarded()) << "it ran frames";
}

TEST(CommandLine, TheReportOnStandardOutputKeepsItsKeys) {
    GameArgs how;
    how.args = {"--scene", "Smoke", "--seconds", "5", "--report", "-"};
    how.report = false;
    GameRun r = RunGame(how);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Log lines may come before the JSON, so parsing starts at the first brace. Without a brace,
    // find gives npos, on which substr would throw; std::min cuts it to the output's length, and
    // the empty text parses to a discarded value that the next check reports. Anything but
    // whitespace after the JSON fails the parse as well.
    auto report = nlohmann::json::parse(r.output.substr(std::min(r.output.find('{'), r.output.size())), nullptr, false);
    ASSERT_TRUE(report.is_object()) << r.output;
    std::vector<std::string> keys;
    for (auto& [k, v] : report.items()) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    // The whole list is compared, so an added key fails the test just as a lost or renamed one
    // does.
    EXPECT_EQ(keys, (std::vector<std::string>{"first_frame_ms", "first_menu_frame_ms", "frame_us", "frames", "menu_drawn_ms", "probes",
                                              "rss_mb", "rss_mb_every_minute", "scene", "sim_seconds", "wall_seconds"}));
    // 5 simulated seconds at 60 frames each give 300.
    EXPECT_EQ(report["frames"], 300);
    EXPECT_EQ(report["scene"], "Smoke");
    const auto& us = report["frame_us"];
    EXPECT_GT(us["median"].get<double>(), 0);
    // Equality is allowed because frames of nearly equal length can share one figure.
    EXPECT_LE(us["median"].get<double>(), us["p99"].get<double>());
    EXPECT_LE(us["p99"].get<double>(), us["max"].get<double>());
}

// Files the game is pointed at that are not what they should be: a scene that is a device, a pipe or
// far too large, a scene name too long for the file system, a scenes/ folder that cannot be entered,
// a pipe for --input, --record or --report, an empty data folder name. Each is one line and exit 2
// before the first frame, never a hang, an abort or gigabytes read; and a reader of the report that
// goes away is a failed write, not a signal.
// Far more than a refusal takes even under the sanitizers; a run that waits on a pipe reaches it.
constexpr double kRefusalTimeLimit = 30;

TEST(BadFiles, AreRefusedWithOneLineBeforeTheFirstFrame) {
    TempDir dir;
    // An asset folder whose scenes are not scene files.
    const fs::path odd = dir / "odd";
    fs::create_directories(odd / "scenes");
    fs::create_symlink("/dev/zero", odd / "scenes/Zero.json");
    fs::create_symlink("/dev/urandom", odd / "scenes/Random.json");
    ASSERT_EQ(mkfifo((odd / "scenes/Pipe.json").c_str(), 0600), 0);
    WriteFile(odd / "scenes/Huge.json", "");
    fs::resize_file(odd / "scenes/Huge.json", 200u << 20);  // sparse: no disk taken
    // scenes/ that cannot be entered whoever runs the test: a link to itself, and a plain file.
    fs::create_directories(dir / "loop");
    fs::create_symlink("scenes", dir / "loop/scenes");
    fs::create_directories(dir / "flat");
    WriteFile(dir / "flat/scenes", "not a folder");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    const std::string longName(300, 'S');
    // Each odd folder has the game's texts, so the one line said is about what is wrong with it.
    for (const fs::path& folder : {odd, fs::path(dir / "loop"), fs::path(dir / "flat")}) fs::create_symlink(Source("assets/text"), folder / "text");

    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--assets", odd, "--scene", "Zero"}, "Zero.json: cannot read the scene file: not a regular file but a character device"},
        {{"--assets", odd, "--scene", "Random"}, "Random.json: cannot read the scene file: not a regular file but a character device"},
        {{"--assets", odd, "--scene", "Pipe"}, "Pipe.json: cannot read the scene file: not a regular file but a pipe"},
        {{"--assets", odd, "--scene", "Huge"}, "Huge.json: cannot read the scene file: larger than the cap of 8 MB (209715200 bytes)"},
        {{"--scene", longName}, ": cannot open the scene file (File name too long)"},
        {{"--assets", dir / "loop", "--scene", "Smoke"}, ": cannot open the scene file (Too many levels of symbolic links)"},
        {{"--assets", dir / "flat", "--scene", "Smoke"}, ": cannot open the scene file (Not a directory)"},
        {{"--scene", "Smoke", "--input", dir / "pipe"}, "pipe: not a regular file but a pipe"},
        {{"--scene", "Smoke", "--record", dir / "pipe"}, "cannot record the input to " + dir / "pipe" + ": it is a pipe, not a file"},
        {{"--scene", "Smoke", "--report", dir / "pipe"}, "the report " + dir / "pipe" + " is a pipe; --report takes a file name or -"},
        {{"--scene", "Smoke", "--data-dir", ""}, "--data-dir: expected a name, got an empty text"},
        {{"--scene", "Smoke", "--assets", ""}, "--assets: expected a name, got an empty text"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += (a.size() > 40 ? a.substr(0, 40) + "…" : a) + " ";
        GameArgs how;
        how.args = {"--seconds", "1"};
        how.args.insert(how.args.end(), c.args.begin(), c.args.end());
        how.report = std::find(c.args.begin(), c.args.end(), "--report") == c.args.end();
        how.timeLimit = kRefusalTimeLimit;
        GameRun r = RunGame(how);
        EXPECT_FALSE(r.timedOut) << shown;
        EXPECT_EQ(r.signal, 0) << shown << "\n" << r.output;
        EXPECT_EQ(r.exitCode, 2) << shown << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << shown << "\n" << r.output;
        EXPECT_EQ(Lines(r.output).size(), 1u) << shown << "\n" << r.output;
        EXPECT_TRUE(r.report.is_discarded()) << shown << ": a refused run writes no report";
    }
    EXPECT_EQ(ReadFile(dir / "flat/scenes"), "not a folder");
}

// The report on standard output, into a pipe nobody reads any more: the write fails, the game says
// so and exits 2 instead of dying of SIGPIPE.
TEST(BadFiles, AReportReaderThatWentAwayIsAFailedWrite) {
    TempDir dir;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    close(pipeFds[0]);  // the reader is gone before the game writes
    const std::string errPath = dir / "stderr.txt";
    std::vector<std::string> args = {RAGBRAWL_BINARY, "--headless", "--seconds", "0.1", "--scene", "Smoke", "--assets", Source("assets"),
                                     "--data-dir", dir / "data", "--report", "-"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // As a shell starts a program: SIGPIPE as the system has it, whatever the test runner set.
        signal(SIGPIPE, SIG_DFL);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0) _exit(127);
        dup2(pipeFds[1], 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string said = ReadFile(errPath);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status) << "\n" << said;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << said;
    EXPECT_NE(said.find("ragbrawl: cannot write the report to standard output: Broken pipe"), std::string::npos) << said;
}

}  // namespace
}  // namespace rb::test
