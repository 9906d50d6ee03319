// Matches on the real "Gameplay" scene: the menu, the weapon choice, the count-down, waves cleared
// with the developer key, the wave change in slow motion, the trial weapon, the player's fall, timed
// drops and exploding boxes, the stage's spawn points, and leaving a match.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/storage.h"
#include "control/ai_controller.h"
#include "control/controller.h"
#include "engine/input/input_system.h"
#include "engine/services/advert_system.h"
#include "match/game.h"
#include "match/ingame_ui.h"
#include "match/map.h"
#include "match/watch_video_continue.h"
#include "menu/menu_ui.h"
#include "menu/menu_visual_effect_controller.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "progress/persisten_data.h"
#include "progress/stored_keys.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_punch.h"
#include "stickman/show_damage.h"
#include "support/scenes.h"
#include "support/store.h"
#include "weapons/bomb_crate.h"
#include "weapons/weapon.h"

namespace rb::test {
namespace {

// Frames in a second of test time, used to turn the seconds of the game's rules into frame counts.
constexpr int kFps = 60;

// A test calls OpenGameplay itself, after storing the level, weapons or advert behaviour it needs,
// and then Play to begin a match. Slot 0 is the player and slots 1 to 3 are the opponents.
class Match : public StoreTest {
protected:
    void OpenGameplay() {
        // One frame is enough here, because these tests call Game and the match screen directly
        // and need not wait for the menu's buttons to rise.
        game = test::OpenGameplay(1);
        ASSERT_NE(game, nullptr);
        hud = game->ingameUI.get();
        ASSERT_NE(hud, nullptr);
    }
    // Quick play from the menu; the opponents stand still unless a test wants them to fight.
    void Play(bool computer = false) {
        game->AllowComputer = computer;
        game->LoadGameplay(Game::GameplayMode::QUICK_PLAY, -1);
    }
    // Rounding keeps a product that lands just below a whole number from losing a frame: 0.4 s is
    // 24 frames.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * kFps))); }
    // allowSpawn goes up when the count-down lets the fighters go, so it marks the start of the
    // fight. A false result means that this did not happen within the limit.
    bool FightOn() { return Until([&] { return game->allowSpawn; }, 10); }
    // Press and release each get a frame of their own, so the game sees the key go down once and
    // come up. Two frames have therefore passed when this returns, which counts for tests that
    // measure time after a key.
    void Key(KeyCode k) {
        InputSystem::Get().QueueKey(k, true);
        Frames(1);
        InputSystem::Get().QueueKey(k, false);
        Frames(1);
    }
    CharacterInformation* Slot(int i) const { return game->players[static_cast<std::size_t>(i)].get(); }
    std::string CentreText() const { return hud->lbTime ? hud->lbTime->text : std::string(); }
    // Null means empty hands or a stickman without the fighting component. The slot itself must
    // hold a fighter, as it is used unchecked.
    Weapon* Held(int slot) const {
        auto* f = Slot(slot)->GetComponent<CharacterFighting>();
        return f ? static_cast<Weapon*>(f->weapon.get()) : nullptr;
    }
    // What is left of type T but the showcase behind the menu, which has stickmen, a stage and
    // weapons of its own.
    template <class T>
    std::vector<T*> NotShowcase() const {
        // An object belongs to the showcase if it hangs anywhere below the showcase's transform or
        // is one of the weapons listed there, since a weapon need not be its child. Without a
        // showcase everything found is returned.
        const auto* show = static_cast<const MenuVisualEffectController*>(game->visualEffect.get());
        std::vector<T*> out;
        for (T* c : FindObjectsOfType<T>(true)) {
            bool mine = false;
            for (const Transform* t = c->transform(); t && show && !mine; t = t->parent()) mine = t == show->transform();
            if (show)
                for (const Ref<Weapon>& w : show->weaponCreated) mine = mine || (w && w->gameObject() == c->gameObject());
            if (!mine) out.push_back(c);
        }
        return out;
    }

