// Files the game is pointed at that are not what they should be: a scene that is a device, a pipe or
// far too large, a scene name too long for the file system, a scenes/ folder that cannot be entered,
// a pipe for --input, --record or --report, an empty data folder name. Each is one line and exit 2
// before the first frame, never a hang, an abort or gigabytes read; and a reader of the report that
// goes away is a failed write, not a signal.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "support/support.h"

namespace rb::test {
namespace {

std::vector<std::string> Lines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) lines.push_back(l);
    return lines;
}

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
