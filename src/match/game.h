// The match controller: one on a root object of the "Gameplay" scene, reached by everything else
// through Game::instance(). It shows the main menu, builds and runs a quick-play match when the menu
// asks for one (four fighters, waves on changing stages, weapon drops and exploding boxes, the
// verdict and the results) and returns to the menu afterwards. It owns the quick-play session, the
// fighters of the match, the stage being played and the weapons and boxes the match made.
//
// [SECTION] Controller  — game.cpp: start-up, the menu, per-frame developer keys, clean-up
// [SECTION] Match       — match_lifecycle.cpp: spawning, count-down, waves, continue offer, end
// [SECTION] Drops       — drops.cpp: SpawnWeapon, the timed drops, the exploding boxes
// [SECTION] Stage       — spawn_map.cpp: placing the session's stage
//
// Every routine of a match is started on this component, so "stop all routines" ends them all; the
// long-lived ones keep their handles so that they can be stopped and started again from the top.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/fighter_roster.h"
#include "match/quickplay_mode.h"
#include "platform/core.h"
#include "platform/event.h"
#include "platform/render.h"
#include "platform/widgets.h"

namespace rb {

class BackpackUI;
class CharacterInformation;
class Controller;
class GameUI;
class IngameUI;
class Map;
class ShopCoinUI;
class Showcase;
class ShowDamage;
class Weapon;
class WatchVideoContinue;
class WeatherSelector;

class Game : public FighterRoster {
    RB_TYPE(Game)
public:
    enum class GameplayMode : int { QUICK_PLAY = 0 };

    // The controller of the loaded scene, or null.
    static Game* instance() { return instance_.get(); }

    // Scene fields
    Ref<CharacterInformation> playerTemplate;  // the template of all four fighters
    std::vector<Ref<Map>> mapTemplates;        // the stages; also the session's pool
    Ref<Controller> playerController;          // its info is the player's stickman during a match
    bool AllowComputer = true;                 // opponents are steered by the computer
    Ref<GameUI> menuUI;                        // the main menu
    Ref<IngameUI> ingameUI;                    // the match's HUD and results
    Ref<BackpackUI> backpackUI;                // the owned weapons to take, once a wave
    Ref<ShopCoinUI> shopcoin;                  // the coin counter
    std::vector<Ref<Transform>> weaponSpawns;  // the weapon drop points
    std::vector<Color> playerColors;           // slot colours; 0 to 3 are used
    std::vector<std::string> bgSprites;        // backgrounds; entry 5 is the menu's
    Ref<ScreenBackground> mapBackground;       // the picture behind the arena and the menu
    float reDropTime = kReDropTime;            // seconds between two timed weapon drops
    Ref<GameObject> explodingBox;              // the template of an exploding box
    Ref<ShowDamage> damageDisplay;             // floating damage numbers
    Ref<WatchVideoContinue> watchToContinue;   // the continue offer's panel
    Ref<WeatherSelector> weather;
    Ref<Showcase> visualEffect;                // the showcase fight behind the menu
    Ref<BlurEffect> blur;                      // blurs the whole view while enabled
    Ref<UILabel> lbLevelOutMenu;               // the main menu's level caption
    Ref<TweenPosition> CoinTween;              // the menu's coin counter comes in
    std::vector<Ref<TweenPosition>> MenuButtonTween;  // the menu buttons rise, in this order
    std::vector<Ref<TweenPosition>> SideButtonTween;  // more buttons, rising with the last of those
    Ref<TweenScale> PlayButtonTween;           // the play button pops in last

    // Runtime state
    std::unique_ptr<QuickplayMode> gameSession;
    std::vector<Ref<CharacterInformation>> players;  // four slots; 0 is the player's stickman
    Ref<Map> playingMap;
    RoutineHandle countCoro, endgameCoro, nextGameCoro, spawnWeaponCoro, SpawnExplodingBoxCoro;
    std::vector<Ref<Weapon>> weaponCreated;   // every weapon made in the current match
    std::vector<Ref<Weapon>> previousSpawn;   // the weapons of the latest timed drop
    bool inGameplay = false;
    std::vector<Ref<GameObject>> createdBox;  // the exploding boxes of the current wave
    int FreePlayingWeaponID = -1;             // a weapon granted for the next match start only
    GameplayMode playingMode = GameplayMode::QUICK_PLAY;
    int levelID = -1;                         // the level asked for by the last LoadGameplay
    bool isWinQuickPlay = false;
    float sinceSpawnBox = kFirstBoxAfter;     // seconds to the next exploding box
    bool alreadyShowRespawn = false;          // the continue offer was made in this wave
    bool callingEndGame = false;              // the end routine runs; deaths are ignored
    bool waveCleared = false;                 // from the wave's last death to the next fight; deaths are ignored
    float sinceSpawnWeapon = 0;               // seconds to the next timed drop
    bool allowSpawn = false;                  // timed drops may happen

