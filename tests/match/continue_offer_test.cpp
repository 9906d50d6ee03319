// The continue offer in a real match: the player falls, the fight freezes, and the ten-second
// offer answers with a video, 1000 coins, a decline or its count-down's end.
#include <gtest/gtest.h>

#include <cmath>

#include "control/controller.h"
#include "engine/services/advert_system.h"
#include "match/game.h"
#include "match/ingame_ui.h"
#include "match/watch_video_continue.h"
#include "progress/persisten_data.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "support/scenes.h"
#include "support/store.h"
#include "ui/game_ui.h"

namespace rb::test {
namespace {

// Drives a real quick-play match to the player's fall and reads how the continue offer is
// answered. SetUp leaves a running fight with a rewarded video ready; Fall then opens the offer
// and wraps its decline handler in a counter. From there the tests press buttons or let frames
// pass, and judge the outcome by the panel, the counting flag, the decline count and whether the
// match is ending. Fall has to come before any wait or press that concerns the offer, since the
// times in the tests run from its opening.
class ContinueOffer : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        game = OpenGameplay(1);
        ASSERT_NE(game, nullptr);
        offer = game->watchToContinue.get();
        ASSERT_NE(offer, nullptr);
        // A panel that opens by itself on a first start (the daily reward) would cover the match.
        for (GameUI* ui : FindObjectsOfType<GameUI>())
            if (ui != game->ingameUI.get()) ui->Hide();
        game->AllowComputer = false;
        game->LoadGameplay(Game::GameplayMode::QUICK_PLAY, -1);
        // At most 600 frames, ten seconds at 60 a second, so a fight that does not begin fails the
        // assertion below and does not hang the run.
        for (int i = 0; i < 600 && !game->allowSpawn; ++i) Frames(1);
        ASSERT_TRUE(game->allowSpawn) << "the fight began";
        ASSERT_TRUE(game->IsRewardedReady()) << "the simulated network filled a video during the count-down";
    }
    // Rounding keeps a product that lands just under a whole number from losing a frame: 4.8
    // seconds is 288 frames.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60))); }
    CharacterInformation* Player() const { return game->playerController->info.get(); }
    // The player falls, and the offer opens half a second later; its decline action is counted.
    void Fall() {
        Player()->characterHealth->TakeDamage(10000, game->players[1].get(), false);
        // Thirty frames for the half-second delay and one more, so that the panel is open when it
        // is checked.
        Seconds(0.5f);
        Frames(1);
        ASSERT_TRUE(offer->panel->activeSelf());
        // Copied before the field is overwritten, because the wrapper must still run the real
        // decline. The wrapper counts first and then calls it, so a decline by button and one by
        // the clock are counted alike.
        auto decline = offer->onWatchFailEvent;
        offer->onWatchFailEvent = [this, decline] {
            ++declines;
            decline();
        };
    }
    bool Frozen() const { return Player()->freeze; }

    // Both pointers are taken once in SetUp and reused after a second LoadGameplay in the video
    // test, so they rely on the same objects serving both matches.
    Game* game = nullptr;
    WatchVideoContinue* offer = nullptr;
    int declines = 0;
};

TEST_F(ContinueOffer, TheCountDownShowsTheDeclineAtFiveSecondsAndEndsTheMatchOnceAtZero) {
    Fall();
    EXPECT_EQ(offer->lbTimeCount->text, "9") << "just after opening it reads 9";
    EXPECT_NEAR(offer->sprBar->width, 360, 2);
    EXPECT_FALSE(offer->nothanksbutton->activeSelf());
    EXPECT_TRUE(Frozen());
    // About 5.2 seconds are left here, just above the threshold; the 0.3 seconds that follow bring
    // it to about 4.9, where the label reads 4.
    Seconds(4.8f);
    EXPECT_FALSE(offer->nothanksbutton->activeSelf());
    Seconds(0.3f);
    EXPECT_TRUE(offer->nothanksbutton->activeSelf()) << "five seconds left";
    EXPECT_EQ(offer->lbTimeCount->text, "4");
    Seconds(5);
    EXPECT_EQ(declines, 1);
    EXPECT_FALSE(offer->panel->activeSelf());
    EXPECT_TRUE(game->callingEndGame);
    // Time for a second decline to show itself, and for the results panel to open.
    Seconds(4);
    EXPECT_EQ(declines, 1);
    EXPECT_TRUE(game->ingameUI->panelPostGame->activeSelf());
}

TEST_F(ContinueOffer, DecliningAtFourSecondsEndsTheMatchOnce) {
    Fall();
    Seconds(6);
    ASSERT_TRUE(offer->nothanksbutton->activeSelf());
    PressButton("ButtonNoThanks");
    EXPECT_EQ(declines, 1);
    EXPECT_FALSE(offer->counting);
    EXPECT_FALSE(offer->panel->activeSelf());
    // Twelve seconds in all since the opening, so a count-down that had kept running would have
    // declined again by now.
    Seconds(6);
    EXPECT_EQ(declines, 1);
}