    Game* game = nullptr;
    IngameUI* hud = nullptr;
};

// The fresh case must come first, because the level stored for the second stays in the store.
// Outfit 0 is set to -1 before each opening, and opening the scene has to raise it to level 0
// again.
TEST_F(Match, TheMenuShowsTheNextLevelAndOwnsOutfitZeroAgain) {
    struct Case {
        std::optional<int> storedLevel;  // none: a fresh install
        const char* caption;
    };
    for (const Case& c : {Case{std::nullopt, "关卡 1"}, Case{4, "关卡 5"}}) {
        if (c.storedLevel) QuickplayMode::SetLevel(*c.storedLevel);
        PersistenData::SetOutfitLevel(0, -1);
        OpenGameplay();
        ASSERT_TRUE(game->lbLevelOutMenu);
        EXPECT_EQ(game->lbLevelOutMenu->text, c.caption);
        EXPECT_EQ(PersistenData::GetOutfitLevel(0), 0);
        EXPECT_TRUE(game->menuUI->Panel->activeSelf());
        EXPECT_FALSE(hud->Panel->activeSelf());
        EXPECT_FALSE(game->inGameplay);
    }
}

// In a match H fells the opponents and O hands the player a weapon. In the menu there are no
// fighters to act on, so neither key may create anything or log a warning.
TEST_F(Match, HInTheMenuDoesNothing) {
    OpenGameplay();
    Key(KeyCode::H);
    Key(KeyCode::O);
    Seconds(1);
    EXPECT_TRUE(NotShowcase<CharacterInformation>().empty());
    EXPECT_TRUE(NotShowcase<Weapon>().empty());
    // The message is only built when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log->warnings.empty()) << log->warnings.front();
}

// Three steps of 0.75 s and 0.5 s of "Fight!" make 2.75 s, or 165 frames. The looks at 162 and 168
// frames fall just before and just after the release.
TEST_F(Match, WithNoWeaponOwnedTheCountDownStartsAtOnce) {
    OpenGameplay();
    Play();
    EXPECT_FALSE(hud->panelPregame->activeSelf());
    EXPECT_TRUE(hud->panelInplay->activeSelf());
    EXPECT_EQ(CentreText(), "3");
    EXPECT_FALSE(game->blur->enabled()) << "the fight panel takes the blur away";
    // On hold through the count-down, released 2.75 s after it began.
    Seconds(2.7f);
    EXPECT_TRUE(Slot(1)->freeze);
    EXPECT_FALSE(game->allowSpawn);
    Seconds(0.1f);
    EXPECT_FALSE(Slot(1)->freeze);
    EXPECT_TRUE(game->allowSpawn);
    EXPECT_TRUE(game->playerController->canControl);
}

TEST_F(Match, AnOwnedWeaponWaitsForTheChoice) {
    // Owning a single weapon, even at level 0, is enough to bring up the choice.
    PersistenData::SetWeaponLevel(2, 0);
    OpenGameplay();
    Play();
    EXPECT_TRUE(hud->panelPregame->activeSelf());
    EXPECT_TRUE(game->blur->enabled());
    // Five seconds are longer than a whole count-down, so fighters still on hold prove that the
    // match waits for the player.
    Seconds(5);
    EXPECT_TRUE(Slot(0)->freeze && Slot(3)->freeze) << "nobody fights during the choice";
    EXPECT_NE(CentreText(), "3");
    hud->StartPlayGame();
    EXPECT_EQ(CentreText(), "3");
    EXPECT_TRUE(FightOn());
}

TEST_F(Match, FourFightersOnTheirLayersWithTheirControllers) {
    OpenGameplay();
    // The opponents' controllers are wanted here, so this test plays with the computer allowed.
    Play(true);
    ASSERT_TRUE(FightOn());
    const char* names[] = {"You", "Enemy 2", "Enemy 3", "Enemy 4"};
    for (int i = 0; i < Game::kFighters; ++i) {
        CharacterInformation* s = Slot(i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->gameObject()->name, names[i]);
        // The whole hierarchy of each fighter, limbs included, must share one layer of its own: 9
        // for the player up to 12 for the last opponent.
        for (Transform* t : s->GetComponentsInChildren<Transform>(true))
            ASSERT_EQ(t->gameObject()->layer(), 9 + i) << names[i] << "/" << t->gameObject()->name;
        auto* ai = s->GetComponent<AIController>();
        ASSERT_NE(ai, nullptr);
        EXPECT_EQ(ai->enabled(), i != 0) << names[i];
    }
    EXPECT_EQ(game->playerController->info.get(), Slot(0));
    // The multiplier scales damage taken, so the player loses three quarters of every hit.
    EXPECT_FLOAT_EQ(Slot(0)->characterHealth->damageReduceMultiplier, 0.75f);
    EXPECT_FLOAT_EQ(Slot(0)->characterHealth->maxHealth, 120);
    // Maximum health includes the outfit's bonus in percent. Dividing it out gives the base: with
    // a bonus of 10, 88 × 100 / 110 = 80.
    EXPECT_FLOAT_EQ(Slot(2)->characterHealth->maxHealth * 100 / (100 + Slot(2)->activeOutfit.hpModifier), 80);
    EXPECT_EQ(Slot(1)->GetComponent<AIController>()->listEnemy.size(), 4u);
}

// Three kills reach the first level's target. The win is known at once, but the level is only
// raised when the results open.
TEST_F(Match, HClearsTheWaveAndWinsLevelZero) {
    OpenGameplay();
    Play();
    ASSERT_TRUE(FightOn());
    Key(KeyCode::H);
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(Slot(i)->isAlive);
    EXPECT_EQ(Slot(0)->kills, 3);
    EXPECT_TRUE(game->isWinQuickPlay);
    EXPECT_EQ(CentreText(), "通关！");
    EXPECT_TRUE(game->inGameplay);
    // The looks at 2.4 s and 2.6 s fall on either side of the 2.5 s delay, with the frames spent
    // in Key still inside the margin.
    Seconds(2.4f);
    EXPECT_EQ(QuickplayMode::Level(), 0) << "the results, and the new level, come 2.5 s after the verdict";
    Seconds(0.2f);
    EXPECT_TRUE(hud->panelPostGame->activeSelf());
    EXPECT_EQ(QuickplayMode::Level(), 1);
    EXPECT_FALSE(game->inGameplay);
    EXPECT_FALSE(game->playerController->gameObject()->activeSelf());
    EXPECT_EQ(Slot(1)->GetComponent<AIController>()->level, 1) << "the opponents follow the new level";
}

TEST_F(Match, AWaveShortOfTheTargetChangesStageInSlowMotion) {
    QuickplayMode::SetLevel(30);  // target 432: three kills (300) do not reach it
    OpenGameplay();
    Play();
    ASSERT_TRUE(FightOn());
    // The Ref turns false when the stage is destroyed, which shows later that the stage was
    // replaced and not merely moved.
    Ref<Map> firstStage = game->playingMap;
    Key(KeyCode::H);
    EXPECT_FALSE(game->isWinQuickPlay);
    EXPECT_FLOAT_EQ(game->gameSession->CurrentLevelPoint(), 300);
    // One second of real time at half speed with a doubled step rate, then back.
    int slow = 0;
    // The limit of 200 frames makes a time scale that never returns fail the count below and not
    // hang the test.
    while (Time::timeScale() == 0.5f && slow < 200) {
        // At half speed a frame advances the game by 1/120 s. The step is halved to match, so
        // physics still moves once a frame and slow motion stays smooth.
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 1.0f / 120);
        Frames(1);
        ++slow;
    }
    EXPECT_NEAR(slow, kFps, 2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 1.0f / 60);
    EXPECT_FALSE(firstStage) << "a new stage replaced the first";
    ASSERT_TRUE(game->playingMap);
    EXPECT_EQ(Slot(0)->waves, 1);
    // The change revives the fallen opponents and fills everyone's health, but nobody may move
    // freely before the next count-down is over.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Slot(i)->isAlive) << i;
        EXPECT_FLOAT_EQ(Slot(i)->characterHealth->currentHealth, Slot(i)->characterHealth->maxHealth) << i;
        EXPECT_TRUE(Slot(i)->freeze) << "on hold while gliding to the new spawn point";
    }
    // The stage slides in, then the count-down starts again.
    ASSERT_TRUE(Until([&] { return CentreText() == "3"; }, 2));
    EXPECT_NEAR(game->playingMap->transform()->position().z, 0, 1e-3f);
    for (int i = 0; i < 4; ++i) {
        Vector3 hip = Slot(i)->mainRig->position(), spawn = game->playingMap->spawnPosition[i]->position();
        EXPECT_LT(Vector3::Distance(hip, spawn), 0.05f) << "fighter " << i << " glided onto its spawn point";
    }
    ASSERT_TRUE(FightOn());
    // Points carry over between waves: 300 from the first and 300 from this one pass the target of
    // 432.
    Key(KeyCode::H);
    EXPECT_TRUE(game->isWinQuickPlay) << "600 points reach the target";
    Seconds(3);
    EXPECT_EQ(QuickplayMode::Level(), 31);
}

