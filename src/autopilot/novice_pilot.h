// The fighting of a first-time player: it walks to the nearest opponent and hits it, picks up a
// weapon lying in its way, and does little else. Its hands follow what it saw a quarter of a second
// ago, it misjudges how far a swing or a shot reaches, it mashes the attack button instead of
// holding it, and it jumps from the ground when the way climbs or the opponent stands above it;
// anywhere only when a walk has been stuck a while or, lying down, to get up. No power-ups, no air or wall jumps, no
// dodging of blasts and blades it has not learnt to read. Its choices come from its own generator,
// seeded by the run, so a headless run repeats.
#pragma once

#include <deque>
#include <random>

#include "autopilot/arena_view.h"
#include "autopilot/fight_pilot.h"

namespace rb {

class NovicePilot {
public:
    // --- a newcomer's habits
    // Seeing to pressing: drawn for each change of mind from this mean and spread, within bounds.
    static constexpr float kReactionMean = 0.25f, kReactionSpread = 0.06f, kReactionMin = 0.15f, kReactionMax = 0.45f;
    // A bare-handed swing is tried at this distance along the arena and this far up or down, give or
    // take the misjudgement drawn for each approach (it swings early more often than late).
    static constexpr float kFistReach = 1.9f, kFistReachUp = 1.4f, kReachErrorShort = -0.6f, kReachErrorLong = 0.9f;
    // ... and the walk stops this close, give or take the same error.
    static constexpr float kFistStand = 1.0f;
    // Armed, it fires at an opponent this near and this far up or down, blind to walls in between,
    // and closes in to this.
    static constexpr float kGunReach = 11, kGunReachUp = 2.0f, kGunStand = 4;
    // Attack is mashed: held for a while, let go for a while.
    static constexpr float kMashHoldMin = 0.15f, kMashHoldMax = 0.5f, kMashGapMin = 0.08f, kMashGapMax = 0.3f;
    // A free weapon counts as in its way when it lies between it and the opponent, or this near,
    // and no higher above its feet than this.
    static constexpr float kWeaponNear = 2.0f, kWeaponHeight = 1.5f;
    // An opponent this much higher and this near along the arena is jumped at.
    static constexpr float kAboveHeight = 1.2f, kAboveNear = 2.0f;
    // Moving this slowly (along and up) for this long while meaning to walk: a jump.
    static constexpr float kStuckSpeed = 0.3f, kStuckSeconds = 0.9f;
    // Lying this low for this long: jump is pressed to get up.
    static constexpr float kLyingHipHeight = 0.5f, kLyingSeconds = 1.2f;
    // Two jump taps at least this far apart.
    static constexpr float kJumpGap = 0.4f;
    // Once walking one way it keeps on at least this long; there counts as within this.
    static constexpr float kTurnGap = 0.3f, kArrived = 0.4f;

    explicit NovicePilot(unsigned seed = 1) : rng_(seed) {}
    void Seed(unsigned seed) { rng_.seed(seed); }
    // A fight (or a new wave) starts: nothing carried over, nothing still on its way to the hands.
    void Reset();
    // `now` is the unscaled clock in seconds. Never a power-up.
    Hands Decide(const ArenaView& arena, float now);

private:
    // What it means to do about what it sees this frame.
    Hands Intend(const ArenaView& arena, float now);
    int Steer(const ArenaView& arena, const SeenFighter* foe, bool& jump);
    bool Mash(bool want, float now);
    float Draw(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

    struct Pending {
        float at = 0;
        Hands hands;
    };
    std::mt19937 rng_;
    std::deque<Pending> pending_;  // intentions on their way to the hands, oldest first
    Hands acting_;                  // what the hands do now
    Hands lastIntent_;
    float reachError_ = 0;
    const void* judged_ = nullptr;  // the opponent the reach error was drawn for
    bool mashDown_ = false;
    float mashUntil_ = -1;
    int walking_ = 0;
    float lastTurn_ = -100, lastJump_ = -100, slowSince_ = -1, lyingSince_ = -1;
};

}  // namespace rb
