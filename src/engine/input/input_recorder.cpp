#include "engine/input/input_recorder.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "engine/core/local_file.h"
#include "platform/debug.h"

namespace rb {

namespace {

// Ids and positions an --input script can say; a touch outside them is left out of the recording.
constexpr int kMaxScriptTouchId = 99;
constexpr double kMaxScriptCoordinate = 1e6;
constexpr double kMaxScriptNotches = 1000;  // as the script reads a wheel line

// The shortest plain decimal whose value, read back as the parser reads it, `fits`; else the
// nearest one, with *exact false. A position from the top comes back exactly whenever the double
// H - y holds it, which is everywhere but within 2^-16 pixels of the bottom edge.
template <class Fits>
std::string Shortest(double v, Fits fits, bool* exact) {
    char buf[64];
    for (int decimals = 0; decimals <= 9; ++decimals) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        if (fits(std::strtod(buf, nullptr))) return buf;
    }
    std::snprintf(buf, sizeof buf, "%.17g", v);
    if (!fits(std::strtod(buf, nullptr))) *exact = false;
    return buf;
}

const char* TouchWord(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "down";
        case TouchPhase::Moved: return "move";
        case TouchPhase::Ended: return "up";
        default: return nullptr;  // a script has no word for a cancelled or stationary touch
    }
}

// A position written from the top left as a script reads it, with the digits that bring back the
// very float that was queued; false when no script line can say it (NaN too).
bool Position(int screenHeight, Vector2 p, std::string& x, std::string& y, bool& exact) {
    const float px = p.x, py = p.y;
    const double height = static_cast<double>(screenHeight);
    if (!(std::fabs(px) <= kMaxScriptCoordinate && std::fabs(height - py) <= kMaxScriptCoordinate)) return false;
    x = Shortest(static_cast<double>(px), [&](double v) { return static_cast<float>(v) == px; }, &exact);
    y = Shortest(height - static_cast<double>(py), [&](double v) { return static_cast<float>(height - v) == py; }, &exact);
    return true;
}

std::string Why() { return errno ? std::strerror(errno) : "the write failed"; }

}  // namespace

InputRecorder::~InputRecorder() { Close(nullptr); }

bool InputRecorder::Open(const std::string& path, const std::string& header, std::string* error) {
    Close(nullptr);
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot record the input to " + path + ": " + why;
        return false;
    };
    if (path.empty()) return fail("no file name");
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return fail("it is a folder, not a file");
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return fail(std::filesystem::exists(folder, ec) ? folder.string() + " is a file, not a folder" : "there is no folder " + folder.string());
    std::string refused;
    const int fd = OpenOutputFile(path, false, &refused);
    if (fd < 0) return fail(refused);
    errno = 0;
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        std::string why = Why();
        close(fd);
        return fail(why);
    }
    // Unbuffered: each frame's lines are one write, whole lines on disk whenever the run dies.
    std::setvbuf(f, nullptr, _IONBF, 0);
    errno = 0;
    if (!header.empty() && std::fwrite(header.data(), 1, header.size(), f) != header.size()) {
        std::string why = Why();
        std::fclose(f);
        return fail(why);
    }
    file_ = f;
    path_ = path;
    pending_.clear();
    warned_ = false;
    return true;
}

bool InputRecorder::Close(std::string* error) {
    pending_.clear();
    if (!file_) return true;
    errno = 0;
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok && error) *error = "cannot record the input to " + path_ + ": " + Why();
    return ok;
}

void InputRecorder::NoteKey(KeyCode key, bool down, int pad) {
    if (!file_ || key == KeyCode::None) return;  // the queue drops a key without a code too
    pending_.push_back({true, key, down, 0, TouchPhase::Began, {}, pad, false, {}});
}

void InputRecorder::NoteTouch(int id, TouchPhase phase, Vector2 position) {
    if (!file_) return;
    pending_.push_back({false, KeyCode::None, false, id, phase, position, -1, false, {}});
}

void InputRecorder::NoteWheel(Vector2 position, Vector2 notches) {
    if (!file_) return;
    pending_.push_back({false, KeyCode::None, false, 0, TouchPhase::Began, position, -1, true, notches});
}

void InputRecorder::Line(long frame, int screenHeight, const Noted& n) {
    const std::string at = "frame " + std::to_string(frame) + " ";
    if (n.isKey) {
        const std::string name = Input::KeyName(n.key);
        if (Input::KeyFromName(name) == n.key) {
            const std::string device = n.pad > 0 ? "pad " + std::to_string(n.pad) + " " : std::string();
            text_ += at + device + "key " + (n.down ? "down " : "up ") + name + "\n";
            return;
        }
        Mark(at + "key code " + std::to_string(static_cast<int>(n.key)) + " has no name in a script; left out");
        return;
    }
    if (n.isWheel) {
        std::string x, y;
        bool exact = true;
        const bool sayable = std::fabs(n.notches.x) <= kMaxScriptNotches && std::fabs(n.notches.y) <= kMaxScriptNotches;
        if (!sayable || !Position(screenHeight, n.position, x, y, exact)) {
            Mark(at + "a wheel turn a script cannot say (its size or the pointer's position); left out");
            return;
        }
        auto turn = [](float v) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
            return std::string(buf);
        };
        std::string line = at + "wheel " + x + " " + y + " " + turn(n.notches.y);
        if (n.notches.x != 0) line += " " + turn(n.notches.x);
        text_ += line + "\n";
        if (!exact) Mark(line + " is the nearest position a script can say, not the exact one");
        return;
    }
    const char* word = TouchWord(n.phase);
    if (!word || n.touchId < 0 || n.touchId > kMaxScriptTouchId) {
        Mark(at + "touch " + std::to_string(n.touchId) + (word ? " has an id" : " is in a phase") + " a script cannot say; left out");
        return;
    }
    std::string x, y;
    bool exact = true;
    if (!Position(screenHeight, n.position, x, y, exact)) {
        Mark(at + "touch " + std::to_string(n.touchId) + " is at a position a script cannot say; left out");
        return;
    }
    const std::string line = at + "touch " + word + " " + std::to_string(n.touchId) + " " + x + " " + y;
    text_ += line + "\n";
    if (!exact) Mark(line + " is the nearest position a script can say, not the exact one");
}

void InputRecorder::Mark(const std::string& note) {
    text_ += "# " + note + "\n";
    if (!warned_) Debug::LogWarning("input recording " + path_ + ": " + note + " (said once; the file marks each)");
    warned_ = true;
}

bool InputRecorder::Flush(long frame, int screenHeight, std::string* error) {
    if (!file_ || pending_.empty()) return true;
    text_.clear();
    for (const Noted& n : pending_) Line(frame, screenHeight, n);
    pending_.clear();
    errno = 0;
    if (std::fwrite(text_.data(), 1, text_.size(), file_) == text_.size()) return true;
    if (error) *error = "cannot record the input to " + path_ + ": " + Why();
    std::fclose(file_);
    file_ = nullptr;
    return false;
}

}  // namespace rb
