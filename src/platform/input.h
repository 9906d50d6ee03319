// Touches, keys and named actions, read once per frame (the frame's input step comes before Update).
//
// Touches carry ids; on a desktop the mouse's left button is touch 0. Positions are screen pixels
// with the origin at the bottom left, y up. Keys report down/held/up by KeyCode; scene data maps
// keys to named actions with InputBindings, so several keys (walk, jump, attack) work at once.
// `--input FILE` replays timed touches, key presses and button presses (the README has the format).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "math.h"
#include "object.h"
#include "reflect.h"

namespace rb {

enum class TouchPhase : int { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, bottom left, y up
    Vector2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// Letters, digits and punctuation use their lower-case ASCII codes (H is 104, O is 111).
enum class KeyCode : int {
    None = 0,
    Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276,
    Insert = 277, Home = 278, End = 279, PageUp = 280, PageDown = 281,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    RightShift = 303, LeftShift = 304, RightControl = 305, LeftControl = 306, RightAlt = 307, LeftAlt = 308,
    // A gamepad's buttons ("pad_a" ... "pad_right" in bindings) and its left stick pushed past
    // half way ("stick_left" ...), read like keys so one binding table serves keyboards and pads.
    PadA = 500, PadB, PadX, PadY, PadBack, PadStart, PadLeftShoulder, PadRightShoulder,
    PadUp, PadDown, PadLeft, PadRight,
    StickLeft = 520, StickRight, StickUp, StickDown,
    // Not a key: the window lost the focus or was hidden (a browser tab in the background, a
    // minimised window) or the app went to the background. It goes down and up again each time, so
    // scripts replay it ("key tap focus_lost") and recordings keep it like any key.
    FocusLost = 530,
};

// A pad's button or its stick's press: a key that belongs to one pad of several.
constexpr bool IsPadKey(KeyCode k) {
    return static_cast<int>(k) >= static_cast<int>(KeyCode::PadA) && static_cast<int>(k) <= static_cast<int>(KeyCode::StickDown);
}

class Input {
public:
    // --- touches (the mouse is touch 0)
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    // Null when no touch has that id this frame.
    static const Touch* FindTouch(int fingerId);

    // --- keys
    static bool GetKeyDown(KeyCode key);  // went down this frame
    static bool GetKey(KeyCode key);      // held
    static bool GetKeyUp(KeyCode key);    // went up this frame
    static bool anyKeyDown();

    // --- one pad of several. Pads are numbered from 0 in the order they were connected (a pad
    // unplugged leaves its number free for the next); GetKey and the rest above read a pad key of
    // any pad, so one-player screens take whichever pad is used.
    static constexpr int kMaxPads = 8;
    static bool GetPadKeyDown(int pad, KeyCode key);
    static bool GetPadKey(int pad, KeyCode key);
    static bool GetPadKeyUp(int pad, KeyCode key);

    // --- named actions (InputBindings)
    static bool GetButtonDown(std::string_view action);  // a bound key went down this frame
    static bool GetButton(std::string_view action);      // a bound key is held
    static bool GetButtonUp(std::string_view action);    // the last held bound key went up this frame
    // The actions that went down / up this frame, in the order their keys did.
    static const std::vector<std::string>& actionsDown();
    static const std::vector<std::string>& actionsUp();

    // --- the pointer: the mouse, or the last touch
    static Vector2 mousePosition();
    // The mouse wheel's turn this frame, in notches: y > 0 turned away from the player (a list
    // scrolls back toward its start). In a window only; scripts and recordings leave it out.
    static Vector2 mouseScrollDelta();

    // "a", "space", "left", "lshift", "f1", ",", "pad_a", "stick_left" ...; KeyCode::None when unknown.
    static KeyCode KeyFromName(std::string_view name);
    static std::string KeyName(KeyCode key);
};

// One line of a binding table.
struct KeyBinding {
    RB_RECORD(KeyBinding)
    std::string key;     // a key name (Input::KeyFromName)
    std::string action;  // the action it drives
};

// A binding table set in scene data: while enabled its keys drive their actions (several tables
// add up). A key of an unknown name logs one warning and is skipped.
class InputBindings : public Component {
    RB_TYPE(InputBindings)
public:
    std::vector<KeyBinding> bindings;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace rb