// Killed in the wave change's slow motion, after the last opponent fell: the wave is won, and the
// change brings every fighter back. Neither an offer over the next count-down nor a lost match,
// with a video ready and without one.
class DeathInTheWaveChange : public Match {
protected:
    // The viewer is set before the scene opens, so adverts behave as wanted from the first frame.
    // The player is then killed between the cleared wave and the next one, and the next wave is
    // fought to the end.
    void Run(bool videoReady) {
        AdvertSystem::Get().SetViewer(videoReady ? AdViewer::Watch : AdViewer::NoFill, true);
        QuickplayMode::SetLevel(30);  // target 432: three kills (300) do not reach it
        OpenGameplay();
        Play();
        ASSERT_TRUE(FightOn());
        // The video must be loaded before the fall; otherwise this variant would run without a
        // possible offer and prove nothing.
        if (videoReady) ASSERT_TRUE(Until([&] { return game->IsRewardedReady(); }, 10));
        Key(KeyCode::H);
        ASSERT_FALSE(game->isWinQuickPlay);
        ASSERT_EQ(Time::timeScale(), 0.5f) << "the wave change is under way";
        // Slow motion lasts about 60 frames, so 20 frames in, the change is still going on when
        // the player dies.
        Frames(20);
        Slot(0)->characterHealth->TakeDamage(100000, nullptr, false);
        ASSERT_FALSE(Slot(0)->isAlive);
        bool offered = false, lost = false;
        // The condition also keeps watch: it is evaluated while waiting and remembers whether an
        // offer or a defeat showed at some point, even if it was gone again when the fight began.
        const bool fought = Until(
            [&] {
                offered = offered || game->watchToContinue->panel->activeSelf();
                lost = lost || game->callingEndGame || CentreText() == "闯关失败~";
                return game->allowSpawn;
            },
            10);
        EXPECT_TRUE(fought) << "the next wave begins";
        EXPECT_FALSE(offered) << "no continue offer over the next wave";
        EXPECT_FALSE(lost) << "the match is not lost";
        EXPECT_TRUE(Slot(0)->isAlive);
        EXPECT_TRUE(game->inGameplay);
        EXPECT_EQ(Slot(0)->waves, 1);
        // The new wave is a wave like any other: won here, as 600 points reach the target.
        Seconds(1);
        // The extra second catches an offer that comes late, after the new fight has already
        // started.
        EXPECT_FALSE(game->watchToContinue->panel->activeSelf());
        Key(KeyCode::H);
        EXPECT_TRUE(game->isWinQuickPlay);
        Seconds(3);
        EXPECT_EQ(QuickplayMode::Level(), 31);
        // The advert system is shared by all tests, so the viewer is set back to Watch for the
        // ones that follow.
        AdvertSystem::Get().SetViewer(AdViewer::Watch, true);
    }
};

