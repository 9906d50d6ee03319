/*
 * Turns presses and lifts into queued touch events, one fixed id per role; the down flag makes a
 * second lift do nothing.
 */
#include "autopilot/fingers.h"

#include "engine/input/input_system.h"

namespace rb {

void Fingers::Press(Role r, Vector2 at) {
    Finger& f = fingers_[r];
    if (f.down) Lift(r);
    InputSystem::Get().QueueTouch(kFirstTouchId + r, TouchPhase::Began, at);
    f.down = true;
    f.at = at;
    ++presses_;
}

void Fingers::Lift(Role r) {
    Finger& f = fingers_[r];
    if (!f.down) return;
    // Ends where it went down, so the touch never slides.
    InputSystem::Get().QueueTouch(kFirstTouchId + r, TouchPhase::Ended, f.at);
    f.down = false;
}

void Fingers::Tap(Role r, Vector2 at) {
    Press(r, at);
    Lift(r);
}

void Fingers::LiftAll() {
    for (int r = 0; r < kRoles; ++r) Lift(static_cast<Role>(r));
}

}  // namespace rb
