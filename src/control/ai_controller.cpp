#include "control/ai_controller.h"

#include <algorithm>
#include <cmath>

#include "stickman/aim_helper.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_movement.h"
#include "stickman/character_rotation.h"
#include "stickman/character_step.h"
#include "stickman/stance_probe.h"
#include "weapons/weapon.h"

namespace rb {

namespace {
// The tolerance of the preferred distance is drawn once per fight from this range, so that the
// opponents of one fight do not all stand at the same distance.
constexpr float kRangeDeltaMin = 0.2f;
constexpr float kRangeDeltaMax = 0.5f;
// Damage checks after the first come this often.
constexpr float kCheckEvery = 2;
// Random jumps: out of a thousand draws per frame, this many jump (a showcase fighter draws again
// against its own, livelier, figure); an attack draws once more before it strikes.
constexpr int kChanceOutOf = 1000;
constexpr int kRandomJumps = 3;
constexpr int kShowcaseJumps = 6;
constexpr int kAttackJumps = 3;
// Right after a punch the fists' band is doubled: the opponent steps back out of the answer.
constexpr float kAfterPunch = 0.5f;
constexpr float kAfterPunchRangeScale = 2;
// A wall touched this recently is jumped off while walking.
constexpr float kWallJumpWithin = 0.4f;
// This soon after leaving the ground a jump still counts as one from the ground.
constexpr float kGroundGrace = 0.2f;
// Two wall normals this close (the cosine of the angle between them) belong to the same wall.
constexpr float kSameWall = 0.7f;
// A wall felt this recently is being touched.
constexpr float kWallTouch = 0.1f;
// Weapons farther than this are not worth walking to.
constexpr float kWeaponReach = 1000;
// Down: the head lower than this share of its standing height above the feet. Down this long,
// an opponent jumps (a fall that lasts longer than a knock-down has caught on something), and
// tries again this often.
constexpr float kDownShare = 0.75f;
constexpr float kDownJumpAfter = 1.0f;
// Slower than this (units/s) it is held up by whatever it lies on.
constexpr float kHeldStillBelow = 0.5f;
// A wall touched this recently, with its face toward the way the opponent would back away, corners it.
constexpr float kCorneredWithin = 0.5f;
constexpr float kCorneredFacing = 0.5f;
// ... and then walks toward its target, and past it, this long.
constexpr float kBreakOutFor = 1.5f;
// Jumping this long for a weapon above without getting it, it leaves that weapon alone this long.
constexpr float kReachForAtMost = 4.0f;
constexpr float kLeaveOutOfReachFor = 10.0f;
// Fists do not reach a target this much higher or lower.
constexpr float kOutOfReachAbove = 0.8f;

// A stickman that can be fought: present, alive and with a body to measure from.
bool Fightable(const CharacterInformation* s) { return s && s->isAlive && s->mainRig; }
}  // namespace

RB_REFLECT(AIController, Component) {
    t.Field("info", &AIController::info);
    t.Field("aimHelper", &AIController::aimHelper);
    t.Field("fighting", &AIController::fighting);
    t.Field("health", &AIController::health);
    t.Field("rotation", &AIController::rotation);
    t.Field("movement", &AIController::movement);
    t.Field("step", &AIController::step);
    t.Field("otherAIs", &AIController::otherAIs);
    t.Field("punchRange", &AIController::punchRange);
    t.Field("gunRange", &AIController::gunRange);
    t.Field("specialTarget", &AIController::specialTarget);
    t.Field("startDelay", &AIController::startDelay);
    t.Field("delayCheck", &AIController::delayCheck);
    t.Field("timeBetweenReset", &AIController::timeBetweenReset);
    t.Op("ResetDelay", &AIController::ResetDelay);
    t.Op("ResetTarget", &AIController::ResetTarget);
}

float AIController::playingRange() const { return fighting && fighting->hasWeapon() ? gunRange : punchRange; }

// ---------------------------------------------------------------------------------------------
// Lifecycle and set-up
// ---------------------------------------------------------------------------------------------

void AIController::Awake() {
    FindParts();
    if (health) {
        health->OnStickmanTakeDamage.Add(this, &AIController::OnStickmanTakeDamage);
        listeningTo_ = health;
    } else {
        Debug::LogWarning(Format("%s: the computer opponent has no stickman health to listen to; it keeps no "
                                 "damage tallies",
                                 gameObject()->name.c_str()));
    }
}

void AIController::OnDestroy() {
    if (listeningTo_) listeningTo_->OnStickmanTakeDamage.Remove(this, &AIController::OnStickmanTakeDamage);
    listeningTo_ = nullptr;
}

void AIController::FindParts() {
    if (!info) info = GetComponentInParent<CharacterInformation>();
    if (!info) return;
    if (!aimHelper) aimHelper = info->aimHelper ? info->aimHelper.get() : info->GetComponentInChildren<AimHelper>(true);
    if (!fighting) fighting = info->GetComponent<CharacterFighting>();
    if (!health) health = info->characterHealth ? info->characterHealth.get() : info->GetComponent<CharacterHealth>();
    if (!rotation) rotation = info->GetComponent<CharacterRotation>();
    if (!movement)
        movement = info->characterMovement ? info->characterMovement.get() : info->GetComponent<CharacterMovement>();
    if (!step) step = info->GetComponent<CharacterStep>();
}

void AIController::RegisterEnemies(const std::vector<Ref<CharacterInformation>>& inputList) {
    listEnemy = inputList;
    damageInfos.clear();
    for (const auto& s : listEnemy) damageInfos.emplace_back(s.get());
    rangeDelta = Random::Range(kRangeDeltaMin, kRangeDeltaMax);
}

void AIController::ResetDelay() { startDelay = kStartDelay; }

void AIController::ResetTarget() {
    targetEnemy = nullptr;
    for (DamageInfomation& d : damageInfos) d.Reset();
}

void AIController::OnStickmanTakeDamage(CharacterInformation* attacker, float damage) {
    if (!attacker) return;
    for (DamageInfomation& d : damageInfos) {
        if (d.attacker.get() == attacker) {
            d.totalDamage += damage;
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

void AIController::Update() {
    if (!info || info->freeze) return;
    float dt = Time::deltaTime();
    if (startDelay > 0) {
        startDelay -= dt;
        return;
    }
    if (!info->isAlive || !info->mainRig) return;

    outOfReachFor_ = std::max(0.0f, outOfReachFor_ - dt);
    if (!(fighting && fighting->hasWeapon())) targetWeapon = GetTargetWeapon();
    if (!Fightable(targetEnemy)) {
        targetEnemy = GetNearestTargetEnemy();
        InitNewDeltaAim();
    }

    sinceCheckDamage += dt;
    delayCheck -= dt;
    if (delayCheck <= 0) {
        delayCheck = kCheckEvery;
        // The check only clears the tallies: whom it fights stays as it was. A showcase fighter
        // keeps its tallies too, so the demo behind the menu never changes its mind.
        if (!info->isDemo) GetMostDamageEnemy();
    }

    if (!Fightable(targetEnemy)) {
        if (step) step->StopRunAnimation();
        return;
    }

    if (info->wallNormal != Vector3::zero()) lastWall_ = info->wallNormal;
    JumpUpWhenDownTooLong(dt);
    ForgetWallJumpedFrom();
    if (Random::Range(0, kChanceOutOf) < kRandomJumps) AIJump();
    else if (info->wallNormal != Vector3::zero()) AIJump();
    if (info->isDemo && Random::Range(0, kChanceOutOf) < kShowcaseJumps) AIJump();

    // Down on the ground, it gets up before it walks or strikes: the walking push drags the lying
    // body along the floor, and a punch or a kick swings it about, against the lift that stands it
    // up (in the fight lab a respawned opponent took twice the player's time to stand).
    if (IsDown() && info->isGrounded) {
        if (step) step->StopRunAnimation();
        return;
    }
    if (!specialTarget) {
        bool armed = fighting && fighting->hasWeapon();
        if (!armed && targetWeapon) {
            ToTargetWeapon();
            // A weapon that lies higher up (on a ledge, or still falling) is jumped for. The nearness
            // test is across the arena, where both sit on the plane, so any higher weapon counts:
            // hopping on the way there is how an opponent gets up onto a ledge at all.
            Vector3 w = targetWeapon->transform()->position();
            Vector3 me = info->mainRig->position();
            const bool above = w.y > me.y && Mathf::Abs(w.x - me.x) < punchRange;
            if (above) AIJump();
            // Jumping for it this long without getting there, it is out of reach (under the ledge it
            // lies on, the fighter only hits the ledge's underside and falls back, for as long as
            // the weapon lies there): it leaves that weapon for a while and fights.
            reachingFor_ = above ? reachingFor_ + dt : 0;
            if (reachingFor_ > kReachForAtMost) {
                outOfReach_ = targetWeapon;
                outOfReachFor_ = kLeaveOutOfReachFor;
                reachingFor_ = 0;
            }
        } else {
            reachingFor_ = 0;
            KeepRangeWithStickman();
        }
    }

    Vector3 target = targetEnemy->mainRig->position();
    AimTargetStickman(target + difficultDelta);
    bool armed = fighting && fighting->hasWeapon();
    if (armed && canAttack) AttackTargetStickman();
    else if (Vector3::Distance(target, info->mainRig->position()) < punchRange) AttackTargetStickman();

    if (Time::time() - lastTimeResetDelta > timeBetweenReset) InitNewDeltaAim();
}

// ---------------------------------------------------------------------------------------------
// Choosing
// ---------------------------------------------------------------------------------------------

CharacterInformation* AIController::GetNearestTargetEnemy() {
    std::vector<CharacterInformation*> living;
    for (const auto& s : listEnemy)
        if (s.get() != info.get() && Fightable(s)) living.push_back(s.get());
    if (living.empty()) return nullptr;
    return living[static_cast<std::size_t>(Random::Range(0, static_cast<int>(living.size())))];
}

Weapon* AIController::GetTargetWeapon() const {
    if (!info || !info->mainRig) return nullptr;
    Vector3 me = info->mainRig->position();
    Weapon* nearest = nullptr;
    float best = kWeaponReach;
    for (Weapon* w : FindObjectsOfType<Weapon>()) {
        // A spent weapon lies there only for its last second before it goes: not worth the walk.
        if (w->owner || w->currentAmmo < 1) continue;
        if (w == outOfReach_.get() && outOfReachFor_ > 0) continue;
        Vector3 p = w->transform()->position();
        if (!(p.y > kFallenOutBelow)) continue;
        float d = Vector3::Distance(p, me);
        if (d < best) {  // strictly: on equal distances the first found stays
            best = d;
            nearest = w;
        }
    }
    return nearest;
}

CharacterInformation* AIController::GetMostDamageEnemy() {
    CharacterInformation* most = nullptr;
    float best = 0;
    for (const DamageInfomation& d : damageInfos) {
        CharacterInformation* a = d.attacker.get();
        if (!a || a == info.get()) continue;
        if (d.totalDamage > best) {
            best = d.totalDamage;
            most = a;
        }
    }
    for (DamageInfomation& d : damageInfos)
        if (!info || d.attacker.get() != info.get()) d.Reset();
    sinceCheckDamage = 0;
    return most;
}

void AIController::InitNewDeltaAim() {
    lastTimeResetDelta = Time::time();
    // A level below 0 is no easier than level 0.
    int l = std::max(level, 0);
    float r = l > kSharpAimAbove ? kAimErrorFloor
                                 : static_cast<float>(kAimLevels - l) * kAimErrorPerLevel + kAimErrorFloor;
    difficultDelta = {0, Random::Range(-r, r), 0};
}

// ---------------------------------------------------------------------------------------------
// Moving
// ---------------------------------------------------------------------------------------------

void AIController::KeepRangeWithStickman() {
    if (!Fightable(targetEnemy) || !info || !info->mainRig) return;
    float dz = targetEnemy->mainRig->position().z - info->mainRig->position().z;
    float a = Mathf::Abs(dz);
    bool armed = fighting && fighting->hasWeapon();
    float m = !armed && fighting && fighting->sincePunch < kAfterPunch ? kAfterPunchRangeScale : 1;
    float r = playingRange();
    float d = a < m * r * (1 - rangeDelta) ? -1 : (a <= m * r * (1 + rangeDelta) ? 0 : 1);
    // Fists at the right distance along the arena but out of reach (one stands on a step above the
    // other) would wait there for good: it goes on toward the target, off the step or under it.
    if (!armed && d == 0 &&
        Mathf::Abs(targetEnemy->mainRig->position().y - info->mainRig->position().y) >= kOutOfReachAbove)
        d = 1;
    float way = d * Mathf::Sign(dz);
    // Cornered, it breaks out past its target for a while: backing into the wall would only send
    // it up the wall, again and again, while its target waits in front of it.
    if (d < 0 && Cornered(way)) breakingOutFor_ = kBreakOutFor;
    if (breakingOutFor_ > 0) {
        breakingOutFor_ -= Time::deltaTime();
        way = Mathf::Sign(dz);
    }
    if (way == 0) {
        if (step) step->StopRunAnimation();
        canAttack = true;
        return;
    }
    if (step) step->PlayRunAnimation();
    if (movement) movement->Move(way);
    CheckWallToJump(way);
    canAttack = false;
}

void AIController::ToTargetWeapon() {
    if (!targetWeapon || !info || !info->mainRig) return;
    if (step) step->PlayRunAnimation();
    float way = Mathf::Sign(targetWeapon->transform()->position().z - info->mainRig->position().z);
    if (movement) movement->Move(way);
    CheckWallToJump(way);
}

bool AIController::Cornered(float way) const {
    return info && info->sinceWall < kCorneredWithin && Vector3::Dot(lastWall_, Vector3::forward() * way) < -kCorneredFacing;
}

bool AIController::IsDown() const {
    return info && standingHeight_ > 0 && StanceProbe::HeadAboveFeet(*info) < kDownShare * standingHeight_;
}

void AIController::JumpUpWhenDownTooLong(float dt) {
    if (standingHeight_ <= 0) standingHeight_ = StanceProbe::HeadAboveFeet(*info);
    // Down on something it can jump from, and not just back from a jump: in the air it is still
    // falling, and only its legs swing. Held still off the ground (caught on a ledge's corner or a
    // hazard, lying on a crate) counts too, and it jumps off that as off the ground.
    const bool heldStill = !info->isGrounded && info->mainRig->velocity().magnitude() < kHeldStillBelow;
    downFor_ = IsDown() && (info->isGrounded || heldStill) && info->sinceJumped >= kDownJumpAfter ? downFor_ + dt : 0;
    if (downFor_ < kDownJumpAfter) return;
    downFor_ = 0;
    if (heldStill) info->jumpTick = std::max(info->jumpTick, 1);
    unsticking_ = true;
    AIJump();
    unsticking_ = false;
}

void AIController::CheckWallToJump(float /*side*/) {
    if (info && info->sinceWall < kWallJumpWithin) AIJump();
}

// ---------------------------------------------------------------------------------------------
// Aiming, attacking, jumping
// ---------------------------------------------------------------------------------------------

void AIController::AimTargetStickman(Vector3 target) {
    if (aimHelper) aimHelper->TargetAim(target);
}

void AIController::AttackTargetStickman() {
    if (Random::Range(0, kChanceOutOf) < kAttackJumps) AIJump();
    if (fighting) fighting->Attack();
}

void AIController::ForgetWallJumpedFrom() {
    CharacterInformation& s = *info;
    // Landed (not merely still on the ground it just jumped from): every wall counts again.
    if (s.isGrounded && s.sinceJumped >= kJumpGuard) jumpedWall_ = Vector3::zero();
    // A straight jump does not leave the wall, so the same wall would send it up again every guard
    // interval until it sticks under the ceiling: in one flight each wall is jumped from once, and
    // after that only the air jump is left.
    if (jumpedWall_ != Vector3::zero() && Vector3::Dot(s.wallNormal, jumpedWall_) > kSameWall)
        s.wallNormal = Vector3::zero();
}

void AIController::AIJump() {
    // Down (lying, doubled up, tumbling), a jump throws the ragdoll flat into the air, where nothing
    // lifts it, and it comes down as it went up: in the matches two in five of the opponents' jumps
    // were made down, and four in five of those ended down. Pinned under a ledge it jumped into
    // the ledge's underside every fifth of a second for 20 s (each touch of the ledge's edge gave
    // it its air jump back), never grounded and so never lifted. Down, only the jump for having
    // been down too long is made (JumpUpWhenDownTooLong).
    if (IsDown() && !unsticking_) return;
    if (!info || info->sinceJumped < kJumpGuard) return;
    CharacterInformation& s = *info;
    // A jump from the ground beside a wall goes up along it just the same.
    Vector3 touching = s.sinceWall < kWallTouch ? s.wallNormal : Vector3::zero();
    // A wall counts only when it was touched after the ground.
    if (s.sinceGrounded < s.sinceWall) s.wallNormal = Vector3::zero();
    bool inTheAir = !s.isGrounded && s.sinceGrounded >= kGroundGrace && s.wallNormal == Vector3::zero();
    if (inTheAir) {
        if (s.jumpTick < 1) return;
        s.jumpTick -= 1;
    } else {
        // From the ground or a wall: a straight jump (the wall is forgotten), and one air jump after.
        if (touching != Vector3::zero()) jumpedWall_ = touching;
        s.wallNormal = Vector3::zero();
        s.jumpTick = 1;
    }
    Jump();
}

void AIController::Jump() {
    info->sinceGrounded = 1;
    info->sinceWall = 1;
    info->sinceJumped = 0;
    if (movement) movement->Jump(false, false);
}

}  // namespace rb
