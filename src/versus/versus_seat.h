// Who sits in each of a versus match's four fighter slots, and the devices people play with: a pad,
// one half of the keyboard, or one half of a touch screen. A person's fighter follows the same
// controller rules as quick play's player; only where the presses come from differs, so each
// person's input stays a stream of events of one device (the seam a network transport would use).
//
// The keyboard halves:  left  A D walk, W or G jump, F attack, R drop the weapon
//                       right ← → walk, ↑ or L jump, K attack, O drop the weapon
// A pad:                stick or d-pad walks, A jumps, X attacks, B drops the weapon
// Touch halves press the buttons of their own half of the screen (wired in the versus prefab).
#pragma once

#include <array>
#include <string>

#include "platform/text.h"

namespace rb {

class Controller;

enum class SeatKind : int { Empty, Human, Computer };
enum class SeatDevice : int { None, KeyboardLeft, KeyboardRight, TouchLeft, TouchRight, Pad };

struct VersusSeat {
    SeatKind kind = SeatKind::Empty;
    SeatDevice device = SeatDevice::None;
    int pad = -1;  // SeatDevice::Pad: its number

    bool IsPerson() const { return kind == SeatKind::Human; }
    bool Uses(SeatDevice d, int padNumber) const {
        return IsPerson() && device == d && (d != SeatDevice::Pad || pad == padNumber);
    }
    // The touch half it holds, 0 left and 1 right; -1 for another device.
    int TouchHalf() const { return device == SeatDevice::TouchLeft ? 0 : device == SeatDevice::TouchRight ? 1 : -1; }
};

constexpr int kVersusSeats = 4;
using VersusSeats = std::array<VersusSeat, kVersusSeats>;

// A key or pad button of this device that joins its owner to the lobby went down this frame.
bool JoinPressed(SeatDevice device, int pad);
// Turns this frame's keys of a keyboard half or a pad into the controller's button handlers, as the
// touch buttons would call them. Touch seats are driven by their buttons and ignored here.
void DriveFromDevice(const VersusSeat& seat, Controller& controller);

// The device as the join screen names it ("键盘左", "手柄 {0}", ...); the kind for a computer or a free
// slot. Shown in the player's language (assets/text/).
LocalText SeatCaption(const VersusSeat& seat);
// "玩家 {0}", counted from 1.
LocalText PlayerName(int slot);

// Fixed texts of the versus screens, as the tables in assets/text/ know them.
inline constexpr const char* kKeyboardLeftText = "键盘左";
inline constexpr const char* kKeyboardRightText = "键盘右";
inline constexpr const char* kPadText = "手柄 {0}";
inline constexpr const char* kTouchLeftText = "触屏左";
inline constexpr const char* kTouchRightText = "触屏右";
inline constexpr const char* kComputerText = "电脑";
inline constexpr const char* kEmptyText = "空位";
inline constexpr const char* kPressToJoinText = "按键加入";
inline constexpr const char* kPlayerText = "玩家 {0}";

}  // namespace rb
