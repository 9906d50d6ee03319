// The --autoplay pilot: it plays the game as a person does, through the screen alone. Each frame,
// before the input system takes the frame's touches, it looks at what the last frame drew (the
// widgets on screen, the arena behind them), decides, and presses with its fingers: touches queued
// into the input system at the centres of the game's own buttons, found by their names. It never
// calls game code to make anything happen, so whatever it reaches, a player can reach.
//
// The screens it knows, by the buttons on them, and what it presses there:
//   tutorial         ButtonNext, ButtonToBattle once its count-down has run out, the battle as a
//                    fight, ButtonFinish (tutorial_pilot.h reads its panels)
//   daily reward     ButtonCollectX2 when a video can be watched, else ButtonCollect
//   main menu        the cross-promotion button once a run when it shows (at its corner, read off
//                    the promotion's state), ButtonShop after a match when it has coins,
//                    ButtonDailyMission while its badge shows, ButtonOptions once a run, else ButtonPlay
//   shop, missions   what economy_pilot.h decides, then ButtonBackShop / ButtonBackMissions
//   options          ButtonCloseOptions
//   weapon choice    one of the ButtonWeapon<id> rows (an owned weapon), then ButtonStart
//   fight            ButtonLeft / ButtonRight held, ButtonJump tapped, ButtonAttack held,
//                    ButtonHeal / ButtonImmortal / ButtonFreeze tapped (fight_pilot.h decides);
//                    unarmed, ButtonBackpack and a ButtonPack<id> when the backpack holds one
//   continue offer   every other offer a continue button (once a match), the others the decline
//                    button when it shows
//   results          every other match ButtonCoinVideo when offered, every fourth ButtonShare;
//                    ButtonReplay, and every third match ButtonMenu
//   a full-screen advert  nothing: fingers up until it closes (the simulated viewer closes it)
// With --mode versus it plays versus instead of quick play: ButtonVersus in the menu, then for each
// person it plays for (--players) a press of that person's device's join key, ButtonVersusStart, the
// rounds with every person's fighter on its own device's keys (versus_pilot.h), and on the winner's
// scoreboard ButtonVersusAgain (every third match ButtonVersusMenu).
// Between fights (the count-down, the wave change, the verdict) it waits with its fingers up. On a
// screen it does not know it waits too; past a while it says so once in the log and presses only
// buttons that close, go back or go on from a pause.
//
// The report's probes, counted from what the screen shows and the store keeps: matches (results
// screens reached), waves (fights begun: "Fight!" shown), wins, losses (the verdict), level and
// coins (stored now; level_start and coins_start when first read), coins_earned (the results'
// totals), player_kills (the results' kill lines), nan_count (non-finite bodies of the fighters),
// adverts_seen and adverts_during_wave (full-screen adverts, and those that opened over a fight);
// rewards_collected, shop_buys, shop_upgrades, outfits_worn, missions_collected and backpack_takes
// (its presses of those buttons); alive_seconds (game time its stickman lived in fights), and for
// the first match of the run first_match_won (1 or 0), first_match_alive_seconds and
// first_match_level (the stored level it was played at), once it is over; results_adverts and
// results_advert_gap_min (the interstitials: adverts over the results it did not ask for, and the
// shortest game time between two of them).
//
// `--autoplay novice` fights as a first-time player instead (novice_pilot.h) and presses nothing a
// newcomer would leave alone: no power-up, no backpack, no continue, no coin video, no share.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "autopilot/arena_view.h"
#include "autopilot/economy_pilot.h"
#include "autopilot/fight_pilot.h"
#include "autopilot/fingers.h"
#include "autopilot/novice_pilot.h"
#include "autopilot/screen_view.h"
#include "autopilot/tutorial_pilot.h"
#include "autopilot/versus_pilot.h"
#include "engine/core/system.h"

namespace rb {

class Autopilot : public EngineSystem {
public:
    enum class Screen {
        Unknown, Tutorial, Menu, Options, WeaponChoice, Fight, MatchHud, Offer, Results, DailyReward, Shop, Missions,
        VersusJoin, VersusRound, VersusScores
    };
    static constexpr std::size_t kScreenCount = 15;

