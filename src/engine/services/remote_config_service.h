// The engine side of RemoteConfig (platform/analytics.h). Engine-internal.
//
// A fetch reads its address: http(s) through WebRequest, file:// straight from the disk (a regular
// file only, so a pipe or a device cannot hold the game). The body must be a JSON object whose
// values are text, numbers or true/false. The simulated service allows kThrottleFetches fetches of
// one web address in any kThrottleWindowSeconds, counted in kThrottleFileName in the data folder so
// restarts count too; a file:// address has no service behind it and is never throttled.
//
// Continuations are handed over through the ServiceThread: a file:// fetch (and a cached, throttled
// or refused one) at the first frame point after FetchAsync, a web fetch at the first frame point
// after its transfer ended.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/web.h"

namespace rb {

class RemoteConfigService {
public:
    static constexpr int kThrottleFetches = 5;               // the simulated service's quota per address ...
    static constexpr double kThrottleWindowSeconds = 3600;   // ... in any rolling hour
    static constexpr const char* kThrottleFileName = "remote_config_fetches.json";
    static constexpr double kTimeoutSeconds = 10;            // a configuration later than this is not worth waiting for
    static constexpr std::size_t kMaxBytes = 256 * 1024;     // a few keys; anything near this is not a configuration

    // Where fetches go, and the folder of the throttle record (empty: kept in memory only).
    // An empty address means the configuration bundled with the assets.
    static void Configure(std::string address, std::string dataDir);
    static void SetLimits(WebLimits limits);
    // The address fetches use now.
    static std::string address();
    // The address of the configuration bundled with an asset folder.
    static std::string BundledAddress(const std::string& assetDir);
    // Forgets the fetched and active values and the last fetch's status (tests, restarts).
    static void Forget();

    // A fetched body's values as text (numbers as JSON writes them, true/false); none, with the
    // reason in *fault, when the body is not a JSON object of text, numbers and true/false.
    using Values = std::map<std::string, std::string, std::less<>>;
    static std::optional<Values> ParseBody(const std::vector<std::uint8_t>& body, std::string* fault);
};

}  // namespace rb
