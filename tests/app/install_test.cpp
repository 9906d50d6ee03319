// `cmake --install` of this build into a fresh prefix: the installed game runs from any folder on the
// assets installed beside it, and a desktop finds its entry and its icons where it looks for them.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include "support/support.h"

extern char** environ;

namespace rb::test {
namespace {

// The sizes the hicolor icon theme holds a fixed picture of, and the one folder of the scalable one.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

// `cmake --install` of this build into `prefix`: empty when it worked, else what went wrong.
std::string Install(const std::string& prefix) {
    TempDir scratch;
    const std::string log = scratch / "install.txt";
    std::vector<std::string> args = {RAGBRAWL_CMAKE, "--install", RAGBRAWL_BUILD_DIR, "--prefix", prefix};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&io, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (spawned != 0) return std::string("cannot run cmake: ") + std::strerror(spawned);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "cmake --install failed:\n" + ReadFile(log);
    return "";
}

// The keys of a desktop entry's [Desktop Entry] group; a line that is none of a group, a comment or
// KEY=VALUE is kept under "" so the test can show it.
std::map<std::string, std::string> DesktopEntry(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    bool inEntry = false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) {
            keys[""] += line + "\n";
            continue;
        }
        if (inEntry) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// Width and height from a PNG file's header; {0, 0} when it is not a PNG.
std::pair<int, int> PngSize(const std::string& path) {
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
    auto be32 = [&](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

// One prefix for the whole suite: an install copies the whole game.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = std::make_unique<TempDir>();
        installFault_ = Install(prefix_->path);
    }
    static void TearDownTestSuite() { prefix_.reset(); }
    void SetUp() override { ASSERT_TRUE(installFault_.empty()) << installFault_; }

    static std::string In(const std::string& relPath) { return *prefix_ / relPath; }
    static std::string Assets(const std::string& relPath) { return In("share/ragbrawl/assets/" + relPath); }

    // The installed game, started in a folder of its own with nothing pointing it at any assets.
    static GameArgs InstalledRun(const TempDir& elsewhere, std::vector<std::string> args) {
        GameArgs how;
        how.binary = In("bin/ragbrawl");
        how.workDir = elsewhere.path;
        how.env = {"RAGBRAWL_ASSETS="};
        how.args = std::move(args);
        return how;
    }

    static inline std::unique_ptr<TempDir> prefix_;
    static inline std::string installFault_;
};

TEST_F(Installed, RunsFromAnotherFolderOnTheAssetsInstalledBesideIt) {
    TempDir elsewhere;
    GameRun r = RunGame(InstalledRun(elsewhere, {"--seconds", "2"}));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    EXPECT_EQ(r.report["scene"], "Tutorial") << "a fresh data folder begins with the tutorial\n" << r.output;
    EXPECT_EQ(r.report["frames"], 120);

    // A scene that only the installed folder holds opens, so the game read that folder and not the
    // source tree's, which it would also find.
    {
        std::ofstream scene(Assets("scenes/OnlyInstalled.json"));
        scene << R"({"objects": [{"name": "Only here"}]})";
    }
    r = RunGame(InstalledRun(elsewhere, {"--seconds", "1", "--scene", "OnlyInstalled"}));
    fs::remove(Assets("scenes/OnlyInstalled.json"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    EXPECT_EQ(r.report["scene"], "OnlyInstalled") << r.output;
}

TEST_F(Installed, ALabAskedForSaysWhereLabsOpen) {
    TempDir elsewhere;
    GameRun r = RunGame(InstalledRun(elsewhere, {"--seconds", "1", "--scene", "FightLab"}));
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("ragbrawl-labs"), std::string::npos) << r.output;
}

TEST_F(Installed, HoldsEveryAssetTheGameReadsAndNoneOfTheSoundSources) {
    const fs::path source = Source("assets");
    int clips = 0;
    for (const auto& e : fs::recursive_directory_iterator(source)) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), source);
        const std::string ext = rel.extension().string();
        if (ext == ".sfx" || ext == ".song") {
            // The game plays the clip synthesised from it at build time, never the parameters.
            EXPECT_FALSE(fs::exists(Assets(rel.string()))) << rel;
            fs::path clip = rel;
            clip.replace_extension(".ogg");
            EXPECT_TRUE(fs::is_regular_file(Assets(clip.string()))) << clip;
            ++clips;
        } else if (ext == ".wav") {
            // Left in the source tree by builds before the clips were Ogg Vorbis: never played.
            EXPECT_FALSE(fs::exists(Assets(rel.string()))) << rel;
        } else if (*rel.begin() == "scenes" && rel.parent_path().filename() == "labs") {
            // The development scenes open in ragbrawl-labs, which is never installed.
            EXPECT_FALSE(fs::exists(Assets(rel.string()))) << rel;
        } else if (rel.filename() != ".gitignore" && ext != ".tmp") {
            EXPECT_TRUE(fs::is_regular_file(Assets(rel.string()))) << rel << " was not installed";
        }
    }
    EXPECT_GT(clips, 0) << "no sound parameter files under " << source;
    EXPECT_FALSE(fs::exists(Assets("scenes/labs")));
    EXPECT_FALSE(fs::exists(In("bin/ragbrawl-labs")));
}

TEST_F(Installed, ADesktopFindsTheEntryAndItsIcons) {
    auto entry = DesktopEntry(ReadFile(In("share/applications/ragbrawl.desktop")));
    EXPECT_EQ(entry[""], "") << "lines that are not KEY=VALUE";
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_FALSE(entry["Name"].empty());
    EXPECT_EQ(entry["Terminal"], "false");
    // Exec names the program as the desktop finds it on the PATH: the installed one.
    const std::string program = entry["Exec"].substr(0, entry["Exec"].find(' '));
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.find('/'), std::string::npos) << entry["Exec"];
    const fs::perms perms = fs::status(In("bin/" + program)).permissions();
    EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none) << "bin/" << program;

    const std::string icon = entry["Icon"];
    ASSERT_FALSE(icon.empty());
    for (int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(PngSize(In("share/icons/hicolor/" + folder + "/apps/" + icon + ".png")), std::make_pair(size, size)) << folder;
    }
    EXPECT_EQ(ReadFile(In("share/icons/hicolor/scalable/apps/" + icon + ".svg")).rfind("<svg", 0), 0u);
}

}  // namespace
}  // namespace rb::test
