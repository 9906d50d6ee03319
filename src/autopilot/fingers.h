// The pilot's hand: one finger per job, each a touch of its own id queued into the input system,
// the same path the replayed input scripts take. A finger is either up or held at one point; a tap
// is a press now and a lift on the next frame, as the input system lets a touch change once a frame.
#pragma once

#include <array>

#include "platform/math.h"

namespace rb {

class Fingers {
public:
    // One finger per job, so that walking, attacking and a jump can overlap as two thumbs do.
    enum Role : int { Menu, Walk, Attack, Jump, Power, kRoles };

    // Far above the ids a person's touches get (the mouse is 0, screen fingers count up from 1),
    // and inside the 0..99 an input script may use only at the very top.
    static constexpr int kFirstTouchId = 90;

    // Puts the finger down at `at` (pixels, bottom left); one already down is lifted first and
    // comes down on the next frame.
    void Press(Role r, Vector2 at);
    void Lift(Role r);
    void Tap(Role r, Vector2 at);
    void LiftAll();
    // The world was wiped with every touch in it: all fingers are up, with nothing to queue.
    void Forget() { fingers_ = {}; }

    bool IsDown(Role r) const { return fingers_[r].down; }
    Vector2 Where(Role r) const { return fingers_[r].at; }
    // Presses put down so far, for the report and the tests.
    long presses() const { return presses_; }

private:
    struct Finger {
        bool down = false;
        Vector2 at;
    };
    std::array<Finger, kRoles> fingers_{};
    long presses_ = 0;
};

}  // namespace rb