    // --- read-only properties
    float StickmanHandDamage() const;   // the bare-hand damage of the current level
    int GameSessionLevel() const;       // the stored quick-play level
    int AlivePlayers() const;           // fighters of the match still alive

    // What the match tells whoever keeps the player's score (the daily missions listen), raised by
    // the live match controller; a listener may change stored values and schedule calls, never
    // load a scene or touch the match's fighters.
    inline static Event<> OnPlayerKill;   // the player's stickman killed another, in a match under way
    inline static Event<> OnQuickPlayWon; // the quick-play session was won, as its end begins
    inline static Event<> OnMenuShown;    // the main menu came up (LoadMenu)
    // True when `who` is the live match controller's player stickman.
    static bool IsPlayer(const CharacterInformation* who);

    // --- FighterRoster: a match, over the four slots
    FightKind fightKind() const override { return FightKind::Match; }
    const std::vector<Ref<CharacterInformation>>& Fighters() const override { return players; }

    // --- the controller and the menu (game.cpp)
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void LoadMenu(bool start);
    void LoadGameplay(GameplayMode mode, int levelID);
    void ShowBlur(bool show);
    void ShowLevelProgress(float current, float target);
    void ShowMenuButtons(bool start);
    void PauseGame();
    void ResumeGame();
    void ClearOlds();
    Routine ShowBtns(bool start);

    // --- the match (match_lifecycle.cpp)
    void StartNewGame();
    void SpawnPlayers();
    void CreateSession();
    void SetPlayersHealth();
    void TouchToStartGame();
    Routine coroCount(float waitTime);
    void AfterCount();
    void OnStickmanDie(CharacterInformation* caller, CharacterInformation* attacker);
    void ShowCallRespawn();
    // The two answers to the continue offer: the player's stickman comes back (full health, five
    // seconds of immortality) and the fight goes on in the same wave; or the match ends.
    void ContinueAfterOffer();
    void DeclineOffer();
    void EndGame();
    Routine coroEndgame();
    Routine coroNextWave();
    // The ids of the catalogue weapons the player owns, in catalogue order.
    static std::vector<int> OwnedWeaponIds();
    // True when a rewarded video can be shown right now; the continue offer needs one.
    bool IsRewardedReady() const;
    // The promotion button and the banner belong to the menu, never to a fight.
    void AllowMenuAdverts(bool allow);

    // --- drops (drops.cpp)
    // Makes catalogue weapon `weaponID` at `position`, into `holder`'s hands when given, else
    // spinning free; null when the catalogue has no such weapon.
    Weapon* SpawnWeapon(int weaponID, CharacterInformation* holder, Vector3 position, bool forcePick, int level);
    Routine coroSpawnWeapon(float delayTime);
    Routine coroSpawnExplodingBox(float delayTime);

    // --- the stage (spawn_map.cpp)
    // Places the session's current stage, whatever `mapID` says.
    void SpawnMap(int mapID);
    // Places the stage template of id `mapID` as playingMap (the one there goes), with its
    // background and a fresh weather; none when no template has that id.
    void PlaceStage(int mapID);
    // Puts a fighter, still on hold, on spawn point `spawn` of the placed stage.
    void PutOnSpawn(CharacterInformation* fighter, int spawn) const;