TEST_F(DeathInTheWaveChange, WithAVideoReady) { Run(true); }
TEST_F(DeathInTheWaveChange, WithoutAVideo) { Run(false); }

TEST_F(Match, TheTrialWeaponIsUsedOnce) {
    // At level 30 one cleared wave is not enough to win, which gives the test the second wave it
    // needs.
    QuickplayMode::SetLevel(30);
    PersistenData::SetWeaponLevel(3, 2);
    PersistenData::UseWeapon(3);
    OpenGameplay();
    Play();
    ASSERT_TRUE(hud->panelPregame->activeSelf());
    // The trial is set while the choice is open, before StartPlayGame. It takes the place of the
    // stored weapon 3 for this fight, comes at level 10 whatever the player owns, and is cleared
    // to -1 once handed out.
    game->FreePlayingWeaponID = 5;
    hud->StartPlayGame();
    ASSERT_TRUE(FightOn());
    ASSERT_NE(Held(0), nullptr);
    EXPECT_EQ(Held(0)->id, 5);
    EXPECT_EQ(Held(0)->Level, 10);
    EXPECT_EQ(game->FreePlayingWeaponID, -1);
    // The next wave hands out the stored choice at its owned level.
    Key(KeyCode::H);
    // Weapons are handed out when the fight starts and not when the count-down does, so at "3" the
    // player's hands are still empty.
    ASSERT_TRUE(Until([&] { return CentreText() == "3"; }, 3));
    EXPECT_EQ(Held(0), nullptr) << "the wave change takes every weapon away";
    ASSERT_TRUE(FightOn());
    ASSERT_NE(Held(0), nullptr);
    EXPECT_EQ(Held(0)->id, 3);
    EXPECT_EQ(Held(0)->Level, 2);
}

