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
    const Vector3 p = me.hip;
    Hands h;

    const SeenFighter* foe = nullptr;
    for (const SeenFighter& o : arena.opponents)
        if (!foe || Vector3::Distance(o.hip, p) < Vector3::Distance(foe->hip, p)) foe = &o;

    const SeenHazard* bomb = nullptr;
    for (const SeenHazard& z : arena.hazards)
        if (z.kind == SeenHazard::Blast && Vector3::Distance(z.from, p) < z.reach + kBlastMargin &&
            (!bomb || Vector3::Distance(z.from, p) < Vector3::Distance(bomb->from, p)))
            bomb = &z;

    int want = 0;
    bool jump = false;
    climbing_ = false;
    if (bomb) {
        // Away from it; with a wall at our back, over it and out the other side.
        want = p.z >= bomb->from.z ? 1 : -1;
        if (arena.WallAhead(p.z, want, me.feet + kShinAboveFeet, p.y + kBumpAboveHip, 1.0f) >= 0) {
            want = -want;
            jump = true;
        }
    } else {
        bool forWeapon = false;
        Vector3 goal = foe ? foe->hip : p;
        float goalFeet = foe ? foe->feet : me.feet;
        if (!me.armed) {
            const SeenWeapon* best = nullptr;
            for (const SeenWeapon& w : arena.weapons)
                if (!best || WalkCost(me, w.position) < WalkCost(me, best->position)) best = &w;
            if (best && (!foe || WalkCost(me, best->position) <= WalkCost(me, foe->hip) + kWeaponDetour)) {
                goal = best->position;
                goalFeet = best->position.y;
                forWeapon = true;
            }
        }
        if (foe || forWeapon) {
            RouteStep step = PlanStep(arena, p.z, me.feet, me.grounded, goal.z, goalFeet);
            jump = step.jump;
            climbing_ = step.climbing;
            climbTop_ = step.nextTop;
            const float along = step.walkTo - p.z;
            if (!forWeapon && step.hops == 0) {
                // On the opponent's level: close in to a stand-off, nearer when the line is blocked.
                const bool clear = arena.ClearLine(p + Vector3{0, kChestAboveHip, 0}, foe->hip);
                const float stand = me.armed ? (clear ? kGunStand : kFistStand) : kFistStand;
                want = std::fabs(along) > stand ? Sign(along) : 0;
            } else {
                want = std::fabs(along) > kArrived ? Sign(along) : 0;
            }
        }
    }

    if (foe) {
        const Vector3 d = foe->hip - p;
        if (me.armed)
            h.attack = d.magnitude() < kGunReach && arena.ClearLine(p + Vector3{0, kChestAboveHip, 0}, foe->hip);
        else
            h.attack = std::fabs(d.z) < kFistReachAlong && std::fabs(d.y) < kFistReachUp;
        if (d.y > kAboveHeight && std::fabs(d.z) < kAboveNear) jump = true;
    }

    // Walls and hurting things in the way are jumped.
    if (want != 0) {
        const float lo = me.feet + kShinAboveFeet, hi = p.y + kBumpAboveHip;
        if (arena.WallAhead(p.z, want, lo, hi, kWallNear) >= 0) jump = true;
        for (const SeenHazard& z : arena.hazards) {
            if (z.kind == SeenHazard::Blast || z.area.y1 < me.feet - 0.2f || z.area.y0 > hi) continue;
            const float ahead = want > 0 ? z.area.z0 - p.z : p.z - z.area.z1;
            if (ahead > -0.3f && ahead < kHurtNear) jump = true;
        }
    }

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

    // Jumps come from the ground; in the air only the climb's second jump, near the top of the first.
    if (me.grounded) airJumped_ = false;
    if (!me.grounded) jump = false;
    if (!me.grounded && !airJumped_ && climbing_ && me.feet < climbTop_ + 0.3f && me.velocity.y < kApexSpeed) {
        jump = true;
        airJumped_ = true;
    }
    if (jump && now - lastJump_ >= kJumpGap) {
        h.jump = true;
        lastJump_ = now;
    }
    h.walk = Walk(want, now);

    // Power-ups, from the stock the buttons show.
    const float health = panel.health >= 0 ? panel.health : me.health;
    if (now - lastPowerUp_ >= kPowerUpGap) {
        int near = 0;
        for (const SeenFighter& o : arena.opponents)
            if (Vector3::Distance(o.hip, p) < kCrowdNear && !o.frozen) ++near;
        auto ready = [&](int k, float lasts) { return panel.stock[static_cast<std::size_t>(k)] > 0 && now - lastUse_[static_cast<std::size_t>(k)] >= lasts; };
        if (health < kHealBelow && ready(kHeal, 0)) h.powerUp = kHeal;
        else if (health < kImmortalBelow && near >= 1 && ready(kImmortal, kImmortalLasts)) h.powerUp = kImmortal;
        else if (health < kFreezeBelow && near >= 2 && ready(kFreeze, kFreezeLasts)) h.powerUp = kFreeze;
        if (h.powerUp >= 0) lastPowerUp_ = lastUse_[static_cast<std::size_t>(h.powerUp)] = now;
    }
    return h;
}

}  // namespace rb
