/*
 * Gathers keys, touches and wheel turns into one state per frame, which the static Input calls
 * read. SDL events and replay script lines both go through the Queue calls, which also hand each
 * event to the recorder, so the later steps cannot tell a replay from a device. PollInput runs the
 * frame in a fixed order: drop the last frame's edges, fill the queues, record, then either hand
 * the queues to a capturing listener or apply them, and last derive the named actions from the
 * held keys.
 */
#include "engine/input/input_system.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/core/runtime.h"
#include "engine/render/render_system.h"
#include "platform/debug.h"

namespace rb {

// ---------------------------------------------------------------------------------------------
// Key names
// ---------------------------------------------------------------------------------------------

namespace {

struct NamedKey {
    const char* name;
    KeyCode key;
};
// Read in both directions, and the first match wins. KeyName therefore prints "return" and
// "escape", because those rows stand before "enter" and "esc". Names are written in lower case,
// since KeyFromName lowers what it is given before comparing.
const NamedKey kNamedKeys[] = {
    {"space", KeyCode::Space}, {"return", KeyCode::Return}, {"enter", KeyCode::Return}, {"escape", KeyCode::Escape},
    {"esc", KeyCode::Escape}, {"tab", KeyCode::Tab}, {"backspace", KeyCode::Backspace}, {"delete", KeyCode::Delete},
    {"up", KeyCode::UpArrow}, {"down", KeyCode::DownArrow}, {"left", KeyCode::LeftArrow}, {"right", KeyCode::RightArrow},
    {"insert", KeyCode::Insert}, {"home", KeyCode::Home}, {"end", KeyCode::End}, {"pageup", KeyCode::PageUp},
    {"pagedown", KeyCode::PageDown}, {"lshift", KeyCode::LeftShift}, {"rshift", KeyCode::RightShift},
    {"lctrl", KeyCode::LeftControl}, {"rctrl", KeyCode::RightControl}, {"lalt", KeyCode::LeftAlt}, {"ralt", KeyCode::RightAlt},
    {"pad_a", KeyCode::PadA}, {"pad_b", KeyCode::PadB}, {"pad_x", KeyCode::PadX}, {"pad_y", KeyCode::PadY},
    {"pad_back", KeyCode::PadBack}, {"pad_start", KeyCode::PadStart}, {"pad_lb", KeyCode::PadLeftShoulder},
    {"pad_rb", KeyCode::PadRightShoulder}, {"pad_up", KeyCode::PadUp}, {"pad_down", KeyCode::PadDown},
    {"pad_left", KeyCode::PadLeft}, {"pad_right", KeyCode::PadRight}, {"stick_left", KeyCode::StickLeft},
    {"stick_right", KeyCode::StickRight}, {"stick_up", KeyCode::StickUp}, {"stick_down", KeyCode::StickDown},
    {"focus_lost", KeyCode::FocusLost},
    // A script's '#' starts a comment, so the key of that character needs a word.
    {"hash", static_cast<KeyCode>('#')},
};

// A button without a case here gives None, which PumpSdl drops before it reaches the queue.
KeyCode FromPad(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return KeyCode::PadA;
        case SDL_CONTROLLER_BUTTON_B: return KeyCode::PadB;
        case SDL_CONTROLLER_BUTTON_X: return KeyCode::PadX;
        case SDL_CONTROLLER_BUTTON_Y: return KeyCode::PadY;
        case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::PadBack;
        case SDL_CONTROLLER_BUTTON_START: return KeyCode::PadStart;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyCode::PadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::PadRightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::PadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::PadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::PadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::PadRight;
        default: return KeyCode::None;
    }
}

KeyCode FromSdl(SDL_Keycode k) {
    if (k >= 'a' && k <= 'z') return static_cast<KeyCode>(k);
    // SDL codes these keys by their character (Return is 13, Escape 27, Delete 127), so they pass
    // through as plain numbers and have no case below. KeyCode has to keep the same values in this
    // range.
    if (k > 0 && k < 128) return static_cast<KeyCode>(k);
    switch (k) {
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_KP_ENTER: return KeyCode::Return;
        default: break;
    }
    // Both enums must number F1 to F12 in a row: F3 is SDLK_F1 + 2 and becomes KeyCode::F1 + 2.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    // SDL numbers the keypad 1 to 9 and puts 0 after the 9, while KeyFromName counts up from
    // Keypad0. Zero therefore needs its own line.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
    if (k == SDLK_KP_0) return KeyCode::Keypad0;
    return KeyCode::None;
}

}  // namespace

