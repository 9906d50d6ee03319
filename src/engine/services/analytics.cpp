#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"
#include "engine/prefs/data_sync.h"
#include "engine/services/analytics_service.h"
#include "engine/services/service_thread.h"
#include "platform/analytics.h"
#include "platform/debug.h"

namespace rb {

namespace {

struct AnalyticsState {
    std::mutex mutex;
    std::string path;  // empty: the log only
    int fd = -1;
    bool warned = false;  // one warning a run: a full disk must not flood the log
};

AnalyticsState& S() {
    static AnalyticsState s;
    return s;
}

void CloseLocked(AnalyticsState& s) {
    if (s.fd >= 0) close(s.fd);
    s.fd = -1;
}

// One whole line with O_APPEND, so no buffer holds an event back and lines never interleave.
void WriteLine(const std::string& line) {
    AnalyticsState& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.path.empty()) return;
    if (s.fd < 0) s.fd = open(s.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    bool ok = s.fd >= 0;
    for (std::size_t at = 0; ok && at < line.size();) {
        ssize_t n = write(s.fd, line.data() + at, line.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else at += static_cast<std::size_t>(n);
    }
    if (ok) DataFolderWritten();
    if (ok || s.warned) return;
    s.warned = true;
    Debug::LogWarning("analytics: cannot write " + s.path + ": " + std::strerror(errno) + "; events go to the log only");
    CloseLocked(s);
}

void Record(std::string_view name, const nlohmann::ordered_json& params) {
    if (name.empty()) {
        Debug::LogWarning("analytics: an event without a name is not logged");
        return;
    }
    nlohmann::ordered_json e;
    e["event"] = std::string(name);
    e["params"] = params;
    // The unscaled game clock: a paused game still moves it, and headless runs repeat it exactly.
    e["game_time"] = Runtime::Get().clock().unscaledTime;
    e["wall_time"] = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Text from the game is not always valid UTF-8; a bad byte becomes U+FFFD instead of an exception.
    const std::string line = e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string shown = "analytics: " + std::string(name);
    for (auto& [k, v] : params.items()) shown += " " + k + "=" + v.get<std::string>();
    Debug::Log(shown);
    WriteLine(line + "\n");
}

}  // namespace

const char* ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

void Analytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // The simulated service has nothing to install: it is available, answered at the next frame point.
    ServiceThread::Handover h;
    h.run = [done = std::move(done)] {
        Debug::Log("analytics: dependencies Available");
        if (done) done(DependencyStatus::Available);
    };
    ServiceThread::Get().Queue(std::move(h));
}

void Analytics::LogEvent(std::string_view name) { Record(name, nlohmann::ordered_json::object()); }

void Analytics::LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    params[std::string(parameter)] = std::string(value);
    Record(name, params);
}

void AnalyticsService::Open(const std::string& dataDir) {
    AnalyticsState& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    CloseLocked(s);
    s.path = dataDir.empty() ? std::string() : (std::filesystem::path(dataDir) / kFileName).string();
    s.warned = false;
}

void AnalyticsService::Close() {
    AnalyticsState& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    CloseLocked(s);
    s.path.clear();
}

std::string AnalyticsService::path() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().path;
}

}  // namespace rb
