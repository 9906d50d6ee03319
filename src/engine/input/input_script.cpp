// The --input replay format (the README has the format): one timed command a line, each command's
// words read by its own row of the command table. A line is timed in seconds of the unscaled clock,
// or by "frame N", the N-th frame of the run, which is how a recording puts each event back into
// the frame that applied it whatever the frames lasted.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/local_file.h"
#include "engine/input/input_system.h"

namespace rb {

namespace {

constexpr std::size_t kMaxLineBytes = 4096;      // a written line is a few dozen bytes
constexpr std::size_t kMaxScriptBytes = 4 << 20;  // hours of recorded play; an endless file stops here
// Events a script may expand to (a drag is a move a frame): bounds its memory near 100 MB.
constexpr std::size_t kMaxEvents = 1'000'000;
constexpr double kMaxDragSeconds = 60;           // a drag longer than a minute is a typo
constexpr double kMaxCoordinate = 1e6;           // pixels or percent; keeps positions finite as floats
// The frame counter's range on every target (a long has 32 bits in the browser): a year of frames.
constexpr double kMaxFrame = 2147483647;

std::string TooLong() { return "larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB, too long for an input script"; }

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
bool Coordinate(const std::string& s, double& out, bool& fraction) {
    double v = 0;
    fraction = !s.empty() && s.back() == '%';
    if (!Number(fraction ? s.substr(0, s.size() - 1) : s, v) || std::fabs(v) > kMaxCoordinate) return false;
    if (fraction) v /= 100.0;
    out = v;
    return true;
}

// A line that names the keyboard, until its key is read.
constexpr int kKeyboard = -2;

struct Line;
struct Command {
    const char* word;
    const char* usage;  // the words after the time
    bool (*parse)(Line&);
};

// One line of the script on its way to events: its words, and what its command's parser reports.
struct Line {
    const std::vector<std::string>& w;  // w[0] the time, w[1] the command
    const Command& command;
    const ScriptEvent at;  // the line's time and number
    std::vector<ScriptEvent>& events;
    std::string why;

