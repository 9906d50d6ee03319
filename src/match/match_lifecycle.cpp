// A quick-play match: four fighters, a count-down, waves on changing stages until the level's
// points are reached or the player falls, the verdict and the results.
#include <algorithm>
#include <iterator>
#include <string>

#include "catalogue/storage.h"
#include "control/ai_controller.h"
#include "control/controller.h"
#include "match/backpack_ui.h"
#include "match/game.h"
#include "match/ingame_ui.h"
#include "match/map.h"
#include "match/watch_video_continue.h"
#include "platform/prefs.h"
#include "progress/persisten_data.h"
#include "progress/shop_coin_ui.h"
#include "services/zuad.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_step.h"
#include "weapons/bullet.h"
#include "weapons/weapon.h"

namespace rb {

namespace {
int CatalogueWeaponCount() {
    Storage* s = Storage::instance();
    return s ? static_cast<int>(s->weapons.size()) : 0;
}

// Takes a position in the catalogue. Without a Storage, or with a position outside the list, the
// result is null, so callers may pass a stored or random value unchecked and test the pointer. It
// points into Storage's own vector, so use it at once and don't keep it.
const OutfitData* CatalogueOutfit(int position) {
    Storage* s = Storage::instance();
    if (!s || position < 0 || position >= static_cast<int>(s->outfits.size())) return nullptr;
    return &s->outfits[static_cast<std::size_t>(position)];
}

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}
}  // namespace

// A stored level of 0 already counts as owned; a negative one means the weapon is not owned.
// Without a Storage the list is empty.
std::vector<int> Game::OwnedWeaponIds() {
    std::vector<int> ids;
    if (Storage* s = Storage::instance())
        for (const auto& w : s->weapons)
            if (w && PersistenData::GetWeaponLevel(w->id) >= 0) ids.push_back(w->id);
    return ids;
}

bool Game::IsRewardedReady() const {
    ZUAD* ads = ZUAD::Find();
    return ads && ads->IsRewardedReady();
}

void Game::KeepOpponentsAtLevel() {
    for (CharacterInformation* o : Opponents())
        if (auto* ai = o->GetComponent<AIController>()) ai->level = GameSessionLevel();
}

void Game::RemoveProjectiles() {
    for (Bullet* b : FindObjectsOfType<Bullet>()) Destroy(b->gameObject());
}

// ---------------------------------------------------------------------------------------------
// Starting a match
// ---------------------------------------------------------------------------------------------

void Game::StartNewGame() {
    callingEndGame = false;
    isWinQuickPlay = false;
    waveCleared = false;
    if (backpackUI) backpackUI->InitBackPack(OwnedWeaponIds());
    if (playerController) playerController->gameObject()->SetActive(true);
    if (shopcoin) shopcoin->ShowCoinTopRight(false);
    ClearOlds();
    StopAllRoutines();
    Time::SetFixedDeltaTime(kNormalStep);  // a wave change cut short keeps no slow step
    if (watchToContinue) watchToContinue->HidePanel();
    AllowMenuAdverts(false);
    // The weapon choice, or with nothing owned the count-down at once (its first wait covers the
    // rest of this start, which finishes in this frame).
    if (ingameUI) ingameUI->ShowPreGame();
    SpawnPlayers();
    if (gameSession) gameSession->ResetSessionData();
    CreateSession();
    if (playingMap && playingMap->spawnPosition.size() >= static_cast<std::size_t>(kFighters)) {
        for (int i = 0; i < kFighters; ++i) PutOnSpawn(players[static_cast<std::size_t>(i)].get(), i);
    } else if (playingMap) {
        Debug::LogWarning(Format("stage %d has fewer than %d spawn points", playingMap->id, kFighters));
    }
    if (ingameUI) ingameUI->ShowPowerUpCount();
    StartDropRoutine();
    if (ingameUI) {
        if (ingameUI->sprLevelProgress) ingameUI->sprLevelProgress->SetFillAmount(0);
        const OutfitData* outfit = CatalogueOutfit(PersistenData::UsingOutfit());
        ingameUI->ShowPlayingInfo(QuickplayMode::Level(), outfit ? outfit->name : std::string());
        if (players[0] && players[0]->characterHealth)
            players[0]->characterHealth->OnHealthChange.Add(ingameUI.get(), &IngameUI::ShowHealthUI);
        if (ingameUI->sprHealth) ingameUI->sprHealth->SetFillAmount(1);
    }
    inGameplay = true;
}

