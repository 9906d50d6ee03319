// The command line, parsed and checked once into typed fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/date.h"

namespace rb {

// Ten days of game time: far past a ten-hour soak, and still a bounded run.
constexpr double kMaxRunSeconds = 864000;
// Window and capture sides in pixels: below this nothing is legible, above it a frame no longer fits a texture.
constexpr int kMinSide = 64, kMaxSide = 8192;

struct Options {
    bool headless = false;
    double seconds = 0;                  // 0: until the game quits
    std::optional<std::uint32_t> seed;   // none: 1 headless, the clock in a window
    std::string scene = "Loader";
    std::string dataDir;                 // empty: the default folder
    std::string assetDir;                // empty: the default folder
    std::string report;                  // a file, "-" for standard output, empty for none
    int width = 1280, height = 720;
    std::string captureDir;              // empty: no capture
    float captureEvery = 1.0f;
    std::string audioCapture;            // a WAV file the sound mix is written to; empty: none
    std::string inputFile;               // empty: no replay
    std::string recordFile;              // every input event written as a script; empty: none
    bool autoplay = false;
    std::string mode = "quick";          // what the pilot plays: quick (quick play) or versus
    int players = 2;                     // versus: the people the pilot plays for, 1 to 4, each on a device of their own
    std::string autoplayStyle = "expert"; // the pilot: expert or novice
    bool slowMotion = false;             // the wave change's slow motion for the whole run
    std::string remoteConfig;            // http(s) or file:// address; empty: the bundled configuration
    std::optional<Date> date;            // the local date the game sees all run; none: the clock's
    std::string ads = "watch";           // the simulated advert viewer: watch, skip, nofill or fail
    int language = -1;                   // the texts' language for this run (0 zh, 1 en, 2 vi); -1: stored, else the system's
};

// The options of this command line; none when the run ends here (help was asked for, or a fault was
// printed as one line), with the exit code in exitCode (2 for a fault).
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode);

// Every name the parser accepts ("-h", "--help", "--headless", ...), for checking the help against it.
std::vector<std::string> OptionNames();
// The long names of the options that may go without a value ("--headless", "--autoplay", ...).
std::vector<std::string> FlagNames();

}  // namespace rb