    bool Fail(std::string what) {
        why = std::move(what);
        return false;
    }
    bool Usage() { return Fail(std::string("expected: TIME ") + command.usage); }
    bool Words(std::size_t n) { return w.size() == n || Usage(); }
    // A line timed by frame has no clock to count a duration on.
    bool Timed(const char* what) {
        return at.frame == 0 || Fail(std::string("a line timed by frame takes no duration: give ") + what + " its own frame line");
    }
    void Add(ScriptEvent e, ScriptEvent::Kind kind, double time) {
        e.kind = kind;
        e.time = time;
        events.push_back(std::move(e));
    }
    bool Key(const std::string& name, ScriptEvent& e) {
        e.key = Input::KeyFromName(name);
        if (e.key == KeyCode::None) return Fail("unknown key '" + name + "'");
        // A line naming no device presses a pad key on pad 0, as scripts did before there were several.
        if (IsPadKey(e.key)) {
            if (e.pad == kKeyboard) return Fail("the keyboard has no key '" + name + "'");
            if (e.pad < 0) e.pad = 0;
        } else if (e.pad >= 0) {
            return Fail("a pad has only pad_ and stick_ keys, got '" + name + "'");
        } else {
            e.pad = -1;
        }
        return true;
    }
    bool Point(std::size_t i, ScriptEvent& e) {
        return (Coordinate(w[i], e.x, e.xFraction) && Coordinate(w[i + 1], e.y, e.yFraction)) ||
               Fail("a position is two numbers, pixels from the top left or percentages: '" + w[i] + " " + w[i + 1] + "'");
    }
    bool Seconds(std::size_t i, const char* what, double max, double& d) {
        if (Number(w[i], d) && d >= 0 && d <= max) return true;
        return Fail(std::string(what) + (max < HUGE_VAL ? " lasts 0 to " + std::to_string(static_cast<int>(max)) + " seconds"
                                                        : " lasts 0 seconds or more"));
    }
};

bool Key(Line& l) {
    if (l.w.size() < 4) return l.Usage();
    const std::string& how = l.w[2];
    ScriptEvent e = l.at;
    if (!l.Key(l.w[3], e)) return false;
    double d = 0;
    if (how == "down" || how == "up") {
        if (!l.Words(4)) return false;
        l.Add(e, how == "down" ? ScriptEvent::KeyDown : ScriptEvent::KeyUp, e.time);
    } else if (how == "tap" || how == "hold") {
        if (!l.Words(how == "tap" ? 4 : 5) || (how == "hold" && (!l.Timed("the release") || !l.Seconds(4, "a hold", HUGE_VAL, d))))
            return false;
        l.Add(e, ScriptEvent::KeyDown, e.time);
        l.Add(e, ScriptEvent::KeyUp, e.time + d);
    } else {
        return l.Fail("key takes down, up, tap or hold, got '" + how + "'");
    }
    return true;
}

bool Touch(Line& l) {
    if (l.w.size() < 4) return l.Usage();
    const std::string& how = l.w[2];
    ScriptEvent e = l.at;
    double id = 0;
    if (!Number(l.w[3], id) || id < 0 || id != std::floor(id) || id > 99) return l.Fail("a touch id is a whole number 0..99");
    e.touchId = static_cast<int>(id);
    if (how == "down" || how == "move") {
        if (!l.Words(6) || !l.Point(4, e)) return false;
        l.Add(e, how == "down" ? ScriptEvent::TouchDown : ScriptEvent::TouchMove, e.time);
    } else if (how == "up") {
        if (l.w.size() != 4 && (!l.Words(6) || !l.Point(4, e))) return false;
        e.positioned = l.w.size() == 6;
        l.Add(e, ScriptEvent::TouchUp, e.time);
    } else {
        return l.Fail("touch takes down, move or up, got '" + how + "'");
    }
    return true;
}

bool Tap(Line& l) {
    ScriptEvent e = l.at;
    if (!l.Words(4) || !l.Point(2, e)) return false;
    l.Add(e, ScriptEvent::TouchDown, e.time);
    l.Add(e, ScriptEvent::TouchUp, e.time);
    return true;
}

// The pointer goes to the point and the wheel turns there: NOTCHES away from the player (negative:
// toward), and ACROSS to the right.
bool Wheel(Line& l) {
    ScriptEvent e = l.at;
    if ((l.w.size() != 5 && !l.Words(6)) || !l.Point(2, e)) return false;
    constexpr double kMaxNotches = 1000;  // more than any hand turns a wheel in a frame
    auto turn = [&](const std::string& w, double& out) {
        return (Number(w, out) && std::fabs(out) <= kMaxNotches) || l.Fail("a wheel turns -1000 to 1000 notches, got '" + w + "'");
    };
    if (!turn(l.w[4], e.notches) || (l.w.size() == 6 && !turn(l.w[5], e.across))) return false;
    l.Add(e, ScriptEvent::Wheel, e.time);
    return true;
}

bool Drag(Line& l) {
    ScriptEvent a = l.at, b = l.at;
    double d = 0;
    if (!l.Words(7) || !l.Timed("each move") || !l.Point(2, a) || !l.Point(4, b) || !l.Seconds(6, "a drag", kMaxDragSeconds, d))
        return false;
    const double t = l.at.time;
    l.Add(a, ScriptEvent::TouchDown, t);
    int steps = std::max(1, static_cast<int>(std::lround(d * 60.0)));  // a move a frame
    for (int i = 1; i <= steps; ++i) {
        ScriptEvent m = b;
        float f = static_cast<float>(i) / static_cast<float>(steps);
        m.x = a.x + (b.x - a.x) * static_cast<double>(f);
        m.y = a.y + (b.y - a.y) * static_cast<double>(f);
        l.Add(m, ScriptEvent::TouchMove, t + d * f);
    }
    l.Add(b, ScriptEvent::TouchUp, t + d);
    return true;
}

bool Button(Line& l) {
    ScriptEvent e = l.at;
    double d = 0;
    if (l.w.size() == 3) {
        e.name = l.w[2];
    } else if (l.w.size() == 5 && l.w[2] == "hold") {
        if (!l.Timed("the release") || !l.Seconds(4, "a hold", HUGE_VAL, d)) return false;
        e.name = l.w[3];
    } else {
        return l.Usage();
    }
    l.Add(e, ScriptEvent::ButtonDown, e.time);
    l.Add(e, ScriptEvent::ButtonUp, e.time + d);
    return true;
}

const Command kCommands[] = {
    {"key", "key down|up|tap KEY, or TIME key hold KEY SECONDS", Key},
    {"touch", "touch down|move ID X Y, or TIME touch up ID [X Y]", Touch},
    {"tap", "tap X Y", Tap},
    {"drag", "drag X0 Y0 X1 Y1 SECONDS", Drag},
    {"wheel", "wheel X Y NOTCHES [ACROSS]", Wheel},
    {"button", "button NAME, or TIME button hold NAME SECONDS", Button},
};

// Lines in, events out; the first fault stops it with "file:line: what".
class Parser {
public:
    explicit Parser(std::string fileName) : fileName_(std::move(fileName)) {}