void Game::SpawnPlayers() {
    StopListeningToFighters();
    players.assign(kFighters, nullptr);
    if (!playerTemplate) return;
    for (int i = 0; i < kFighters; ++i) {
        auto slot = static_cast<std::size_t>(i);
        CharacterInformation* p = MakeFighter(i);
        players[slot] = p;
        if (p->characterHealth) p->characterHealth->OnStickmanDie.Add(this, &Game::OnStickmanDie);
        p->gameObject()->name = i == 0 ? std::string("You") : "Enemy " + std::to_string(i + 1);
        Color color = slot < playerColors.size() ? playerColors[slot] : Color::white();
        if (ingameUI) {
            if (slot < ingameUI->sprHealthBar.size() && ingameUI->sprHealthBar[slot])
                ingameUI->sprHealthBar[slot]->SetColor(WithAlpha(color, kHudBarAlpha));
            if (slot < ingameUI->lbName.size() && ingameUI->lbName[slot]) ingameUI->lbName[slot]->SetColor(color);
        }
    }
    SetUpFighters(players, playerController.get(), this, {kPlayerBarScale, kPlayerBarColor}, {kEnemyBarScale, kEnemyBarColor},
                  AllowComputer, kPlayerDamageReduce);
    KeepOpponentsAtLevel();
    if (const OutfitData* worn = CatalogueOutfit(PersistenData::UsingOutfit())) players[0]->SetOutFit(*worn);
    Storage* storage = Storage::instance();
    int outfits = storage ? static_cast<int>(storage->outfits.size()) : 0;
    for (CharacterInformation* o : Opponents())
        if (const OutfitData* od = CatalogueOutfit(Random::Range(0, outfits))) o->SetOutFit(*od);
}

CharacterInformation* Game::MakeFighter(int slot) {
    if (!playerTemplate) return nullptr;
    CharacterInformation* p = Instantiate(playerTemplate.get(), Vector3::zero(), Quaternion::identity());
    auto s = static_cast<std::size_t>(slot);
    p->SetColor(slot >= 0 && s < playerColors.size() ? playerColors[s] : Color::white());
    // On hold where it is put until the count-down ends, so nobody fights before the fight.
    p->Freeze(true);
    return p;
}

// Shared by the start of a match and each wave change. The caller must have set currentMapID
// beforehand, through ResetSessionData or NextMap.
void Game::CreateSession() {
    SetPlayersHealth();
    for (CharacterInformation* o : Opponents())
        if (auto* ai = o->GetComponent<AIController>()) {
            ai->ResetDelay();
            ai->ResetTarget();
        }
    KeepOpponentsAtLevel();
    if (playerController) playerController->HideController(false);
    if (gameSession) SpawnMap(gameSession->currentMapID);
    // Cleared for each wave as well, so the continue can be offered once per wave, not once per
    // match.
    alreadyShowRespawn = false;
}

// Respawn runs on all fighters, the fallen ones included, so a new wave begins with everyone at
// the full health of the stored level.
void Game::SetPlayersHealth() {
    if (!gameSession) return;
    if (players[0] && players[0]->characterHealth) players[0]->characterHealth->Respawn(gameSession->GetPlayerHealth());
    for (CharacterInformation* o : Opponents())
        if (o->characterHealth) o->characterHealth->Respawn(gameSession->GetLevelEnemyHealth());
}

// ---------------------------------------------------------------------------------------------
// The count-down and the start of the fight
// ---------------------------------------------------------------------------------------------

void Game::TouchToStartGame() {
    if (ingameUI) ingameUI->ShowInplay();
    // Two count-downs running together would both reach AfterCount and hand out weapons twice.
    StopRoutineIfRunning(countCoro);
    countCoro = StartRoutine(coroCount(kCountStep), "coroCount");
}

// Three steps of waitTime, then the fight text for kFightShown, then the release: with waitTime 1
// the fighters are freed 3 seconds plus kFightShown after the start.
Routine Game::coroCount(float waitTime) {
    // Game time throughout: a paused game pauses the count-down.
    for (const char* step : {"3", "2", "1"}) {
        if (ingameUI) ingameUI->ShowTime(step, kTextFade);
        co_await Wait(waitTime);
    }
    if (ingameUI) ingameUI->ShowTime(kFightText, kTextFade);
    co_await Wait(kFightShown);
    AfterCount();
    if (ingameUI) ingameUI->ShowTime("", kTextFade);
}

