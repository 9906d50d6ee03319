// Opening addresses (only http(s) and the store's market:// links, never through a shell) and the
// desktop share sheet (a copy in the pictures folder that never overwrites a file, and its toast).
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "engine/core/app_state.h"
#include "engine/render/render_system.h"
#include "engine/services/share_service.h"
#include "platform/share.h"
#include "platform/text.h"
#include "support/support.h"

namespace rb::test {
namespace {

// Each refused address must give exactly one warning naming its reason and must leave lastOpened()
// empty. An accepted one gives no warning. A refusal that still recorded the address, or that
// logged twice, would fail here.
TEST(SystemLinks, OnlyWebAndStoreAddressesAreOpened) {
    LogRecorder log;
    struct Case {
        const char* url;
        const char* refusal;  // part of the warning; null when it opens
    };
    const Case cases[] = {
        {"https://example.com/game?id=1&ref=menu", nullptr},
        {"http://example.com", nullptr},
        {"HTTPS://Example.com/Game", nullptr},
        {"market://details?id=com.example.ragbrawl", nullptr},
        {"Market://details?id=com.example.ragbrawl", nullptr},
        {"file:///etc/passwd", "file: addresses are not opened"},
        {"javascript:alert(document.cookie)", "javascript: addresses are not opened"},
        {"sh -c 'rm -rf ~'", "a space or a control character"},
        {"https://example.com/$(reboot)\n", "a space or a control character"},
        {"https://example.com/\tx", "a space or a control character"},
        {"--help", "does not start with http://, https:// or market://"},
        {"", "the address is empty"},
        {"https://", "nothing after https://"},
        {"market:details", "nothing after market://"},
        {"ftp://example.com/", "ftp: addresses are not opened"},
        {"data:text/html,<script>", "data: addresses are not opened"},
    };
    for (const Case& c : cases) {
        // The cases share static state, so each starts afresh; otherwise the address an earlier
        // case opened, or its warning, could be taken for this one's.
        ShareService::Reset();
        log.warnings.clear();
        const bool opened = SystemLinks::OpenURL(c.url);
        EXPECT_EQ(opened, c.refusal == nullptr) << c.url;
        if (c.refusal) {
            EXPECT_EQ(SystemLinks::lastOpened(), "") << c.url;
            ASSERT_EQ(log.warnings.size(), 1u) << c.url;
            EXPECT_NE(log.warnings[0].find(c.refusal), std::string::npos) << c.url << "\n" << log.warnings[0];
        } else {
            // The address is recorded exactly as given, with its capitals.
            EXPECT_EQ(SystemLinks::lastOpened(), c.url);
            EXPECT_TRUE(log.warnings.empty()) << c.url;
        }
    }
    // The warning shows a control character, not the line break itself.
    log.warnings.clear();
    // A raw line break would split the log line in two. The line feed is byte 10, so the text
    // shown is a backslash, "x0A" and then the "b" that followed it.
    SystemLinks::OpenURL("https://a/\nb");
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("https://a/\\x0Ab"), std::string::npos) << log.warnings[0];
}

// PicturesFolder takes the home folder, the configuration folder (null means .config under home)
// and, optionally, the environment's value. Passing them as arguments lets the cases run without
// touching the process's real environment.
TEST(ShareSheet, ThePicturesFolderFollowsTheUsersDirectories) {
    TempDir home, config;
    fs::create_directories(home / ".config");
    struct Case {
        const char* userDirs;  // the file's text; null: no file
        bool ownConfigHome;    // the file sits in a separate XDG_CONFIG_HOME
        std::string folder;
    };
    // Only a value that is absolute or starts with "$HOME/" counts: "$HOME/Bilder" becomes Bilder
    // under home, while "relative/pics" is ignored and Pictures is used. Comment lines, other keys
    // and blanks around the line must not disturb the search. A bare "$HOME/" names no folder
    // below home, so it too gives Pictures rather than the home folder itself.
    const Case cases[] = {
        {nullptr, false, home / "Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", false, home / "Bilder"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"$HOME/Images\"  \n", false,
         home / "Images"},
        {"XDG_PICTURES_DIR=\"/srv/shots\"\n", true, "/srv/shots"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", false, home / "Pictures"},  // switched off
        {"XDG_PICTURES_DIR=\"relative/pics\"\n", false, home / "Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/Pictures/Screens\"\n", true, home / "Pictures/Screens"},
    };
    for (const Case& c : cases) {
        const std::string file = (c.ownConfigHome ? config.path : home / ".config") + "/user-dirs.dirs";
        // Both possible places are emptied first, so a file left by the previous case cannot
        // answer for this one, and the case with null text really runs without a file.
        fs::remove(home / ".config/user-dirs.dirs");
        fs::remove(config / "user-dirs.dirs");
        if (c.userDirs) WriteFile(file, c.userDirs);
        EXPECT_EQ(ShareService::PicturesFolder(home.path.c_str(), c.ownConfigHome ? config.path.c_str() : nullptr), c.folder)
            << (c.userDirs ? c.userDirs : "(no file)");
    }
    // Without a home folder there is nothing to build the default on, so the result is empty, for
    // null and for "" alike.
    EXPECT_EQ(ShareService::PicturesFolder(nullptr, nullptr), "");
    EXPECT_EQ(ShareService::PicturesFolder("", nullptr), "");

    // The environment's XDG_PICTURES_DIR comes before the file, with the file's two forms.
    WriteFile(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/FromFile\"\n");
    // A usable value wins over the file. An unusable or empty one is passed over as if it were not
    // set, so the result is FromFile and not the default Pictures.
    const struct {
        const char* env;
        std::string folder;
    } fromEnvironment[] = {
        {"/srv/env-shots", "/srv/env-shots"},
        {"$HOME/EnvShots", home / "EnvShots"},
        {"relative", home / "FromFile"},  // not a folder of either form: the file decides
        {"", home / "FromFile"},
    };
    for (const auto& c : fromEnvironment)
        EXPECT_EQ(ShareService::PicturesFolder(home.path.c_str(), nullptr, c.env), c.folder) << c.env;
}

// HOME points at a fresh folder for the test, as a player's would; XDG_CONFIG_HOME is unset.
class ShareTest : public World {
protected:
    // The environment and AppState outlive a single test, so the old HOME and XDG_CONFIG_HOME are
    // kept before they are replaced, and TearDown puts them back. XDG_PICTURES_DIR is unset
    // because it would come before the Pictures folder these tests expect.
    void SetUp() override {
        World::SetUp();
        if (const char* h = std::getenv("HOME")) savedHome_ = h;
        if (const char* x = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = x;
        setenv("HOME", home.path.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_PICTURES_DIR");
        // Sharing copies bytes and does not decode them, so the content need not be a real
        // picture, only something ReadFile can compare.
        WriteFile(shot, "\x89PNG\r\n\x1a\n not really, but bytes to copy");
        // A player's run: a window and the default data folder.
        AppState::Get().headless = false;
        AppState::Get().ownDataDir = false;
    }
    void TearDown() override {
        AppState::Get().headless = true;
        AppState::Get().ownDataDir = false;
        // A variable that was not set before must end unset, since an empty HOME is not the same
        // as none. XDG_CONFIG_HOME needs no such branch: SetUp already unset it.
        if (savedHome_) setenv("HOME", savedHome_->c_str(), 1);
        else unsetenv("HOME");
        if (savedConfig_) setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
        World::TearDown();
    }
    TempDir home, cache;
    // Members are initialised in the order they are declared, so this must stay below cache, whose
    // path it uses.
    const std::string shot = cache / "screenshot.png";

private:
    std::optional<std::string> savedHome_, savedConfig_;
};

// Builds the time part of a share's file name in local time, to the second: five past nine in the
// morning ends in "090500". It has to match the service's own naming, or the files planted below
// would not stand in the way. The text is 17 characters long and fits the buffer with its ending
// zero.
std::string Stamp(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &tm);
    return text;
}

TEST_F(ShareTest, EachShareIsANewCopyAndNothingIsOverwritten) {
    const fs::path pictures = home / "Pictures";
    ASSERT_FALSE(fs::exists(pictures));
    // Files with the names this second's and the next second's shares would take first.
    fs::create_directories(pictures);
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> taken;
    // Two seconds are occupied because the clock may tick over between reading it here and the
    // first share.
    for (std::time_t t : {now, now + 1}) {
        taken.push_back((pictures / ("ragbrawl-share-" + Stamp(t) + ".png")).string());
        WriteFile(taken.back(), "someone else's picture");
    }

    ASSERT_TRUE(ShareSheet::Share(shot, "Ragbrawl", "https://example.com/store"));
    const std::string first = ShareSheet::lastSavedPath();
    ASSERT_TRUE(ShareSheet::Share(shot, "Ragbrawl", "https://example.com/store"));
    const std::string second = ShareSheet::lastSavedPath();

    // Both shares usually fall within the same second, so the time alone cannot keep their names
    // apart.
    EXPECT_NE(first, second);
    for (const std::string& p : {first, second}) {
        EXPECT_EQ(fs::path(p).parent_path(), pictures) << p;
        // rfind with position 0 can only match at the start, so this tests for the prefix.
        EXPECT_EQ(fs::path(p).filename().string().rfind("ragbrawl-share-", 0), 0u) << p;
        EXPECT_EQ(fs::path(p).extension(), ".png") << p;
        EXPECT_EQ(ReadFile(p), ReadFile(shot)) << p;
        EXPECT_EQ(std::count(taken.begin(), taken.end(), p), 0) << p;
    }
    for (const std::string& p : taken) EXPECT_EQ(ReadFile(p), "someone else's picture") << p;
    EXPECT_TRUE(log->warnings.empty());
}

TEST_F(ShareTest, ThePicturesFolderIsMadeAndTheToastSaysWhere) {
    StartDrawing(640, 360);
    // The toast's strip along the top edge (the bottom is the screens' buttons').
    auto top = [] {
        // Reads only a strip of the picture, 240 by 58 pixels with three bytes each, so that what
        // is drawn elsewhere does not affect the comparison.
        auto frame = RenderSystem::Get().ReadPixels();
        std::vector<std::uint8_t> strip;
        for (int y = 2; y < 60; ++y)
            for (int x = 200; x < 440; ++x) {
                Color c = frame->GetPixel(x, y);
                for (float v : {c.r, c.g, c.b}) strip.push_back(static_cast<std::uint8_t>(v * 255));
            }
        return strip;
    };
    Frames(1);
    const auto before = top();
    std::vector<std::string> lines;
    // The sink refers to the local lines and is removed right after the share, so the list holds
    // just what sharing logged: one line.
    Debug::SetSink([&](LogKind, std::string_view line) { lines.emplace_back(line); });
    Texts::SetLanguage(Texts::kEnglish);
    ASSERT_TRUE(ShareSheet::Share(shot, "", ""));
    Debug::SetSink(nullptr);
    ASSERT_TRUE(fs::is_regular_file(ShareSheet::lastSavedPath()));
    EXPECT_EQ(lines, (std::vector<std::string>{"Shared: saved to " + ShareSheet::lastSavedPath()}));
    EXPECT_EQ(ShareService::toast(), "Saved to " + ShareSheet::lastSavedPath());
    Frames(1);
    EXPECT_NE(top(), before) << "the toast shows over the game";
    // The toast's time is turned into frames at 60 a second, and the extra frame carries it past
    // the end.
    Frames(static_cast<int>(ShareService::kToastSeconds * 60) + 1);
    EXPECT_EQ(ShareService::toast(), "");
    EXPECT_EQ(top(), before) << "and is gone after its time";
    StopDrawing();
}

// Either flag alone is enough to send the copy to the data folder. XDG_PICTURES_DIR is set to a
// usable folder on purpose: neither it nor the default Pictures may be created while a flag is
// set.
TEST_F(ShareTest, HeadlessOrWithItsOwnDataFolderARunKeepsTheCopyInThatFolder) {
    TempDir data;
    const std::string savedData = AppState::Get().dataDir;
    AppState::Get().dataDir = data.path;
    setenv("XDG_PICTURES_DIR", (home / "Shots").c_str(), 1);
    for (auto [headless, own] : {std::pair{true, false}, {false, true}, {true, true}}) {
        AppState::Get().headless = headless;
        AppState::Get().ownDataDir = own;
        ASSERT_TRUE(ShareSheet::Share(shot, "Ragbrawl", "")) << headless << own;
        EXPECT_EQ(fs::path(ShareSheet::lastSavedPath()).parent_path(), fs::path(data / ShareService::kDataPicturesFolder));
        EXPECT_EQ(ReadFile(ShareSheet::lastSavedPath()), ReadFile(shot));
    }
    EXPECT_FALSE(fs::exists(home / "Shots"));
    EXPECT_FALSE(fs::exists(home / "Pictures"));
    // A player's run follows the environment.
    AppState::Get().headless = false;
    // With both flags off and the same variable still set, the copy goes to Shots, which shows
    // that the flags alone made the difference above.
    AppState::Get().ownDataDir = false;
    ASSERT_TRUE(ShareSheet::Share(shot, "Ragbrawl", ""));
    EXPECT_EQ(fs::path(ShareSheet::lastSavedPath()).parent_path(), fs::path(home / "Shots"));
    unsetenv("XDG_PICTURES_DIR");
    AppState::Get().dataDir = savedData;
    EXPECT_TRUE(log->warnings.empty());
}

TEST_F(ShareTest, WhatCannotBeSharedIsRefusedAndLeavesNothing) {
    TempDir odd;
    // A pipe nobody writes to blocks whoever opens it for plain reading, so the kind of file must
    // be known before its content is read; otherwise this test would hang.
    ASSERT_EQ(mkfifo((odd / "pipe.png").c_str(), 0600), 0);
    struct Case {
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {odd / "missing.png", "No such file"},
        {odd.path, "not a regular file"},
        {odd / "pipe.png", "not a regular file"},
    };
    for (const Case& c : cases) {
        log->warnings.clear();
        EXPECT_FALSE(ShareSheet::Share(c.file, "Ragbrawl", "")) << c.file;
        ASSERT_EQ(log->warnings.size(), 1u) << c.file;
        EXPECT_NE(log->warnings[0].find(c.says), std::string::npos) << log->warnings[0];
    }
    // The picture itself is good here, so the missing home folder is the only reason left to
    // refuse. TearDown sets HOME again.
    unsetenv("HOME");
    EXPECT_FALSE(ShareSheet::Share(shot, "Ragbrawl", ""));
    EXPECT_TRUE(log->Warned("there is no home folder"));
    // Checked after every refusal: none of them may create the folder or leave a saved path
    // behind.
    EXPECT_FALSE(fs::exists(home / "Pictures"));
    EXPECT_EQ(ShareSheet::lastSavedPath(), "");
}

}  // namespace
}  // namespace rb::test
