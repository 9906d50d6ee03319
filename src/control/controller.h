// The player's side of the fight: the in-match control panel turns presses into the stickman's
// actions. Every physics step it aims at the nearest living opponent (or straight ahead), walks while
// a walking button is held and attacks while the attack button is held; the jump button jumps from
// the ground (or a moment after leaving it), off a wall, or once in the air; the power-up buttons
// use a power-up from stock, or buy one with coins when the stock is empty.
//
// The Controller sits on the panel's root object, which stays active; `panel` is the group of
// buttons it shows and hides, so that hiding the buttons never stops a running world freeze.
// Each button's press and release are wired to the handlers below in the panel's data.
#pragma once

#include <optional>
#include <vector>

#include "control/fighter_roster.h"
#include "platform/core.h"
#include "platform/widgets.h"

namespace rb {

class AimHelper;
class CharacterFighting;
class CharacterInformation;
class CharacterMovement;
class CharacterRotation;
class CharacterStep;
struct PowerUp;

class Controller : public Component {
    RB_TYPE(Controller)
public:
    // Scene fields: the panel's widgets
    Ref<UILabel> lbAmountAmmo;
    Ref<Transform> attackButton;
    Ref<UISprite> LeftButton, RightButton;
    Ref<GameObject> panel;

    // Runtime state: the stickman and its parts (SetControl), what is held, who runs the fight
    Ref<CharacterMovement> movement;
    Ref<CharacterInformation> info;
    Ref<CharacterStep> step;
    Ref<CharacterRotation> rotation;
    Ref<AimHelper> aimHelper;
    Ref<CharacterFighting> fighting;
    bool holdAttack = false;
    RoutineHandle worldFreezeCoro;
    Ref<FighterRoster> game;      // the match controller, when controlled in a match
    Ref<FighterRoster> tutorial;  // the tutorial, when controlled there
    Ref<FighterRoster> versus;    // a versus match, when controlled there
    bool canControl = false;
    bool leftDown = false, rightDown = false;

    // Hooks for the match's other parts, raised only in a match. OnShootProgress carries daily-mission
    // progress of kind Shoot: one for every attack made while armed. OnPowerUpCountChange asks the
    // HUD to show the power-up stock again after a use.
    Event<float> OnShootProgress;
    Event<> OnPowerUpCountChange;

    // --- set-up, by whoever runs the fight
    // `roster` is the match controller or the tutorial (its fightKind says which); null for neither.
    void SetControl(CharacterInformation* stickman, FighterRoster* roster);
    void ShowController();
    void HideController(bool selfHide);
    void Revive();

    // --- button handlers
    void LeftPress();
    void LeftRelease();
    void RightPress();
    void RightRelease();
    void OnHoldButtonAttack();
    void OnReleaseButtonAttack();
    void Jump();
    void UseHealthPowerUp();
    void UseImmoPowerUp();
    void UseFreezePowerUp();
    void ThrowWeapon();
    void SimpleCallAttack();

    void FixedUpdate() override;

    // --- the per-step work and the power-ups, also for tests
    void AimAtNearestTarget();
    void Attack();
    void ShowAmmo();
    void UsePowerUp(int id, bool withCoin);

    // Press feedback.
    static constexpr Color kHeldTint = Color::Bytes(255, 234, 0, 255);
    static constexpr float kHeldAttackScale = 0.8f;
    // Opponents this far away or farther are not aimed at.
    static constexpr float kAimReach = 1000;
    // With nobody to aim at, the aim goes this far ahead along the arena.
    static constexpr float kAimAhead = 10;
    // A jump this soon after leaving the ground still counts as one from the ground.
    static constexpr float kJumpGrace = 0.2f;
    static constexpr float kImmortalSeconds = 5;
    static constexpr float kWorldFreezeSeconds = 3;

private:
    void UsePowerUpButton(int index);
    const PowerUp* CataloguePowerUp(int index) const;
    // The fighters to aim over: the match's, else the tutorial's, else none.
    const std::vector<Ref<CharacterInformation>>* AimList() const;
    // The fighters a world freeze catches: the match's, else those of a tutorial in the scene.
    std::vector<Ref<CharacterInformation>> FreezeList() const;
    Routine coroWorldFreeze(float duration, Ref<CharacterInformation> caster);
    bool CanAct() const;
    static bool Held(const Ref<UISprite>& button);  // a finger or key holds the button down now
    // The report's player_walk_distance: the hip's travel along the arena while a walk button is held
    // and the fighter is on its feet, so a test can see that a press walks.
    void MeasureWalk(bool walking);

    std::optional<Vector3> walkedFrom_;  // the hip at the last walking step, none while not walking
    double walked_ = 0;
    int attacksBegun_ = 0;  // the report's player_attacks: punches, kicks and shots begun
};

}  // namespace rb
