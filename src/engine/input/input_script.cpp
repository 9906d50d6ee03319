// The --input replay format (the README has the format): one timed command a line.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/input/input_system.h"

namespace rb {

namespace {

bool Number(const std::string& s, double& out) {
    if (s.empty()) return false;
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// "640" (pixels from the top left) or "50%" (a fraction of the screen).
bool Coordinate(const std::string& s, float& out, bool& fraction) {
    double v = 0;
    fraction = !s.empty() && s.back() == '%';
    if (!Number(fraction ? s.substr(0, s.size() - 1) : s, v)) return false;
    if (fraction) v /= 100.0;
    out = static_cast<float>(v);
    return true;
}

}  // namespace

bool ParseInputScript(const std::string& text, const std::string& fileName, std::vector<ScriptEvent>& out, std::string* error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    std::vector<ScriptEvent> events;
    auto fail = [&](const std::string& what) {
        if (error) *error = fileName + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream ls(raw);
        std::vector<std::string> w;
        for (std::string tok; ls >> tok;) w.push_back(tok);
        if (w.empty()) continue;
        double t = 0;
        if (!Number(w[0], t) || t < 0) return fail("a line starts with its time in seconds (0 or more), got '" + w[0] + "'");
        if (w.size() < 2) return fail("a command follows the time");
        const std::string& cmd = w[1];
        ScriptEvent e;
        e.time = t;
        e.line = lineNo;
        auto needs = [&](std::size_t n, const char* usage) {
            if (w.size() != n) {
                fail(std::string("expected: TIME ") + usage);
                return false;
            }
            return true;
        };
        auto key = [&](const std::string& name) {
            e.key = Input::KeyFromName(name);
            if (e.key == KeyCode::None) {
                fail("unknown key '" + name + "'");
                return false;
            }
            return true;
        };
        auto point = [&](const std::string& xs, const std::string& ys, ScriptEvent& ev) {
            if (!Coordinate(xs, ev.x, ev.xFraction) || !Coordinate(ys, ev.y, ev.yFraction)) {
                fail("a position is two numbers, pixels from the top left or percentages: '" + xs + " " + ys + "'");
                return false;
            }
            return true;
        };
        if (cmd == "key") {
            if (w.size() < 4) return fail("expected: TIME key down|up|tap KEY, or TIME key hold KEY SECONDS");
            const std::string& how = w[2];
            if (!key(w[3])) return false;
            if (how == "down" || how == "up") {
                if (!needs(4, "key down|up KEY")) return false;
                e.kind = how == "down" ? ScriptEvent::KeyDown : ScriptEvent::KeyUp;
                events.push_back(e);
            } else if (how == "tap") {
                if (!needs(4, "key tap KEY")) return false;
                e.kind = ScriptEvent::KeyDown;
                events.push_back(e);
                e.kind = ScriptEvent::KeyUp;
                events.push_back(e);
            } else if (how == "hold") {
                if (!needs(5, "key hold KEY SECONDS")) return false;
                double d = 0;
                if (!Number(w[4], d) || d < 0) return fail("a hold lasts 0 seconds or more");
                e.kind = ScriptEvent::KeyDown;
                events.push_back(e);
                e.kind = ScriptEvent::KeyUp;
                e.time = t + d;
                events.push_back(e);
            } else {
                return fail("key takes down, up, tap or hold, got '" + how + "'");
            }
        } else if (cmd == "touch") {
            if (w.size() < 4) return fail("expected: TIME touch down|move ID X Y, or TIME touch up ID");
            const std::string& how = w[2];
            double id = 0;
            if (!Number(w[3], id) || id < 0 || id != std::floor(id) || id > 99) return fail("a touch id is a whole number 0..99");
            e.touchId = static_cast<int>(id);
            if (how == "down" || how == "move") {
                if (!needs(6, "touch down|move ID X Y") || !point(w[4], w[5], e)) return false;
                e.kind = how == "down" ? ScriptEvent::TouchDown : ScriptEvent::TouchMove;
            } else if (how == "up") {
                if (!needs(4, "touch up ID")) return false;
                e.kind = ScriptEvent::TouchUp;
            } else {
                return fail("touch takes down, move or up, got '" + how + "'");
            }
            events.push_back(e);
        } else if (cmd == "tap") {
            if (!needs(4, "tap X Y") || !point(w[2], w[3], e)) return false;
            e.kind = ScriptEvent::TouchDown;
            events.push_back(e);
            e.kind = ScriptEvent::TouchUp;
            events.push_back(e);
        } else if (cmd == "drag") {
            if (!needs(7, "drag X0 Y0 X1 Y1 SECONDS")) return false;
            ScriptEvent a = e, b = e;
            if (!point(w[2], w[3], a) || !point(w[4], w[5], b)) return false;
            double d = 0;
            if (!Number(w[6], d) || d < 0) return fail("a drag lasts 0 seconds or more");
            a.kind = ScriptEvent::TouchDown;
            events.push_back(a);
            int steps = std::max(1, static_cast<int>(std::lround(d * 60.0)));
            for (int i = 1; i <= steps; ++i) {
                ScriptEvent m = b;
                float f = static_cast<float>(i) / static_cast<float>(steps);
                m.x = a.x + (b.x - a.x) * f;
                m.y = a.y + (b.y - a.y) * f;
                m.kind = ScriptEvent::TouchMove;
                m.time = t + d * f;
                events.push_back(m);
            }
            b.kind = ScriptEvent::TouchUp;
            b.time = t + d;
            events.push_back(b);
        } else if (cmd == "button") {
            if (w.size() == 3) {
                e.name = w[2];
                e.kind = ScriptEvent::ButtonDown;
                events.push_back(e);
                e.kind = ScriptEvent::ButtonUp;
                events.push_back(e);
            } else if (w.size() == 5 && w[2] == "hold") {
                double d = 0;
                if (!Number(w[4], d) || d < 0) return fail("a hold lasts 0 seconds or more");
                e.name = w[3];
                e.kind = ScriptEvent::ButtonDown;
                events.push_back(e);
                e.kind = ScriptEvent::ButtonUp;
                e.time = t + d;
                events.push_back(e);
            } else {
                return fail("expected: TIME button NAME, or TIME button hold NAME SECONDS");
            }
        } else {
            return fail("unknown command '" + cmd + "' (key, touch, tap, drag, button)");
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    out = std::move(events);
    return true;
}

}  // namespace rb
