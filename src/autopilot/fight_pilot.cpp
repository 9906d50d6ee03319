#include "autopilot/fight_pilot.h"

#include <cmath>

#include "autopilot/route.h"

namespace rb {

namespace {

int Sign(float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// How far a walk to a point is, a climb counting double: what "out of the way" weighs.
float WalkCost(const SeenFighter& me, Vector3 to) { return std::fabs(to.z - me.hip.z) + 2 * std::fabs(to.y - me.feet); }

// The chest: where a shot leaves from and what it aims at, above the central body.
constexpr float kChestAboveHip = 0.3f;
// Feet to this far above the central body is the height a walk bumps into things at.
constexpr float kShinAboveFeet = 0.25f, kBumpAboveHip = 0.4f;

}  // namespace

void FightPilot::Reset() {
    walking_ = 0;
    groundWant_ = 0;
    groundClimbing_ = false;
    weaponSince_ = -1;
    ignoreWeaponsUntil_ = -100;
    lyingSince_ = -1;
    slowSince_ = -1;
    stuckJumps_ = 0;
    turnBackUntil_ = -100;
    airJumped_ = false;
    climbing_ = false;
}

int FightPilot::Walk(int want, float now) {
    if (want == walking_) return walking_;
    // Starting from standing is quick; a change of mind waits a moment.
    if (walking_ != 0 && now - lastTurn_ < kTurnGap) return walking_;
    walking_ = want;
    lastTurn_ = now;
    return walking_;
}

Hands FightPilot::Decide(const ArenaView& arena, const PanelView& panel, float now) {
    if (!arena.me.alive || arena.me.frozen) {
        Reset();
        return {};
    }
    return Fight(arena, panel, now);
}

Hands FightPilot::Fight(const ArenaView& arena, const PanelView& panel, float now) {
    const SeenFighter& me = arena.me;
    // The opponent the stickman's aim follows: the nearest living one.
    const SeenFighter* foe = nullptr;
    for (const SeenFighter& o : arena.opponents)
        if (!foe || Vector3::Distance(o.hip, me.hip) < Vector3::Distance(foe->hip, me.hip)) foe = &o;

    bool jump = false;
    bool fleeing = false;
    int want = Steer(arena, foe, now, jump, fleeing);
    Hands h;
    if (foe) {
        const Vector3 d = foe->hip - me.hip;
        if (me.armed)
            h.attack = d.magnitude() < kGunReach && arena.ClearLine(me.hip + Vector3{0, kChestAboveHip, 0}, foe->hip);
        else
            h.attack = std::fabs(d.z) < kFistReachAlong && std::fabs(d.y) < kFistReachUp;
        // Up at one above, unless a platform between would only meet its head.
        if (d.y > kAboveHeight && std::fabs(d.z) < kAboveNear && arena.ClearLine(me.hip, Vector3{0, foe->feet, foe->hip.z}))
            jump = true;
    }

    // A jump, a fall or a knock off its feet keeps to the way it chose on the ground, as a person
    // commits to a leap; it chooses again on landing.
    if (me.grounded || fleeing) {
        groundWant_ = want;
        groundClimbing_ = climbing_;
        groundClimbTop_ = climbTop_;
    } else {
        want = groundWant_;
        climbing_ = groundClimbing_;
        climbTop_ = groundClimbTop_;
    }
    jump |= InTheWay(arena, foe, want);
    jump |= Unstick(me, want, now);
    h.jump = JumpNow(arena, want, jump, GetUp(me, now), now);
    h.walk = Walk(want, now);
    h.powerUp = PowerUp(arena, panel, now);
    return h;
}

int FightPilot::Steer(const ArenaView& arena, const SeenFighter* foe, float now, bool& jump, bool& fleeing) {
    const SeenFighter& me = arena.me;
    const Vector3 p = me.hip;
    climbing_ = false;
    const SeenHazard* bomb = nullptr;
    for (const SeenHazard& z : arena.hazards)
        if (z.kind == SeenHazard::Blast && Vector3::Distance(z.from, p) < z.reach + kBlastMargin &&
            (!bomb || Vector3::Distance(z.from, p) < Vector3::Distance(bomb->from, p)))
            bomb = &z;
    if (bomb) {
        // Away from it; with a wall at our back, over it and out the other side.
        fleeing = true;
        int away = p.z >= bomb->from.z ? 1 : -1;
        if (arena.WallAhead(p.z, away, me.feet + kShinAboveFeet, p.y + kBumpAboveHip, 1.0f) >= 0) {
            away = -away;
            jump = true;
        }
        return away;
    }

    bool forWeapon = false;
    Vector3 goal = foe ? foe->hip : p;
    float goalFeet = foe ? foe->feet : me.feet;
    if (!me.armed && now >= ignoreWeaponsUntil_) {
        const SeenWeapon* best = nullptr;
        for (const SeenWeapon& w : arena.weapons)
            if (!best || WalkCost(me, w.position) < WalkCost(me, best->position)) best = &w;
        if (best && (!foe || WalkCost(me, best->position) <= WalkCost(me, foe->hip) + kWeaponDetour)) {
            goal = best->position;
            goalFeet = best->position.y;
            forWeapon = true;
        }
    }
    // A weapon that will not be reached is given up for a while: the opponent comes first.
    if (!forWeapon) {
        weaponSince_ = -1;
    } else if (weaponSince_ < 0) {
        weaponSince_ = now;
    } else if (foe && now - weaponSince_ > kWeaponChaseSeconds) {
        weaponSince_ = -1;
        ignoreWeaponsUntil_ = now + kWeaponGiveUpSeconds;
        forWeapon = false;
        goal = foe->hip;
        goalFeet = foe->feet;
    }
    if (!foe && !forWeapon) return 0;

    const RouteStep step = PlanStep(arena, p.z, me.feet, me.grounded, goal.z, goalFeet);
    jump = step.jump;
    climbing_ = step.climbing;
    climbTop_ = step.nextTop;
    const float along = step.walkTo - p.z;
    if (forWeapon || step.hops > 0) return std::fabs(along) > kArrived ? Sign(along) : 0;
    // On the opponent's level: close in to a stand-off, nearer when the line is blocked.
    const bool clear = arena.ClearLine(p + Vector3{0, kChestAboveHip, 0}, foe->hip);
    const float stand = me.armed && clear ? kGunStand : kFistStand;
    return std::fabs(along) > stand ? Sign(along) : 0;
}

bool FightPilot::InTheWay(const ArenaView& arena, const SeenFighter* foe, int& want) const {
    const SeenFighter& me = arena.me;
    const Vector3 p = me.hip;
    const float lo = me.feet + kShinAboveFeet, hi = p.y + kBumpAboveHip;
    if (want == 0) {
        // Standing in something that hurts: out of it, toward the opponent if there is one.
        for (const SeenHazard& z : arena.hazards) {
            if (z.kind == SeenHazard::Blast || !z.area.Spans(p.z, 0.3f) || z.area.y1 < me.feet - 0.2f || z.area.y0 > hi) continue;
            want = foe && foe->hip.z != p.z ? Sign(foe->hip.z - p.z) : (p.z >= z.area.centre() ? 1 : -1);
            break;
        }
        return false;
    }
    // Walls, and hurting things low enough to clear, are jumped.
    if (arena.WallAhead(p.z, want, lo, hi, kWallNear) >= 0) return true;
    for (const SeenHazard& z : arena.hazards) {
        if (z.kind == SeenHazard::Blast || z.area.y1 < me.feet - 0.2f || z.area.y0 > hi || z.area.y1 > me.feet + kHurdleHeight) continue;
        const float ahead = want > 0 ? z.area.z0 - p.z : p.z - z.area.z1;
        if (ahead > -0.3f && ahead < kHurtNear) return true;
    }
    return false;
}

bool FightPilot::Unstick(const SeenFighter& me, int& want, float now) {
    bool jump = false;
    // Meaning to walk but hardly moving: jump it, and after a few jumps turn back for a moment.
    if (want != 0 && std::fabs(me.velocity.z) < kStuckSpeed && me.grounded) {
        if (slowSince_ < 0) {
            slowSince_ = now;
        } else if (now - slowSince_ > kStuckSeconds) {
            jump = true;
            slowSince_ = now;
            if (++stuckJumps_ > kStuckJumpsBeforeTurning) {
                stuckJumps_ = 0;
                turnBackWay_ = -want;
                turnBackUntil_ = now + kTurnBackSeconds;
            }
        }
    } else {
        slowSince_ = -1;
        if (std::fabs(me.velocity.z) > 2 * kStuckSpeed) stuckJumps_ = 0;
    }
    if (now < turnBackUntil_) want = turnBackWay_;
    return jump;
}

bool FightPilot::GetUp(const SeenFighter& me, float now) {
    // Lying still off its feet: a person taps jump to get up again.
    const bool lying = !me.grounded && me.hip.y - me.feet < kLyingHipHeight && me.velocity.magnitude() < kStuckSpeed * 2;
    if (!lying) {
        lyingSince_ = -1;
    } else if (lyingSince_ < 0) {
        lyingSince_ = now;
    } else if (now - lyingSince_ > kLyingSeconds) {
        lyingSince_ = now;
        return true;
    }
    return false;
}

bool FightPilot::JumpNow(const ArenaView& arena, int want, bool jump, bool getUp, float now) {
    const SeenFighter& me = arena.me;
    // Jumps come from the ground (or help up from lying); in the air only the second jump, near
    // the top of the first, of a climb or over a wall still higher than the feet.
    if (me.grounded) airJumped_ = false;
    if (!me.grounded) jump = getUp;
    if (!me.grounded && !airJumped_ && me.velocity.y < kApexSpeed) {
        const bool wallStillAbove = want != 0 && arena.WallAhead(me.hip.z, want, me.feet, me.feet + kWallClear, kWallAirJump) >= 0;
        if ((climbing_ && me.feet < climbTop_ + 0.3f) || wallStillAbove) {
            jump = true;
            airJumped_ = true;
        }
    }
    if (!jump || now - lastJump_ < kJumpGap) return false;
    lastJump_ = now;
    return true;
}

int FightPilot::PowerUp(const ArenaView& arena, const PanelView& panel, float now) {
    if (now - lastPowerUp_ < kPowerUpGap) return -1;
    const float health = panel.health >= 0 ? panel.health : arena.me.health;
    int near = 0;
    for (const SeenFighter& o : arena.opponents)
        if (Vector3::Distance(o.hip, arena.me.hip) < kCrowdNear && !o.frozen) ++near;
    auto ready = [&](int k, float lasts) {
        return panel.stock[static_cast<std::size_t>(k)] > 0 && now - lastUse_[static_cast<std::size_t>(k)] >= lasts;
    };
    int use = -1;
    if (health < kHealBelow && ready(kHeal, 0)) use = kHeal;
    else if (health < kImmortalBelow && near >= 1 && ready(kImmortal, kImmortalLasts)) use = kImmortal;
    else if (health < kFreezeBelow && near >= 2 && ready(kFreeze, kFreezeLasts)) use = kFreeze;
    if (use >= 0) lastPowerUp_ = lastUse_[static_cast<std::size_t>(use)] = now;
    return use;
}

}  // namespace rb
