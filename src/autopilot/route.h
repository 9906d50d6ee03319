// Finding the way across a stage seen side on: the tops of its solid pieces are the places to
// stand, a jump climbs to a higher top near enough (from beside it, never from underneath), and a
// walk off an end drops to a lower one. The route gives the next move only; the pilot asks again
// every frame, so a fall, a shove or a moving goal simply changes the answer.
#pragma once

#include <vector>

#include "autopilot/arena_view.h"

namespace rb {

struct RouteStep {
    float walkTo = 0;      // the z to walk toward now
    bool jump = false;     // take off now
    bool climbing = false; // the next top is higher: a second jump near the top of the first helps
    float nextTop = 0;     // that top's height
    int hops = 0;          // tops still to go (0: on the goal's top, or no way known)
};

// A fighter's jump lifts its feet about three units, and once more in the air about as far again
// with less to spare: climbs up to this height are planned.
constexpr float kClimbReach = 3.6f;
// Gaps between two tops this wide are crossed in one jump or fall.
constexpr float kLeapReach = 2.5f;
// Tops closer in height than this are one level: walked or hopped across.
constexpr float kLevelStep = 0.45f;
// A climb takes off this far out from the end of the top it climbs to.
constexpr float kTakeOffOut = 0.9f;
// ... and jumps once it is this near the end, walking in.
constexpr float kTakeOffWithin = 1.4f;
// A drop walks this far past the end it leaves by, so as not to land back on it.
constexpr float kDropPast = 0.8f;

// The next move from (z, feet) toward a goal standing at (goalZ, goalFeet).
RouteStep PlanStep(const ArenaView& arena, float z, float feet, bool grounded, float goalZ, float goalFeet);

// The tops from `from` to `to` (indices into arena.solids), both included; empty when no way is
// known. Fewest hops, then the shortest walk.
std::vector<int> FindRoute(const ArenaView& arena, int from, int to);

}  // namespace rb
