// Versus on the real "Gameplay" scene: the join screen seats each device once, each person's device
// drives that person's stickman and no other (keyboard halves, pads, touch halves), a round goes to
// the last one standing and the match to the first to the rounds asked for, nothing is stored, and a
// recorded versus run replays to the same round results.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input_system.h"
#include "match/game.h"
#include "match/map.h"
#include "match/quickplay_mode.h"
#include "menu/menu_ui.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "progress/persisten_data.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "support/scenes.h"
#include "support/store.h"
#include "versus/versus_lobby.h"
#include "versus/versus_match.h"

namespace rb::test {
namespace {

constexpr int kFps = 60;

class Versus : public StoreTest {
protected:
    // Has to come first in each test, as it fills the three pointers the other helpers use. A
    // failed ASSERT leaves this helper but not the test that called it.
    void Open() {
        game = test::OpenGameplay(1);
        ASSERT_NE(game, nullptr);
        // The argument true asks for inactive objects too, since the versus screens need not be
        // showing when the scene opens.
        lobby = FindObjectOfType<VersusLobby>(true);
        match = FindObjectOfType<VersusMatch>(true);
        ASSERT_NE(lobby, nullptr);
        ASSERT_NE(match, nullptr);
        Frames(2 * kFps);  // the menu's buttons rise
        PressButton("ButtonVersus");
        ASSERT_TRUE(lobby->Panel->activeSelf());
    }
    // Lines of an input script, each `frames` after now ("key tap f", "pad 1 key down pad_a", ...).
    void Script(const std::vector<std::pair<int, std::string>>& lines) {
        std::string text;
        // The script counts frames from the start of the run, so the current count is added.
        // Loaded at frame 130, {20, "key tap k"} becomes "frame 150 key tap k".
        for (const auto& [after, line] : lines) text += "frame " + std::to_string(Time::frameCount() + after) + " " + line + "\n";
        std::string error;
        ASSERT_TRUE(InputSystem::Get().LoadScript(text, "versus.input", &error)) << error;
    }
    // Gives null for a slot without a fighter, so test a slot that may be empty before passing it
    // to Along.
    CharacterInformation* Fighter(int slot) const { return match->fighters[static_cast<std::size_t>(slot)].get(); }
    // Left and right steering moves a stickman along the z axis of its main body.
    float Along(int slot) const { return Fighter(slot)->mainRig->position().z; }
    // Two people seated, free slots empty; the round's fight begun.
    void StartTwo() {
        // The button is a toggle. Pressing it while the computers are already off would switch
        // them on and fill slots 2 and 3.
        if (lobby->fillWithComputers) PressButton("ButtonVersusFill");
        PressButton("ButtonVersusStart");
        ASSERT_TRUE(Until([&] { return match->roundLive; }, 10));
        ASSERT_NE(Fighter(0), nullptr);
        ASSERT_NE(Fighter(1), nullptr);
        EXPECT_EQ(Fighter(2), nullptr);
        EXPECT_EQ(Fighter(3), nullptr);
        Frames(kFps);  // they land from their spawn points
    }
    // Runs `lines` (slot 1's device walking one way, then the other) and says how far each of the
    // two stickmen got from where it stood.
    std::pair<float, float> Walk(const std::vector<std::pair<int, std::string>>& lines, int frames) {
        const float from0 = Along(0), from1 = Along(1);
        float far0 = 0, far1 = 0;
        Script(lines);
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            // The farthest point is kept, not the last one: walking out and back can end close to
            // where it began.
            far0 = std::max(far0, std::fabs(Along(0) - from0));
            far1 = std::max(far1, std::fabs(Along(1) - from1));
        }
        return {far0, far1};
    }

