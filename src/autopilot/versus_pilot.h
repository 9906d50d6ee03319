// The pilot's versus play: one pilot per person it plays for, each on a device of its own, as
// people sharing a screen would sit: the keyboard's left half, its right half, then pad 0 and pad 1.
// It presses only keys, through the input system's queue as the devices would: on the join screen
// each pilot presses its device's join key, and in a round each fights as the quick-play pilot
// does (fight_pilot.h), its thumbs turned into its device's walking, jump and attack keys.
//
// It reads which slot a device sits in and which fighter the slot has off the versus screens'
// components (the lobby's and the match's seats), as a person reads the seat cards.
#pragma once

#include <array>

#include "autopilot/arena_view.h"
#include "autopilot/fight_pilot.h"
#include "platform/input.h"
#include "versus/versus_seat.h"

namespace rb {

class VersusPilot {
public:
    static constexpr int kMaxPeople = 4;
    // Between two join presses, as people take turns.
    static constexpr float kJoinGap = 0.3f;

    // A run starts, playing for `people` (1..4).
    void Reset(int people);
    int people() const { return people_; }
    // The device pilot `i` plays with.
    static VersusSeat DeviceOf(int i);

    // The join screen: the next pilot not seated presses its join key; true once all are seated.
    bool Join(float now);
    // A round: every pilot whose fighter stands fights; `fresh` when the round has just begun.
    void Fight(bool fresh, float now);
    // Every key up.
    void LetGo();
    long presses() const { return presses_; }

private:
    struct Pilot {
        FightPilot fight;
        ArenaView arena;
        int walk = 0;  // the walking key held: +1 toward screen left, -1 right
        bool attack = false, jump = false;
    };
    void Key(int i, KeyCode key, bool down);
    void Steer(int i, const Hands& h);
    void LetGo(int i);

    std::array<Pilot, kMaxPeople> pilots_{};
    int people_ = 0;
    float nextJoinAt_ = 0;
    long presses_ = 0;
};

}  // namespace rb