// With no video to offer, the fall leads to the defeat text after 0.5 s and then to the results,
// and the stored level stays as it was.
TEST_F(Match, ThePlayersFallEndsTheMatchWithoutAnOffer) {
    AdvertSystem::Get().SetViewer(AdViewer::NoFill, true);  // no rewarded video ever fills
    OpenGameplay();
    Play();
    ASSERT_TRUE(FightOn());
    ASSERT_NE(game->watchToContinue.get(), nullptr);
    auto offered = [&] { return game->watchToContinue->panel->activeSelf(); };
    Slot(0)->characterHealth->TakeDamage(10000, Slot(1), false);
    // Opponents falling while the player is down earn nothing and clear nothing.
    Key(KeyCode::H);
    EXPECT_FLOAT_EQ(game->gameSession->CurrentLevelPoint(), 0);
    EXPECT_FALSE(game->isWinQuickPlay);
    // Together with the two frames of Key this makes 26 frames, still under the 30 of the half
    // second; the next 12 pass it.
    Seconds(0.4f);
    EXPECT_NE(CentreText(), "闯关失败~");
    Seconds(0.2f);
    EXPECT_EQ(CentreText(), "闯关失败~") << "no rewarded video is ready: the match ends 0.5 s after the fall";
    EXPECT_FALSE(offered());
    EXPECT_TRUE(game->callingEndGame);
    // The results follow the defeat text after a further delay, which this wait covers.
    Seconds(2.6f);
    EXPECT_TRUE(hud->panelPostGame->activeSelf());
    EXPECT_EQ(QuickplayMode::Level(), 0);
    EXPECT_FALSE(offered());
    // The shared viewer is put back so that later tests find videos again.
    AdvertSystem::Get().SetViewer(AdViewer::Watch, true);
}

TEST_F(Match, LeavingAMatchRemovesFightersWeaponsBoxesAndStage) {
    OpenGameplay();
    Play();
    ASSERT_TRUE(FightOn());
    // The box routine is started by hand with an interval of 0.5 s, so that boxes exist within the
    // next second. Leaving has to clear away something of every kind.
    game->sinceSpawnBox = 0;
    game->SpawnExplodingBoxCoro = game->StartRoutine(game->coroSpawnExplodingBox(0.5f));
    Key(KeyCode::O);
    Seconds(1);
    ASSERT_NE(Held(0), nullptr) << "O hands the player a weapon";
    EXPECT_EQ(Held(0)->Level, 10);
    ASSERT_FALSE(FindObjectsOfType<BombCrate>().empty());
    ASSERT_GE(FindObjectsOfType<Weapon>().size(), 4u);
    game->LoadMenu(false);
    // Destroyed objects are gone only after a frame has run.
    Frames(1);
    EXPECT_TRUE(NotShowcase<CharacterInformation>().empty());
    EXPECT_TRUE(NotShowcase<Weapon>().empty());
    EXPECT_TRUE(FindObjectsOfType<BombCrate>(true).empty());
    EXPECT_TRUE(NotShowcase<Map>().empty());
    EXPECT_TRUE(game->weaponCreated.empty());
    EXPECT_TRUE(game->createdBox.empty());
    // Three seconds hold six intervals of the box routine, so a routine that outlived the match
    // would show itself with new boxes.
    Seconds(3);
    EXPECT_TRUE(FindObjectsOfType<BombCrate>(true).empty()) << "no routine of the match goes on";
    EXPECT_TRUE(NotShowcase<Weapon>().empty());
    EXPECT_TRUE(game->menuUI->Panel->activeSelf());
}

