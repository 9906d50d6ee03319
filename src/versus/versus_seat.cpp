/*
 * Turns the keys of a keyboard half or a pad into lobby joins and controller calls, and words the
 * seat captions. A device selects a key table, Reader asks Input about those keys, and
 * DriveFromDevice makes the calls. No state is kept here between frames: what is already walking
 * or attacking is read from the controller's own flags.
 */
#include "versus/versus_seat.h"

#include <initializer_list>

#include "control/controller.h"
#include "platform/input.h"

namespace rb {

namespace {

using Keys = std::initializer_list<KeyCode>;

// The keys of one device, by what they do.
struct DeviceKeys {
    Keys left, right, jump, attack, drop, join;
};

const DeviceKeys kKeyboardLeft{{KeyCode::A}, {KeyCode::D}, {KeyCode::W, KeyCode::G}, {KeyCode::F}, {KeyCode::R},
                               {KeyCode::F, KeyCode::G, KeyCode::R}};
const DeviceKeys kKeyboardRight{{KeyCode::LeftArrow}, {KeyCode::RightArrow}, {KeyCode::UpArrow, KeyCode::L}, {KeyCode::K},
                                {KeyCode::O}, {KeyCode::K, KeyCode::L, KeyCode::O}};
// Y and Start only join; they do nothing in a fight.
const DeviceKeys kPad{{KeyCode::PadLeft, KeyCode::StickLeft}, {KeyCode::PadRight, KeyCode::StickRight}, {KeyCode::PadA},
                      {KeyCode::PadX}, {KeyCode::PadB}, {KeyCode::PadA, KeyCode::PadX, KeyCode::PadB, KeyCode::PadY, KeyCode::PadStart}};

// Null for the touch halves and None, which callers take as a device without keys.
const DeviceKeys* KeysOf(SeatDevice d) {
    switch (d) {
        case SeatDevice::KeyboardLeft: return &kKeyboardLeft;
        case SeatDevice::KeyboardRight: return &kKeyboardRight;
        case SeatDevice::Pad: return &kPad;
        default: return nullptr;
    }
}

// One device's view of the keys: a pad reads only its own buttons.
struct Reader {
    bool isPad;
    int pad;
    bool Held(Keys ks) const {
        for (KeyCode k : ks)
            if (isPad ? Input::GetPadKey(pad, k) : Input::GetKey(k)) return true;
        return false;
    }
    bool Down(Keys ks) const {
        for (KeyCode k : ks)
            if (isPad ? Input::GetPadKeyDown(pad, k) : Input::GetKeyDown(k)) return true;
        return false;
    }
    // True as soon as one of the keys goes up, even if another for the same action is still held.
    bool Up(Keys ks) const {
        for (KeyCode k : ks)
            if (isPad ? Input::GetPadKeyUp(pad, k) : Input::GetKeyUp(k)) return true;
        return false;
    }
};

}  // namespace

// The pad number counts only for a pad; the keyboard halves ignore it.
bool JoinPressed(SeatDevice device, int pad) {
    const DeviceKeys* keys = KeysOf(device);
    return keys && Reader{device == SeatDevice::Pad, pad}.Down(keys->join);
}

void DriveFromDevice(const VersusSeat& seat, Controller& c) {
    const DeviceKeys* keys = seat.IsPerson() ? KeysOf(seat.device) : nullptr;
    if (!keys) return;
    const Reader in{seat.device == SeatDevice::Pad, seat.pad};
    const bool left = in.Held(keys->left), right = in.Held(keys->right);
    // The last walking key pressed walks, as with the touch buttons; letting it go while the other
    // is still held walks the other way.
    if (in.Down(keys->left)) c.LeftPress();
    else if (in.Down(keys->right)) c.RightPress();
    // With d-pad and stick both held left, letting go of one gives Up but left is still true, so
    // the walk goes on.
    if (in.Up(keys->left) && !left) c.LeftRelease();
    if (in.Up(keys->right) && !right) c.RightRelease();
    // A key held through the count-down (which clears the walk) walks once the fight is on.
    if (!c.leftDown && !c.rightDown) {
        if (left) c.LeftPress();
        else if (right) c.RightPress();
    }
    // Compares the held state with the controller's flag instead of waiting for a press, so a hold
    // the controller has dropped is taken up again while the key stays down.
    const bool attack = in.Held(keys->attack);
    if (attack && !c.holdAttack) c.OnHoldButtonAttack();
    else if (!attack && c.holdAttack) c.OnReleaseButtonAttack();
    // Jump and drop act once per press; holding the key does not repeat them.
    if (in.Down(keys->jump)) c.Jump();
    if (in.Down(keys->drop)) c.ThrowWeapon();
}

// The kind decides first, so the device matters only for a person. Pad numbers start at 0 and are
// shown from 1.
LocalText SeatCaption(const VersusSeat& seat) {
    switch (seat.kind) {
        case SeatKind::Empty: return Tr(kEmptyText);
        case SeatKind::Computer: return Tr(kComputerText);
        case SeatKind::Human: break;
    }
    switch (seat.device) {
        case SeatDevice::KeyboardLeft: return Tr(kKeyboardLeftText);
        case SeatDevice::KeyboardRight: return Tr(kKeyboardRightText);
        case SeatDevice::TouchLeft: return Tr(kTouchLeftText);
        case SeatDevice::TouchRight: return Tr(kTouchRightText);
        case SeatDevice::Pad: return Tr(kPadText, seat.pad + 1);
        case SeatDevice::None: break;
    }
    return Tr(kEmptyText);
}

LocalText PlayerName(int slot) { return Tr(kPlayerText, slot + 1); }

}  // namespace rb
