// Analytics events and the remote configuration. The analytics service writes each event as a JSON
// line (event, parameters, game time, wall time) to analytics.jsonl in the data folder and to the
// debug log. The remote configuration is a JSON object of keys and values fetched from an address
// (`--remote-config URL`; by default the configuration bundled with the assets), with a time-out and
// a size cap; the service throttles fetches that come too often.
//
// Threads: the continuations below run on the service's own thread; they may only set atomic flags,
// call Debug's log, and call RemoteConfig's functions. Everything else waits for the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rb {

enum class DependencyStatus : int {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* ToString(DependencyStatus status);

class Analytics {
public:
    // The service's standard events.
    static constexpr const char* kEventAppOpen = "app_open";
    static constexpr const char* kEventTutorialComplete = "tutorial_complete";

    // Checks that the service can run; `done` runs once, on the service's thread.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    static void LogEvent(std::string_view name);
    static void LogEvent(std::string_view name, std::string_view parameter, std::string_view value);
};

enum class FetchTaskStatus : int { Completed, Faulted, Canceled };
enum class LastFetchStatus : int { Success, Failure, Pending };
enum class FetchFailureReason : int { Invalid, Throttled, Error };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Failure;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    double throttledEndTime = 0;  // seconds since the Unix epoch; 0 when not throttled
};

// One value as the configuration holds it.
struct ConfigValue {
    bool present = false;  // false: the active configuration lacks the key
    std::string text;      // the value as text (numbers in decimal, strings as they are)
    // The value as a whole number: 0 when absent; none when present but not a whole number that fits.
    std::optional<std::int64_t> AsInt64() const;
};

class RemoteConfig {
public:
    // Fetches the configuration; values already fetched less than `cacheExpirationSeconds` ago are
    // reused. `done` runs once, on the service's thread.
    static void FetchAsync(double cacheExpirationSeconds, std::function<void(FetchTaskStatus)> done);
    static ConfigInfo info();
    // Makes the last fetched values the active ones; false when nothing new was fetched.
    static bool ActivateFetched();
    static ConfigValue GetValue(std::string_view key);
};

}  // namespace rb