// Tries a single character, then the name table, then the numbered "f" and "kp_" forms. Case does
// not matter, so "A" and "a" are the same key. An empty or unknown name gives None.
KeyCode Input::KeyFromName(std::string_view name) {
    // Every binding is looked up every frame: the name is lowered into a buffer on the stack. No
    // key's name is longer than it.
    char lowered[16];
    // A name of exactly 16 characters still fits, because the view below carries the length and no
    // terminator is stored.
    if (name.size() > sizeof lowered) return KeyCode::None;
    for (std::size_t i = 0; i < name.size(); ++i) lowered[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    const std::string_view n(lowered, name.size());
    if (n.size() == 1) {
        unsigned char ch = static_cast<unsigned char>(n[0]);
        // Printable characters without the space, codes 33 to 126. The space is reached by its
        // word in the table.
        if (ch > 32 && ch < 127) return static_cast<KeyCode>(ch);
        return KeyCode::None;
    }
    for (const NamedKey& k : kNamedKeys)
        if (n == k.name) return k.key;
    // "f1" to "f12", the number as written (no sign, no leading zero).
    if ((n.size() == 2 || n.size() == 3) && n[0] == 'f' && n[1] >= '1' && n[1] <= '9') {
        // "f12" starts as 1 and becomes 1 * 10 + 2 = 12, which is F1 + 11. "f13" fails the range
        // check, and "f1x" is set to 0 so that it fails too.
        int f = n[1] - '0';
        if (n.size() == 3) f = std::isdigit(static_cast<unsigned char>(n[2])) ? f * 10 + (n[2] - '0') : 0;
        if (f >= 1 && f <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + f - 1);
    }
    if (n.size() == 4 && n.substr(0, 2) == "kp" && n[2] == '_' && std::isdigit(static_cast<unsigned char>(n[3])))
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + (n[3] - '0'));
    return KeyCode::None;
}

// The reverse of KeyFromName: what it returns reads back as the same key, except that a key
// without a name becomes "none", which reads back as None. The table is searched before the
// printable range, so '#' comes out as "hash" and not as a character that would start a comment in
// a script.
std::string Input::KeyName(KeyCode key) {
    int k = static_cast<int>(key);
    for (const NamedKey& nk : kNamedKeys)
        if (nk.key == key) return nk.name;
    if (k > 32 && k < 127) return std::string(1, static_cast<char>(k));
    if (k >= static_cast<int>(KeyCode::F1) && k <= static_cast<int>(KeyCode::F12)) return "f" + std::to_string(k - static_cast<int>(KeyCode::F1) + 1);
    if (k >= static_cast<int>(KeyCode::Keypad0) && k <= static_cast<int>(KeyCode::Keypad9)) return "kp_" + std::to_string(k - static_cast<int>(KeyCode::Keypad0));
    return "none";
}

// ---------------------------------------------------------------------------------------------
// Bindings
// ---------------------------------------------------------------------------------------------

RB_REFLECT_RECORD(KeyBinding) {
    // The key is stored as a name and not as a code; UpdateActions resolves it again each frame,
    // so a changed name takes effect without enabling the component again.
    t.Field("key", &KeyBinding::key);
    t.Field("action", &KeyBinding::action);
}

RB_REFLECT(InputBindings, Component) { t.Field("bindings", &InputBindings::bindings); }

// The warning belongs here because UpdateActions skips an unknown key silently every frame. The
// component is still registered, so its other bindings work.
void InputBindings::OnEnable() {
    for (const KeyBinding& b : bindings)
        if (Input::KeyFromName(b.key) == KeyCode::None)
            Debug::LogWarning("InputBindings on " + name() + ": unknown key '" + b.key + "' for action '" + b.action + "' is skipped");
    InputSystem::Get().AddBindings(this);
}
// The system keeps a plain pointer to this component and follows it every frame, so it has to be
// taken out before the component goes away.
void InputBindings::OnDisable() { InputSystem::Get().RemoveBindings(this); }

// Adding the same component twice has no effect. The list does not own what it points to.
void InputSystem::AddBindings(const InputBindings* b) {
    if (std::find(bindings_.begin(), bindings_.end(), b) == bindings_.end()) bindings_.push_back(b);
}
void InputSystem::RemoveBindings(const InputBindings* b) { bindings_.erase(std::remove(bindings_.begin(), bindings_.end(), b), bindings_.end()); }

// ---------------------------------------------------------------------------------------------
// The system
// ---------------------------------------------------------------------------------------------

