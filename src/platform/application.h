// The running application: how it was started, where it keeps data, and the report's probes.
#pragma once

#include <string>
#include <string_view>

namespace rb {

class Application {
public:
    static bool isHeadless();
    // The folder for the player's stored data (created at start-up).
    static const std::string& dataPath();
    // The folder for files the game may lose (the shared screenshot): the user's cache folder, or
    // a "cache" folder inside the data folder when the run was given --data-dir. Created at start-up.
    static const std::string& temporaryCachePath();
    // The folder holding scenes, prefabs, sprites, sounds and music.
    static const std::string& assetPath();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    // Ends the main loop after this frame with the given exit code.
    static void Quit(int exitCode = 0);
    static bool isQuitting();
    // Named numbers that scene components add to the run's report.
    static void SetProbe(std::string_view name, double value);
    static double GetProbe(std::string_view name, double fallback = 0);
};

}  // namespace rb