TEST_F(Match, DropsReplaceTheUnheldWeaponsEveryEighteenSeconds) {
    OpenGameplay();
    // The dunes alone, where drops land clear of everyone.
    game->gameSession->levelByGroup = {LevelData(1, 2)};
    game->gameSession->playingGroup = {1};
    Play();
    ASSERT_TRUE(FightOn());
    Frames(1);
    ASSERT_EQ(game->playingMap->id, 2);
    // A copy, because the game replaces its own list at the next drop. The copied Refs still tell
    // which weapons of the first batch were destroyed.
    std::vector<Ref<Weapon>> first = game->previousSpawn;
    ASSERT_EQ(first.size(), game->weaponSpawns.size()) << "one weapon per drop point at the first step";
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i]->Level, 0);
        EXPECT_FALSE(first[i]->owner);
        EXPECT_LT(Vector3::Distance(first[i]->transform()->position(), game->weaponSpawns[i]->position()), 0.01f);
    }
    Frames(1);
    for (const Ref<Weapon>& w : first) {
        // The arena lies in the y-z plane, so a spin within it turns about x and leaves the other
        // two axes still.
        Vector3 spin = w->body()->angularVelocity();
        EXPECT_GT(std::fabs(spin.x), 10) << "a free weapon spins in the arena plane";
        EXPECT_LT(std::fabs(spin.y) + std::fabs(spin.z), 1e-3f);
    }
    int since = 1;  // frames since the first drop
    // One is taken and kept, one is taken and dropped again far from everyone.
    Slot(1)->GetComponent<CharacterFighting>()->PickupWeapon(first[0].get(), true);
    auto* other = Slot(2)->GetComponent<CharacterFighting>();
    other->PickupWeapon(first[1].get(), true);
    other->DropWeapon();
    Frames(2);  // the drop's toss spent, the weapon is laid down in a corner nobody stands in
    since += 2;
    Rigidbody* laid = first[1]->body();
    laid->SetPosition({0, 0.3f, -9.8f});
    laid->SetVelocity(Vector3::zero());
    laid->SetAngularVelocity(Vector3::zero());
    ASSERT_FALSE(first[1]->owner);
    // Waits until the first entry is another object, comparing ids so that it does not depend on
    // the old weapon being alive. The limit of 20 s ends the loop if no drop comes.
    while (!game->previousSpawn.empty() && game->previousSpawn[0].id() == first[0].id() && since < 20 * kFps) {
        Frames(1);
        ++since;
    }
    EXPECT_NEAR(since, 18 * kFps, 1);
    ASSERT_TRUE(first[0]) << "the carried weapon stays";
    EXPECT_EQ(first[0]->owner.get(), Slot(1));
    EXPECT_FALSE(first[1]) << "a weapon dropped again belongs to nobody and goes; held by "
                           << (first[1] && first[1]->owner ? first[1]->owner->gameObject()->name : "nobody");
    if (first[2]) {
        EXPECT_TRUE(first[2]->owner) << "the third stays only when someone took it";
    }
    EXPECT_EQ(game->previousSpawn.size(), game->weaponSpawns.size());
    // The kept weapon has left previousSpawn but must stay in weaponCreated, the list that is
    // emptied when the match is left.
    EXPECT_NE(std::find(game->weaponCreated.begin(), game->weaponCreated.end(), first[0]), game->weaponCreated.end());
}

