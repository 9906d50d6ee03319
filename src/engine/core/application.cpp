/*
 * Serves process-wide settings, named probe values and the quit request through static accessors.
 * Settings and probes live in one AppState built on first use. The quit flag and exit code live in
 * Runtime, so Runtime::Reset clears those two and leaves the settings as they were.
 */
#include "platform/application.h"

#include <unistd.h>

#include <filesystem>
#include <map>

#include "engine/core/app_state.h"
#include "engine/core/runtime.h"

namespace rb {

AppState& AppState::Get() {
    static AppState s;
    return s;
}

bool Application::isHeadless() { return AppState::Get().headless; }
const std::string& Application::dataPath() { return AppState::Get().dataDir; }
const std::string& Application::temporaryCachePath() {
    std::string& dir = AppState::Get().cacheDir;
    if (dir.empty()) {
        // Never the working folder (a test's is the source tree), and never another user's folder.
        std::error_code ec;
        auto tmp = std::filesystem::temp_directory_path(ec) / ("ragbrawl-cache-" + std::to_string(getuid()));
        std::filesystem::create_directories(tmp, ec);
        // Stored in AppState, so later calls return the path without touching the disk.
        dir = tmp.string();
    }
    return dir;
}
const std::string& Application::assetPath() { return AppState::Get().assetDir; }
int Application::targetFrameRate() { return AppState::Get().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { AppState::Get().targetFrameRate = fps; }
void Application::Quit(int exitCode) {
    Runtime& rt = Runtime::Get();
    // A later request replaces the code only if its own is not zero: Quit(3) then Quit(0) ends
    // with 3, and so does Quit(0) then Quit(3).
    if (!rt.quitRequested || exitCode != 0) rt.exitCode = exitCode;
    rt.quitRequested = true;
}
bool Application::isQuitting() { return Runtime::Get().quitRequested; }
void Application::SetProbe(std::string_view name, double value) {
    AppState::Get().probes[std::string(name)] = value;
}
double Application::GetProbe(std::string_view name, double fallback) {
    auto& p = AppState::Get().probes;
    auto it = p.find(std::string(name));
    return it == p.end() ? fallback : it->second;
}

}  // namespace rb
