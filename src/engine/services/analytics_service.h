// The engine side of Analytics (platform/analytics.h). Engine-internal.
//
// Events are written only once the engine started with a data folder (Open); before that (tests of
// a bare world) they go to the debug log alone, so nothing lands in the working folder.
#pragma once

#include <string>

namespace rb {

class AnalyticsService {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    // Appends events to kFileName in `dataDir` from now on.
    static void Open(const std::string& dataDir);
    static void Close();
    // The file events go to; empty when none.
    static std::string path();
};

}  // namespace rb