InputSystem& InputSystem::Get() {
    static InputSystem sys;
    return sys;
}

EngineSystem& InputFacility() { return InputSystem::Get(); }

namespace {
// Framed events come first in a parsed script: where the timed ones begin.
std::size_t FramedCount(const std::vector<ScriptEvent>& events) {
    // Relies on the parser's sort, which puts events with a frame number ahead of those with frame
    // 0. Two framed events followed by one at 0.5 seconds give 2. Without timed events the result
    // is the full size, so the timed cursor starts at its end.
    return static_cast<std::size_t>(
        std::find_if(events.begin(), events.end(), [](const ScriptEvent& e) { return e.frame == 0; }) - events.begin());
}
}  // namespace

// A script that cannot be read does not stop Init halfway through the engine's start: it asks the
// run to quit with exit code 2 and leaves the script empty, so no part of it is played.
void InputSystem::Init(const EngineOptions& o) {
    script_.clear();
    framedEnd_ = frameNext_ = scriptNext_ = 0;
    if (o.inputFile.empty()) return;
    std::vector<ScriptEvent> events;
    std::string error;
    if (!ReadInputScript(o.inputFile, events, &error)) {
        Debug::LogError("bad input script: " + error);
        Runtime::Get().quitRequested = true;
        Runtime::Get().exitCode = 2;
        return;
    }
    script_ = std::move(events);
    // One list serves two cursors: frameNext_ walks from 0 to framedEnd_, and scriptNext_ from
    // framedEnd_ to the end. They have to be set again whenever script_ is replaced.
    framedEnd_ = FramedCount(script_);
    frameNext_ = 0;
    scriptNext_ = framedEnd_;
    scriptName_ = o.inputFile;
}

// Parses into a local list first, so on a fault the script now playing and its cursors stay as
// they were. Times count from the engine's clock and not from this call: events already due run at
// the next input step.
bool InputSystem::LoadScript(const std::string& text, const std::string& name, std::string* error) {
    std::vector<ScriptEvent> events;
    if (!ParseInputScript(text, name, events, error)) return false;
    script_ = std::move(events);
    framedEnd_ = FramedCount(script_);
    frameNext_ = 0;
    scriptNext_ = framedEnd_;
    scriptName_ = name;
    return true;
}

bool InputSystem::StartRecording(const std::string& path, const std::string& header, std::string* error) {
    return recorder_.Open(path, header, error);
}

bool InputSystem::StopRecording(std::string* error) { return recorder_.Close(error); }

// Closing can fail too, and this is the last place to report it. The fault is logged and the exit
// code stays as it is.
void InputSystem::Shutdown() {
    std::string error;
    if (!StopRecording(&error)) Debug::LogError(error);
}

// The frame's input step takes what joined the queues since the last one: those are this frame's.
void InputSystem::Record() {
    std::string error;
    // Called once the devices and the script have queued their events, so a replayed run can
    // itself be recorded. The frame number passed on is the same counter RunScript compares framed
    // lines with.
    if (recorder_.Flush(Runtime::Get().clock().frameCount, RenderSystem::Get().height(), &error)) return;
    // The run goes on; it just ends with the fault's exit code, as a report it cannot write does.
    Debug::LogError(error + "; the recording stops here");
    Runtime::Get().exitCode = 2;
}

// Held keys and touches vanish without a release edge, so nobody sees a key go up because of a
// reset. The maps of SDL pads and fingers are left alone, and a connected pad keeps its number.
void InputSystem::OnReset() {
    for (PadKeys* keys : {&padHeld_, &padDown_, &padUp_})
        for (auto& k : *keys) k.clear();
    capturing_ = false;
    captured_ = {};
    stickHeld_.clear();
    keyQueue_.clear();
    touchQueue_.clear();
    wheelQueue_ = {};
    wheel = {};
    held_.clear();
    down_.clear();
    up_.clear();
    touches.clear();
    script_.clear();
    framedEnd_ = frameNext_ = scriptNext_ = 0;
    std::string error;
    if (!StopRecording(&error)) Debug::LogError(error);
    // Drops the pointers to components; a component comes back through its OnEnable.
    bindings_.clear();
    actionHeld_.clear();
    actionsDown_.clear();
    actionsUp_.clear();
    // If the mouse button is physically down across the reset, its later motion and release queue
    // no touch until it is pressed anew.
    mouseDown_ = false;
}

