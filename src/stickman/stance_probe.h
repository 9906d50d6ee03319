// How the fighters keep their feet, measured on every stickman in every scene (labs, the tutorial,
// the showcase, matches) and written as report probes. It only reads: the bodies' positions and
// speeds and the hub's state, after each frame's work; it pushes nothing, draws no random number
// and makes no object, so a run is the same with it as without it.
//
// Probes, over the living, unfrozen fighters of the run (prefixed `player_`, `opponents_` or
// `showcase_` for one kind of fighter):
//   upright_ratio    share of their frames with the head at least kUprightShare of its standing
//                    height above the lowest body
//   down_share       share of their time spent down: from the frame the head sinks below that
//                    height until the frame it is back up to stay (kBackUpFor)
//   getup_median_s, getup_p90_s, getup_max_s, getups
//                    those stretches, going down to standing again; a stretch that ends in death
//                    is a knockout and is not counted, and a stretch begins again at a respawn
//   down_longest_s   the longest stretch down, the one still under way included
//   at_wall_longest_s the longest time at a wall (one felt within kAtWall) off its feet: pinned
//                    there, crumpled against it or climbing it, until it stands for a second or
//                    leaves the wall
//   walk_speed, walk_seconds
//                    the player's hip speed along the walk while a walk button is held and the
//                    fighter is up and unblocked (see WalkCounts), and the time it was measured over
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core.h"

namespace rb {

class CharacterInformation;

class StanceProbe : public Component {
    RB_TYPE(StanceProbe)
public:
    // Scene fields
    Ref<CharacterInformation> info;

    // Set by whoever steers the player's stickman (the player's controller, the stickman lab).
    bool isPlayer = false;

    // Upright: the head at least this share of its standing height above the lowest body.
    static constexpr float kUprightShare = 0.75f;
    // A fighter is back on its feet once it has stayed upright this long; a bob back above the line
    // and down again is part of the same fall.
    static constexpr float kBackUpFor = 0.2f;
    // A wall felt this recently is being touched (a fighter jumping up it touches it now and then).
    static constexpr float kAtWall = 0.5f;
    static constexpr float kStandingFreesFromWall = 1.0f;

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // The head's height above the fighter's lowest body; 0 without a head or bodies.
    static float HeadAboveFeet(const CharacterInformation& s);
    // Forgets the run's tally (tests that run several fights in one process).
    static void ResetTally();

private:
    bool WalkCounts() const;
    void CountWalk(float dt);

    // Runtime state
    float standingHeight_ = 0;
    bool down_ = false;
    float downFor_ = 0;      // the stretch under way: living time since it went down
    float backUpFor_ = 0;    // ... of which the last seconds upright
    float walkingFor_ = 0;   // seconds the walk cycle has been on
    float atWallFor_ = 0;    // seconds at a wall off its feet
    float standingFor_ = 0;  // seconds on end standing upright on the ground
};

}  // namespace rb