    bool Next(const std::string& text) {
        ++lineNo_;
        std::string raw = text.substr(0, text.find('#'));
        std::istringstream ls(raw);
        std::vector<std::string> w;
        for (std::string tok; ls >> tok;) w.push_back(tok);
        if (w.empty()) return true;
        double t = 0, frame = 0;
        if (w[0] == "frame") {
            if (w.size() < 2 || !Number(w[1], frame) || frame < 1 || frame > kMaxFrame || frame != std::floor(frame))
                return Fail("a frame is a whole number from 1 (the run's first frame) to 2147483647, got '" +
                            (w.size() < 2 ? "" : w[1]) + "'");
            w.erase(w.begin());  // the frame number stands where a time would
        } else if (!Number(w[0], t) || t < 0) {
            return Fail("a line starts with its time in seconds (0 or more) or with frame N, got '" + w[0] + "'");
        }
        if (w.size() < 2) return Fail("a command follows the time");
        // The device a key line is pressed on: "pad N" (0..7), or "keyboard" (what a line naming none
        // means for keyboard keys).
        int pad = -1;
        bool device = false;
        if (w[1] == "pad") {
            double n = -1;
            if (w.size() < 3 || !Number(w[2], n) || n < 0 || n >= Input::kMaxPads || n != std::floor(n))
                return Fail("a pad is named by its number, 0 to " + std::to_string(Input::kMaxPads - 1) + ", got '" +
                            (w.size() < 3 ? "" : w[2]) + "'");
            pad = static_cast<int>(n);
            device = true;
            w.erase(w.begin() + 1, w.begin() + 3);
        } else if (w[1] == "keyboard") {
            pad = kKeyboard;
            device = true;
            w.erase(w.begin() + 1);
        }
        if (device && (w.size() < 2 || w[1] != "key")) return Fail("a device (pad N, keyboard) names the device of a key line only");
        auto row = std::find_if(std::begin(kCommands), std::end(kCommands), [&](const Command& c) { return w[1] == c.word; });
        if (row == std::end(kCommands)) {
            std::string words;
            for (const Command& c : kCommands) words += std::string(words.empty() ? "" : ", ") + c.word;
            return Fail("unknown command '" + w[1] + "' (" + words + ")");
        }
        ScriptEvent at;
        at.time = t;
        at.frame = static_cast<long>(frame);
        at.line = lineNo_;
        at.pad = pad;
        Line line{w, *row, at, events_, {}};
        if (!row->parse(line)) return Fail(line.why);
        if (events_.size() > kMaxEvents)
            return Fail("the script expands to more than " + std::to_string(kMaxEvents) + " timed events (a drag is one a frame)");
        return true;
    }

    // The next line, too long to be read.
    void TooLong() {
        ++lineNo_;
        Fail("a line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
    }
    bool Fail(const std::string& what) {
        error_ = fileName_ + ":" + std::to_string(lineNo_) + ": " + what;
        return false;
    }
    const std::string& error() const { return error_; }

    std::vector<ScriptEvent> Finish() {
        // Timed by frame first (their time is 0), so the whole list stays in time order too.
        std::stable_sort(events_.begin(), events_.end(), [](const ScriptEvent& a, const ScriptEvent& b) {
            if ((a.frame > 0) != (b.frame > 0)) return a.frame > 0;
            return a.frame > 0 ? a.frame < b.frame : a.time < b.time;
        });
        return std::move(events_);
    }

private:
    std::string fileName_;
    int lineNo_ = 0;
    std::vector<ScriptEvent> events_;
    std::string error_;
};

// Reads lines of at most kMaxLineBytes, kMaxScriptBytes in all, so an endless or binary file is
// refused after a few kilobytes instead of filling memory.
bool Parse(std::istream& in, const std::string& fileName, std::vector<ScriptEvent>& out, std::string* error) {
    Parser p(fileName);
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::string line;
    std::size_t total = 0;
    char buf[64 * 1024];
    bool ended = false;
    while (!ended) {
        in.read(buf, sizeof buf);
        std::size_t n = static_cast<std::size_t>(in.gcount());
        if (in.bad()) return fail(fileName + ": cannot read it (" + std::strerror(errno) + ")");
        ended = n < sizeof buf;
        total += n;
        if (total > kMaxScriptBytes)
            return fail(fileName + ": " + TooLong());
        for (std::size_t i = 0; i < n; ++i) {
            if (buf[i] != '\n') {
                line.push_back(buf[i]);
                if (line.size() > kMaxLineBytes) {
                    p.TooLong();
                    return fail(p.error());
                }
                continue;
            }
            if (!p.Next(line)) return fail(p.error());
            line.clear();
        }
    }
    if (!line.empty() && !p.Next(line)) return fail(p.error());
    out = p.Finish();
    return true;
}

}  // namespace

bool ParseInputScript(const std::string& text, const std::string& fileName, std::vector<ScriptEvent>& out, std::string* error) {
    std::istringstream in(text);
    return Parse(in, fileName, out, error);
}

bool ReadInputScript(const std::string& path, std::vector<ScriptEvent>& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    LocalFile file = ReadRegularFile(path, kMaxScriptBytes);
    switch (file.fault) {
        case LocalFile::Fault::None: break;
        case LocalFile::Fault::Open:
            return fail(file.error == ENOENT ? std::string("no such file") : "cannot open it (" + file.reason + ")");
        case LocalFile::Fault::NotRegular:
            return fail(file.error == EISDIR ? std::string("a folder, not an input script") : file.Why(kMaxScriptBytes));
        case LocalFile::Fault::TooLarge: return fail(TooLong());
        case LocalFile::Fault::Read: return fail(file.Why(kMaxScriptBytes));
    }
    std::istringstream in(std::string(file.bytes.begin(), file.bytes.end()));
    return Parse(in, path, out, error);
}

}  // namespace rb
