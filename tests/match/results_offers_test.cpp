// The results' offers on the real match screen: the coin multiplier's video, the rating prompt,
// the share button (one picture file, overwritten), and the kills reported to analytics.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "control/controller.h"
#include "engine/core/app_state.h"
#include "engine/services/advert_system.h"
#include "engine/services/analytics_service.h"
#include "engine/services/share_service.h"
#include "match/game.h"
#include "match/ingame_ui.h"
#include "platform/share.h"
#include "progress/persisten_data.h"
#include "services/zuso.h"
#include "stickman/character_information.h"
#include "support/scenes.h"
#include "support/store.h"
#include "ui/game_ui.h"

namespace rb::test {
namespace {

// Brings a match to the point where the fight is on and a rewarded video is ready, then opens the
// results directly and presses their buttons. The kills are written into the player's record, not
// fought for, so each test picks its own count. After a wait in frames, the tests read the coins,
// the dialog, the analytics file or the picture folders. The folders in AppState are shared state:
// they are set before the scene opens and reset in the teardown.
class ResultsOffers : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Nothing of a test reaches the user's own folders.
        AppState::Get().cacheDir = cache.path;
        // Kept for the teardown, which puts the old data folder back, while the cache folder is
        // simply cleared.
        savedDataDir_ = AppState::Get().dataDir;
        AppState::Get().dataDir = dir.path;
        // The last argument lets the call replace a HOME that is already set. The sharing test
        // looks in this folder to see that no Pictures folder was made.
        setenv("HOME", home.path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        AnalyticsService::Open(dir.path);
        game = OpenGameplay(1);
        ASSERT_NE(game, nullptr);
        hud = game->ingameUI.get();
        for (GameUI* ui : FindObjectsOfType<GameUI>())
            if (ui != hud) ui->Hide();
        game->AllowComputer = false;
        game->LoadGameplay(Game::GameplayMode::QUICK_PLAY, -1);
        // Waits up to 600 frames, ten seconds, for both conditions together; the assertion after
        // it tells success from a timeout.
        for (int i = 0; i < 600 && !(game->allowSpawn && game->IsRewardedReady()); ++i) Frames(1);
        ASSERT_TRUE(game->allowSpawn && game->IsRewardedReady());
    }
    void TearDown() override {
        AnalyticsService::Close();
        AppState::Get().cacheDir.clear();
        AppState::Get().dataDir = savedDataDir_;
        StoreTest::TearDown();
    }
    std::string savedDataDir_;
    // Damage is fixed, so the kills are the only input that differs between tests. The 30 frames
    // give the panel half a second before a button is pressed.
    void Results(int kills) {
        CharacterInformation* player = game->playerController->info.get();
        player->kills = kills;
        player->damage = 100;
        hud->ShowPostGame(0, true);
        Frames(30);
    }
    // Adding a half before the cut to int rounds to the nearest frame: 1.2 s gives 72.
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

    TempDir cache, home;
    Game* game = nullptr;
    IngameUI* hud = nullptr;
};

TEST_F(ResultsOffers, TheMultiplierVideoAddsItsMultipleOnce) {
    Results(3);
    ASSERT_TRUE(hud->x2CoinButton->activeSelf()) << "a video is ready";
    // Read before the video, when the match's own coins are already paid in.
    const int credited = PersistenData::Coin();
    const int earned = hud->currentCoinEarned, multiple = hud->currentMultiplier;
    ASSERT_GT(earned, 0);
    EXPECT_EQ(credited, earned);
    PressButton("ButtonCoinVideo");
    Seconds(12);
    // The video adds the multiple on top of the coins already paid. With 40 earned and a multiple
    // of 3, the balance goes from 40 to 160.
    EXPECT_EQ(PersistenData::Coin(), earned + earned * multiple);
    EXPECT_FALSE(hud->x2CoinButton->activeSelf());
    // The analytics line of these results.
    const std::string lines = ReadFile(AnalyticsService::path());
    EXPECT_NE(lines.find(R"("event":"player_data","params":{"enemies_killed":"killed_3"})"), std::string::npos) << lines;
}

TEST_F(ResultsOffers, ASkippedMultiplierVideoAddsNothing) {
    // Set before the button is pressed, so the video that it opens is skipped.
    AdvertSystem::Get().SetViewer(AdViewer::Skip, true);
    Results(1);
    const int credited = PersistenData::Coin();
    PressButton("ButtonCoinVideo");
    Seconds(12);
    EXPECT_EQ(PersistenData::Coin(), credited);
}

TEST_F(ResultsOffers, TheRatingPromptShowsUntilThePlayerRates) {
    Results(0);
    ASSERT_TRUE(hud->RateDialog->activeSelf());
    PressButton("ButtonRateNow");
    EXPECT_EQ(SystemLinks::lastOpened(), "market://details?id=com.ragbrawl.game");
    EXPECT_EQ(IngameUI::PlayerRate(), 1);
    EXPECT_FALSE(hud->RateDialog->activeSelf());
    // Opens the results a second time in the same scene, now with the rating stored as 1.
    Results(0);
    EXPECT_FALSE(hud->RateDialog->activeSelf()) << "rated once, never asked again";
}

TEST_F(ResultsOffers, SharingTwiceOverwritesOnePicture) {
    // Switched on before the results open, so that there are drawn frames to make the picture
    // from.
    StartDrawing(320, 180);
    Results(0);
    const std::string shot = cache / ZUSO::kShareFile;
    PressButton("ButtonShare");
    Frames(2);
    ASSERT_TRUE(std::filesystem::exists(shot));
    const std::string first = ReadFile(shot);
    // A PNG file starts with one non-text byte and then these three letters, hence the offset of
    // 1.
    EXPECT_EQ(first.substr(1, 3), "PNG");
    // Copied now, because the second share changes the last saved path.
    const std::string copy1 = ShareSheet::lastSavedPath();
    Seconds(1.2f);  // the screen changes a little (the results' tweens and fireworks)
    PressButton("ButtonShare");
    Frames(2);
    EXPECT_EQ(cache.Starting("shared").size(), 1u) << "one file in the cache, replaced";
    EXPECT_EQ(ReadFile(shot).substr(1, 3), "PNG");
    EXPECT_NE(ShareSheet::lastSavedPath(), copy1) << "the share sheet's copies never overwrite each other";
    for (const std::string& copy : {copy1, ShareSheet::lastSavedPath()})
        EXPECT_EQ(fs::path(copy).parent_path(), fs::path(dir.path) / ShareService::kDataPicturesFolder)
            << "a headless run keeps its copies in its data folder";
    EXPECT_FALSE(fs::exists(home / "Pictures"));
    const std::string lines = ReadFile(AnalyticsService::path());
    std::size_t shares = 0;
    // Each search resumes one character past the last hit, so every occurrence counts once and the
    // loop ends when none is left.
    for (std::size_t at = lines.find("player_share_game"); at != std::string::npos; at = lines.find("player_share_game", at + 1)) ++shares;
    EXPECT_EQ(shares, 2u);
    StopDrawing();
}

}  // namespace
}  // namespace rb::test
