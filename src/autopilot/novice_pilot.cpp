/*
 * While the fighter is alive and not frozen, the view becomes an intention: a way to walk toward
 * the nearest opponent or a handy weapon, whether to attack, whether to jump. Changed intentions
 * wait in a time-ordered queue, and the hands returned come from the latest one that has fallen
 * due, with attack broken into random presses. The random draws share one generator, so adding or
 * reordering a draw changes the rest of a seeded run.
 */
#include "autopilot/novice_pilot.h"

#include <algorithm>
#include <cmath>

#include "autopilot/route.h"

namespace rb {

namespace {

int Sign(float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

// Also runs on each frame spent dead or frozen, which drops intentions queued before. Clearing
// judged_ makes the next opponent seen draw a new reach error; the generator and the times of the
// last turn and jump carry on.
void NovicePilot::Reset() {
    pending_.clear();
    acting_ = {};
    lastIntent_ = {};
    judged_ = nullptr;
    mashDown_ = false;
    mashUntil_ = -1;
    walking_ = 0;
    slowSince_ = -1;
    lyingSince_ = -1;
}

Hands NovicePilot::Decide(const ArenaView& arena, float now) {
    if (!arena.me.alive || arena.me.frozen) {
        Reset();
        return {};
    }
    const Hands intent = Intend(arena, now);
    // A change of mind reaches the hands a reaction time later; a jump is a change of its own.
    if (intent.walk != lastIntent_.walk || intent.attack != lastIntent_.attack || intent.jump) {
        float reaction = std::normal_distribution<float>(kReactionMean, kReactionSpread)(rng_);
        reaction = std::clamp(reaction, kReactionMin, kReactionMax);
        // Hands act in the order the eyes saw.
        const float at = std::max(now + reaction, pending_.empty() ? 0.0f : pending_.back().at);
        // An intention at 10.00 with a delay of 0.40 is due at 10.40; one at 10.10 with a delay of
        // 0.15 would be due at 10.25 but is held to 10.40 as well.
        pending_.push_back({at, intent});
    }
    lastIntent_ = intent;
    bool jump = false;
    // When several fall due in one frame the last sets walk and attack, while jumps are gathered
    // so that none is overwritten. acting_ keeps its jump flag, so the local one is returned
    // instead, or the tap would repeat every frame.
    while (!pending_.empty() && pending_.front().at <= now) {
        acting_ = pending_.front().hands;
        jump |= acting_.jump;
        pending_.pop_front();
    }
    Hands h = acting_;
    h.jump = jump;
    h.attack = Mash(acting_.attack, now);
    h.powerUp = -1;
    return h;
}

bool NovicePilot::Mash(bool want, float now) {
    if (!want) {
        mashDown_ = false;
        mashUntil_ = -1;
        return false;
    }
    // The -1 left by a release makes the first wanted frame press at once.
    if (now >= mashUntil_) {
        mashDown_ = !mashDown_;
        mashUntil_ = now + (mashDown_ ? Draw(kMashHoldMin, kMashHoldMax) : Draw(kMashGapMin, kMashGapMax));
    }
    return mashDown_;
}

Hands NovicePilot::Intend(const ArenaView& arena, float now) {
    const SeenFighter& me = arena.me;
    const SeenFighter* foe = nullptr;
    for (const SeenFighter& o : arena.opponents)
        if (!foe || Vector3::Distance(o.hip, me.hip) < Vector3::Distance(foe->hip, me.hip)) foe = &o;
    // Each new opponent is judged afresh: how far its swing reaches this time.
    if (foe && foe->info != judged_) {
        judged_ = foe->info;
        reachError_ = Draw(kReachErrorShort, kReachErrorLong);
    }

    Hands h;
    bool jump = false;
    int want = Steer(arena, foe, jump);
    if (foe) {
        const Vector3 d = foe->hip - me.hip;
        // With an error from -0.6 to 0.9, fists swing from 1.3 to 2.8 away along the arena; a shot
        // counts the error twice, giving 9.8 to 12.8.
        if (me.armed)
            h.attack = std::fabs(d.z) < kGunReach + 2 * reachError_ && std::fabs(d.y) < kGunReachUp;
        else
            h.attack = std::fabs(d.z) < kFistReach + reachError_ && std::fabs(d.y) < kFistReachUp;
        if (d.y > kAboveHeight && std::fabs(d.z) < kAboveNear) jump = true;
    }
    // Stuck against something (or hung on an edge, off its feet): after a while, a jump.
    bool stuck = false;
    // The wait runs from the intention, so kStuckSeconds has to outlast the reaction delay, or an
    // ordinary start from standing would count as stuck.
    if (want != 0 && std::fabs(me.velocity.z) < kStuckSpeed && std::fabs(me.velocity.y) < kStuckSpeed) {
        if (slowSince_ < 0) slowSince_ = now;
        else if (now - slowSince_ > kStuckSeconds) {
            stuck = true;
            slowSince_ = now;
        }
    } else {
        slowSince_ = -1;
    }
    // Lying down: jump is pressed until it is up.
    const bool lying = !me.grounded && me.hip.y - me.feet < kLyingHipHeight && me.velocity.magnitude() < 2 * kStuckSpeed;
    bool getUp = false;
    if (!lying) lyingSince_ = -1;
    else if (lyingSince_ < 0) lyingSince_ = now;
    else if (now - lyingSince_ > kLyingSeconds) {
        lyingSince_ = now;
        getUp = true;
    }
    // Route and overhead jumps need the ground; the other two do not, since a hanging or lying
    // body may not be grounded.
    h.jump = ((jump && me.grounded) || stuck || getUp) && now - lastJump_ >= kJumpGap;
    if (h.jump) lastJump_ = now;
    // A walking way is kept a moment before it changes.
    if (want != walking_ && (walking_ == 0 || now - lastTurn_ >= kTurnGap)) {
        walking_ = want;
        lastTurn_ = now;
    }
    h.walk = walking_;
    return h;
}

int NovicePilot::Steer(const ArenaView& arena, const SeenFighter* foe, bool& jump) {
    const SeenFighter& me = arena.me;
    const Vector3 p = me.hip;
    if (!foe) return 0;
    Vector3 goal = foe->hip;
    float goalFeet = foe->feet;
    bool forWeapon = false;
    if (!me.armed) {
        // A weapon on the way to the opponent, or at its feet, on about its own level.
        const SeenWeapon* best = nullptr;
        for (const SeenWeapon& w : arena.weapons) {
            const float along = w.position.z - p.z;
            const bool between = Sign(along) == Sign(foe->hip.z - p.z) && std::fabs(along) < std::fabs(foe->hip.z - p.z);
            if (!(between || std::fabs(along) < kWeaponNear)) continue;
            if (w.position.y - me.feet > kWeaponHeight || me.feet - w.position.y > kWeaponHeight) continue;
            if (!best || std::fabs(along) < std::fabs(best->position.z - p.z)) best = &w;
        }
        if (best) {
            goal = best->position;
            goalFeet = best->position.y;
            forWeapon = true;
        }
    }
    const RouteStep step = PlanStep(arena, p.z, me.feet, me.grounded, goal.z, goalFeet);
    jump = step.jump;
    const float along = step.walkTo - p.z;
    if (forWeapon || step.hops > 0) return std::fabs(along) > kArrived ? Sign(along) : 0;
    // The same error shifts stand-off and fist reach, so the walk stops 0.9 inside the distance at
    // which it swings.
    const float stand = me.armed ? kGunStand : std::max(0.3f, kFistStand + reachError_);
    return std::fabs(along) > stand ? Sign(along) : 0;
}

}  // namespace rb
