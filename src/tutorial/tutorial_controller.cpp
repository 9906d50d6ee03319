/*
 * Runs a scripted fight as a one-way sequence: step_ moves through First, Second, Battle and End,
 * and ShowSecondPanel, ToBattle and EndBattle test it before they advance it. Start leads to
 * StartTutorial, which creates the fighters and opens the first panel. Waiting is done by routines
 * and by Invoke, so later steps must cope with timers started in earlier ones. Each fighter's
 * death event reaches OnStickmanDie, which decides when EndBattle runs. The players list, filled
 * in SpawnStickmans, is shared by all of this, and slot 0 is the player's.
 */
#include "tutorial/tutorial_controller.h"

#include <string>

#include "catalogue/storage.h"
#include "control/ai_controller.h"
#include "control/controller.h"
#include "match/game.h"
#include "match/map.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "progress/persisten_data.h"
#include "services/zufa.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/show_damage.h"
#include "weapons/weapon.h"

namespace rb {

// ShowDialog and EndBattle are also asked for by these strings in Invoke, so a rename has to reach
// those calls too.
RB_REFLECT(TutorialController, FighterRoster) {
    t.Field("panelStart", &TutorialController::panelStart);
    t.Field("panelFirst", &TutorialController::panelFirst);
    t.Field("panelSecond", &TutorialController::panelSecond);
    t.Field("panelPost", &TutorialController::panelPost);
    t.Field("endWon", &TutorialController::endWon);
    t.Field("endLost", &TutorialController::endLost);
    t.Field("dialogPanel", &TutorialController::dialogPanel);
    t.Field("dialogEndScore", &TutorialController::dialogEndScore);
    t.Field("playerController", &TutorialController::playerController);
    t.Field("toBattleButton", &TutorialController::toBattleButton);
    t.Field("lbToBattle", &TutorialController::lbToBattle);
    t.Field("HintToShow", &TutorialController::HintToShow);
    t.Field("playerTemplate", &TutorialController::playerTemplate);
    t.Field("tutorialMap", &TutorialController::tutorialMap);
    t.Field("playerColors", &TutorialController::playerColors);
    t.Field("damageDisplay", &TutorialController::damageDisplay);
    t.Op("ShowDialog", &TutorialController::ShowDialog);
    t.Op("ShowSecondPanel", &TutorialController::ShowSecondPanel);
    t.Op("ToBattle", &TutorialController::ToBattle);
    t.Op("CompleteTutorial", &TutorialController::CompleteTutorial);
    t.Op("EndBattle", &TutorialController::EndBattle);
}

namespace {
void Warn(const TutorialController& c, const char* what) {
    Debug::LogWarning(Format("%s: the tutorial has no %s", c.gameObject()->name.c_str(), what));
}
}  // namespace

// Counts from isAlive at the moment of the call, skipping empty slots. OnStickmanDie gets the
// right number only if the fallen fighter's isAlive is already false when its event fires.
int TutorialController::AlivePlayers() const {
    int alive = 0;
    for (const auto& p : players)
        if (p && p->isAlive) ++alive;
    return alive;
}

// ---------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------

void TutorialController::Awake() {
    // The latest controller to awaken takes the slot. An earlier one that is still subscribed then
    // fails the instance() test in ShowDamageNumber, so a hit is not drawn twice.
    instance_ = this;
    CharacterHealth::OnAnyDamageShown.Add(this, &TutorialController::ShowDamageNumber);
    // Every link is needed by some step; name the missing ones once, here.
    if (!playerTemplate) Warn(*this, "stickman template (playerTemplate): nobody to fight");
    if (!playerController) Warn(*this, "player controller (playerController)");
    if (!tutorialMap || tutorialMap->spawnPosition.size() < static_cast<std::size_t>(kFighters))
        Warn(*this, "stage with four spawn points (tutorialMap)");
    if (!toBattleButton || !toBattleButton->GetComponent<UIBoxCollider>())
        Warn(*this, "battle button with a hit area (toBattleButton)");
    if (!panelStart || !panelFirst || !panelSecond || !panelPost) Warn(*this, "panel for every step");
}

void TutorialController::Start() {
    Application::SetTargetFrameRate(kTargetFrameRate);
    StartTutorial();
}

void TutorialController::OnDestroy() {
    for (const auto& p : players)
        if (p && p->characterHealth) p->characterHealth->OnStickmanDie.Remove(this, &TutorialController::OnStickmanDie);
    // This event is static and outlasts the scene, so the handler added in Awake has to come off
    // here, just as the per-fighter ones do above.
    CharacterHealth::OnAnyDamageShown.Remove(this, &TutorialController::ShowDamageNumber);
    // Cleared only while it still points here; a newer controller that took the slot in its own
    // Awake keeps it.
    if (instance_.get() == this) instance_.Reset();
}

void TutorialController::ShowDamageNumber(float damage, bool headShot, Vector3 at) {
    // A match controller shows its own.
    if (Game::instance() || instance() != this || !damageDisplay) return;
    damageDisplay->OnTakeDamage(damage, headShot, at);
}

void TutorialController::StartTutorial() {
    // At once: leaving the game anywhere in the tutorial starts the main game next time.
    PersistenData::SetTutorialCompleted(true);
    SpawnStickmans();
    Show(panelStart, true);
    if (dialogPanel) dialogPanel->gameObject()->SetActive(true);
    // The box is active from now on, but its slide starts half a second later.
    Invoke("ShowDialog", kDialogAfter);
    Show(panelPost, false);
    Show(panelFirst, true);
    Show(panelSecond, false);
    step_ = TutorialStep::First;
    // The probe carries the enum's number, 0 for First up to 3 for End. It is published by hand,
    // so each assignment to step_ needs this call after it.
    Application::SetProbe("tutorial_step", static_cast<double>(step_));
}

void TutorialController::Show(const Ref<GameObject>& object, bool on) {
    if (object) object->SetActive(on);
}

// Works in passes over the list: create and dress the fighters, set them up together, place them,
// then give them health. SetUpFighters takes the whole list, so the first pass has to be finished
// before it.
void TutorialController::SpawnStickmans() {
    // The list gets its full length first. Without a template it stays four empty slots, which is
    // why loops elsewhere test each entry.
    players.assign(kFighters, nullptr);
    if (!playerTemplate) return;
    Storage* storage = Storage::instance();
    // One outfit, the catalogue's first, serves all four fighters; with no storage or no outfits
    // SetOutFit is skipped.
    const OutfitData* plain = storage && !storage->outfits.empty() ? &storage->outfits.front() : nullptr;
    for (int i = 0; i < kFighters; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        CharacterInformation* p = Instantiate(playerTemplate.get(), Vector3::zero(), Quaternion::identity());
        players[slot] = p;
        if (p->characterHealth) p->characterHealth->OnStickmanDie.Add(this, &TutorialController::OnStickmanDie);
        // A short colour list is allowed: with two colours, fighters 2 and 3 turn white.
        p->SetColor(slot < playerColors.size() ? playerColors[slot] : Color::white());
        if (plain) p->SetOutFit(*plain);
    }
    SetUpFighters(players, playerController.get(), this, {kPlayerBarScale, kPlayerBarColor},
                  {kOpponentBarScale, kOpponentBarColor}, true, kPlayerDamageReduce);
    for (int i = 0; i < kFighters; ++i) {
        CharacterInformation* p = players[static_cast<std::size_t>(i)].get();
        Transform* spawn = tutorialMap && static_cast<std::size_t>(i) < tutorialMap->spawnPosition.size()
                               ? tutorialMap->spawnPosition[static_cast<std::size_t>(i)].get()
                               : nullptr;
        if (!spawn) continue;
        // The move goes to the tweener's transform where the fighter has one, otherwise to its
        // own. A fighter with no spawn point is skipped by this pass.
        Transform* node = p->tweener ? p->tweener->transform() : p->transform();
        node->SetPosition(spawn->position());
    }
    // The slots need no null test here: without a template the method has already returned, and
    // the first pass filled all of them.
    for (int i = 0; i < kFighters; ++i) {
        CharacterHealth* h = players[static_cast<std::size_t>(i)]->characterHealth.get();
        if (h) h->Respawn(i == 0 ? kPlayerHealth : kOpponentHealth);
    }
    // The handle is kept so that ToBattle can stop the hold before it takes effect.
    holdCoro_ = StartRoutine(HoldStill(), "HoldStill");
}

Routine TutorialController::HoldStill() {
    // A moment to find their feet, so that they are held in a fighter's stance rather than as they
    // were drawn up; the opponents' own start-up pause covers it.
    co_await Wait(kFindFeet);
    // Freezing after ToBattle has released the fighters would leave them stuck in the fight, so
    // the step is checked again after the wait, besides ToBattle stopping this routine.
    if (step_ == TutorialStep::Battle || step_ == TutorialStep::End) co_return;
    for (const auto& p : players)
        if (p) p->Freeze(true);
}

// ---------------------------------------------------------------------------------------------
// The panels
// ---------------------------------------------------------------------------------------------

void TutorialController::ShowDialog() {
    if (!dialogPanel) return;
    // Both instruction panels share this box; rewinding it makes it slide in again for the second
    // one.
    dialogPanel->ResetToBeginning();
    dialogPanel->PlayForward();
}

void TutorialController::ShowSecondPanel() {
    if (step_ != TutorialStep::First) return;
    step_ = TutorialStep::Second;
    Application::SetProbe("tutorial_step", static_cast<double>(step_));
    // The touch controls come into view: the controller's object and its buttons, which the
    // controller itself shows only when it takes control, at the battle.
    if (playerController) {
        playerController->gameObject()->SetActive(true);
        if (playerController->panel) playerController->panel->SetActive(true);
    }
    ShowDialog();
    Show(panelFirst, false);
    Show(panelSecond, true);
    for (const auto& hint : HintToShow) Show(hint, true);
    // Hints and count-down run side by side, so neither delays the other. The hints are switched
    // on just before, and ShowHint then sets them back to their starting scale.
    hintCoro_ = StartRoutine(ShowHint(), "ShowHint");
    buttonCoro_ = StartRoutine(coroShowButton(), "coroShowButton");
}

Routine TutorialController::ShowHint() {
    // All hints are rewound before the first one plays; otherwise the later ones, already active,
    // would be seen at their old scale until their turn.
    for (const auto& hint : HintToShow)
        if (hint)
            if (auto* tw = hint->GetComponent<TweenScale>()) tw->ResetToBeginning();
    for (const auto& hint : HintToShow) {
        if (hint)
            if (auto* tw = hint->GetComponent<TweenScale>()) tw->PlayForward();
        // The pause lies outside the test, so an empty entry still uses up its turn: hint i starts
        // about i times 0.4 s in, the fourth at 1.2 s.
        co_await Wait(kHintGap);
    }
}

// Switches only the hit area, so the button stays visible during the count-down. ToBattle reads
// the same flag to refuse early calls.
void TutorialController::SetBattleButton(bool pressable) {
    if (!toBattleButton) return;
    if (auto* area = toBattleButton->GetComponent<UIBoxCollider>()) area->SetEnabled(pressable);
}

Routine TutorialController::coroShowButton() {
    if (toBattleButton) toBattleButton->SetSprite(kWaitingSprite);
    SetBattleButton(false);
    // Shows 5, 4, 3, 2, 1 for a second each; zero is never shown, and the button opens after five
    // seconds.
    for (int left = kCountDownSeconds; left > 0; --left) {
        if (lbToBattle) lbToBattle->SetText(Tr(kCountDownText, left));
        co_await Wait(1);
    }
    if (toBattleButton) toBattleButton->SetSprite(kReadySprite);
    if (lbToBattle) lbToBattle->SetText(kReadyText);
    SetBattleButton(true);
}

// ---------------------------------------------------------------------------------------------
// The battle
// ---------------------------------------------------------------------------------------------

void TutorialController::ToBattle() {
    // The button's hit area is off during the count-down; its key or a script may still ask.
    const auto* area = toBattleButton ? toBattleButton->GetComponent<UIBoxCollider>() : nullptr;
    // With no button, or one without a hit area, area is null and the step alone decides, so a
    // missing link doesn't block the battle.
    if (step_ != TutorialStep::Second || (area && !area->enabled())) return;
    step_ = TutorialStep::Battle;
    // Stopped before the fighters are released below, so that a hold still waiting cannot freeze
    // them again.
    if (holdCoro_) StopRoutine(holdCoro_);
    Application::SetProbe("tutorial_step", static_cast<double>(step_));
    for (const auto& hint : HintToShow) Show(hint, false);
    if (dialogPanel) dialogPanel->gameObject()->SetActive(false);
    Show(panelFirst, false);
    Show(panelSecond, false);
    if (playerController) playerController->ShowController();
    for (const auto& p : players)
        if (p) p->DeFreeze();
    Debug::Log("tutorial: the battle begins");
    Storage* storage = Storage::instance();
    const int kinds = storage ? static_cast<int>(storage->weapons.size()) : 0;
    for (std::size_t i = 0; i < players.size(); ++i) {
        // Each fighter draws its own id, so two of them may get the same kind of weapon.
        const int id = Random::Range(0, kinds);
        SpawnWeapon(id, players[i].get(), Vector3::zero(), true, i == 0 ? kPlayerWeaponLevel : kOpponentWeaponLevel);
    }
}

Weapon* TutorialController::SpawnWeapon(int weaponID, CharacterInformation* holder, Vector3 position, bool forcePick,
                                        int level) {
    return MakeWeapon(weaponID, holder, position, forcePick, level);
}

// The battle goes on only while the player's fighter and at least one other live. If the player
// falls with three opponents up, it ends; if the last opponent falls, the count is 1 and it ends
// too. A missing controller or info counts as the player's fall, so the first death then ends it.
void TutorialController::OnStickmanDie(CharacterInformation* /*caller*/, CharacterInformation* /*attacker*/) {
    if (endScheduled_) return;
    CharacterInformation* player = playerController ? playerController->info.get() : nullptr;
    if (player && player->isAlive && AlivePlayers() > 1) return;
    // Set before the delay, so further deaths during that second don't schedule a second ending.
    endScheduled_ = true;
    Invoke("EndBattle", kEndAfter);
}

void TutorialController::EndBattle() {
    // Keeps the reward and the analytics event to one per tutorial, even if the operation is
    // called again.
    if (step_ == TutorialStep::End) return;
    step_ = TutorialStep::End;
    Application::SetProbe("tutorial_step", static_cast<double>(step_));
    ZUFA::LogTutorialCompleted();
    Show(panelStart, false);
    // The last words fit the battle: no cheer over the player's fallen stickman.
    const bool standing = !players.empty() && players[0] && players[0]->isAlive;
    if (endWon) endWon->SetActive(standing);
    if (endLost) endLost->SetActive(!standing);
    Show(panelPost, true);
    // The reward is the same whether the player won or lost.
    PersistenData::AddCoin(kRewardCoins);
    Debug::Log(Format("tutorial: the battle is over; +%d coins", kRewardCoins));
    // Adds to the probe's earlier value instead of replacing it, so several tutorials in one run
    // sum up.
    Application::SetProbe("tutorial_coins", Application::GetProbe("tutorial_coins") + kRewardCoins);
    if (dialogEndScore) {
        dialogEndScore->ResetToBeginning();
        dialogEndScore->PlayForward();
    }
}

void TutorialController::CompleteTutorial() {
    if (step_ != TutorialStep::End || leaving_) return;
    // The load is asynchronous and this scene lives on meanwhile; the flag stops another press
    // from starting a second load.
    leaving_ = true;
    SceneManager::LoadSceneAsync(kLoaderScene);
}

}  // namespace rb