TEST_F(ContinueOffer, PayingExactlyTheThousandCoinsContinuesWithNothingLeft) {
    test::SetBalance(999);
    Fall();
    PressButton("ButtonPayToContinue");
    EXPECT_TRUE(offer->counting) << "short of the price, nothing happens and the count-down goes on";
    EXPECT_EQ(PersistenData::Coin(), 999);
    // The same offer is still open: the refused press at 999 coins must not have used it up.
    test::SetBalance(1000);
    PressButton("ButtonPayToContinue");
    EXPECT_EQ(PersistenData::Coin(), 0);
    EXPECT_FALSE(offer->panel->activeSelf());
    EXPECT_TRUE(Player()->isAlive);
    EXPECT_FALSE(Frozen());
    EXPECT_FALSE(game->callingEndGame);
    // Longer than the whole ten-second offer, so a clock left running after the payment would be
    // caught.
    Seconds(11);
    EXPECT_EQ(declines, 0);
    EXPECT_FALSE(game->callingEndGame) << "the fight goes on in the same wave";
}

TEST_F(ContinueOffer, AVideoWatchedToTheEndContinuesAndOneClosedEarlyEndsTheMatch) {
    struct Case {
        AdViewer viewer;
        bool continues;
    };
    // The watched video comes first because that match goes on; the skipped one ends its match.
    for (Case c : {Case{AdViewer::Watch, true}, Case{AdViewer::Skip, false}}) {
        SCOPED_TRACE(c.continues ? "watched" : "skipped");
        if (!c.continues) {  // a fresh match for the second case
            game->LoadGameplay(Game::GameplayMode::QUICK_PLAY, -1);
            // Waits for the video as well as the fight, since the first case spent the one that
            // was loaded.
            for (int i = 0; i < 600 && !(game->allowSpawn && game->IsRewardedReady()); ++i) Frames(1);
            ASSERT_TRUE(game->allowSpawn && game->IsRewardedReady());
            declines = 0;
        }
        AdvertSystem::Get().SetViewer(c.viewer, true);
        Fall();
        PressButton("ButtonWatchToContinue");
        EXPECT_FALSE(offer->counting) << "the count-down stops while the video plays";
        EXPECT_TRUE(AdvertSystem::Get().showingFullScreen());
        // Outlasts both the video and what was left of the count-down.
        Seconds(12);
        EXPECT_FALSE(AdvertSystem::Get().showingFullScreen());
        EXPECT_FALSE(offer->panel->activeSelf());
        EXPECT_EQ(declines, c.continues ? 0 : 1);
        EXPECT_EQ(Player()->isAlive, c.continues);
        EXPECT_EQ(game->ingameUI->panelPostGame->activeSelf(), !c.continues) << "the results follow a skipped video";
    }
}

TEST_F(ContinueOffer, WithoutAVideoTheWatchButtonLeavesAWayOut) {
    Fall();
    // The one video is spent elsewhere in the meantime, and the next has not loaded yet.
    AdvertSystem& network = AdvertSystem::Get();
    network.SetViewer(AdViewer::Watch, false);
    // Shown directly and not through the offer, so the offer's own clock is not stopped by it.
    RewardedVideo::Instance().Show();
    ASSERT_TRUE(network.showingFullScreen());
    network.PressClose();
    Frames(2);
    ASSERT_FALSE(game->IsRewardedReady());
    PressButton("ButtonWatchToContinue");
    EXPECT_TRUE(offer->counting) << "the count-down goes on";
    // Barely a moment of the ten seconds has gone, so the button is here because of the failed
    // press and not the five-second mark.
    EXPECT_TRUE(offer->nothanksbutton->activeSelf()) << "and the decline is offered at once";
    PressButton("ButtonNoThanks");
    EXPECT_EQ(declines, 1);
}

TEST_F(ContinueOffer, ADeathBehindTheResultsOffersNothing) {
    // The level won: the results show over the arena, where the player's stickman still stands.
    game->gameSession->SetCurrentLevelPoint(game->gameSession->GetLevelTarget());
    // Indices 1 to 3 are the opponents. The points are set to the target beforehand, so the level
    // is already reached when the last of them falls.
    for (int i = 1; i < 4; ++i) game->players[static_cast<std::size_t>(i)]->characterHealth->TakeDamage(10000, Player(), false);
    for (int i = 0; i < 600 && !game->ingameUI->panelPostGame->activeSelf(); ++i) Frames(1);
    ASSERT_TRUE(game->ingameUI->panelPostGame->activeSelf());
    Player()->characterHealth->TakeDamage(10000, nullptr, false);
    // Four times the half second after which a fall in a running fight opens the offer.
    Seconds(2);
    EXPECT_FALSE(offer->panel->activeSelf());
    EXPECT_FALSE(Frozen());
}

}  // namespace
}  // namespace rb::test