void Game::AfterCount() {
    waveCleared = false;
    for (CharacterInformation* p : PresentFighters()) p->DeFreeze();
    CharacterInformation* player = players[0].get();
    if (FreePlayingWeaponID != -1) {
        // The trial weapon, once.
        SpawnWeapon(FreePlayingWeaponID, player, Vector3::zero(), true, kGrantedWeaponLevel);
        FreePlayingWeaponID = -1;
    } else if (int chosen = PersistenData::UsingWeapon(); chosen != -1) {
        SpawnWeapon(chosen, player, Vector3::zero(), true, PersistenData::GetWeaponLevel(chosen));
    }
    float chance = gameSession ? gameSession->GetChanceToPickWeapon() : 0;
    int level = gameSession ? gameSession->GetPickUpWeaponLevel() : 0;
    for (CharacterInformation* o : Opponents())
        if (Random::Range(0.0f, 100.0f) < chance)
            SpawnWeapon(Random::Range(0, CatalogueWeaponCount()), o, Vector3::zero(), true, level);
    if (playerController) playerController->ShowController();
    OpenDrops();
}

// ---------------------------------------------------------------------------------------------
// Deaths, waves and the end
// ---------------------------------------------------------------------------------------------

void Game::OnStickmanDie(CharacterInformation* caller, CharacterInformation* attacker) {
    // A match already over (its results on screen, the fighters still in the arena behind them)
    // neither counts a death nor offers a continue.
    if (callingEndGame || !inGameplay) return;
    CharacterInformation* player = playerController ? playerController->info.get() : players[0].get();
    if (attacker && attacker != caller && attacker == player) OnPlayerKill.Invoke();
    if (playingMode != GameplayMode::QUICK_PLAY) return;
    // The wave is won and its change brings every fighter back: a death in its slow motion (a last
    // shot, a saw, a fall) neither offers a continue over the next count-down nor loses the match.
    if (waveCleared) return;
    if (caller == player) {
        Invoke("ShowCallRespawn", kRespawnOfferDelay);
        return;
    }
    // An opponent fell while the player's stickman is down: no points, no cleared wave.
    if (!player || !player->isAlive) return;
    if (gameSession) gameSession->EnemyDie(attacker && attacker == player);
    if (AlivePlayers() > 1) return;
    if (gameSession && gameSession->IsCompleted()) {
        isWinQuickPlay = true;
        EndGame();
        return;
    }
    waveCleared = true;
    StopRoutineIfRunning(nextGameCoro);
    nextGameCoro = StartRoutine(coroNextWave(), "coroNextWave");
}

void Game::ShowCallRespawn() {
    if (callingEndGame || !inGameplay) return;
    CharacterInformation* player = playerController ? playerController->info.get() : nullptr;
    // Back on its feet (the wave change revived it) or between waves: nothing to continue or lose.
    if (waveCleared || (player && player->isAlive)) return;
    bool fellOut = !player || !player->mainRig || player->mainRig->position().y <= kFallenOutBelow;
    // The offer needs a video to watch and a panel to make it on.
    if (!IsRewardedReady() || alreadyShowRespawn || fellOut || !watchToContinue) {
        EndGame();
        return;
    }
    alreadyShowRespawn = true;
    for (CharacterInformation* p : PresentFighters()) p->Freeze(true);
    if (playerController) playerController->HideController(false);
    Ref<Game> self(this);
    watchToContinue->ShowPanel([self] { if (self) self->ContinueAfterOffer(); },
                               [self] { if (self) self->DeclineOffer(); });
}

void Game::ContinueAfterOffer() {
    // The player is revived while everyone is still on hold; the fighters are released afterwards.
    if (playerController) playerController->Revive();
    if (watchToContinue) watchToContinue->HidePanel();
    for (CharacterInformation* p : PresentFighters()) p->DeFreeze();
}

void Game::DeclineOffer() {
    EndGame();
    if (watchToContinue) watchToContinue->HidePanel();
}

void Game::EndGame() {
    for (CharacterInformation* p : PresentFighters()) p->DeFreeze();
    if (isWinQuickPlay) OnQuickPlayWon.Invoke();
    if (ingameUI) {
        if (isWinQuickPlay) ingameUI->ShowTime(kWinText, kWinFade);
        else ingameUI->ShowTime(kLoseText, kLoseFade);
    }
    if (players[0])
        if (auto* step = players[0]->GetComponent<CharacterStep>()) step->StopRunAnimation();
    StopRoutineIfRunning(endgameCoro);
    endgameCoro = StartRoutine(coroEndgame(), "coroEndgame");
}