    struct Tally {
        int matches = 0, waves = 0, wins = 0, losses = 0;
        int coinsEarned = 0, playerKills = 0;
        int adverts = 0, advertsDuringWave = 0;  // full-screen adverts seen, and those over a fight
        int offers = 0, shares = 0, promotions = 0;
        std::array<int, kScreenCount> visits{};  // entries into each screen
        long nanCount = 0;
        int levelStart = -1, level = -1, coinsStart = -1, coins = -1;  // -1: not read yet
        double aliveSeconds = 0;       // game time its stickman was alive in fights, every match
        double matchAliveSeconds = 0;  // ... in the match being played
        int firstWon = -1;             // the first match: 1 won, 0 lost, -1 not over yet
        double firstAliveSeconds = -1;
        int firstLevel = -1;           // the stored level it was played at
        int resultsAdverts = 0;        // full-screen adverts over the results it did not ask for
        double lastResultsAdvertAt = -1, resultsAdvertGapMin = -1;  // game time; the shortest gap
    };

    static Autopilot& Get();
    // Joins the frame, once; main() calls it for --autoplay before the facilities start.
    static void Install();

    const char* Name() const override { return "autopilot"; }
    // On only with EngineOptions::autoplay; the seed drives its few random choices.
    void Init(const EngineOptions& o) override;
    void PollInput() override;
    void OnReset() override;

    bool enabled() const { return enabled_; }
    // Plays as a first-time player (novice_pilot.h): declines the continue offer, leaves the coin
    // video and the share alone.
    bool novice() const { return novice_; }
    Screen screen() const { return screen_; }
    const Tally& tally() const { return tally_; }
    long presses() const { return fingers_.presses(); }

    // --- timing, as a person's
    // A new screen is read for a moment before the first press: between these many seconds.
    static constexpr float kReadMin = 0.5f, kReadMax = 1.0f;
    // The results are read longer.
    static constexpr float kResultsRead = 2.0f;
    // A press that changed nothing is tried again after this long.
    static constexpr float kRetryAfter = 2.5f;
    // After choosing a weapon row, this long before pressing start.
    static constexpr float kAfterChoice = 0.6f;
    // Nothing known on screen for this long is worth a line in the log.
    static constexpr float kUnknownPatience = 10;
    // On a screen it does not know, a closing button is pressed at most this often.
    static constexpr float kUnknownPressEvery = 3;
    // Every this many matches the results go to the menu instead of replaying.
    static constexpr int kMenuEvery = 3;
    // The round wins its versus matches are played to, set on the join screen before it starts: a
    // round of four fighters takes about a minute, so with one win a run of a few minutes reaches
    // the winner's scoreboard several times, and the menu between matches.
    static constexpr int kVersusWins = 1;
    // Every this many matches the results are shared (the first match's among them).
    static constexpr int kShareEvery = 4;
    // The store is read every frame (two point reads), so the probes always say what it holds.
    static constexpr float kStoreEvery = 0;
    // Between the backpack's opening and the press of a weapon in it: its row fades in.
    static constexpr float kBackpackGap = 0.4f;

private:
    Screen Recognise() const;
    void Enter(Screen s, float now);
    void Act(float now);
    void Fight(float now);
    void Results(float now, bool entering);
    void Offer(float now);
    // The cross-promotion button, once a run when it shows; true when it was tapped.
    bool TapPromotion(float now);
    void WeaponChoice(float now);
    void Unknown(float now);
    void Versus(float now);
    int ShownWins() const;
    // A settled button tapped with the menu finger, once the screen has been read (or the last
    // press given time to work); true when it was.
    bool TapWhenReady(const char* name, float now);
    // The economy pilot's choice for this screen, tapped when the screen has been read.
    void Economy(const char* (EconomyPilot::*choose)(const ScreenView&), float now);
    void CountWaves();
    void CountNonFinite();
    void ReadStore(float now);
    void Publish() const;

    bool enabled_ = false;
    bool novice_ = false;
    bool inArena_ = false;  // the arena shows the player's stickman this frame
    std::mt19937 rng_;
    ScreenView view_;
    ArenaView arena_;
    FightPilot pilot_;
    NovicePilot novicePilot_;
    EconomyPilot economy_;
    TutorialPilot tutorial_;
    VersusPilot versus_;
    bool versusMode_ = false;
    bool freshRound_ = false;
    int versusMatches_ = 0;  // winners' scoreboards seen
    TutorialPilot::Step tutorialStep_ = TutorialPilot::Step::None;
    Fingers fingers_;
    Tally tally_;
    Screen screen_ = Screen::Unknown;
    float screenSince_ = 0, readPause_ = kReadMin, nextTapAt_ = 0, lastStoreRead_ = -100;
    bool weaponChosen_ = false, unknownLogged_ = false, continuedThisMatch_ = false;
    bool inAdvert_ = false, coinVideoTapped_ = false, shareTapped_ = false, declineThisOffer_ = false;
    bool promotionTapped_ = false;  // once a run
    int walkingOn_ = 0;  // which walking button the walk finger holds: +1 left, -1 right
    std::string centreText_;
};

}  // namespace rb
