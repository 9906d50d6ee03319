// Input scripts read from files: the faults of the file itself (too large, a device, a pipe, a
// folder, missing) and of lines that would expand without bound, each with the file and line.
#include <sys/stat.h>

#include "engine/input/input_system.h"
#include "support/support.h"

namespace rb::test {
namespace {

std::string Repeat(const std::string& line, std::size_t times) {
    std::string s;
    s.reserve(line.size() * times);
    for (std::size_t i = 0; i < times; ++i) s += line;
    return s;
}

TEST(InputFile, FaultsOfTheFileNameItAndTheLine) {
    TempDir dir;
    fs::create_directories(dir / "folder");
    // Nobody writes to the pipe: reading it would wait for ever.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "to-zero");
    struct Case {
        std::string text;  // written to a.input
        std::string says;  // after the file's name
    };
    const Case cases[] = {
        {"0 key tap a\n\n" + std::string(4097, '#') + "\n", ":3: a line is longer than 4096 bytes"},
        {Repeat("# a comment line of sixty-four bytes, to be read over and over.\n", 65537), ": larger than 4 MiB"},
        {"1 drag 0 0 10 10 61\n", ":1: a drag lasts 0 to 60 seconds"},
        {"1 tap 1e7 10\n", ":1: a position is two numbers"},
        // 3602 events a line: the 278th line passes a million.
        {Repeat("0 drag 0 0 100 100 60\n", 300), ":278: the script expands to more than 1000000 timed events"},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "a.input", c.text);
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(ReadInputScript(dir / "a.input", events, &error)) << c.says;
        EXPECT_EQ(error.rfind(dir / "a.input" + c.says, 0), 0u) << error;
        EXPECT_TRUE(events.empty());
    }
    for (auto [path, says] : {std::pair<std::string, std::string>{dir / "folder", ": a folder, not an input script"},
                              {dir / "missing.input", ": no such file"},
                              {"/dev/zero", ": not a regular file but a character device"},
                              {dir / "pipe", ": not a regular file but a pipe"},
                              {dir / "to-zero", ": not a regular file but a character device"}}) {
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(ReadInputScript(path, events, &error)) << path;
        EXPECT_EQ(error, path + says);
    }
}

TEST(InputFile, TheLimitsThemselvesAreAccepted) {
    TempDir dir;
    // A 4096-byte line, a last line without its newline, a drag of a full minute, 4 MiB in all.
    std::string text = "0.5 key tap a  " + std::string(4096 - 15, '#') + "\n1 drag 0 0 10 10 60\n";
    const std::string filler = std::string(63, '#') + "\n";
    text += Repeat(filler, ((4u << 20) - text.size()) / filler.size());
    text += std::string((4u << 20) - text.size() - 11, '#') + "\n99 tap 1 2";
    ASSERT_EQ(text.size(), 4u << 20);
    WriteFile(dir / "a.input", text);
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ReadInputScript(dir / "a.input", events, &error)) << error;
    ASSERT_EQ(events.size(), 2u + 3602u + 2u);
    EXPECT_EQ(events.front().kind, ScriptEvent::KeyDown);
    EXPECT_EQ(events.back().kind, ScriptEvent::TouchUp);
    EXPECT_EQ(events.back().time, 99);
    EXPECT_GT(events.back().line, 60000);
}

}  // namespace
}  // namespace rb::test
