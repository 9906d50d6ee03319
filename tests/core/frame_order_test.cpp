// The engine's facilities take part in the frame in the order of the table in frame_order.h, each
// once, whatever order the linker laid their files out in.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "support/support.h"

namespace rb {
namespace {

TEST(FrameOrder, TheFacilitiesRunInTheTablesOrderEachOnce) {
    std::vector<std::string> names = Runtime::Get().SystemNames();
    // The lifecycle test's stand-in shares the physics slot, registered after it.
    names.erase(std::remove(names.begin(), names.end(), "recording"), names.end());
    // The autopilot joins only when a run asks for it.
    names.erase(std::remove(names.begin(), names.end(), "autopilot"), names.end());
    const std::vector<std::string> table = {"prefs",   "texts",  "scenes", "physics", "services",
                                            "input",   "adverts", "render", "audio",   "ui"};
    EXPECT_EQ(names, table);
}

}  // namespace
}  // namespace rb
