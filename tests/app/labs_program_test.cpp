// The game players get (ragbrawl) holds no lab: asked for a development scene it says where that
// scene opens and stops before the first frame; the development program (ragbrawl-labs) opens it.
#include "support/support.h"

namespace rb::test {
namespace {

GameArgs Game(std::vector<std::string> args) {
    GameArgs how;
    how.binary = RAGBRAWL_GAME_BINARY;
    how.args = std::move(args);
    how.args.insert(how.args.end(), {"--assets", Source("assets")});
    return how;
}

TEST(LabsProgram, TheGameSendsALabToTheLabsProgramAndStops) {
    for (const char* lab : {"FightLab", "Smoke", "StickmanLab"}) {
        GameRun r = RunGame(Game({"--seconds", "1", "--scene", lab}));
        EXPECT_EQ(r.exitCode, 2) << lab << "\n" << r.output;
        EXPECT_EQ(r.signal, 0) << lab << "\n" << r.output;
        EXPECT_NE(r.output.find(std::string(lab) + " is a development scene"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("ragbrawl-labs"), std::string::npos) << r.output;
        EXPECT_TRUE(r.report.is_discarded()) << "nothing ran, so nothing is reported\n" << r.output;
    }
}

TEST(LabsProgram, TheGameStillOpensItsOwnScenesAndTheLabsProgramTheLabs) {
    GameRun game = RunGame(Game({"--seconds", "1", "--scene", "Loader"}));
    EXPECT_EQ(game.exitCode, 0) << game.output;
    ASSERT_TRUE(game.report.is_object()) << game.output;
    EXPECT_EQ(game.report["frames"], 60);

    GameArgs how;
    how.args = {"--seconds", "1", "--scene", "FightLab"};
    GameRun labs = RunGame(how);
    EXPECT_EQ(labs.exitCode, 0) << labs.output;
    ASSERT_TRUE(labs.report.is_object()) << labs.output;
    EXPECT_EQ(labs.report["scene"], "FightLab") << labs.output;
}

}  // namespace
}  // namespace rb::test
