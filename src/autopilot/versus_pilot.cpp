/*
 * Plays versus for up to four people by queueing key events for their devices. Join seats them one
 * after another; Fight then finds each person's fighter through the slot its device holds, lets
 * the fight pilot decide, and passes the result to Steer. Each Pilot record remembers which keys
 * are down, and both Steer and LetGo work from it, so the record and the queued events have to
 * change together.
 */
#include "autopilot/versus_pilot.h"

#include <algorithm>

#include "engine/input/input_system.h"
#include "platform/scene.h"
#include "stickman/character_information.h"
#include "versus/versus_lobby.h"
#include "versus/versus_match.h"

namespace rb {

namespace {

// A device's keys as the pilot presses them: one of each kind is enough.
struct PilotKeys {
    KeyCode left, right, jump, attack, join;
};

// One key may serve two purposes: F and K both join and attack, PadA both joins and jumps. Both
// pads share the same codes; Key tells them apart by pad number.
PilotKeys KeysOf(const VersusSeat& d) {
    switch (d.device) {
        case SeatDevice::KeyboardLeft: return {KeyCode::A, KeyCode::D, KeyCode::W, KeyCode::F, KeyCode::F};
        case SeatDevice::KeyboardRight: return {KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::UpArrow, KeyCode::K, KeyCode::K};
        default: return {KeyCode::PadLeft, KeyCode::PadRight, KeyCode::PadA, KeyCode::PadX, KeyCode::PadA};
    }
}

// The slot a device sits in, or -1.
int SlotOf(const VersusSeats& seats, const VersusSeat& d) {
    for (int s = 0; s < kVersusSeats; ++s)
        if (seats[static_cast<std::size_t>(s)].Uses(d.device, d.pad)) return s;
    return -1;
}

}  // namespace

VersusSeat VersusPilot::DeviceOf(int i) {
    switch (i) {
        case 0: return {SeatKind::Human, SeatDevice::KeyboardLeft, -1};
        case 1: return {SeatKind::Human, SeatDevice::KeyboardRight, -1};
        default: return {SeatKind::Human, SeatDevice::Pad, i - 2};
    }
}

// Clears the record of held keys without queueing their releases, so LetGo has to come first if
// any may be down. The press count runs on.
void VersusPilot::Reset(int people) {
    people_ = std::clamp(people, 1, kMaxPeople);
    pilots_ = {};
    nextJoinAt_ = 0;
}

void VersusPilot::Key(int i, KeyCode key, bool down) {
    const VersusSeat d = DeviceOf(i);
    InputSystem::Get().QueueKey(key, down, d.device == SeatDevice::Pad ? d.pad : 0);
    if (down) ++presses_;
}

bool VersusPilot::Join(float now) {
    const VersusLobby* lobby = FindObjectOfType<VersusLobby>();
    if (!lobby) return false;
    for (int i = 0; i < people_; ++i) {
        const VersusSeat d = DeviceOf(i);
        if (SlotOf(lobby->seats, d) >= 0) continue;
        // People are seated strictly in order: a press at 5.0 blocks the next until 5.3, and if
        // the seat is still not taken by then, the same person presses again.
        if (now < nextJoinAt_) return false;
        // A tap: down now, up on the next frame (the input lets a key change once a frame).
        const KeyCode k = KeysOf(d).join;
        Key(i, k, true);
        Key(i, k, false);
        nextJoinAt_ = now + kJoinGap;
        return false;
    }
    return true;
}

void VersusPilot::Fight(bool fresh, float now) {
    const VersusMatch* match = FindObjectOfType<VersusMatch>();
    for (int i = 0; i < people_; ++i) {
        Pilot& p = pilots_[static_cast<std::size_t>(i)];
        if (fresh) p.fight.Reset();
        const int slot = match ? SlotOf(match->seats, DeviceOf(i)) : -1;
        const CharacterInformation* mine =
            slot >= 0 && slot < static_cast<int>(match->fighters.size()) ? match->fighters[static_cast<std::size_t>(slot)].get() : nullptr;
        // Read comes last, so the arena is refreshed only for a living fighter in a live round. In
        // the other cases held keys are released, or they would stay down.
        if (!mine || !mine->isAlive || !match->roundLive || !p.arena.Read(mine)) {
            LetGo(i);
            continue;
        }
        // No power-ups in versus: the panel shows none.
        Steer(i, p.fight.Decide(p.arena, PanelView{}, now));
    }
}

void VersusPilot::Steer(int i, const Hands& h) {
    Pilot& p = pilots_[static_cast<std::size_t>(i)];
    const PilotKeys k = KeysOf(DeviceOf(i));
    // The release takes priority over a new press, so a jump wanted on every call gives down, up,
    // down on successive calls.
    if (p.jump) {  // the tap's release
        Key(i, k.jump, false);
        p.jump = false;
    } else if (h.jump) {
        Key(i, k.jump, true);
        p.jump = true;
    }
    if (h.walk != p.walk) {
        // The old direction is released before the new one is pressed, so a turn from +1 to -1
        // queues left up, then right down.
        if (p.walk != 0) Key(i, p.walk > 0 ? k.left : k.right, false);
        if (h.walk != 0) Key(i, h.walk > 0 ? k.left : k.right, true);
        p.walk = h.walk;
    }
    if (h.attack != p.attack) {
        Key(i, k.attack, h.attack);
        p.attack = h.attack;
    }
}

// Releases only the keys recorded as down, so calling it again queues nothing more.
void VersusPilot::LetGo(int i) {
    Pilot& p = pilots_[static_cast<std::size_t>(i)];
    const PilotKeys k = KeysOf(DeviceOf(i));
    if (p.jump) Key(i, k.jump, false);
    if (p.walk != 0) Key(i, p.walk > 0 ? k.left : k.right, false);
    if (p.attack) Key(i, k.attack, false);
    p.jump = p.attack = false;
    p.walk = 0;
}

void VersusPilot::LetGo() {
    for (int i = 0; i < people_; ++i) LetGo(i);
}

}  // namespace rb
