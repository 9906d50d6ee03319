// A versus match on one screen: two to four fighters, people and computer opponents, play rounds
// on random stages with the hazards and weapon drops of quick play; the last one standing takes
// the round, a scoreboard shows between rounds, and the first to the lobby's number of round wins
// takes the match. Nothing is stored: no coins, missions, level or advert come of it.
//
// The arena's pieces come from the match controller (Game): the fighter template and slot colours
// (MakeFighter), the stages (PlaceStage, PutOnSpawn), the weapon drops and exploding boxes
// (StartDropRoutine, OpenDrops, CloseDrops); whatever of them is left the match controller's
// ClearOlds removes. The fighters are this component's own.
//
// Each person's fighter has a Controller of its own: one per seat for keyboard halves and pads
// (driven from the device's keys each frame), one per touch half (driven by that half's buttons).
//
// Probes: versus_rounds (rounds decided, draws among them), versus_draws, versus_wins_<slot>,
// versus_matches (matches won by someone), versus_fighting (1 while a round's fight is on) and
// versus_travel_<slot> (how far that slot's fighter has moved along the arena in fights, all run).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "control/fighter_roster.h"
#include "platform/core.h"
#include "platform/widgets.h"
#include "versus/versus_seat.h"

namespace rb {

class CharacterInformation;
class Controller;
class Game;
class GameUI;

class VersusMatch : public FighterRoster {
    RB_TYPE(VersusMatch)
public:
    // Scene fields
    Ref<Game> game;                                // the arena's pieces; else the scene's match controller
    Ref<GameUI> lobby;                             // the join screen, for "play again"
    std::vector<Ref<Controller>> seatControllers;  // one per slot: keyboard halves and pads
    std::vector<Ref<Controller>> touchControllers; // the left and the right touch half, each with its buttons
    Ref<GameObject> hudPanel;                      // the round's captions
    std::vector<Ref<GameObject>> hudSeats;         // one caption per slot: name and wins
    std::vector<Ref<UILabel>> lbHudNames, lbHudWins;
    Ref<UILabel> lbRound, lbCentre;
    Ref<GameObject> scorePanel;                    // the scoreboard, between rounds and at the end
    Ref<UILabel> lbScoreTitle, lbScoreNote;
    std::vector<Ref<GameObject>> scoreRows;
    std::vector<Ref<UILabel>> lbScoreNames, lbScoreWins;
    std::vector<Ref<UISprite>> sprScoreColors;
    Ref<GameObject> winnerButtons;                 // again / menu, shown with the match's winner
    // Tuning
    float fighterHealth = 100;   // every fighter alike, whatever the quick-play level
    int computerLevel = 3;       // the computer opponents' aim, as at this quick-play level
    float roundSeconds = 90;     // past this the healthiest fighter takes the round
    float roundEndPause = 1.5f;  // the last one standing is seen standing
    float scoreSeconds = 3;      // the scoreboard between rounds

    // Runtime state
    VersusSeats seats;
    std::array<int, kVersusSeats> wins{};
    int winsToTake = 5;
    int round = 0;     // rounds begun
    int decided = 0;   // rounds decided (draws too), for the probe
    int draws = 0;
    int matchesWon = 0;
    bool roundLive = false;  // fighting: a death may end the round
    bool matchOver = false;
    int lastWinner = -1;     // the slot that took the last round, -1 for a draw
    std::vector<Ref<CharacterInformation>> fighters;  // four slots; empty ones stay null

    // --- FighterRoster
    FightKind fightKind() const override { return FightKind::Versus; }
    const std::vector<Ref<CharacterInformation>>& Fighters() const override { return fighters; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The lobby starts a match with these seats (two fighters or more) and this many wins to take.
    void Begin(const VersusSeats& chosen, int toTake);
    // The winner's buttons.
    void PlayAgain();
    void ToMenu();
    // Ends what runs and removes the fighters; the arena's pieces stay for the match controller.
    void Stop();

    // The controller of a person's seat (its touch half's, or its slot's), or null.
    Controller* ControllerOf(int slot) const;
    int FightersStanding() const;

    // The texts of the rounds, as the tables in assets/text/ know them ({0}: a round, a player's
    // number counted from 1, the wins that take the match).
    static constexpr const char* kRoundText = "第 {0} 回合";
    static constexpr const char* kTakesRound = "玩家 {0} 赢得本回合";
    static constexpr const char* kDrawText = "平局";
    static constexpr const char* kWinsMatch = "玩家 {0} 获胜！";
    static constexpr const char* kFirstTo = "先赢 {0} 回合者获胜";
    static constexpr const char* kFirstToThenNext = "先赢 {0} 回合者获胜  下一回合…";
    // A score row: a player's name ({0}, its number) and its device ({1}).
    static constexpr const char* kScoreRow = "玩家 {0}  {1}";
    // The count-down's pace and a fallen fighter's caption.
    static constexpr float kCountStep = 0.75f;   // "3", "2", "1", as quick play counts
    static constexpr float kFightShown = 0.5f;
    static constexpr Color kDimmed = Color(1, 1, 1, 0.35f);  // a fallen fighter's caption

private:
    Game* Arena() const;
    Routine coroRound();
    Routine coroRoundEnd();
    void SetUpRound();
    void OnStickmanDie(CharacterInformation* caller, CharacterInformation* attacker);
    void EndRound(int winner);
    void ShowHud();
    void ShowScores(bool final);
    void HideScreens();
    void HideControllers();
    void RemoveFighters();
    void Publish() const;
    RoutineHandle roundCoro_, endCoro_;
    std::array<int, kVersusSeats> totalWins_{};  // rounds each slot took this run, for the probes
    std::array<double, kVersusSeats> travel_{};  // versus_travel_<slot>
    std::array<float, kVersusSeats> lastAlong_{};
    void MeasureTravel();
    float roundClock_ = 0;  // seconds of fight in this round
};

}  // namespace rb