Routine Game::coroEndgame() {
    callingEndGame = true;
    CloseDrops();
    RemoveProjectiles();
    if (playerController) playerController->gameObject()->SetActive(false);
    co_await Wait(kResultsAfter);
    // The coins the results credit and the level a win moves on to, as one stored operation: a run
    // killed between them would otherwise pay the same level again.
    Prefs::Transaction([this] {
        const int level = QuickplayMode::Level();
        if (ingameUI) {
            ingameUI->ShowTime("", kTextFade);
            ingameUI->ShowPostGame(level, isWinQuickPlay);
        }
        if (isWinQuickPlay) QuickplayMode::SetLevel(std::min(level, QuickplayMode::kMaxLevel - 1) + 1);
    });
    if (isWinQuickPlay) KeepOpponentsAtLevel();
    if (shopcoin) shopcoin->ShowCoinTopRight(true);
    callingEndGame = false;
    inGameplay = false;
}

Routine Game::coroNextWave() {
    // Stopped before the boxes are removed, otherwise the routine could add another one
    // afterwards.
    StopRoutineIfRunning(SpawnExplodingBoxCoro);
    RemoveBoxes();
    if (ingameUI) {
        constexpr int kTauntCount = static_cast<int>(std::size(kTaunts));
        ingameUI->ShowTime(kTaunts[Random::Range(0, kTauntCount)], kTextFade);
    }
    Time::SetTimeScale(kSlowMotionScale);
    Time::SetFixedDeltaTime(kSlowMotionStep);
    if (players[0]) players[0]->waves += 1;
    allowSpawn = false;
    // Real time, because a wait in game time would be stretched by the slow motion: at a scale of
    // 0.5 it would last twice as long.
    co_await WaitRealtime(kSlowMotionSeconds);
    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(kNormalStep);
    RemoveProjectiles();
    for (CharacterInformation* p : PresentFighters()) {
        // Weapons leave the fighters' hands before RemoveCreatedWeapons runs below.
        if (auto* f = p->GetComponent<CharacterFighting>()) f->DropWeapon();
        p->Freeze(false);
    }
    RemoveCreatedWeapons();
    if (ingameUI) ingameUI->ShowTime("", kTextFade);
    // Has to precede CreateSession, which would otherwise place the stage just played again.
    if (gameSession) gameSession->NextMap();
    CreateSession();
    if (playingMap) {
        // The new stage slides in from far along the arena, all of a piece.
        playingMap->PrepareToTween();
        if (TweenPosition* tw = playingMap->tweener.get()) {
            // Placed in world space and read back as a local position, since the tween runs in
            // local coordinates and ends at the local origin.
            tw->transform()->SetPosition({0, 0, kStageStartZ});
            tw->from = tw->transform()->localPosition();
            tw->to = Vector3::zero();
            tw->ResetToBeginning();
            tw->PlayForward();
        }
        // Each fighter glides, still on hold, to put its central body on its new spawn point: where
        // that point will be once the stage, still far along the arena now, has arrived.
        TweenPosition* slide = playingMap->tweener.get();
        // What the stage still has to travel. With the stage at z 50 and its goal at 0, the travel
        // is -50. A spawn point now at z 53 will end at 3; if the fighter's central body sits 1
        // ahead of its node, the node's goal is 53 - 50 - 1 = 2. Without a tween the stage is
        // already in place and the travel is zero.
        Vector3 stageTravel = slide ? slide->to - slide->transform()->localPosition() : Vector3::zero();
        for (int i = 0; i < kFighters && i < static_cast<int>(playingMap->spawnPosition.size()); ++i) {
            CharacterInformation* p = players[static_cast<std::size_t>(i)].get();
            Transform* spawn = playingMap->spawnPosition[static_cast<std::size_t>(i)].get();
            if (!p || !spawn || !p->tweener || !p->mainRig) continue;
            TweenPosition* tw = p->tweener.get();
            tw->from = tw->transform()->localPosition();
            tw->to = spawn->position() + stageTravel - p->mainRig->transform()->localPosition();
            tw->ResetToBeginning();
            tw->PlayForward();
        }
    }
    // A fixed time, not tied to the end of the tweens: kStageSwapWait must be at least as long as
    // the slides, or DoneTween frees the bodies while the stage is still moving.
    co_await Wait(kStageSwapWait);
    if (playingMap) playingMap->DoneTween();
    if (backpackUI) backpackUI->InitBackPack(OwnedWeaponIds());
    StopRoutineIfRunning(countCoro);
    // The fighters stay on hold until this count-down reaches AfterCount.
    countCoro = StartRoutine(coroCount(kCountStep), "coroCount");
}

}  // namespace rb