// Settles the pad number for everything downstream: a pad key gets a valid index (-1 becomes 0,
// one too high becomes the last), any other key gets -1. ApplyQueues tests the sign to tell the
// two apart and indexes the per-pad sets with the number unchecked.
void InputSystem::QueueKey(KeyCode key, bool down, int pad) {
    pad = IsPadKey(key) ? std::clamp(pad, 0, Input::kMaxPads - 1) : -1;
    keyQueue_.push_back({key, down, pad});
    recorder_.NoteKey(key, down, pad);
}
// Positions are render pixels counted from the bottom left; callers turn over SDL's and the
// script's downward y before they come here.
void InputSystem::QueueTouch(int id, TouchPhase phase, Vector2 position) {
    touchQueue_.push_back({id, phase, position});
    recorder_.NoteTouch(id, phase, position);
}

// Turns are summed instead of queued: two events of one notch in a frame read as 2, and opposite
// turns cancel out. The pointer moves at once, without waiting for ApplyQueues.
void InputSystem::QueueWheel(Vector2 at, Vector2 notches) {
    mouse = at;
    wheelQueue_ += notches;
    recorder_.NoteWheel(at, notches);
}

// Call it once per frame. Each call ends the life of the previous frame's down and up edges, so a
// second call in the same frame would hide them from the game.
void InputSystem::PollInput() {
    down_.clear();
    up_.clear();
    for (auto& k : padDown_) k.clear();
    for (auto& k : padUp_) k.clear();
    // An ended touch stays in the list for the frame in which it ended, so that its phase can be
    // read, and leaves here. The others fall back to Stationary with no movement until an event
    // says otherwise.
    touches.erase(std::remove_if(touches.begin(), touches.end(),
                                 [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
                  touches.end());
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Without a window there are no SDL events to read, and the script alone drives the input.
    if (RenderSystem::Get().windowed()) PumpSdl();
    RunScript();
    Record();
    // The turns since the last input step are this frame's, as the queued events are.
    wheel = wheelQueue_;
    wheelQueue_ = {};
    captured_.touches.clear();
    captured_.keys.clear();
    // The listener is asked every frame, after the queues are filled. While it says yes, Capture
    // empties the queues and the game's state gets nothing new. UpdateActions runs either way, so
    // actions held when capture starts get their release.
    if (capture_ && capture_()) Capture();
    else capturing_ = false;
    if (!capturing_) ApplyQueues();
    UpdateActions();
}

// On the first captured frame the game sees everything let go: touches are canceled and held keys
// go up. The real releases will go to the listener, so without this a key held at that moment
// would stay pressed for the game.
void InputSystem::Capture() {
    if (!capturing_) {
        for (Touch& t : touches) t.phase = TouchPhase::Canceled;
        for (auto& [k, on] : held_) up_[k] = true;
        held_.clear();
        for (std::size_t p = 0; p < padHeld_.size(); ++p) {
            padUp_[p].insert(padHeld_[p].begin(), padHeld_[p].end());
            padHeld_[p].clear();
        }
        capturing_ = true;
    }
    // The listener gets every waiting event in order, including those ApplyQueues had put off. The
    // rule of one change per key and frame does not apply here, and the pad number is left out.
    for (const KeyEvent& e : keyQueue_) captured_.keys.push_back({e.key, e.down});
    for (const TouchEvent& e : touchQueue_) captured_.touches.push_back({e.id, e.phase, e.position});
    keyQueue_.clear();
    touchQueue_.clear();
}

void InputSystem::PumpSdl() {
    RenderSystem& rs = RenderSystem::Get();
    int ww = 1, wh = 1;
    rs.WindowSize(ww, wh);
    // Mouse positions come in window units, which differ from render pixels on a dense display.
    // With an 800x600 window over 1600x1200 pixels both scales are 2, and a click at (100, 50)
    // becomes (200, 1200 - 100 = 1100). The max keeps a window of size 0 from dividing by zero.
    float sx = static_cast<float>(rs.width()) / static_cast<float>(std::max(1, ww));
    float sy = static_cast<float>(rs.height()) / static_cast<float>(std::max(1, wh));
    auto toPixels = [&](int x, int y) {
        return Vector2{static_cast<float>(x) * sx, static_cast<float>(rs.height()) - static_cast<float>(y) * sy};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: rs.RequestQuit(); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    int w = 0, h = 0;
                    SDL_GetRendererOutputSize(SDL_GetRenderer(SDL_GetWindowFromID(e.window.windowID)), &w, &h);
                    rs.Resize(w, h);
                }
                // Another window took the keys, or the window (a browser's tab) went out of sight.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    // A press and release in one go. As ApplyQueues takes one change per key and
                    // frame, the key reads as down in this frame and up in the next, like a quick
                    // tap.
                    QueueKey(KeyCode::FocusLost, true);
                    QueueKey(KeyCode::FocusLost, false);
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                QueueKey(KeyCode::FocusLost, true);
                QueueKey(KeyCode::FocusLost, false);
                break;
            case SDL_KEYDOWN:
                // The system's auto-repeat is dropped here, before the recorder and a capturing
                // listener would see it. It also keeps a key still held after a capture from
                // pressing itself again.
                if (!e.key.repeat) QueueKey(FromSdl(e.key.keysym.sym), true);
                break;
            case SDL_KEYUP: QueueKey(FromSdl(e.key.keysym.sym), false); break;
            case SDL_CONTROLLERDEVICEADDED:
                // For this event "which" is a device index, while in the removal and button events
                // it is the instance id. The map is keyed by the instance id, so it is fetched
                // from the opened pad.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    int number = PadOf(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)));
                    Debug::Log(std::string("gamepad connected: ") + (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?") +
                               " (pad " + std::to_string(number) + ")");
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) SDL_GameControllerClose(pad);
                auto it = sdlPads_.find(e.cdevice.which);
                if (it == sdlPads_.end()) break;
                // Its held buttons let go, so nothing it held stays pressed; its number is free again.
                const auto number = static_cast<std::size_t>(it->second);
                for (int k : std::set<int>(padHeld_[number])) QueueKey(static_cast<KeyCode>(k), false, it->second);
                // Reads the pad back out of a slot, so it must match PadSlot: slots 3000 to 3999
                // belong to pad 2. A slot left behind would make StickAxis believe the direction
                // is already pressed when another pad takes this number.
                for (auto s = stickHeld_.begin(); s != stickHeld_.end();)
                    s = *s / 1000 - 1 == it->second ? stickHeld_.erase(s) : std::next(s);
                sdlPads_.erase(it);
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (KeyCode k = FromPad(e.cbutton.button); k != KeyCode::None)
                    QueueKey(k, e.type == SDL_CONTROLLERBUTTONDOWN, PadOf(e.cbutton.which));
                break;
            case SDL_CONTROLLERAXISMOTION:
                // The left stick alone acts as keys; motion of the other axes is ignored.
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                    bool x = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
                    float v = static_cast<float>(e.caxis.value) / 32767.0f;
                    // SDL's y axis points down: pushing the stick up reads negative.
                    StickAxis(x ? KeyCode::StickLeft : KeyCode::StickUp, x ? KeyCode::StickRight : KeyCode::StickDown, v,
                              PadOf(e.caxis.which));
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also makes mouse events out of touches and marks them with this id. The
                // finger events below already carry those touches, so taking both would count one
                // finger twice. The mouse is touch 0 and fingers count from 1.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseDown_ = true;
                QueueTouch(0, TouchPhase::Began, toPixels(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
                mouseDown_ = false;
                QueueTouch(0, TouchPhase::Ended, toPixels(e.button.x, e.button.y));
                break;
            case SDL_MOUSEWHEEL: {
                // Notches, the way the wheel turned whatever the system's natural scrolling.
                const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                QueueWheel(mouse, Vector2{static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)} * flip);
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                mouse = toPixels(e.motion.x, e.motion.y);
                // Motion without the button moves the pointer but makes no touch.
                if (mouseDown_) QueueTouch(0, TouchPhase::Moved, mouse);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                long long key = static_cast<long long>(e.tfinger.fingerId);
                auto it = sdlFingers_.find(key);
                if (it == sdlFingers_.end()) {
                    // A finger whose press was not seen has no id, so its motion and release are
                    // ignored.
                    if (e.type != SDL_FINGERDOWN) break;
                    // The lowest id no finger holds, as phones number them: ids stay small (a
                    // script names 0..99) however long one finger stays down while others tap.
                    int id = 1;
                    while (std::any_of(sdlFingers_.begin(), sdlFingers_.end(), [&](const auto& f) { return f.second == id; })) ++id;
                    it = sdlFingers_.emplace(key, id).first;
                }
                // SDL gives finger positions as fractions of the window from the top left. A y of
                // 0.25 lies at three quarters of the height, counted from the bottom.
                Vector2 p{e.tfinger.x * static_cast<float>(rs.width()), (1.0f - e.tfinger.y) * static_cast<float>(rs.height())};
                TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::Began : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
                QueueTouch(it->second, ph, p);
                // Frees the id after its last use. If a new finger takes it within the same frame,
                // ApplyQueues puts that press off to the next frame, so the two touches do not
                // merge.
                if (e.type == SDL_FINGERUP) sdlFingers_.erase(it);
                break;
            }
            default: break;
        }
    }
}

// Gives an unknown pad the lowest free number and remembers it, so pads keep their numbers when
// another one leaves. The search stops at the last number without checking it: once all are taken,
// further pads share that one.
int InputSystem::PadOf(int sdlInstance) {
    if (auto it = sdlPads_.find(sdlInstance); it != sdlPads_.end()) return it->second;
    int number = 0;
    while (number < Input::kMaxPads - 1 &&
           std::any_of(sdlPads_.begin(), sdlPads_.end(), [&](const auto& p) { return p.second == number; }))
        ++number;
    sdlPads_.emplace(sdlInstance, number);
    return number;
}

void InputSystem::StickAxis(KeyCode negative, KeyCode positive, float value, int pad) {
    pad = std::clamp(pad, 0, Input::kMaxPads - 1);
    // Past half way presses; back inside a quarter releases, so a shaky thumb does not flicker.
    auto drive = [this, pad](KeyCode k, bool pushed, bool centred) {
        // Tracked by pad and direction together, so one pad's stick does not release what another
        // pad's stick holds.
        const int slot = PadSlot(k, pad);
        bool held = stickHeld_.count(slot) != 0;
        if (pushed && !held) {
            stickHeld_.insert(slot);
            QueueKey(k, true, pad);
        } else if (centred && held) {
            stickHeld_.erase(slot);
            QueueKey(k, false, pad);
        }
    };
    // One axis drives two opposite keys, each with its own state. By the half and quarter above,
    // 0.6 presses the positive key, 0.4 keeps it and 0.2 releases it. A jump from 0.6 to -0.6
    // presses one and releases the other in the same call.
    drive(negative, value < -kStickPress, value > -kStickRelease);
    drive(positive, value > kStickPress, value < kStickRelease);
}

// Both cursors move forward past each event, so an event runs once, and one whose moment fell
// between two frames runs on the next. The small allowance covers rounding in the clock: a line at
// 0.5 still runs in a frame whose clock reads 0.499995.
void InputSystem::RunScript() {
    const Runtime::Clock& clock = Runtime::Get().clock();
    // Lines timed by frame first, then those timed in seconds, each in the script's order.
    while (frameNext_ < framedEnd_ && script_[frameNext_].frame <= clock.frameCount) RunScriptEvent(script_[frameNext_++]);
    while (scriptNext_ < script_.size() && script_[scriptNext_].time <= clock.unscaledTime + 1e-5) RunScriptEvent(script_[scriptNext_++]);
}

void InputSystem::RunScriptEvent(const ScriptEvent& e) {
    RenderSystem& rs = RenderSystem::Get();
    // In doubles down to the float, so a recorded position comes back bit for bit.
    auto pos = [&]() {
        // Percentages are resolved against the render size at the moment of replay. On 1920x1080,
        // "50% 25%" is 960 across and 270 down, which gives (960, 810) from the bottom left.
        const double h = static_cast<double>(rs.height());
        double x = e.xFraction ? e.x * static_cast<double>(rs.width()) : e.x;
        double y = e.yFraction ? e.y * h : e.y;
        return Vector2{static_cast<float>(x), static_cast<float>(h - y)};
    };
    switch (e.kind) {
        case ScriptEvent::KeyDown: QueueKey(e.key, true, e.pad); break;
        case ScriptEvent::KeyUp: QueueKey(e.key, false, e.pad); break;
        case ScriptEvent::TouchDown: QueueTouch(e.touchId, TouchPhase::Began, pos()); break;
        case ScriptEvent::TouchMove: QueueTouch(e.touchId, TouchPhase::Moved, pos()); break;
        case ScriptEvent::TouchUp: {
            if (e.positioned) {
                QueueTouch(e.touchId, TouchPhase::Ended, pos());
                break;
            }
            // A release without a position lifts the touch where it last was. The queue is
            // searched first, newest entry first, because a move from this same frame has not
            // reached the touch list yet. With no such touch anywhere the release is dropped.
            Vector2 last{};
            bool found = false;
            for (auto it = touchQueue_.rbegin(); it != touchQueue_.rend() && !found; ++it)
                if (it->id == e.touchId) { last = it->position; found = true; }
            if (!found)
                if (const Touch* t = Input::FindTouch(e.touchId)) { last = t->position; found = true; }
            if (found) QueueTouch(e.touchId, TouchPhase::Ended, last);
            break;
        }
        case ScriptEvent::Wheel:
            QueueWheel(pos(), {static_cast<float>(e.across), static_cast<float>(e.notches)});
            break;
        case ScriptEvent::ButtonDown:
        case ScriptEvent::ButtonUp: {
            // The name is looked up when the event runs, for the press and again for the release,
            // so a button that moved in between is released at its new place. The touch uses id 0,
            // the same as the mouse.
            Vector2 p;
            if (!resolver_ || !resolver_(e.name, p)) {
                Debug::LogWarning(scriptName_ + ":" + std::to_string(e.line) + ": no button named '" + e.name + "' to press");
                break;
            }
            QueueTouch(0, e.kind == ScriptEvent::ButtonDown ? TouchPhase::Began : TouchPhase::Ended, p);
            break;
        }
    }
}

void InputSystem::ApplyQueues() {
    // One change per key per frame; the rest waits for the next frame.
    std::deque<KeyEvent> laterKeys;
    // Down, up, down of one key in a single frame takes three frames to play out, so a game that
    // looks once a frame misses none of it. Once a key is in this map its later events all wait,
    // which keeps their order.
    std::unordered_map<int, bool> changed;
    while (!keyQueue_.empty()) {
        KeyEvent e = keyQueue_.front();
        keyQueue_.pop_front();
        if (e.key == KeyCode::None) continue;
        int k = static_cast<int>(e.key);
        // A pad's key changes once a frame on that pad; the key of any pad follows the pads.
        if (e.pad >= 0) {
            const int slot = PadSlot(e.key, e.pad);
            if (changed.count(slot)) {
                laterKeys.push_back(e);
                continue;
            }
            auto& mine = padHeld_[static_cast<std::size_t>(e.pad)];
            const bool isHeld = mine.count(k) != 0;
            // An event that changes nothing is dropped without using up the key's change for this
            // frame.
            if (e.down == isHeld) continue;
            changed[slot] = true;
            if (e.down) {
                mine.insert(k);
                padDown_[static_cast<std::size_t>(e.pad)].insert(k);
            } else {
                mine.erase(k);
                padUp_[static_cast<std::size_t>(e.pad)].insert(k);
            }
            // The key of any pad is held while at least one pad holds it. If pad 0 holds PadA and
            // pad 1 presses it too, pad 1 gets its own down edge but the shared key does not; the
            // shared key goes up when the last pad lets go.
            const bool anyPad = std::any_of(padHeld_.begin(), padHeld_.end(), [k](const std::set<int>& p) { return p.count(k) != 0; });
            if (anyPad && !held_.count(k)) {
                held_[k] = true;
                down_[k] = true;
            } else if (!anyPad && held_.count(k)) {
                held_.erase(k);
                up_[k] = true;
            }
            continue;
        }
        if (changed.count(k)) {
            laterKeys.push_back(e);
            continue;
        }
        bool isHeld = held_.count(k) != 0;
        if (e.down && !isHeld) {
            held_[k] = true;
            down_[k] = true;
            changed[k] = true;
        } else if (!e.down && isHeld) {
            held_.erase(k);
            up_[k] = true;
            changed[k] = true;
        }
    }
    // The put-off events become the start of the queue, so they are applied ahead of whatever the
    // next frame adds.
    keyQueue_ = std::move(laterKeys);

    std::deque<TouchEvent> laterTouches;
    std::unordered_map<int, bool> touched;  // began or ended this frame
    while (!touchQueue_.empty()) {
        TouchEvent e = touchQueue_.front();
        touchQueue_.pop_front();
        // After a press, even moves of that touch wait a frame, so Began is seen at the place of
        // the press. Moves do not mark the touch, so several of them, and a release after them,
        // fit in one frame.
        if (touched.count(e.id)) {
            laterTouches.push_back(e);
            continue;
        }
        auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == e.id; });
        if (e.phase == TouchPhase::Began) {
            if (it != touches.end()) continue;  // already down
            touches.push_back(Touch{e.id, e.position, {}, TouchPhase::Began});
            touched[e.id] = true;
        } else if (it == touches.end()) {
            continue;  // moved or lifted without a press
        } else if (e.phase == TouchPhase::Moved) {
            // Movement adds up over the frame: moves from 10 to 14 and then to 20 leave a delta of
            // 10.
            it->deltaPosition += e.position - it->position;
            it->position = e.position;
            if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        } else {
            it->deltaPosition += e.position - it->position;
            it->position = e.position;
            it->phase = e.phase;
            touched[e.id] = true;
        }
    }
    touchQueue_ = std::move(laterTouches);
    // The pointer follows the touch that began last, so code that knows only a mouse position also
    // works with fingers.
    if (!touches.empty()) mouse = touches.back().position;
}

