/*
 * Turns button presses into held flags or immediate actions and lets the physics step act on the
 * flags. SetControl binds a stickman, its parts and at most one roster; ShowController then opens
 * the gate that CanAct tests, and HideController closes it. While that gate is open, each
 * FixedUpdate aims, walks and finally attacks, reading the flags the handlers left. Jumps and
 * power-ups skip the flags and run within the press itself. The bound roster decides whom the aim
 * and the world freeze reach, and whether stock and mission progress are touched.
 */
#include "control/controller.h"

#include <cmath>

#include <string>

#include "catalogue/storage.h"
#include "progress/persisten_data.h"
#include "progress/power_up.h"
#include "stickman/aim_helper.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_movement.h"
#include "stickman/character_particles.h"
#include "stickman/character_rotation.h"
#include "stickman/character_step.h"
#include "stickman/stance_probe.h"

namespace rb {

// The panel's data refers to fields and handlers by these strings, so a renamed string breaks its
// wiring even though the code still compiles.
RB_REFLECT(Controller, Component) {
    t.Field("lbAmountAmmo", &Controller::lbAmountAmmo);
    t.Field("attackButton", &Controller::attackButton);
    t.Field("LeftButton", &Controller::LeftButton);
    t.Field("RightButton", &Controller::RightButton);
    t.Field("panel", &Controller::panel);
    t.Op("ShowController", &Controller::ShowController);
    t.Op("HideController", &Controller::HideController);
    t.Op("Revive", &Controller::Revive);
    t.Op("LeftPress", &Controller::LeftPress);
    t.Op("LeftRelease", &Controller::LeftRelease);
    t.Op("RightPress", &Controller::RightPress);
    t.Op("RightRelease", &Controller::RightRelease);
    t.Op("OnHoldButtonAttack", &Controller::OnHoldButtonAttack);
    t.Op("OnReleaseButtonAttack", &Controller::OnReleaseButtonAttack);
    t.Op("Jump", &Controller::Jump);
    t.Op("UseHealthPowerUp", &Controller::UseHealthPowerUp);
    t.Op("UseImmoPowerUp", &Controller::UseImmoPowerUp);
    t.Op("UseFreezePowerUp", &Controller::UseFreezePowerUp);
    t.Op("ThrowWeapon", &Controller::ThrowWeapon);
    t.Op("SimpleCallAttack", &Controller::SimpleCallAttack);
}

namespace {
// The three power-ups by their place in the catalogue.
constexpr int kHeal = 0, kImmortal = 1, kFreeze = 2;
// The ammunition label of an unarmed stickman: fists never run out.
constexpr const char* kUnarmedAmmo = "∞";

void Tint(const Ref<UISprite>& sprite, Color c) {
    if (sprite) sprite->SetColor(c);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up and panel
// ---------------------------------------------------------------------------------------------

void Controller::SetControl(CharacterInformation* stickman, FighterRoster* roster) {
    // All three are cleared first, so at most one is set afterwards. Attack and UsePowerUp rely on
    // this when they take a non-null `game` to mean a match.
    game = nullptr;
    tutorial = nullptr;
    versus = nullptr;
    if (roster) {
        switch (roster->fightKind()) {
            case FightKind::Match: game = roster; break;
            case FightKind::Tutorial: tutorial = roster; break;
            case FightKind::Versus: versus = roster; break;
        }
    }
    // The measured walk is the player's: the stickman under these buttons.
    if (info && info.get() != stickman)
        if (auto* probe = info->GetComponent<StanceProbe>()) probe->isPlayer = false;
    if (stickman)
        if (auto* probe = stickman->GetComponent<StanceProbe>()) probe->isPlayer = true;
    // Must follow the probe hand-over above, which needs the previous stickman. A null stickman
    // clears every part below, and a part may also be absent, so each use tests its own pointer.
    info = stickman;
    aimHelper = stickman ? stickman->GetComponentInChildren<AimHelper>(true) : nullptr;
    fighting = stickman ? stickman->GetComponent<CharacterFighting>() : nullptr;
    step = stickman ? stickman->GetComponent<CharacterStep>() : nullptr;
    movement = stickman ? stickman->GetComponent<CharacterMovement>() : nullptr;
    rotation = stickman ? stickman->GetComponent<CharacterRotation>() : nullptr;
}

void Controller::ShowController() {
    Tint(LeftButton, Color::white());
    Tint(RightButton, Color::white());
    // Drops a press whose release was missed while control was off; the Held checks below set the
    // flag again for a button that is really down, the left one winning if both are.
    leftDown = rightDown = false;
    canControl = true;
    if (panel) panel->SetActive(true);
    // A walking button still held through the count-down or a pause walks at once, as a person
    // holding it expects; only a press that ended unseen is forgotten.
    if (Held(LeftButton)) LeftPress();
    else if (Held(RightButton)) RightPress();
}

// Asks the widget itself, because the walking flags have just been reset when this is called. A
// missing button counts as not pressed.
bool Controller::Held(const Ref<UISprite>& button) {
    const UIButton* b = button ? button->gameObject()->GetComponent<UIButton>() : nullptr;
    return b && b->isPressed();
}

void Controller::HideController(bool selfHide) {
    if (selfHide && panel) panel->SetActive(false);
    // With `selfHide` false the buttons stay visible but CanAct refuses. The walking flags may
    // stay set, harmlessly, until ShowController resets them; the attack flag is dropped here
    // because ShowController does not touch it.
    canControl = false;
    holdAttack = false;
}

void Controller::Revive() {
    if (info && info->characterHealth) info->characterHealth->Respawn(-1);
    if (info) info->Immortal(kImmortalSeconds);
    ShowController();
}

// The common gate of jumping, attacking, walking and the power-up buttons. UsePowerUp does not ask
// it, so a direct caller must decide for itself.
bool Controller::CanAct() const { return info && info->isAlive && canControl; }

// ---------------------------------------------------------------------------------------------
// Button handlers. The walking and attack buttons only set what is held (and show it); the
// physics step acts on it, and only for a living stickman under control.
// ---------------------------------------------------------------------------------------------

void Controller::LeftPress() {
    Tint(LeftButton, kHeldTint);
    Tint(RightButton, Color::white());
    // Each press clears the opposite flag, so the latest press wins. Hold left, press right, then
    // let go of left: LeftRelease clears only its own flag and the walk to the right goes on.
    leftDown = true;
    rightDown = false;
}

void Controller::LeftRelease() {
    Tint(LeftButton, Color::white());
    leftDown = false;
}

void Controller::RightPress() {
    Tint(LeftButton, Color::white());
    Tint(RightButton, kHeldTint);
    leftDown = false;
    rightDown = true;
}

void Controller::RightRelease() {
    Tint(RightButton, Color::white());
    rightDown = false;
}

void Controller::OnHoldButtonAttack() {
    holdAttack = true;
    if (attackButton) attackButton->SetLocalScale(Vector3::one() * kHeldAttackScale);
}

void Controller::OnReleaseButtonAttack() {
    holdAttack = false;
    if (attackButton) attackButton->SetLocalScale(Vector3::one());
}

void Controller::Jump() {
    if (!CanAct()) return;
    CharacterInformation& s = *info;
    // A wall counts only when it was touched after the ground.
    if (s.sinceGrounded < s.sinceWall) s.wallNormal = Vector3::zero();
    // The timers count up from the last contact, so smaller means more recent. Leaving the ground
    // 0.15 s ago is within the 0.2 s grace and still gives a ground jump, which grants the air
    // jump as well.
    bool fromGroundOrWall = s.isGrounded || s.sinceGrounded < kJumpGrace || s.wallNormal != Vector3::zero();
    if (fromGroundOrWall) {
        s.jumpTick = 1;  // one air jump after every ground or wall jump
    } else if (s.jumpTick < 1) {
        return;
    } else {
        s.jumpTick -= 1;
    }
    // Any value of kJumpGrace or more would do: it ends the grace at once, so a second quick press
    // in the air uses up jumpTick instead of passing as another ground jump.
    s.sinceGrounded = 1;
    s.sinceWall = 1;
    s.sinceJumped = 0;
    if (movement) movement->Jump(false, false);
}

void Controller::UseHealthPowerUp() { UsePowerUpButton(kHeal); }
void Controller::UseImmoPowerUp() { UsePowerUpButton(kImmortal); }
void Controller::UseFreezePowerUp() { UsePowerUpButton(kFreeze); }

void Controller::ThrowWeapon() {
    if (fighting) fighting->DropWeapon();
}

// Makes a single attempt and leaves holdAttack alone, so nothing repeats on later steps.
void Controller::SimpleCallAttack() { Attack(); }

// ---------------------------------------------------------------------------------------------
// The physics step
// ---------------------------------------------------------------------------------------------

void Controller::FixedUpdate() {
    // Runs before the gate so that the label stays current while the stickman is dead or control
    // is off.
    ShowAmmo();
    if (!CanAct()) {
        // Forgets the starting point, so that movement while out of control, such as a respawn
        // elsewhere, is not added to the walked distance.
        MeasureWalk(false);
        return;
    }
    AimAtNearestTarget();
    MeasureWalk(leftDown || rightDown);
    // The left button walks toward +z, the right one toward −z.
    if (leftDown) {
        if (step) step->PlayRunAnimation();
        if (movement) movement->Move(1);
    } else if (rightDown) {
        if (step) step->PlayRunAnimation();
        if (movement) movement->Move(-1);
    } else if (step) {
        step->StopRunAnimation();
    }
    // Comes last, so an attack begun in this step finds the aim already moved to the target's
    // present position.
    if (holdAttack) Attack();
}

void Controller::ShowAmmo() {
    if (!lbAmountAmmo || !lbAmountAmmo->gameObject()->activeInHierarchy() || !info) return;
    if (fighting && fighting->hasWeapon()) lbAmountAmmo->SetText(std::to_string(fighting->GetWeaponCurrentAmmo()));
    else lbAmountAmmo->SetText(kUnarmedAmmo);
}

// Points at the roster's own list to spare a copy on every physics step; use it at once and do not
// keep it. Null sends the aim straight ahead.
const std::vector<Ref<CharacterInformation>>* Controller::AimList() const {
    if (game) return &game->Fighters();
    if (tutorial) return &tutorial->Fighters();
    if (versus) return &versus->Fighters();
    return nullptr;
}

void Controller::AimAtNearestTarget() {
    if (!info || !aimHelper) return;
    CharacterInformation* nearest = nullptr;
    if (const auto* list = AimList(); list && info->mainRig) {
        Vector3 me = info->mainRig->position();
        // Starting from the reach makes one comparison serve both tests: a fighter at exactly 1000
        // is left out, and among distances 4, 2.5 and 2.5 the second is chosen.
        float best = kAimReach;
        for (const auto& other : *list) {
            if (!other || other == info || !other->isAlive || !other->mainRig) continue;
            float d = Vector3::Distance(other->mainRig->position(), me);
            if (d < best) {  // strictly: on equal distances the earlier one stays
                best = d;
                nearest = other.get();
            }
        }
    }
    if (nearest) {
        if (aimHelper->aimTarget) aimHelper->aimTarget->SetPosition(nearest->mainRig->position());
        return;
    }
    if (!aimHelper->aimPosition) return;
    bool lookingRight = rotation && rotation->lookingRight;
    // Facing right means toward −z, matching the right button's Move(-1). With aimPosition at z =
    // 3 the aim goes to z = −7 facing right and z = 13 otherwise, at unchanged height.
    Vector3 ahead{0, 0, lookingRight ? -kAimAhead : kAimAhead};
    aimHelper->TargetAim(aimHelper->aimPosition->position() + ahead);
}

void Controller::Attack() {
    if (!CanAct() || !fighting) return;
    // Every armed attempt counts, whether or not the weapon fires this step.
    if (fighting->hasWeapon() && game) OnShootProgress.Invoke(1);
    // Counts only attempts that BeginAttack accepts. If the button is held for ten steps and two
    // blows begin, this rises by 2, while an armed match fighter has raised OnShootProgress ten
    // times.
    if (fighting->BeginAttack()) Application::SetProbe("player_attacks", ++attacksBegun_);
}

void Controller::MeasureWalk(bool walking) {
    if (!walking || !info || !info->mainRig || !info->isGrounded) {
        walkedFrom_.reset();
        return;
    }
    const Vector3 hip = info->mainRig->position();
    // The first step of a walk only records where it starts. Hip positions z = 1.0, 1.2, 1.1 add
    // 0.2 and then 0.1, since travel counts in both directions; leaving the ground starts a new
    // stretch.
    if (walkedFrom_) {
        walked_ += std::fabs(hip.z - walkedFrom_->z);  // the arena runs along z
        Application::SetProbe("player_walk_distance", walked_);
    }
    walkedFrom_ = hip;
}

// ---------------------------------------------------------------------------------------------
// Power-ups
// ---------------------------------------------------------------------------------------------

const PowerUp* Controller::CataloguePowerUp(int index) const {
    Storage* storage = Storage::instance();
    if (!storage) {
        Debug::LogWarning("the power-up buttons need the catalogue (Storage), and there is none");
        return nullptr;
    }
    if (index < 0 || index >= static_cast<int>(storage->powerUps.size())) {
        Debug::LogWarning(Format("the catalogue has no power-up at position %d", index));
        return nullptr;
    }
    // The pointer leads into the catalogue's own vector, so use it right away: a change to that
    // vector could invalidate it.
    return &storage->powerUps[static_cast<std::size_t>(index)];
}

void Controller::UsePowerUpButton(int index) {
    if (!CanAct()) return;
    const PowerUp* p = CataloguePowerUp(index);
    // The entry is looked up before any coins are spent, so a missing one costs the player
    // nothing.
    if (!p) return;
    if (p->Amount() >= 1) {
        UsePowerUp(index, false);
        return;
    }
    if (!PersistenData::SpendCoin(p->price)) return;  // no stock and too few coins: nothing, silently
    UsePowerUp(index, true);
}

// Does not check the stock itself: a direct call in a match with an amount of 0 and `withCoin`
// false would pass −1 to SetAmount.
void Controller::UsePowerUp(int id, bool withCoin) {
    // Only a match spends stock; one bought with coins was never in stock.
    if (game && !withCoin)
        if (const PowerUp* p = CataloguePowerUp(id)) p->SetAmount(p->Amount() - 1);
    if (info) {
        switch (id) {
            case kHeal: info->Heal(); break;
            case kImmortal: info->Immortal(kImmortalSeconds); break;
            case kFreeze:
                // A second use restarts the time instead of adding to it. Used again after 2 s,
                // the first routine is stopped before its thaw, and the release comes 5 s after
                // the first use.
                if (worldFreezeCoro) StopRoutine(worldFreezeCoro);
                worldFreezeCoro = StartRoutine(coroWorldFreeze(kWorldFreezeSeconds, info), "coroWorldFreeze");
                break;
            default: break;
        }
    }
    // Raised after the stock is written, so a listener that reads the amount gets the new one.
    if (game) OnPowerUpCountChange.Invoke();
}

// Returns a copy, unlike AimList, because the freeze must hold its fighters across a wait during
// which the roster's list may change.
std::vector<Ref<CharacterInformation>> Controller::FreezeList() const {
    if (game) return game->Fighters();
    if (tutorial) return tutorial->Fighters();
    if (versus) return versus->Fighters();
    for (FighterRoster* r : FindObjectsOfType<FighterRoster>())
        if (r->fightKind() == FightKind::Tutorial) return r->Fighters();
    return {};
}

// Both parameters are taken by value so that they outlive the wait; the caster stays the one who
// used the power-up even if SetControl binds another stickman meanwhile.
Routine Controller::coroWorldFreeze(float duration, Ref<CharacterInformation> caster) {
    // The same fighters are caught and let go, even if the roster changes meanwhile.
    std::vector<Ref<CharacterInformation>> caught = FreezeList();
    for (const auto& s : caught) {
        if (!s || s == caster) continue;
        // The effect is optional: a fighter without particles or a main rig is still frozen.
        if (CharacterParticles* fx = s->particles(); fx && s->mainRig) fx->PlayFreezeEffect(s->mainRig->position());
        s->Freeze(true);
    }
    co_await Wait(duration);
    // Each reference is tested again, since a fighter may have gone during the wait.
    for (const auto& s : caught)
        if (s && s != caster) s->DeFreeze();
}

}  // namespace rb
