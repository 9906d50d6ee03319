// What Application reports: set by main() at start-up, read everywhere.
#pragma once

#include <map>
#include <string>

namespace rb {

struct AppState {
    static AppState& Get();
    bool headless = true;
    std::string dataDir = ".";
    // The data folder was given (--data-dir): a run of its own, a test's, that like a headless run
    // keeps every file it writes inside that folder.
    bool ownDataDir = false;
    // Set by main(); empty (a bare world in a test): a folder under the system's temporary folder.
    std::string cacheDir;
    std::string assetDir = "assets";
    int targetFrameRate = 60;
    std::map<std::string, double> probes;  // ordered, so reports are stable
};

}  // namespace rb