// Builds the actions anew from the held keys and compares them with the last frame's. An action is
// held while any key bound to it is held, so moving from one of its keys to another within a frame
// causes no edge.
void InputSystem::UpdateActions() {
    actionsDown_.clear();
    actionsUp_.clear();
    std::map<std::string, bool, std::less<>> now;
    for (const InputBindings* b : bindings_)
        for (const KeyBinding& kb : b->bindings) {
            KeyCode k = Input::KeyFromName(kb.key);
            if (k == KeyCode::None || kb.action.empty()) continue;
            bool& h = now[kb.action];
            h = h || KeyHeld(k);
        }
    for (auto& [action, isHeld] : now) {
        // The count comes first because operator[] would add a missing action to the old map.
        bool was = actionHeld_.count(action) && actionHeld_[action];
        if (isHeld && !was) actionsDown_.push_back(action);
        if (!isHeld && was) actionsUp_.push_back(action);
    }
    // An action that was held when its last binding went away is missing from the new map, so the
    // loop above cannot see it. It gets its release here.
    for (auto& [action, was] : actionHeld_)
        if (was && !now.count(action)) actionsUp_.push_back(action);
    actionHeld_ = std::move(now);
}

// The map compares with std::less<>, so the lookup takes the view directly and builds no string.
bool InputSystem::ActionHeld(std::string_view a) const {
    auto it = actionHeld_.find(a);
    return it != actionHeld_.end() && it->second;
}
bool InputSystem::ActionDown(std::string_view a) const {
    return std::find(actionsDown_.begin(), actionsDown_.end(), a) != actionsDown_.end();
}
bool InputSystem::ActionUp(std::string_view a) const {
    return std::find(actionsUp_.begin(), actionsUp_.end(), a) != actionsUp_.end();
}

