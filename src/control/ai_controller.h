// The computer opponent. Each frame it picks a living enemy at random when it has none, walks to the
// nearest free weapon while unarmed, keeps a fighting distance to its target (close for fists, far
// with a weapon), aims at the target with a vertical error that shrinks as the quick-play level
// rises, and attacks in range. It jumps now and then, at walls and toward weapons above it, and it
// tallies the damage each enemy deals to it: every damage check it turns on the enemy that hurt it
// most since the last check.
//
// Whoever runs the fight (the match, the tutorial, the menu showcase) puts one on each stickman the
// player does not steer, hands it the fight's stickmen with RegisterEnemies (a FighterRoster's
// Fighters() serves as they are) and keeps `level` at the quick-play level being played: 0 outside
// a match. Left empty, the links to the stickman's parts are found on the stickman it sits on.
#pragma once

#include <vector>

#include "platform/core.h"
#include "stickman/damage_infomation.h"

namespace rb {

class AimHelper;
class CharacterFighting;
class CharacterHealth;
class CharacterInformation;
class CharacterMovement;
class CharacterRotation;
class CharacterStep;
class Weapon;

class AIController : public Component {
    RB_TYPE(AIController)
public:
    // Time to find its feet (and for the fighters to land) before the first move; again each run.
    static constexpr float kStartDelay = 2;

    // Scene fields: the stickman steered and its parts
    Ref<CharacterInformation> info;
    Ref<AimHelper> aimHelper;
    Ref<CharacterFighting> fighting;
    Ref<CharacterHealth> health;
    Ref<CharacterRotation> rotation;
    Ref<CharacterMovement> movement;
    Ref<CharacterStep> step;
    std::vector<Ref<AIController>> otherAIs;  // the other opponents of the template; unused here
    // Scene fields: tuning
    float punchRange = 2;  // preferred distance unarmed, and the reach of an attack at close range
    float gunRange = 7;    // preferred distance armed: well inside any weapon's reach, out of fists'
    Ref<Transform> specialTarget;    // while set, neither walks to weapons nor keeps its distance
    float startDelay = kStartDelay;  // seconds idle before acting
    float delayCheck = 3;            // seconds to the next damage check
    float timeBetweenReset = 1;      // seconds between two draws of the aiming error

    // Runtime state
    std::vector<Ref<CharacterInformation>> listEnemy;  // the fight's stickmen; may hold its own
    std::vector<DamageInfomation> damageInfos;         // one tally per entry of listEnemy, same order
    float rangeDelta = 0.2f;  // tolerance of the preferred distance, a fraction; drawn by RegisterEnemies
    float sinceCheckDamage = 0;
    bool canAttack = false;   // the target is within the tolerance of the preferred distance
    Ref<CharacterInformation> targetEnemy;
    Ref<Weapon> targetWeapon;
    Vector3 difficultDelta;   // the aiming error (0, δ, 0)
    float lastTimeResetDelta = 0;  // game time of the last draw of δ
    // The quick-play level the aim is tuned for, kept current by whoever runs the fight.
    int level = 0;

    // preferred distance to the target: gunRange armed, punchRange unarmed
    float playingRange() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // --- set-up, by whoever runs the fight
    void RegisterEnemies(const std::vector<Ref<CharacterInformation>>& inputList);
    void ResetDelay();
    void ResetTarget();
    // Listener of its own stickman's OnStickmanTakeDamage.
    void OnStickmanTakeDamage(CharacterInformation* attacker, float damage);

    // --- the steps of a frame, also for tests
    CharacterInformation* GetNearestTargetEnemy();  // despite the name: a living enemy at random
    Weapon* GetTargetWeapon() const;
    // The other stickman with the largest tally above 0 (the first on ties), or null; then every
    // tally of another stickman starts again from 0.
    CharacterInformation* GetMostDamageEnemy();
    void KeepRangeWithStickman();
    void ToTargetWeapon();
    void AimTargetStickman(Vector3 target);
    void AttackTargetStickman();
    void CheckWallToJump(float side);
    void AIJump();
    void InitNewDeltaAim();

    // A jump this soon after the last one is refused, whatever asks for it.
    static constexpr float kJumpGuard = 0.2f;
    // The aiming error at level L is ±((kAimLevels − L) × kAimErrorPerLevel + kAimErrorFloor),
    // and ±kAimErrorFloor past kSharpAimAbove: a marksman's hand past the hundredth level.
    static constexpr int kAimLevels = 150;
    static constexpr float kAimErrorPerLevel = 0.025f;
    static constexpr float kAimErrorFloor = 0.5f;
    static constexpr int kSharpAimAbove = 100;
    // Weapons at or below this height fell out of the arena and are not sought.
    static constexpr float kFallenOutBelow = -6.5f;

private:
    void FindParts();
    void Jump();
    // Forgets the wall normal of a wall already jumped from since the stickman last landed.
    void ForgetWallJumpedFrom();
    // A fighter down this long jumps: off whatever holds it (a ledge it hangs from, a wall it is
    // crumpled against), and its legs swing under it in the air.
    void JumpUpWhenDownTooLong(float dt);
    // The head lower than kDownShare of its standing height above the feet (known from the first
    // frame it fights on).
    bool IsDown() const;
    // Backing away from the target into a wall it is touching: it has nowhere to go.
    bool Cornered(float way) const;
    Ref<CharacterHealth> listeningTo_;  // the health whose OnStickmanTakeDamage this listens to
    Vector3 jumpedWall_;                // normal of the wall jumped from in this flight; zero: none
    Vector3 lastWall_;                  // normal of the wall last touched (a jump forgets info's)
    float standingHeight_ = 0;          // the head above the feet, standing, as first seen
    float downFor_ = 0;                 // seconds on end the head has been low
    float breakingOutFor_ = 0;          // seconds left of a break out of a corner
    float reachingFor_ = 0;             // seconds on end the weapon sought has lain above it
    Ref<Weapon> outOfReach_;            // a weapon it gave up reaching for...
    float outOfReachFor_ = 0;           // ...and the seconds left before it counts again
    bool unsticking_ = false;           // the jump under way is JumpUpWhenDownTooLong's
};

}  // namespace rb
