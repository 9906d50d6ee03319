// An --input script through its parser. Besides no fault: a refused script says where
// ("fuzz.input:LINE: ..."); an accepted one gives events in time order, at times from 0, with
// a key for every key event, touch ids 0..99, finite positions and a name for every button.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input/input_system.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<rb::ScriptEvent> events;
    std::string error;
    if (!rb::ParseInputScript(text, "fuzz.input", events, &error)) {
        Check(error.rfind("fuzz.input:", 0) == 0 && error.size() > sizeof "fuzz.input:");
        return 0;
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        const rb::ScriptEvent& e = events[i];
        Check(e.time >= 0 && (i == 0 || events[i - 1].time <= e.time) && e.line >= 1);
        Check(std::isfinite(e.x) && std::isfinite(e.y));
        switch (e.kind) {
            case rb::ScriptEvent::KeyDown:
            case rb::ScriptEvent::KeyUp: Check(e.key != rb::KeyCode::None); break;
            case rb::ScriptEvent::TouchDown:
            case rb::ScriptEvent::TouchMove:
            case rb::ScriptEvent::TouchUp: Check(e.touchId >= 0 && e.touchId <= 99); break;
            case rb::ScriptEvent::ButtonDown:
            case rb::ScriptEvent::ButtonUp: Check(!e.name.empty()); break;
        }
    }
    return 0;
}
