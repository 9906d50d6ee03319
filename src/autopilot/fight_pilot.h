// The pilot's fighting: from what the arena and the control panel show, what the thumbs do this
// frame. It goes for the nearest living opponent (the one the stickman's aim follows), or first for
// a free weapon when unarmed and one lies no farther out of the way; it finds its way over the
// stage, jumps at walls, gaps and ledges and when the opponent is above it, gets clear of crates
// and grenades about to blow and over saws and hurting surfaces, holds attack when the opponent is
// in reach of its fists or, armed, in the line of fire, and uses a power-up from the stock the
// panel shows when its health runs low.
#pragma once

#include <array>

#include "autopilot/arena_view.h"

namespace rb {

// What the control panel and the HUD show a player during a fight.
struct PanelView {
    float health = -1;               // the player's health bar, 0..1; -1 when none is shown
    std::array<int, 3> stock{};      // heal, immortal, freeze: the counts their buttons show
};

// The thumbs' wishes for one frame.
struct Hands {
    int walk = 0;         // +1 the left walking button (toward +z), -1 the right one, 0 neither
    bool jump = false;    // tap jump
    bool attack = false;  // hold attack
    int powerUp = -1;     // tap this power-up button: 0 heal, 1 immortal, 2 freeze
};

class FightPilot {
public:
    static constexpr int kHeal = 0, kImmortal = 1, kFreeze = 2;

    // --- tuning, as a fair player's habits
    // Unarmed, a swing reaches this far along the arena and this far up or down.
    static constexpr float kFistReachAlong = 1.9f, kFistReachUp = 1.4f;
    // ... and walking stops this close, so it swings instead of running through.
    static constexpr float kFistStand = 1.0f;
    // Armed, it shoots at this distance or nearer when the line is clear, and closes in to this.
    static constexpr float kGunReach = 13, kGunStand = 5;
    // A free weapon is worth this much more walk than the opponent; one chased this long without
    // getting it is given up for the next while.
    static constexpr float kWeaponDetour = 4, kWeaponChaseSeconds = 7, kWeaponGiveUpSeconds = 10;
    // An opponent this much higher and this near along the arena, with nothing solid between, is
    // jumped at.
    static constexpr float kAboveHeight = 1.2f, kAboveNear = 2.2f;
    // Walking toward a wall this near, at body height, jumps.
    static constexpr float kWallNear = 0.7f;
    // Walking this slowly for this long while meaning to move is being stuck: jump, then turn back.
    static constexpr float kStuckSpeed = 0.3f, kStuckSeconds = 0.5f, kTurnBackSeconds = 0.8f;
    static constexpr int kStuckJumpsBeforeTurning = 2;
    // Its central body this near its feet' height, off the ground and still for this long, it is
    // lying down: jump taps help it up.
    static constexpr float kLyingHipHeight = 0.5f, kLyingSeconds = 0.8f;
    // Two jump taps at least this far apart (a second one in the air is the double jump).
    static constexpr float kJumpGap = 0.3f;
    // The air jump comes when the rise has nearly stopped: for a climb, or for a wall this near
    // whose side still rises within this much above the feet.
    static constexpr float kApexSpeed = 1.2f, kWallAirJump = 1.0f, kWallClear = 1.0f;
    // Blasts: keep this much farther than their reach.
    static constexpr float kBlastMargin = 1.0f;
    // Hurting things this near along the walk, reaching no higher than this above the feet, are
    // jumped over; taller ones (a beam from above) are crossed quickly, and never stood in.
    static constexpr float kHurtNear = 1.5f, kHurdleHeight = 2.0f;
    // Health below these shares spends a heal, and (with no heal left and an opponent near) the
    // immortality; two opponents this near with health below the last share spend a world freeze.
    static constexpr float kHealBelow = 0.35f, kImmortalBelow = 0.25f, kFreezeBelow = 0.6f, kCrowdNear = 4.0f;
    // One power-up at a time: the next waits this long, and one whose effect lasts (immortality
    // five seconds, a world freeze three) is not spent again while it does.
    static constexpr float kPowerUpGap = 2.5f, kImmortalLasts = 5.5f, kFreezeLasts = 3.5f;
    // A walking direction is kept at least this long: thumbs do not flicker.
    static constexpr float kTurnGap = 0.15f;
    // Closer than this to the goal along the arena counts as there.
    static constexpr float kArrived = 0.3f;

    // A fight (or a new wave) starts: nothing carried over.
    void Reset();
    // `now` is the unscaled clock in seconds.
    Hands Decide(const ArenaView& arena, const PanelView& panel, float now);

private:
    Hands Fight(const ArenaView& arena, const PanelView& panel, float now);
    // The way to walk: clear of a blast, else along the route to a weapon or the opponent; says
    // whether the route jumps here and whether it is fleeing.
    int Steer(const ArenaView& arena, const SeenFighter* foe, float now, bool& jump, bool& fleeing);
    // A wall or a low hurting thing ahead wants a jump; standing in a hurting thing, a way out.
    bool InTheWay(const ArenaView& arena, const SeenFighter* foe, int& want) const;
    // Stuck against something while walking: a jump, and after a few a moment's turning back.
    bool Unstick(const SeenFighter& me, int& want, float now);
    // Lying still off its feet for a moment: a jump tap to get up.
    bool GetUp(const SeenFighter& me, float now);
    // Whether the jump button is tapped this frame.
    bool JumpNow(const ArenaView& arena, int want, bool jump, bool getUp, float now);
    int PowerUp(const ArenaView& arena, const PanelView& panel, float now);
    int Walk(int want, float now);

    float lastJump_ = -100, lastPowerUp_ = -100, lastTurn_ = -100;
    std::array<float, 3> lastUse_{-100, -100, -100};  // by power-up
    int walking_ = 0;
    float slowSince_ = -1;
    float lyingSince_ = -1;
    int stuckJumps_ = 0;
    float turnBackUntil_ = -100;
    int turnBackWay_ = 0;
    bool airJumped_ = false;
    bool climbing_ = false;
    float climbTop_ = 0;
    int groundWant_ = 0;  // the way chosen last on the ground, kept in the air
    bool groundClimbing_ = false;
    float groundClimbTop_ = 0;
    float weaponSince_ = -1, ignoreWeaponsUntil_ = -100;
};

}  // namespace rb
