// What every test program shares: the world fixture, temporary folders, a log recorder, off-screen
// drawing, and running the real game binary to read its report.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "platform/core.h"

namespace rb::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return (fs::path(path) / name).string(); }
    // Names in the folder that start with `prefix`, sorted.
    std::vector<std::string> Starting(const std::string& prefix) const;
    // Store files moved aside as damaged, without their -wal and -shm companions.
    std::vector<std::string> MovedStores() const;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Records the debug log's warnings and errors while alive, and keeps the console quiet.
struct LogRecorder {
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
    std::vector<std::string> lines;  // the plain lines
    LogRecorder();
    ~LogRecorder();
    bool Warned(const std::string& part) const;
    // Said in any line, plain, warning or error.
    bool Logged(const std::string& part) const;
};

// A trace of named events, shared by the recording components of a test.
std::vector<std::string>& Trace();

// Every test starts from an empty world at time 0, with the game's own assets, and leaves an empty
// world behind. Warnings and errors of the debug log are collected in `log`.
class World : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // n frames of dt each; at the default 1/60 s every frame runs one fixed step.
    void Frames(int n, double dt = 1.0 / 60.0);
    // Frames of 1/60 s until `done` holds; false when it never did within `seconds`.
    template <class F>
    bool Until(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // Switches to an empty asset folder of the test's own, with scenes/ and prefabs/.
    void OwnAssets();
    // Writes a file into the test's own asset folder (made on first use).
    void WriteAsset(const std::string& relPath, const std::string& text);

    std::unique_ptr<LogRecorder> log;
    fs::path assets_;

private:
    std::string savedAssets_;
    std::unique_ptr<TempDir> ownAssets_;
};

// Draws into an off-screen surface of the given size (as `--headless --capture` does), and back.
void StartDrawing(int w, int h);
void StopDrawing();

// One run of the game binary, headless, without a shell.
struct GameRun {
    int exitCode = -1;      // -1 when it did not exit by itself
    int signal = 0;         // the signal that ended it, if one did
    bool timedOut = false;  // still running at the time limit, so it was killed
    std::string output;     // standard output and standard error together
    nlohmann::json report;  // parsed `--report`; discarded (is_discarded()) when absent or broken
};

// Far above any run the tests make, even under the sanitizers: a run still going then has hung.
inline constexpr double kGameRunTimeLimit = 180;

struct GameArgs {
    // After `--headless`. `--report` is added, and `--assets` (the game's) and `--data-dir` (a fresh
    // temporary one) unless given, so a test never reads or writes the player's own data.
    std::vector<std::string> args;
    bool headless = true;
    bool report = true;             // ask for a report in a temporary file
    std::vector<std::string> env;   // NAME=VALUE added to (or, with an empty value, removed from) the environment
    double timeLimit = kGameRunTimeLimit;  // seconds of wall time before the run is killed
    // Another copy of the game (an installed one, or the one players get: RAGBRAWL_GAME_BINARY), left to
    // find its own assets; empty: the development program built with the tests (ragbrawl-labs).
    std::string binary;
    std::string workDir;  // where the run starts; empty: the test's own working directory
};

GameRun RunGame(const GameArgs& how);
inline GameRun RunGame(std::vector<std::string> args) {
    GameArgs how;
    how.args = std::move(args);
    return RunGame(how);
}

// A PNG file of a few dozen bytes whose header declares w × h pixels: one stored block of zeros for
// its data, far too little for that size, so a decoder that believes the header allocates the whole
// raster before it finds out.
std::string PngDeclaring(std::uint32_t w, std::uint32_t h);

// The path of a file in the source tree, e.g. Source("tests/scenarios/lab-walk.input").
std::string Source(const std::string& relPath);

}  // namespace rb::test