    // --- for another mode of play on the same arena (versus): the pieces a match is built from.
    // Every piece it makes (weapons, boxes, the stage) the match controller owns and ClearOlds removes.
    // A fighter for slot `slot` (0..3) from the template: the slot's colour, on hold where it is put.
    // Its layer is the caller's to set (SetCharacterLayer, kFirstFighterLayer + slot) once all are made.
    CharacterInformation* MakeFighter(int slot);
    // The timed weapon drops from the top: the routine runs, no drop until OpenDrops.
    void StartDropRoutine();
    // The fight begins: drops start at once, and in some fights exploding boxes fall.
    void OpenDrops();
    // No more drops or boxes.
    void CloseDrops();
    // The menu, the HUD, the control panel and the showcase go, and with them what a match left;
    // no banner or promotion shows. Another mode's screen takes over; LoadMenu(false) comes back.
    void HideForOtherMode();
    void RemoveProjectiles();
    // Spawn points are never higher than this.
    static constexpr float kSpawnCeiling = 2.5f;

    // --- the match's fixed values
    static constexpr int kFighters = 4;
    static constexpr float kReDropTime = 18;
    static constexpr float kFirstBoxAfter = 5;
    static constexpr float kBoxInterval = 1.5f;
    static constexpr float kBoxHeight = 6;
    static constexpr int kBoxZFrom = -10, kBoxZTo = 10;  // whole numbers in [from, to)
    static constexpr int kBoxChancePercent = 15;        // fights with exploding boxes
    static constexpr float kCountStep = 0.75f;          // "3", "2", "1"
    static constexpr float kFightShown = 0.5f;          // "Fight!"
    static constexpr float kTextFade = 0.5f;            // count-down, taunts, clearing
    static constexpr float kWinFade = 2, kLoseFade = 1.5f;
    static constexpr float kRespawnOfferDelay = 0.5f;
    static constexpr float kFallenOutBelow = -10;       // no continue offer below this height
    static constexpr float kSlowMotionScale = 0.5f;
    static constexpr float kSlowMotionStep = 1.0f / 120;
    static constexpr float kNormalStep = 1.0f / 60;
    static constexpr float kSlowMotionSeconds = 1;      // real time
    static constexpr float kStageSwapWait = 0.8f;
    static constexpr float kResultsAfter = 2.5f;
    static constexpr float kPlayerBarScale = 1.15f, kEnemyBarScale = 1.0f;
    static constexpr Color kPlayerBarColor = Color::Bytes(34, 214, 31, 255);
    static constexpr Color kEnemyBarColor = Color::Bytes(218, 55, 53, 255);
    static constexpr float kPlayerDamageReduce = 0.75f;  // the player takes three quarters of a hit
    static constexpr float kHudBarAlpha = 160.0f / 255;
    static constexpr int kGrantedWeaponLevel = 10;      // the trial weapon and the O key's
    static constexpr float kDebugKillDamage = 10000;
    static constexpr float kStageStartZ = -100;         // a new stage slides in from here
    static constexpr int kMenuBackground = 5;
    static constexpr int kTargetFrameRate = 60;
    // The menu's entrance.
    static constexpr float kButtonDrop = 200;
    static constexpr float kButtonRise = 0.5f;
    static constexpr float kFirstMenuPause = 1;
    static constexpr float kButtonGap = 0.1f;

    static constexpr const char* kLevelCaption = "关卡 {0}";
    static constexpr const char* kWinText = "通关！";
    static constexpr const char* kLoseText = "闯关失败~";
    static constexpr const char* kFightText = "Fight!";
    static constexpr const char* kTaunts[] = {"Good!",    "You got'em",  "Get rekt",    "Next! Please",
                                              "Too Easy", "I want more!", "Look at me!", "Master of stickman"};

private:
    // The fighters of slots 1 to 3 (present ones), in order.
    std::vector<CharacterInformation*> Opponents() const;
    // Every present fighter, in slot order.
    std::vector<CharacterInformation*> PresentFighters() const;
    // The computer opponents follow the stored level.
    void KeepOpponentsAtLevel();
    void RemoveCreatedWeapons();
    void RemoveBoxes();
    // Drops the match's death listeners from the fighters it spawned.
    void StopListeningToFighters();
    // Shows a stickman's floating damage number while this is the live controller.
    void ShowDamageNumber(float damage, bool headShot, Vector3 at);
    void StopRoutineIfRunning(RoutineHandle& handle);

    inline static Ref<Game> instance_;
    // The menu buttons' resting places, taken on the first entrance.
    std::vector<std::optional<Vector3>> buttonRest_;
};

}  // namespace rb
