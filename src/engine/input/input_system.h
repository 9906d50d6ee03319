// The input facility: SDL events of the window, or the --input replay, turned into the frame's
// touches, keys and actions. Engine-internal; game code reads platform/input.h.
//
// Each touch and each key changes at most once per frame (a press and a release that arrive
// together are seen on two frames), so a tap is always visible for one frame.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/system.h"
#include "engine/input/input_recorder.h"
#include "platform/input.h"

namespace rb {

// One timed line of an --input script, after expansion (a tap is a press and a release).
struct ScriptEvent {
    enum Kind { KeyDown, KeyUp, TouchDown, TouchMove, TouchUp, ButtonDown, ButtonUp, Wheel };
    double time = 0;
    long frame = 0;                // above 0: due in this frame of the run (time is then 0)
    Kind kind = KeyDown;
    KeyCode key = KeyCode::None;
    int touchId = 0;
    // Pixels from the top left, or fractions of the screen. Doubles, so that a recorded bottom-left
    // position comes back as the very same float.
    double x = 0, y = 0;
    bool xFraction = false, yFraction = false;
    bool positioned = false;       // a touch up given where it lifts (else it lifts where it last was)
    double notches = 0, across = 0;  // a wheel turn: away from the player (y), and sideways (x)
    std::string name;              // a button's name
    int pad = -1;                  // the pad a pad key belongs to (0 when the line names none); -1 for other keys
    int line = 0;
};

// Parses a script; false with "file:line: what" in *error. Lines are at most 4 KiB, scripts 4 MiB.
// The events come out with those timed by frame first, in frame order, then the timed ones in time
// order.
bool ParseInputScript(const std::string& text, const std::string& fileName, std::vector<ScriptEvent>& out, std::string* error);
// Reads and parses a script file; false with "file: what" or "file:line: what" in *error (a missing
// file, a folder, one too large).
bool ReadInputScript(const std::string& path, std::vector<ScriptEvent>& out, std::string* error);

class InputSystem : public EngineSystem {
public:
    static InputSystem& Get();

    const char* Name() const override { return "input"; }
    void Init(const EngineOptions& o) override;
    void PollInput() override;
    void OnReset() override;
    void Shutdown() override;

    // --- recording (--record): from now on every event that joins the queues is written to `path`
    // (see input_recorder.h). False with a one-line reason when the file cannot be written.
    bool StartRecording(const std::string& path, const std::string& header, std::string* error);
    // Closes the recording; false with the reason when its last bytes were lost. A wiped world
    // (OnReset) and the end of the run close it too.
    bool StopRecording(std::string* error);
    bool recording() const { return recorder_.isOpen(); }

    // --- for tests and tools
    bool LoadScript(const std::string& text, const std::string& name, std::string* error);
    // A pad key (IsPadKey) belongs to `pad` (0 when none is given); any other key to the keyboard.
    void QueueKey(KeyCode key, bool down, int pad = 0);
    // Pixels, origin bottom left.
    void QueueTouch(int id, TouchPhase phase, Vector2 position);
    // The pointer at `at` (bottom-left pixels) and the wheel turned by `notches` there, this frame.
    void QueueWheel(Vector2 at, Vector2 notches);
    // A gamepad stick axis (-1..1) as the pair of keys it presses past half way.
    void StickAxis(KeyCode negative, KeyCode positive, float value, int pad = 0);
    static constexpr float kStickPress = 0.5f, kStickRelease = 0.25f;

    // The widget toolkit answers where a named button is (screen pixels, bottom left), and which
    // touch id a held button press uses.
    using TargetResolver = std::function<bool(std::string_view name, Vector2& screen)>;
    void SetTargetResolver(TargetResolver fn) { resolver_ = std::move(fn); }