    // Set by Open and not owned here; they point into the scene it loaded.
    Game* game = nullptr;
    VersusLobby* lobby = nullptr;
    VersusMatch* match = nullptr;
};

// How far a stickman nobody steers may sway where it stands, and how far two walks of two seconds
// each way get at least (a ledge or a wall may stop one of them).
constexpr float kStandsStill = 0.1f, kWalked = 0.3f;

TEST_F(Versus, TheSecondKeyboardHalfMovesStickmanOneAndNotStickmanZero) {
    Open();
    // People are seated in the order they join, so the gap between the taps puts f's keyboard half
    // in seat 0 and k's in seat 1.
    Script({{1, "key tap f"}, {20, "key tap k"}});
    Frames(30);
    EXPECT_EQ(lobby->seats[0].device, SeatDevice::KeyboardLeft);
    EXPECT_EQ(lobby->seats[1].device, SeatDevice::KeyboardRight);
    StartTwo();
    // Right is held from frame 1 to 120 and left from 121 to 240, two seconds each at 60 frames a
    // second. Running 250 frames takes in the last key's release.
    auto [zero, one] = Walk({{1, "key down right"}, {120, "key up right"}, {121, "key down left"}, {240, "key up left"}}, 250);
    EXPECT_GT(one, kWalked);
    EXPECT_LT(zero, kStandsStill);
    // The first half's keys move stickman 0 and not stickman 1.
    std::tie(zero, one) = Walk({{1, "key down d"}, {120, "key up d"}, {121, "key down a"}, {240, "key up a"}}, 250);
    EXPECT_GT(zero, kWalked);
}

TEST_F(Versus, TheSecondPadsButtonsMoveStickmanOneAndNotStickmanZero) {
    Open();
    // Pad 1 presses two different buttons, so the seat has to be tied to the pad and not to the
    // button that joined.
    Script({{1, "pad 0 key tap pad_a"}, {20, "pad 1 key tap pad_a"}, {40, "pad 1 key tap pad_x"}});
    Frames(50);
    EXPECT_EQ(lobby->seats[0].device, SeatDevice::Pad);
    EXPECT_EQ(lobby->seats[0].pad, 0);
    EXPECT_EQ(lobby->seats[1].pad, 1);
    EXPECT_EQ(lobby->seats[2].kind, SeatKind::Empty) << "a second press of the same pad takes no second seat";
    StartTwo();
    // Right comes from the pad's direction button and left from its stick, which covers both ways
    // of steering.
    auto [zero, one] = Walk({{1, "pad 1 key down pad_right"}, {120, "pad 1 key up pad_right"},
                             {121, "pad 1 key down stick_left"}, {240, "pad 1 key up stick_left"}}, 250);
    EXPECT_GT(one, kWalked);
    EXPECT_LT(zero, kStandsStill);
}

TEST_F(Versus, TwoPeopleOnOneTouchScreenEachWalkWithTheirOwnHalf) {
    Open();
    PressButton("ButtonJoinTouchLeft");
    PressButton("ButtonJoinTouchRight");
    // The right half is pressed a second time on purpose: seat 2 must stay empty.
    PressButton("ButtonJoinTouchRight");
    EXPECT_EQ(lobby->seats[0].device, SeatDevice::TouchLeft);
    EXPECT_EQ(lobby->seats[1].device, SeatDevice::TouchRight);
    EXPECT_EQ(lobby->seats[2].kind, SeatKind::Empty);
    StartTwo();
    std::string error;
    // These script lines give their time in seconds from the start of the run, so the current
    // unscaled time is added to each.
    const double now = Time::unscaledTime();
    ASSERT_TRUE(InputSystem::Get().LoadScript(std::to_string(now + 0.02) + " button hold ButtonTouch1Right 2\n" +
                                                  std::to_string(now + 2.1) + " button hold ButtonTouch1Left 2\n",
                                              "touch.input", &error))
        << error;
    const float from0 = Along(0), from1 = Along(1);
    float far0 = 0, far1 = 0;
    // Walk builds frame-numbered lines, so the timed holds get the same measurement here. The
    // second hold ends 4.1 seconds after now, and 250 frames last about 4.17.
    for (int i = 0; i < 250; ++i) {
        Frames(1);
        far0 = std::max(far0, std::fabs(Along(0) - from0));
        far1 = std::max(far1, std::fabs(Along(1) - from1));
    }
    EXPECT_GT(far1, kWalked);
    EXPECT_LT(far0, kStandsStill);
}

TEST_F(Versus, TheLobbyStartsTwoToFourFightersWithAtLeastOnePerson) {
    Open();
    EXPECT_FALSE(lobby->CanStart()) << "nobody has joined";
    Script({{1, "key tap r"}});
    Frames(3);
    EXPECT_TRUE(lobby->CanStart()) << "one person and three computer opponents";
    PressButton("ButtonVersusFill");
    // With the computers switched off, one fighter is left, which is below the minimum of two.
    EXPECT_FALSE(lobby->CanStart()) << "one person alone";
    EXPECT_FALSE(lobby->btnStart->isEnabled());
    // With r's person already in seat 0, key o and pads 2 and 3 take seats 1 to 3. Pad 4 then
    // finds no seat free.
    Script({{1, "key tap o"}, {3, "pad 2 key tap pad_start"}, {5, "pad 3 key tap pad_a"}, {7, "pad 4 key tap pad_a"}});
    Frames(10);
    EXPECT_TRUE(lobby->CanStart());
    EXPECT_EQ(lobby->seats[3].pad, 3) << "four seats; the fifth person waits";
    PressButton("ButtonVersusClear");
    EXPECT_EQ(lobby->seats[0].kind, SeatKind::Empty);
}

TEST_F(Versus, TheLastStandingTakesTheRoundAndTheFirstToTheWinsTheMatchAndNothingIsStored) {
    // Read before the scene opens, so the comparison at the end spans the whole match.
    const int coins = PersistenData::Coin();
    const int level = QuickplayMode::Level();
    Open();
    Script({{1, "key tap f"}, {3, "key tap k"}});
    Frames(5);
    for (int i = 0; i < 3; ++i) PressButton("ButtonFewerWins");
    EXPECT_EQ(lobby->winsToTake, 2);
    StartTwo();
    // Far more damage than a stickman can survive, so the round is decided at once and one frame
    // is enough to see it.
    Fighter(1)->characterHealth->TakeDamage(100000, Fighter(0), false);
    Frames(1);
    EXPECT_FALSE(match->roundLive);
    EXPECT_EQ(match->wins[0], 1);
    ASSERT_TRUE(Until([&] { return match->scorePanel->activeSelf(); }, 5));
    EXPECT_FALSE(match->winnerButtons->activeSelf()) << "one round is not the match";
    ASSERT_TRUE(Until([&] { return match->roundLive; }, 15)) << "the next round";
    EXPECT_EQ(match->round, 2);
    Fighter(0)->characterHealth->TakeDamage(100000, Fighter(1), false);
    Frames(1);
    EXPECT_EQ(match->wins[1], 1);
    // Each has one win now, so a match that needs two has to go on to a third round.
    EXPECT_FALSE(match->matchOver);
    ASSERT_TRUE(Until([&] { return match->roundLive; }, 15));
    // No fighter is named as the source of this blow, yet the round still goes to slot 0: the one
    // left standing wins it, whoever struck.
    Fighter(1)->characterHealth->TakeDamage(100000, nullptr, false);
    Frames(1);
    EXPECT_TRUE(match->matchOver);
    ASSERT_TRUE(Until([&] { return match->winnerButtons->activeSelf(); }, 5));
    // The title counts people from 1, so slot 0 is shown as 玩家 1.
    EXPECT_EQ(match->lbScoreTitle->text, "玩家 1 获胜！");
    EXPECT_EQ(PersistenData::Coin(), coins);
    EXPECT_EQ(QuickplayMode::Level(), level);
    Frames(kFps);
    PressButton("ButtonVersusAgain");
    EXPECT_TRUE(lobby->Panel->activeSelf());
    EXPECT_EQ(lobby->seats[1].device, SeatDevice::KeyboardRight) << "the people stay seated";
    // Returning to the lobby clears the fighters but keeps the seats.
    EXPECT_EQ(Fighter(0), nullptr);
    EXPECT_FALSE(game->playingMap);
    PressButton("ButtonVersusBack");
    EXPECT_TRUE(game->menuUI->Panel->activeSelf());
}

TEST(VersusRun, ARecordedVersusRunReplaysToTheSameRoundResults) {
    TempDir dir;
    const std::string script = dir / "versus.input";
    GameRun recorded = RunGame({"--autoplay", "--mode", "versus", "--players", "2", "--seconds", "240", "--seed", "3",
                                "--record", script});
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    const nlohmann::json& a = recorded.report["probes"];
    // Needs at least two finished rounds, or the comparison below could pass with little to
    // compare.
    ASSERT_GE(a.value("versus_rounds", 0.0), 2.0) << recorded.output;
    EXPECT_NE(ReadFile(script).find("--mode versus --players 2"), std::string::npos);
    // The mode and the number of players are not passed again, because the recording carries them.
    // The seed is passed, and must be the same as in the recorded run.
    GameRun replayed = RunGame({"--input", script, "--seconds", "240", "--seed", "3"});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    const nlohmann::json& b = replayed.report["probes"];
    // The two defaults differ, -1 and -2, so a probe that both reports lack fails instead of
    // matching.
    for (const char* probe : {"versus_rounds", "versus_draws", "versus_matches", "versus_wins_0", "versus_wins_1",
                              "versus_wins_2", "versus_wins_3"})
        EXPECT_EQ(a.value(probe, -1.0), b.value(probe, -2.0)) << probe;
}

}  // namespace
}  // namespace rb::test
