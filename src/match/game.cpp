// The match controller's own part: start-up, the main menu, the developer keys, clearing a match.
#include "match/game.h"

#include <algorithm>

#include "catalogue/storage.h"
#include "control/ai_controller.h"
#include "control/controller.h"
#include "match/backpack_ui.h"
#include "match/ingame_ui.h"
#include "match/map.h"
#include "match/watch_video_continue.h"
#include "match/weather_selector.h"
#include "platform/input.h"
#include "progress/persisten_data.h"
#include "progress/shop_coin_ui.h"
#include "services/zuad.h"
#include "services/zupromo.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_punch.h"
#include "stickman/show_damage.h"
#include "stickman/showcase.h"
#include "ui/game_ui.h"
#include "weapons/weapon.h"

namespace rb {

RB_REFLECT(Game, FighterRoster) {
    t.Field("playerTemplate", &Game::playerTemplate);
    t.Field("mapTemplates", &Game::mapTemplates);
    t.Field("playerController", &Game::playerController);
    t.Field("AllowComputer", &Game::AllowComputer);
    t.Field("menuUI", &Game::menuUI);
    t.Field("ingameUI", &Game::ingameUI);
    t.Field("backpackUI", &Game::backpackUI);
    t.Field("shopcoin", &Game::shopcoin);
    t.Field("weaponSpawns", &Game::weaponSpawns);
    t.Field("playerColors", &Game::playerColors);
    t.Field("bgSprites", &Game::bgSprites);
    t.Field("mapBackground", &Game::mapBackground);
    t.Field("reDropTime", &Game::reDropTime);
    t.Field("explodingBox", &Game::explodingBox);
    t.Field("damageDisplay", &Game::damageDisplay);
    t.Field("watchToContinue", &Game::watchToContinue);
    t.Field("weather", &Game::weather);
    t.Field("visualEffect", &Game::visualEffect);
    t.Field("blur", &Game::blur);
    t.Field("lbLevelOutMenu", &Game::lbLevelOutMenu);
    t.Field("CoinTween", &Game::CoinTween);
    t.Field("MenuButtonTween", &Game::MenuButtonTween);
    t.Field("SideButtonTween", &Game::SideButtonTween);
    t.Field("PlayButtonTween", &Game::PlayButtonTween);
    t.Op("LoadMenu", &Game::LoadMenu);
    t.Op("ShowBlur", &Game::ShowBlur);
    t.Op("ShowMenuButtons", &Game::ShowMenuButtons);
    t.Op("PauseGame", &Game::PauseGame);
    t.Op("ResumeGame", &Game::ResumeGame);
    t.Op("ClearOlds", &Game::ClearOlds);
    t.Op("StartNewGame", &Game::StartNewGame);
    t.Op("TouchToStartGame", &Game::TouchToStartGame);
    t.Op("ShowCallRespawn", &Game::ShowCallRespawn);
    t.Op("EndGame", &Game::EndGame);
    t.Op("ContinueAfterOffer", &Game::ContinueAfterOffer);
    t.Op("DeclineOffer", &Game::DeclineOffer);
}

namespace {
// Logs and returns; start-up carries on without the link, so code that uses one tests it first.
void Warn(const Game& g, const char* what) {
    Debug::LogWarning(Format("%s: the match controller has no %s", g.gameObject()->name.c_str(), what));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------------------------

float Game::StickmanHandDamage() const { return gameSession ? gameSession->GetStickmanBaseHandDamage() : 0; }

int Game::GameSessionLevel() const { return QuickplayMode::Level(); }

// The test of who matters: without it, a null argument would match a controller that has no
// fighter yet.
bool Game::IsPlayer(const CharacterInformation* who) {
    Game* game = instance();
    return game && who && game->playerController && game->playerController->info.get() == who;
}

// The damage event is shared by the whole program, so a controller that is no longer the live one
// also hears it and must stay quiet.
void Game::ShowDamageNumber(float damage, bool headShot, Vector3 at) {
    if (instance() == this && damageDisplay) damageDisplay->OnTakeDamage(damage, headShot, at);
}

// Counts the player's slot as well as the opponents'. Slots that are empty or whose fighter has
// been destroyed are skipped.
int Game::AlivePlayers() const {
    int alive = 0;
    for (const auto& p : players)
        if (p && p->isAlive) ++alive;
    return alive;
}

// Keeps slot order, so the player comes first when present. The pointers are plain ones, good only
// while the fighters exist.
std::vector<CharacterInformation*> Game::PresentFighters() const {
    std::vector<CharacterInformation*> out;
    for (const auto& p : players)
        if (p) out.push_back(p.get());
    return out;
}

// Slot 0 belongs to the player, so the walk starts at 1; an empty list gives an empty result.
std::vector<CharacterInformation*> Game::Opponents() const {
    std::vector<CharacterInformation*> out;
    for (std::size_t i = 1; i < players.size(); ++i)
        if (players[i]) out.push_back(players[i].get());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Start-up and clean-up
// ---------------------------------------------------------------------------------------------

void Game::Awake() {
    // The latest controller to wake takes over as the live one, without a check for an earlier
    // one.
    instance_ = this;
    CharacterHealth::OnAnyDamageShown.Add(this, &Game::ShowDamageNumber);
    // This hook belongs to the class and can outlive the controller. It therefore holds a Ref
    // instead of a bare this, and falls back to the bare-hand damage once the controller is gone.
    CharacterPunch::handDamage = [self = Ref<Game>(this)] {
        return self ? self->StickmanHandDamage() : CharacterPunch::kBareHandDamage;
    };
    // The session must exist before the next line can subscribe to its progress event.
    gameSession = std::make_unique<QuickplayMode>(mapTemplates);
    gameSession->OnLevelPointChange.Add(this, &Game::ShowLevelProgress);
    // Makes all the slots at once, empty, so that a slot number is a valid index before any
    // fighter is made.
    players.assign(kFighters, nullptr);
    weaponCreated.clear();
    previousSpawn.clear();
    createdBox.clear();
    if (shopcoin) shopcoin->ShowCoinTopRight(true);

    // Every link is needed by some operation; name the missing ones once, here.
    if (!playerTemplate) Warn(*this, "fighter template (playerTemplate)");
    if (mapTemplates.empty()) Warn(*this, "stages (mapTemplates): no match can start");
    if (!playerController) Warn(*this, "player controller (playerController)");
    if (!menuUI) Warn(*this, "main menu (menuUI)");
    if (!ingameUI) Warn(*this, "HUD (ingameUI)");
    if (playerColors.size() < static_cast<std::size_t>(kFighters)) Warn(*this, "colour for every fighter slot");
    // The size must exceed the index for the element to exist; LoadMenu makes the same test before
    // it reads the sprite.
    if (bgSprites.size() <= static_cast<std::size_t>(kMenuBackground)) Warn(*this, "menu background (bgSprites[5])");
    if (!explodingBox) Warn(*this, "exploding box template (explodingBox)");
}

void Game::Start() {
    Application::SetTargetFrameRate(kTargetFrameRate);
    PersistenData::SetOutfitLevel(0, 0);  // outfit 0 is owned on every start
    // Passing true asks for the opening pause before the buttons rise.
    LoadMenu(true);
}

// Undoes the subscriptions, since the damage event and the fighters may live on after this
// controller and would call into a dead object.
void Game::OnDestroy() {
    if (gameSession) gameSession->OnLevelPointChange.Remove(this, &Game::ShowLevelProgress);
    StopListeningToFighters();
    CharacterHealth::OnAnyDamageShown.Remove(this, &Game::ShowDamageNumber);
    // Cleared only while it still names this controller; if a newer one has taken over, its
    // registration must stay.
    if (instance_.get() == this) instance_.Reset();
}

// Finds the fighters through the slots, so it has to run while players still refers to those whose
// deaths are listened to.
void Game::StopListeningToFighters() {
    for (const auto& p : players)
        if (p && p->characterHealth) p->characterHealth->OnStickmanDie.Remove(this, &Game::OnStickmanDie);
}

// ---------------------------------------------------------------------------------------------
// The main menu
// ---------------------------------------------------------------------------------------------

void Game::LoadMenu(bool start) {
    // Levels count from 0 in the code and from 1 on screen: level 0 is shown as 1.
    if (lbLevelOutMenu) lbLevelOutMenu->SetText(Tr(kLevelCaption, QuickplayMode::Level() + 1));
    ShowBlur(false);
    if (mapBackground && bgSprites.size() > static_cast<std::size_t>(kMenuBackground))
        mapBackground->sprite = bgSprites[kMenuBackground];
    // ArenaMarkers reads this flag and hides its pictures once it is false.
    inGameplay = false;
    if (shopcoin) shopcoin->ShowCoinTopRight(true);
    // Stops the drop routines before ClearOlds, so that they add nothing to the lists being
    // emptied. It must also come before ShowBtns is started below, or it would stop that as well.
    StopAllRoutines();
    // A wave change cut short here would leave its slow physics step behind.
    Time::SetFixedDeltaTime(kNormalStep);
    ClearOlds();
    if (menuUI) menuUI->Show();
    if (ingameUI) ingameUI->Hide();
    if (visualEffect) visualEffect->ShowVisualMenu(start);
    if (watchToContinue) watchToContinue->HidePanel();
    // Raised after the panels have been switched, so listeners find the menu shown and the HUD
    // hidden.
    OnMenuShown.Invoke();
    StartRoutine(ShowBtns(start), "ShowBtns");
    AllowMenuAdverts(true);
}

// Switches the promotion and the banner together: on in LoadMenu, off in HideForOtherMode. Both
// are looked up at each call, and one that is absent is skipped.
void Game::AllowMenuAdverts(bool allow) {
    if (auto* promo = FindObjectOfType<ZUPROMO>(true)) promo->canShow = allow;
    if (ZUAD* ads = ZUAD::Find()) ads->SetBannerAllowed(allow);
}

// Replays the buttons' entrance alone, without the clean-up and panel changes of LoadMenu.
void Game::ShowMenuButtons(bool start) { StartRoutine(ShowBtns(start), "ShowBtns"); }

// Runs the entrance in two parts: the buttons are first all put at their starting places, then
// released one by one. The waits count real time, so a time scale of zero does not hold them up.
Routine Game::ShowBtns(bool start) {
    if (CoinTween) {
        CoinTween->ResetToBeginning();
        CoinTween->PlayForward();
    }
    // Each button rises from 200 below its resting place. The resting place is taken the first
    // time, so that a menu shown again while the buttons are still rising does not sink them.
    // The side buttons rise with the last of the row, so the play button pops in when it always did.
    std::vector<Ref<TweenPosition>> rising = MenuButtonTween;
    // The joined order fixes each button's index in buttonRest_: with three menu buttons, index 3
    // is the first side button. Changing either list between two runs would pair buttons with the
    // wrong resting places.
    rising.insert(rising.end(), SideButtonTween.begin(), SideButtonTween.end());
    // Resizing keeps the places already stored and adds empty entries for new buttons.
    buttonRest_.resize(rising.size());
    for (std::size_t i = 0; i < rising.size(); ++i) {
        TweenPosition* t = rising[i].get();
        if (!t) continue;
        // Must be read before the tween is reset below, while the button still stands where the
        // scene put it.
        if (!buttonRest_[i]) buttonRest_[i] = t->transform()->localPosition();
        Vector3 rest = *buttonRest_[i];
        // With a drop of 200, a button resting at y = -100 starts at y = -300.
        t->from = rest - Vector3{0, kButtonDrop, 0};
        t->to = rest;
        t->duration = kButtonRise;
        // Done before the first wait, so that the button is not seen at rest and then jumping
        // down.
        t->ResetToBeginning();
    }
    if (PlayButtonTween) PlayButtonTween->ResetToBeginning();
    // The highest button rises first and each one under it after: a button that set off later
    // and from lower down never catches up with the one above, so none passes through another
    // whatever order the scene lists them in.
    std::vector<Ref<TweenPosition>> order;
    // Built after the loop above because the sort reads the target heights set there. Null entries
    // are left out, so the release loop can use order[i] without a test.
    for (std::size_t i = 0; i < MenuButtonTween.size(); ++i)
        if (MenuButtonTween[i]) order.push_back(MenuButtonTween[i]);
    // Heights of 50, 200 and 120 are released as 200, 120, 50; the stable sort keeps buttons of
    // equal height in scene order.
    std::stable_sort(order.begin(), order.end(), [](const Ref<TweenPosition>& a, const Ref<TweenPosition>& b) {
        return a->to.y > b->to.y;
    });
    // Only a menu opened with start set waits here; otherwise the first button follows after one
    // gap.
    if (start) co_await WaitRealtime(kFirstMenuPause);
    // The gap comes before each button, so three of them set off after one, two and three gaps,
    // and the play button after four.
    for (std::size_t i = 0; i < order.size(); ++i) {
        co_await WaitRealtime(kButtonGap);
        order[i]->PlayForward();
        // The side buttons rise with the last of the column, so the play button pops in when it did.
        if (i + 1 == order.size())
            for (const auto& t : SideButtonTween)
                if (t) t->PlayForward();
    }
    co_await WaitRealtime(kButtonGap);
    if (PlayButtonTween) PlayButtonTween->PlayForward();
}

// Turns the screen from menu to fight and then starts the match. StartNewGame is called with
// neither the mode nor the level, so both are stored first.
void Game::LoadGameplay(GameplayMode mode, int level) {
    ShowBlur(true);
    playingMode = mode;
    levelID = level;
    if (visualEffect) visualEffect->Hide();
    if (menuUI) menuUI->Hide();
    if (ingameUI) ingameUI->Show();
    StartNewGame();
}

void Game::HideForOtherMode() {
    ShowBlur(false);
    inGameplay = false;
    // Also stops a button entrance still under way, as well as the drop routines, before the match
    // is cleared.
    StopAllRoutines();
    // The other mode may be entered while PauseGame has the scale at zero, and would then begin
    // frozen.
    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(kNormalStep);
    ClearOlds();
    if (visualEffect) visualEffect->Hide();
    if (menuUI) menuUI->Hide();
    if (ingameUI) ingameUI->Hide();
    if (watchToContinue) watchToContinue->HidePanel();
    if (shopcoin) shopcoin->ShowCoinTopRight(false);
    if (playerController) {
        // The controls are put away before their object is switched off on the next line.
        playerController->HideController(true);
        playerController->gameObject()->SetActive(false);
    }
    AllowMenuAdverts(false);
}

// Switches the effect itself on or off and leaves its object active.
void Game::ShowBlur(bool show) {
    if (blur) blur->SetEnabled(show);
}

// Called by the session's progress event, which Awake connects and OnDestroy disconnects; without
// a HUD the news is dropped.
void Game::ShowLevelProgress(float current, float target) {
    if (ingameUI) ingameUI->ShowProgress(current, target);
}

// Stops scaled time and hides the controls; waits that count real time go on.
void Game::PauseGame() {
    Time::SetTimeScale(0);
    if (playerController) playerController->HideController(true);
}

// Puts the scale back to 1, whatever it was before the pause.
void Game::ResumeGame() {
    Time::SetTimeScale(1);
    if (playerController) playerController->ShowController();
}

// ---------------------------------------------------------------------------------------------
// What a match leaves behind
// ---------------------------------------------------------------------------------------------

void Game::ClearOlds() {
    // The slots keep their (now dead) references until the next match fills them.
    for (const auto& p : players)
        if (p) Destroy(p->gameObject());
    // Goes by the record of created weapons, so those in a fighter's hands are removed along with
    // those lying free.
    RemoveCreatedWeapons();
    RemoveBoxes();
    if (playingMap) Destroy(playingMap->gameObject());
}

// SpawnWeapon records what it makes, which is why this one list is enough. previousSpawn may still
// refer to the removed weapons; the drop routine skips such dead references.
void Game::RemoveCreatedWeapons() {
    for (const auto& w : weaponCreated)
        if (w) Destroy(w->gameObject());
    weaponCreated.clear();
}

// A box may be gone before the match ends, so the reference is tested before its object is
// destroyed.
void Game::RemoveBoxes() {
    for (const auto& b : createdBox)
        if (b) Destroy(b.get());
    createdBox.clear();
}

// Takes the handle by reference and empties it, so a second call finds nothing to stop. OpenDrops
// relies on this to end an earlier box routine before starting a new one.
void Game::StopRoutineIfRunning(RoutineHandle& handle) {
    if (handle) StopRoutine(handle);
    handle = {};
}

// ---------------------------------------------------------------------------------------------
// Developer keys
// ---------------------------------------------------------------------------------------------

void Game::Update() {
    CharacterInformation* player = players.empty() ? nullptr : players[0].get();
    // H: every opponent falls to the player at once. In the menu the slots hold nobody.
    if (Input::GetKeyDown(KeyCode::H)) {
        // Opponents returns its own list, so changes to the slots caused by a death do not disturb
        // this loop.
        for (CharacterInformation* o : Opponents())
            if (o->characterHealth) o->characterHealth->TakeDamage(kDebugKillDamage, player, false);
    }
    // O: a random weapon at level 10 straight into the player's hands.
    if (Input::GetKeyDown(KeyCode::O) && player) {
        // The weapon goes through SpawnWeapon and so is recorded and removed with the others.
        // Without a storage the count is 0.
        Storage* storage = Storage::instance();
        int count = storage ? static_cast<int>(storage->weapons.size()) : 0;
        SpawnWeapon(Random::Range(0, count), player, Vector3::zero(), true, kGrantedWeaponLevel);
    }
}

}  // namespace rb