    // --- the frame's state, read through Input
    std::vector<Touch> touches;
    Vector2 mouse;
    Vector2 wheel;  // the mouse wheel's turn this frame, in notches: y > 0 away from the player
    bool KeyHeld(KeyCode k) const { return held_.count(static_cast<int>(k)) != 0; }
    bool KeyDown(KeyCode k) const { return down_.count(static_cast<int>(k)) != 0; }
    bool KeyUp(KeyCode k) const { return up_.count(static_cast<int>(k)) != 0; }
    bool anyKeyDown() const { return !down_.empty(); }
    bool PadKeyHeld(int pad, KeyCode k) const { return PadHas(padHeld_, pad, k); }
    bool PadKeyDown(int pad, KeyCode k) const { return PadHas(padDown_, pad, k); }
    bool PadKeyUp(int pad, KeyCode k) const { return PadHas(padUp_, pad, k); }
    bool ActionHeld(std::string_view a) const;
    bool ActionDown(std::string_view a) const;
    bool ActionUp(std::string_view a) const;
    const std::vector<std::string>& actionsDown() const { return actionsDown_; }
    const std::vector<std::string>& actionsUp() const { return actionsUp_; }

    void AddBindings(const InputBindings* b);

    // --- capture: a full-screen overlay (an advert) takes every event while `active` says so.
    // On the first captured frame the game's touches end as cancelled and its held keys are let
    // go; from then on the frame's raw events land in `captured` and the game sees none. Touches
    // still down when the capture ends stay the overlay's (the game never sees them lift).
    struct RawTouch {
        int id;
        TouchPhase phase;
        Vector2 position;
    };
    struct RawKey {
        KeyCode key;
        bool down;
    };
    struct Captured {
        std::vector<RawTouch> touches;
        std::vector<RawKey> keys;
    };
    void SetCapture(std::function<bool()> active) { capture_ = std::move(active); }
    bool capturing() const { return capturing_; }
    const Captured& captured() const { return captured_; }
    void RemoveBindings(const InputBindings* b);

private:
    std::set<int> stickHeld_;  // by PadSlot
    struct KeyEvent {
        KeyCode key;
        bool down;
        int pad;  // -1: the keyboard
    };
    // One pad's keys, by code.
    using PadKeys = std::array<std::set<int>, Input::kMaxPads>;
    static bool PadHas(const PadKeys& keys, int pad, KeyCode k) {
        return pad >= 0 && pad < Input::kMaxPads && keys[static_cast<std::size_t>(pad)].count(static_cast<int>(k)) != 0;
    }
    // A key of one device as one number: the keyboard's keys are their codes.
    static int PadSlot(KeyCode k, int pad) { return static_cast<int>(k) + (pad + 1) * 1000; }
    // The pad number of an SDL pad, the lowest free one taken when it first shows.
    int PadOf(int sdlInstance);
    PadKeys padHeld_, padDown_, padUp_;
    std::map<int, int> sdlPads_;
    struct TouchEvent {
        int id;
        TouchPhase phase;
        Vector2 position;
    };
    void PumpSdl();
    void RunScript();
    void RunScriptEvent(const ScriptEvent& e);
    void Record();
    void ApplyQueues();
    void UpdateActions();

    std::deque<KeyEvent> keyQueue_;
    std::deque<TouchEvent> touchQueue_;
    std::unordered_map<int, bool> held_;
    std::unordered_map<int, bool> down_, up_;
    Vector2 wheelQueue_;                  // the wheel's turns since the last input step
    std::vector<ScriptEvent> script_;     // those timed by frame first (see ParseInputScript)
    std::size_t framedEnd_ = 0;           // where the timed ones begin
    std::size_t frameNext_ = 0, scriptNext_ = 0;
    InputRecorder recorder_;
    std::string scriptName_;
    TargetResolver resolver_;
    std::function<bool()> capture_;
    bool capturing_ = false;
    Captured captured_;
    void Capture();
    std::vector<const InputBindings*> bindings_;
    std::map<std::string, bool, std::less<>> actionHeld_;
    std::vector<std::string> actionsDown_, actionsUp_;
    std::map<long long, int> sdlFingers_;  // SDL's finger ids to touch ids, the lowest free from 1 on
    bool mouseDown_ = false;
};

}  // namespace rb