// ---------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------

int Input::touchCount() { return static_cast<int>(InputSystem::Get().touches.size()); }
// An index out of range gives a default Touch, so a loop whose touch count has gone stale reads no
// foreign memory.
Touch Input::GetTouch(int index) {
    const auto& t = InputSystem::Get().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<std::size_t>(index)];
}
const std::vector<Touch>& Input::touches() { return InputSystem::Get().touches; }
// The pointer leads into the live touch list, which the next PollInput changes; look the finger up
// again each frame instead of keeping it.
const Touch* Input::FindTouch(int fingerId) {
    for (const Touch& t : InputSystem::Get().touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}
bool Input::GetKeyDown(KeyCode key) { return InputSystem::Get().KeyDown(key); }
bool Input::GetKey(KeyCode key) { return InputSystem::Get().KeyHeld(key); }
bool Input::GetKeyUp(KeyCode key) { return InputSystem::Get().KeyUp(key); }
bool Input::anyKeyDown() { return InputSystem::Get().anyKeyDown(); }
// Asks about one pad's own edge. GetKeyDown with a pad key asks about the state the pads share,
// where a second pad pressing the same key causes no new edge.
bool Input::GetPadKeyDown(int pad, KeyCode key) { return InputSystem::Get().PadKeyDown(pad, key); }
bool Input::GetPadKey(int pad, KeyCode key) { return InputSystem::Get().PadKeyHeld(pad, key); }
bool Input::GetPadKeyUp(int pad, KeyCode key) { return InputSystem::Get().PadKeyUp(pad, key); }
// A button here is an action name from InputBindings, not the on-screen button that a script's
// "button" line presses through the resolver.
bool Input::GetButtonDown(std::string_view a) { return InputSystem::Get().ActionDown(a); }
bool Input::GetButton(std::string_view a) { return InputSystem::Get().ActionHeld(a); }
bool Input::GetButtonUp(std::string_view a) { return InputSystem::Get().ActionUp(a); }
const std::vector<std::string>& Input::actionsDown() { return InputSystem::Get().actionsDown(); }
const std::vector<std::string>& Input::actionsUp() { return InputSystem::Get().actionsUp(); }
// Not the mouse alone: touches and replayed wheel lines move this position as well.
Vector2 Input::mousePosition() { return InputSystem::Get().mouse; }
Vector2 Input::mouseScrollDelta() { return InputSystem::Get().wheel; }

}  // namespace rb