// The routine is restarted by hand from a known state, so frame 1 of the loop is its first. Ten
// seconds suffice for four boxes: 5 + 3 × 1.5 = 9.5 s.
TEST_F(Match, BoxesFallFiveSecondsInThenEveryOneAndAHalf) {
    OpenGameplay();
    Play();
    ASSERT_TRUE(FightOn());
    game->createdBox.clear();
    game->sinceSpawnBox = Game::kFirstBoxAfter;
    game->SpawnExplodingBoxCoro = game->StartRoutine(game->coroSpawnExplodingBox(Game::kBoxInterval));
    std::vector<int> at;
    for (int frame = 1; frame <= 10 * kFps && at.size() < 4; ++frame) {
        std::size_t before = game->createdBox.size();
        Frames(1);
        if (game->createdBox.size() > before) {
            at.push_back(frame);
            GameObject* box = game->createdBox.back().get();
            Vector3 p = box->transform()->position();
            EXPECT_FLOAT_EQ(p.x, 0);
            EXPECT_FLOAT_EQ(p.y, 6);
            // Boxes fall from a height of 6 onto whole-numbered places along the arena, from -10
            // to 9, and never to the side of its plane.
            EXPECT_EQ(p.z, std::round(p.z));
            EXPECT_GE(p.z, -10);
            EXPECT_LE(p.z, 9);
        }
    }
    ASSERT_EQ(at.size(), 4u);
    EXPECT_NEAR(at[0], 5 * kFps, 1);
    // 1.5 s counted down a step at a time: 90 steps, or 91 when rounding leaves a crumb.
    for (int i = 1; i < 4; ++i) {
        EXPECT_GE(at[i] - at[i - 1], 90) << "box " << i;
        EXPECT_LE(at[i] - at[i - 1], 91) << "box " << i;
    }
}

// Points above 2.5 are lowered to it and the rest stay as authored: 2.6 becomes 2.5 while 1
// remains 1.
TEST_F(Match, SpawnPointsAreNeverHigherThanTwoAndAHalf) {
    OpenGameplay();
    auto* tpl = GameObject::Create("Test stage")->AddComponent<Map>();
    tpl->id = 77;
    tpl->backgroundID = 3;
    const float authored[] = {4, 1, 2.5f, 2.6f};
    const float used[] = {2.5f, 1, 2.5f, 2.5f};
    for (float y : authored) {
        GameObject* p = GameObject::Create("Spawn", tpl->transform());
        p->transform()->SetPosition({0, y, 3});
        tpl->spawnPosition.emplace_back(p->transform());
    }
    // The made-up stage is the only template, and the session is pointed at its id, so SpawnMap
    // has to pick it.
    game->mapTemplates = {tpl};
    game->gameSession->currentMapID = 77;
    game->SpawnMap(0);
    ASSERT_TRUE(game->playingMap);
    // The stage in play must be a copy, since the heights are corrected on it and the template is
    // used again.
    ASSERT_NE(game->playingMap.get(), tpl);
    for (int i = 0; i < 4; ++i) {
        Vector3 p = game->playingMap->spawnPosition[i]->position();
        EXPECT_FLOAT_EQ(p.y, used[i]) << "authored at " << authored[i];
        EXPECT_FLOAT_EQ(p.z, 3);
    }
    EXPECT_EQ(game->mapBackground->sprite, game->bgSprites[3]);
    EXPECT_FLOAT_EQ(tpl->spawnPosition[0]->position().y, 4) << "the template keeps its points";
}

TEST_F(Match, EveryStageHasFourSpawnPointsOnGround) {
    OpenGameplay();
    ASSERT_GE(game->mapTemplates.size(), 2u);
    for (const Ref<Map>& m : game->mapTemplates) {
        ASSERT_TRUE(m);
        ASSERT_GE(m->spawnPosition.size(), 4u) << "stage " << m->id;
        // The index picks the background picture. The cast turns a negative one into a huge
        // number, so this one comparison covers both ends of the range.
        EXPECT_LT(static_cast<std::size_t>(m->backgroundID), game->bgSprites.size());
        bool walkable = false;
        // One collider tagged as ground anywhere in the stage is enough; |= keeps an earlier find.
        for (Collider* c : m->GetComponentsInChildren<Collider>(true)) walkable |= c->gameObject()->CompareTag("Ground");
        EXPECT_TRUE(walkable) << "stage " << m->id;
    }
}

