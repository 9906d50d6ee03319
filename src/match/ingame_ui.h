// The screen of a match, three panels that replace one another: the pre-game weapon choice, the
// in-play HUD (health and level bars, captions, one bar and name per fighter, power-up stock, the
// big centre text) and the results with the coin reward. The match controller drives it.
//
// The results offer a rewarded video that multiplies the coins (when one is ready), a shared
// screenshot and, until the player has rated the game, a rating prompt. The free weapon trial has
// no way to be granted yet, so its button stays hidden.
#pragma once

#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/render.h"
#include "platform/widgets.h"
#include "ui/game_ui.h"

namespace rb {

class CharacterInformation;
class Controller;
class Game;
class SelectWeaponEntry;
class Weapon;

// The coins of one results screen, line by line.
struct MatchCoins {
    int level = 0;
    int kills = 0;
    int damage = 0;
    int headShots = 0;
    int total() const {
        const long long sum = static_cast<long long>(level) + kills + damage + headShots;
        return sum > 2147483647LL ? 2147483647 : static_cast<int>(sum);
    }
    bool operator==(const MatchCoins&) const = default;
};

class IngameUI : public GameUI {
    RB_TYPE(IngameUI)
public:
    // Scene fields
    Ref<Game> game;
    Ref<GameObject> panelPregame;
    Ref<GameObject> panelInplay;
    Ref<GameObject> panelPostGame;
    Ref<GameObject> panelSelectWeapon;
    Ref<GameObject> x2CoinButton;
    Ref<UILabel> lbCLevel;
    Ref<UILabel> lbTime;     // carries a TweenAlpha (fade) and a TweenScale (pop)
    Ref<UILabel> lbNLevel;
    Ref<UILabel> lbOutfit;
    Ref<UIScrollView> scrView;
    Ref<UIGrid> grid;
    Ref<SelectWeaponEntry> selectWeaponTemplate;
    Ref<TweenScale> selectWeaponTweener;
    std::vector<Ref<UITweener>> tweenItems;
    Ref<UISprite> sprLevelProgress;
    Ref<UISprite> sprHealth;
    Ref<UILabel> lbMissionLevel, lbMissionKill, lbMissionDamage, lbMissionHeadshot;
    Ref<UILabel> lbLevelCoin, lbKillCoin, lbDamageCoin, lbHeadShotCoin;
    Ref<UILabel> lbWinOrLose;
    Ref<UILabel> lbTotalCoin;
    Ref<UILabel> lbCoinVideo;
    Ref<UILabel> lbGetMulti;
    Ref<UIGrid> gridBtn;
    Ref<GameObject> RateDialog;
    std::vector<Ref<ParticleSystem>> particles;
    Ref<UISprite> sprWeapon;
    std::vector<Ref<UISprite>> sprHealthBar;   // one per fighter slot, tinted by the match
    std::vector<Ref<UILabel>> lbName;          // one per fighter slot, tinted by the match
    std::vector<Ref<GameObject>> deadMark;     // one per fighter slot, shown while it is down
    std::vector<Ref<UILabel>> lbPowerUpCount;  // the three power-ups in catalogue order
    Ref<UIGrid> gridPowerUps;

    // Runtime state
    int currentCoinEarned = 0;
    int currentMultiplier = 0;
    Ref<Weapon> showingFreeWeapon;
    std::vector<Ref<SelectWeaponEntry>> currentListing;

    // --- called by the match controller
    // The run's "hud_screen" probe follows the panels: 0 hidden, 1 the weapon choice, 2 the fight,
    // 3 the results.
    static constexpr const char* kScreenProbe = "hud_screen";
    void Hide() override;
    void ShowPreGame();
    void ShowInplay();
    void ShowPostGame(int level, bool win);
    // The centre text pops in and fades over `duration` seconds; the empty text clears it.
    void ShowTime(std::string text, float duration);
    // "关卡 " + (level + 1), the next level's number, the outfit's name.
    void ShowPlayingInfo(int level, std::string outfitName);
    // Listener of the player's CharacterHealth::OnHealthChange.
    void ShowHealthUI(float current, float max);
    void ShowProgress(float amount, float total);
    // "x" + stock for each power-up with stock, else nothing. Also runs on the player
    // controller's OnPowerUpCountChange, which this panel listens to.
    void ShowPowerUpCount();
    // The scoreboard: each slot's bar filled to its fighter's health, and a fallen fighter's tag
    // dimmed and struck. Runs every frame while the fight is shown.
    void ShowScoreboard();

    // --- bound to buttons
    void StartPlayGame();
    // Draws the weapon a trial would give and shows its picture.
    void ShowTryFreeWeapon();
    // The trial itself: the drawn weapon at level 10 for this match start only.
    void TryFreeWeaponAndStart();
    void Replay();
    void ToMenu();
    // The results' three offers: coins multiplied by a rewarded video, a shared screenshot, a rating.
    void GetMoreCoinEndgame();
    void ShareGame();
    void RateNow();
    void CloseRateDialog();  // "later": the prompt comes back with the next results

    // --- the parts, also for tests
    void ShowSelectWeapon();
    // Builds the weapon rows; false (and no rows) when the player owns no weapon.
    bool LoadOwnedWeaponList();
    void ResetPositionList();
    void ClearList();
    void UseWeapon(int weaponID);
    // The results for the player's stickman: lines, verdict, coins credited, multiplier offer.
    void ShowGameStats(const CharacterInformation& info, int level, bool win);
    // The coin reward of a match at `level` with the player's tallies.
    static MatchCoins CoinsFor(int level, bool win, int kills, float damage, int headShots);
    // The completion of the multiplier video: the multiple on top of what was credited.
    void AddVideoCoins();
    Routine ShowFirework();

    // 1 once the player went to rate the game.
    static int PlayerRate();
    static void SetPlayerRate(int rate);

    // Without a `game` link in the scene data, the scene's match controller; then the power-up
    // counts follow its player controller.
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Results-screen tuning.
    static constexpr int kLevelCoinsPerLevel = 18;
    static constexpr int kCoinsPerKill = 75;
    static constexpr float kCoinsPerDamage = 0.3f;
    static constexpr int kCoinsPerHeadShot = 15;
    static constexpr float kLevelCoinGrowth = 1.01f;  // per level, compounding
    static constexpr float kLostShare = 0.5f;          // a lost match earns half the tally coins
    static constexpr int kMinMultiplier = 4, kMaxMultiplier = 10;
    static constexpr Color kWinColor = Color::Bytes(255, 234, 0, 255);
    static constexpr Color kLoseColor = Color::Bytes(200, 200, 200, 255);
    static constexpr float kLostLevelAlpha = 0.5f;
    // The list settles for a moment before it scrolls back to its start.
    static constexpr float kResetListDelay = 0.05f;
    // Fireworks: a beat before the first, then one after another.
    static constexpr float kFireworkDelay = 0.5f;
    static constexpr float kFireworkGap = 0.75f;
    static constexpr float kFireworkDepth = -200;
    // A fallen fighter's tag stays readable but steps back.
    static constexpr float kDeadTagAlpha = 0.4f;

private:
    void ShowPanels(bool pregame, bool inplay, bool postGame);
    void ListenToPowerUps(bool on);
    RoutineHandle coroFirework_;
    Ref<Controller> powerUpSource_;  // the controller whose OnPowerUpCountChange this listens to
};

}  // namespace rb
