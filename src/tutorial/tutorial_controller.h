// The guided first battle, the "Tutorial" scene that the loader opens while the stored tutorial flag
// is not set. Four stickmen stand still on the tutorial stage: the player's, tougher than usual,
// and three computer opponents. A first instruction panel, then a second on which hints pop up one
// after another while a five-second count-down runs on the battle button; the button hands every
// stickman a random weapon and lets the free-for-all begin. When the player's stickman falls, or
// only one stickman is left standing, the battle ends a second later: 500 coins, the analytics
// event, the end panel, whose button goes back through "Loader" into the main game.
//
// The flag is stored as the scene starts, so a player who leaves during the tutorial starts in the
// main game next time. The scene's controls call ShowSecondPanel, ToBattle and CompleteTutorial.
#pragma once

#include <vector>

#include "control/fighter_roster.h"
#include "platform/core.h"
#include "platform/render.h"
#include "platform/widgets.h"

namespace rb {

class CharacterInformation;
class Controller;
class Map;
class ShowDamage;
class Weapon;

// The tutorial's states, in the order a player meets them.
enum class TutorialStep : int { First, Second, Battle, End };

class TutorialController : public FighterRoster {
    RB_TYPE(TutorialController)
public:
    // The controller of the loaded tutorial, or null.
    static TutorialController* instance() { return instance_.get(); }

    // Scene fields
    Ref<GameObject> panelStart;    // shown from the start until the battle ends
    Ref<GameObject> panelFirst;    // the first instruction panel
    Ref<GameObject> panelSecond;   // the second, with the hints and the battle button
    Ref<GameObject> panelPost;     // the end panel
    Ref<GameObject> endWon;        // its words when the player's stickman stands at the end
    Ref<GameObject> endLost;       // ... and when it fell
    Ref<TweenPosition> dialogPanel;   // the dialog box: playing it slides the box in
    Ref<TweenScale> dialogEndScore;   // the end-of-battle dialog: playing it grows it in
    Ref<Controller> playerController;  // its object (the touch controls) is hidden until the second panel
    Ref<UISprite> toBattleButton;  // the battle button's picture; its object carries the hit area
    Ref<UILabel> lbToBattle;       // the battle button's text
    std::vector<Ref<GameObject>> HintToShow;  // each with a scale tween, shown in this order

    // Runtime state
    std::vector<Ref<CharacterInformation>> players;  // the four stickmen; 0 is the player's

    // Scene fields
    Ref<CharacterInformation> playerTemplate;
    Ref<Map> tutorialMap;             // spawn points 0 to 3 are used
    std::vector<Color> playerColors;  // colour of stickman i
    Ref<ShowDamage> damageDisplay;    // floating numbers while no match controller exists

    int AlivePlayers() const;
    TutorialStep step() const { return step_; }

    // --- FighterRoster: the tutorial's four stickmen
    FightKind fightKind() const override { return FightKind::Tutorial; }
    const std::vector<Ref<CharacterInformation>>& Fighters() const override { return players; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Shows a stickman's floating damage number while this is the live tutorial and no match
    // controller lives.
    void ShowDamageNumber(float damage, bool headShot, Vector3 at);

    void StartTutorial();
    void SpawnStickmans();
    // Catalogue weapon `weaponID` at `position`, into `holder`'s hands when given, else spinning
    // free; null when the catalogue has no such weapon.
    Weapon* SpawnWeapon(int weaponID, CharacterInformation* holder, Vector3 position, bool forcePick, int level);
    void OnStickmanDie(CharacterInformation* caller, CharacterInformation* attacker);
    void ShowDialog();
    // The scene's controls. Each acts only in its own state, so a second press (or a press on a
    // control that is not up) changes nothing.
    void ShowSecondPanel();
    void ToBattle();
    void CompleteTutorial();
    // Scheduled by name a second after the deciding death; credits the coins once.
    void EndBattle();
    Routine ShowHint();
    Routine coroShowButton();
    // Holds the stickmen still where they stand, once they have found their feet.
    Routine HoldStill();

    static constexpr int kTargetFrameRate = 60;
    static constexpr int kFighters = 4;
    static constexpr float kDialogAfter = 0.5f;   // the first panel's dialog slides in this late
    static constexpr float kFindFeet = 0.6f;      // the stickmen stand free this long before they are held
    static constexpr float kHintGap = 0.4f;
    static constexpr int kCountDownSeconds = 5;
    static constexpr float kEndAfter = 1;         // the battle ends this long after the deciding death
    static constexpr int kRewardCoins = 500;
    static constexpr int kPlayerWeaponLevel = 4, kOpponentWeaponLevel = 0;
    // The player's stickman is tougher: more health, and it takes three quarters of a hit.
    static constexpr float kPlayerHealth = 500, kOpponentHealth = 200;
    static constexpr float kPlayerDamageReduce = 0.75f;
    static constexpr float kPlayerBarScale = 1.0f, kOpponentBarScale = 0.75f;
    static constexpr Color kPlayerBarColor = Color::Bytes(34, 214, 31, 255);
    static constexpr Color kOpponentBarColor = Color::Bytes(218, 55, 53, 255);
    // The battle button's pictures and texts.
    static constexpr const char* kWaitingSprite = "bt_free_video";
    static constexpr const char* kReadySprite = "back";
    static constexpr const char* kCountDownText = "继续... {0}";
    static constexpr const char* kReadyText = "对决";
    static constexpr const char* kLoaderScene = "Loader";

private:
    void SetBattleButton(bool pressable);
    void Show(const Ref<GameObject>& object, bool on);

    inline static Ref<TutorialController> instance_;
    TutorialStep step_ = TutorialStep::First;
    bool endScheduled_ = false;  // the deciding death has been seen
    bool leaving_ = false;       // the end panel's button was pressed
    RoutineHandle hintCoro_, buttonCoro_, holdCoro_;
};

}  // namespace rb