TEST_F(Match, FightersLandOnEveryStage) {
    OpenGameplay();
    for (const Ref<Map>& m : game->mapTemplates) {
        // Each round returns to the menu first, so the previous stage and its fighters are gone
        // before the session is narrowed to the next stage.
        game->LoadMenu(false);
        game->gameSession->levelByGroup = {LevelData(m->backgroundID, m->id)};
        game->gameSession->playingGroup = {m->backgroundID};
        Play();
        ASSERT_TRUE(FightOn());
        ASSERT_EQ(game->playingMap->id, m->id);
        // Three seconds after the release the fighters have had time to drop from their spawn
        // points. The height range then tells standing on the stage from falling through it or
        // hanging above it.
        Seconds(3);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(Slot(i)->isGrounded) << "stage " << m->id << " fighter " << i;
            float y = Slot(i)->mainRig->position().y;
            EXPECT_GT(y, 0.5f) << "stage " << m->id << " fighter " << i << " stands on something";
            EXPECT_LT(y, 4) << "stage " << m->id << " fighter " << i;
        }
    }
}

TEST_F(Match, HitsInAMatchShowNumbersAndFistsFollowTheLevel) {
    // Without a match, a fist hits for 20.
    GameObject* a = Instantiate(LoadPrefab("Stickman"), Vector3{0, 0.02f, -1}, Quaternion::identity());
    GameObject* b = Instantiate(LoadPrefab("Stickman"), Vector3{0, 0.02f, 1}, Quaternion::identity());
    b->SetLayerRecursively(10);
    Frames(1);  // the parts find their health before their first frame
    // Delivers one blow by calling the collision handler with a hand-made contact of the right
    // fist with the torso. The target's timers are set well past its spawn and last hit, and the
    // attacker's punch is marked as just begun.
    auto punchFrom = [](GameObject* attacker, GameObject* target) {
        auto* health = target->GetComponent<CharacterHealth>();
        health->sinceSpawn = health->sinceDamage = 5;
        float before = health->currentHealth;
        auto* punch = attacker->transform()->Find("UpperBody/HandR")->gameObject()->GetComponent<CharacterPunch>();
        punch->isSetPunch = true;
        attacker->GetComponent<CharacterFighting>()->sincePunch = 0;
        Collision c;
        c.rigidbody = target->transform()->Find("UpperBody/Torso")->gameObject()->GetComponent<Rigidbody>();
        c.gameObject = c.rigidbody->gameObject();
        c.relativeVelocity = {0, 0, 8};
        punch->OnCollisionEnter(c);
        // The target's own reduction is divided out again, so the result is the strength of the
        // fist whoever was hit.
        return (before - health->currentHealth) / health->damageReduceMultiplier;
    };
    EXPECT_NEAR(punchFrom(a, b), 20, 1e-3f);
    Destroy(a);
    Destroy(b);

    OpenGameplay();
    Play();
    ASSERT_TRUE(FightOn());
    Seconds(1);
    // A fist follows the stored level at the moment of the hit, without a new match. The second
    // figure fits 15 × 1.02^10 = 18.285.
    for (auto [level, hand] : {std::pair{0, 15.0f}, std::pair{10, 18.285f}}) {
        QuickplayMode::SetLevel(level);
        EXPECT_NEAR(punchFrom(Slot(1)->gameObject(), Slot(2)->gameObject()), hand, 1e-2f) << "level " << level;
    }
    // A head hit of 20 on the player: 36 after the head, three quarters of it taken, shown as 27.
    Transform* numbers = game->damageDisplay->transform();
    // New numbers are added as children of the damage display, so one child more means one number
    // shown, and the last child is the latest.
    int shownBefore = numbers->childCount();
    float health = Slot(0)->characterHealth->currentHealth;
    Slot(0)->characterHealth->sinceDamage = 5;
    Slot(0)->characterHealth->TakeDamage(20, Slot(1), true);
    EXPECT_FLOAT_EQ(health - Slot(0)->characterHealth->currentHealth, 27);
    ASSERT_EQ(numbers->childCount(), shownBefore + 1);
    auto* label = numbers->GetChild(numbers->childCount() - 1)->gameObject()->GetComponent<UILabel>();
    EXPECT_EQ(label->text, "27");
    EXPECT_FLOAT_EQ(hud->sprHealth->fillAmount, Slot(0)->characterHealth->currentHealth / Slot(0)->characterHealth->maxHealth)
        << "the HUD follows the player's health";
}

}  // namespace
}  // namespace rb::test
