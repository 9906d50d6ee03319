// The match screen from the real prefab and catalogue: on its own (the coin reward, the results
// screen, the centre text, the captions and bars, the pre-game weapon choice), then in the real
// "Gameplay" scene driven by the match controller and pressed by button names.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "catalogue/storage.h"
#include "control/controller.h"
#include "engine/input/input_system.h"
#include "match/game.h"
#include "match/ingame_ui.h"
#include "match/select_weapon_entry.h"
#include "menu/menu_ui.h"
#include "platform/core.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/widgets.h"
#include "progress/persisten_data.h"
#include "stickman/character_information.h"
#include "support/scenes.h"
#include "support/store.h"

namespace rb {
namespace {

// A missing label becomes a readable placeholder, so a comparison fails with a message and nothing
// is read through a null reference.
std::string Text(const Ref<UILabel>& l) { return l ? l->text : "<no label>"; }

// Each test gets a newly instantiated match screen without the "Gameplay" scene around it. Tests
// call the screen's methods directly and read its labels and panels back, and StoreTest supplies
// the stored progress behind them.
class Hud : public test::StoreTest {
protected:
    // The catalogue is instantiated before the screen, since tests here look weapons and power-ups
    // up through it. One frame runs after Show so that a test starts from a screen that has been
    // updated once.
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_NE(Instantiate(LoadPrefab("Catalogue")), nullptr);
        GameObject* tpl = LoadPrefab("IngameUI");
        ASSERT_NE(tpl, nullptr);
        ui = Instantiate(tpl)->GetComponent<IngameUI>();
        ASSERT_NE(ui, nullptr);
        ui->Show();
        Frames(1);
    }
    // The tallies of the player's stickman, as a match leaves them.
    CharacterInformation& Tallies(int kills, float damage, int headShots) {
        // The stickman is made on the first call and reused afterwards, so a second call in one
        // test overwrites the earlier tallies and leaves nothing added up.
        if (!stickman) stickman = GameObject::Create("You")->AddComponent<CharacterInformation>();
        stickman->kills = kills;
        stickman->damage = damage;
        stickman->headShots = headShots;
        return *stickman;
    }
    // Reads the rows from the grid's children in their order on screen. Rows already destroyed are
    // skipped, because they may still hang under the grid after the list was cleared.
    std::vector<SelectWeaponEntry*> Rows() const {
        std::vector<SelectWeaponEntry*> out;
        for (Transform* t : ui->grid->transform()->children())
            if (auto* e = t->gameObject()->GetComponent<SelectWeaponEntry>(); e && !e->IsDestroyed()) out.push_back(e);
        return out;
    }
    // The badge is the object around the level label, so the parent's own active flag is asked and
    // not the label's.
    static bool BadgeShown(const SelectWeaponEntry* row) {
        return row->lbLevel->transform()->parent()->gameObject()->activeSelf();
    }

    IngameUI* ui = nullptr;
    CharacterInformation* stickman = nullptr;
};

// The level is the stored index, counted from zero. The expected coins stand in the order level,
// kills, damage, head shots, the order in which a failure prints them.
struct CoinCase {
    const char* what;
    int level;
    bool win;
    int kills;
    float damage;
    int headShots;
    MatchCoins expected;
};

// The cases pin the whole formula: a win pays 18 × (level + 1); a kill pays 75, a point of damage
// 0.3 and a head shot 15, each share scaled by 1.01^level. A loss pays nothing for the level and
// half of the other shares.
TEST_F(Hud, CoinRewardFollowsTheResultsTable) {
    const CoinCase cases[] = {
        {"worked example, won", 0, true, 3, 250, 1, {18, 225, 75, 15}},
        // 112.5, 37.5 and 7.5 all round to the even neighbour.
        {"worked example, lost", 0, false, 3, 250, 1, {0, 112, 38, 8}},
        {"won with nothing", 0, true, 0, 0, 0, {18, 0, 0, 0}},
        {"lost with nothing", 0, false, 0, 0, 0, {0, 0, 0, 0}},
        // 1.01^9 = 1.0937: 75 × p = 82.03, 99.9 × 0.3 × p = 32.78, 2 × 15 × p = 32.81.
        {"level 10 (index 9), won", 9, true, 1, 99.9f, 2, {180, 82, 33, 33}},
        // 1.01^99 = 2.6780: 4 × 75 × p = 803.4, 1000 × 0.3 × p = 803.4, halved: 401.7 each.
        {"level 100, lost", 99, false, 4, 1000, 0, {0, 402, 402, 0}},
    };
    for (const CoinCase& c : cases) {
        MatchCoins got = IngameUI::CoinsFor(c.level, c.win, c.kills, c.damage, c.headShots);
        EXPECT_EQ(got, c.expected) << c.what << ": got " << got.level << "/" << got.kills << "/" << got.damage
                                   << "/" << got.headShots;
    }
    // The total adds up shares that are already rounded: 18 + 225 + 75 + 15 = 333 for the win and
    // 0 + 112 + 38 + 8 = 158 for the loss.
    EXPECT_EQ(IngameUI::CoinsFor(0, true, 3, 250, 1).total(), 333);
    EXPECT_EQ(IngameUI::CoinsFor(0, false, 3, 250, 1).total(), 158);
}

TEST_F(Hud, ResultsOfAWonMatchCreditTheCoinsAndWriteEveryLine) {
    // A balance other than zero proves that the reward is added to it: 1000 + 333 = 1333.
    test::SetBalance(1000);
    // The fraction in 250.4 checks rounding twice: the line reads 250, and 250.4 × 0.3 = 75.12
    // pays 75 coins.
    ui->ShowGameStats(Tallies(3, 250.4f, 1), 0, true);

    EXPECT_EQ(Text(ui->lbMissionLevel), "关卡 1 完成");
    EXPECT_FLOAT_EQ(ui->lbMissionLevel->color.a, 1.0f);
    EXPECT_EQ(Text(ui->lbMissionKill), "最后一击 3 敌人");
    EXPECT_EQ(Text(ui->lbMissionDamage), "造成 250 伤害");
    EXPECT_EQ(Text(ui->lbMissionHeadshot), "完成 1 爆头");
    EXPECT_EQ(Text(ui->lbLevelCoin), "18");
    EXPECT_EQ(Text(ui->lbKillCoin), "225");
    EXPECT_EQ(Text(ui->lbDamageCoin), "75");
    EXPECT_EQ(Text(ui->lbHeadShotCoin), "15");
    EXPECT_EQ(Text(ui->lbTotalCoin), "+333");
    EXPECT_EQ(Text(ui->lbWinOrLose), "你赢了");
    EXPECT_EQ(ui->lbWinOrLose->color, Color::Bytes(255, 234, 0, 255));
    EXPECT_EQ(ui->currentCoinEarned, 333);
    EXPECT_EQ(PersistenData::Coin(), 1333);

    // The multiplier is drawn anew for the results, so the expected texts are built from the value
    // the screen holds.
    EXPECT_EQ(Text(ui->lbCoinVideo), "+" + std::to_string(333 * ui->currentMultiplier));
    EXPECT_EQ(Text(ui->lbGetMulti), "获得 x" + std::to_string(ui->currentMultiplier) + " 金币");
    // No advert service in the scene: no multiplier video; the rating prompt until the player rated.
    EXPECT_FALSE(ui->x2CoinButton->activeSelf());
    EXPECT_TRUE(ui->RateDialog->activeSelf());
    // The results are shown a second time because the prompt's visibility is settled in
    // ShowGameStats; storing the rating alone does not close a dialog that is already open.
    IngameUI::SetPlayerRate(1);
    ui->ShowGameStats(Tallies(3, 250, 1), 0, true);
    EXPECT_FALSE(ui->RateDialog->activeSelf());
}

TEST_F(Hud, ResultsOfALostMatchAreGreyAndHalved) {
    test::SetBalance(0);
    ui->ShowGameStats(Tallies(3, 250, 1), 0, false);
    EXPECT_EQ(Text(ui->lbWinOrLose), "你输了");
    EXPECT_EQ(ui->lbWinOrLose->color, Color::Bytes(200, 200, 200, 255));
    EXPECT_FLOAT_EQ(ui->lbMissionLevel->color.a, 0.5f);
    EXPECT_EQ(Text(ui->lbLevelCoin), "0");
    EXPECT_EQ(Text(ui->lbTotalCoin), "+158");
    EXPECT_EQ(PersistenData::Coin(), 158);
}

// ShowGameStats credits 18 coins and AddVideoCoins then adds the multiple to them, so a multiplier
// of 4 leaves 18 + 72 = 90. Were the seven values equally likely, 300 draws would practically
// never miss one.
TEST_F(Hud, TheVideoMultiplierIsFourToTenAndAddsItsMultipleOnTop) {
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        // The balance is reset in every round, so the check below sees the coins of that round
        // alone.
        test::SetBalance(0);
        ui->ShowGameStats(Tallies(0, 0, 0), 0, true);  // 18 coins
        ASSERT_GE(ui->currentMultiplier, 4);
        ASSERT_LE(ui->currentMultiplier, 10);
        seen.insert(ui->currentMultiplier);
        ui->AddVideoCoins();
        ASSERT_EQ(PersistenData::Coin(), (1 + ui->currentMultiplier) * 18);
    }
    EXPECT_EQ(seen.size(), 7u) << "every multiplier from 4 to 10 comes up";
}

TEST_F(Hud, AWinNearTheTopOfTheBalanceStopsThereAndNeverWraps) {
    // Only 100 coins fit below the largest int, so 2147483547 + 333 has to stop at 2147483647. The
    // video's coins then find no room at all.
    test::SetBalance(2147483547);
    ui->ShowGameStats(Tallies(3, 250, 1), 0, true);  // 333 coins, 100 of room
    EXPECT_EQ(PersistenData::Coin(), std::numeric_limits<int>::max());
    ui->AddVideoCoins();
    EXPECT_EQ(PersistenData::Coin(), std::numeric_limits<int>::max());
    // A match far up the levels earns more than a balance holds, yet never a negative figure.
    const MatchCoins far = IngameUI::CoinsFor(999, true, 500, 1e7f, 500);
    // The damage share alone is 10,000,000 × 0.3 × 1.01^999, about 62 billion, far beyond an int.
    // The total must therefore stop at the limit, while the kill share of roughly 778 million
    // still fits.
    EXPECT_GT(far.kills, 0);
    EXPECT_EQ(far.total(), std::numeric_limits<int>::max());
}

TEST_F(Hud, OnlyAWonMatchSetsOffTheFireworks) {
    // Adds up the emissions of all the fireworks, so a zero proves that none of them has fired.
    auto emitted = [&] {
        long n = 0;
        for (const Ref<ParticleSystem>& p : ui->particles) n += p->emittedCount();
        return n;
    };
    ASSERT_EQ(ui->particles.size(), 4u);
    ui->panelPostGame->SetActive(true);
    ui->ShowGameStats(Tallies(1, 10, 0), 0, false);
    // Five seconds without a spark are conclusive, because in the won case below all four have
    // fired within 190 frames.
    Frames(300);
    EXPECT_EQ(emitted(), 0);

    ui->ShowGameStats(Tallies(1, 10, 0), 0, true);
    // At 60 frames a second the first firework is due around frame 30. The looks at frames 20 and
    // 40 fall on either side of it, and the second is not due before frame 75.
    Frames(20);  // under the half second before the first
    EXPECT_EQ(emitted(), 0);
    Frames(20);
    EXPECT_GT(ui->particles[0]->emittedCount(), 0);
    EXPECT_EQ(ui->particles[1]->emittedCount(), 0) << "the next one waits 0.75 s";
    // With 0.75 s between them the four start near frames 30, 75, 120 and 165, so the 190 frames
    // run by now cover the last one.
    Frames(150);
    for (const Ref<ParticleSystem>& p : ui->particles) {
        EXPECT_GT(p->emittedCount(), 0);
        // Within the centre half of the screen, in its upper half.
        Vector3 at = p->transform()->localPosition();
        EXPECT_LE(std::abs(at.x), 320.0f);
        EXPECT_GE(at.y, 0.0f);
        EXPECT_LT(at.y, 360.0f);
    }
}

TEST_F(Hud, CentreTextPopsInAndFadesOverItsDuration) {
    ui->ShowInplay();
    UILabel* text = ui->lbTime;
    EXPECT_LT(text->alpha(), 0.01f) << "nothing in the centre before the first text";

    // Half a second is 30 frames. The text is looked at on frame 1 while large and opaque, on
    // frame 21 back at normal size and fading, and on frame 31, just after its end.
    ui->ShowTime("3", 0.5f);
    Frames(1);
    EXPECT_EQ(text->text, "3");
    EXPECT_GT(text->alpha(), 0.9f);
    EXPECT_GT(text->transform()->localScale().x, 1.2f) << "it starts large";
    Frames(20);
    EXPECT_FLOAT_EQ(text->transform()->localScale().x, 1.0f);
    EXPECT_LT(text->alpha(), 0.8f);
    Frames(10);
    EXPECT_LT(text->alpha(), 0.01f) << "gone after half a second";

    // The win verdict stays longer: 2 s.
    ui->ShowTime("通关！", 2);
    // Two seconds are 120 frames: at 60 the verdict must still be readable, at 125 it must be
    // gone.
    Frames(60);
    EXPECT_GT(text->alpha(), 0.3f);
    Frames(65);
    EXPECT_LT(text->alpha(), 0.01f);

    // An empty text is a valid call and clears the label; the count-down in the real match ends
    // with the label in that state.
    ui->ShowTime("", 0.5f);
    EXPECT_EQ(text->text, "");
}

// Stored levels start at zero and captions at one, so index 9 reads as level 10 with 11 as the
// next.
TEST_F(Hud, CaptionsCountLevelsFromOne) {
    struct Case {
        int level;
        const char* caption;
        const char* next;
    } cases[] = {{0, "关卡 1", "2"}, {9, "关卡 10", "11"}, {99, "关卡 100", "101"}};
    for (const Case& c : cases) {
        ui->ShowPlayingInfo(c.level, "Ninja");
        EXPECT_EQ(Text(ui->lbCLevel), c.caption);
        EXPECT_EQ(Text(ui->lbNLevel), c.next);
        EXPECT_EQ(Text(ui->lbOutfit), "Ninja");
    }
}

// Both bars clamp the share: 150 of 100 is full and -5 of 100 is empty. A maximum of zero must not
// reach the fill as a division result, so 0 of 0 gives an empty bar and 3 of 0 a full one.
TEST_F(Hud, BarsShowTheShareHeldInsideEmptyAndFull) {
    struct Case {
        float current, max, fill;
    } cases[] = {{50, 100, 0.5f}, {100, 100, 1}, {150, 100, 1}, {-5, 100, 0}, {0, 0, 0}, {3, 0, 1}};
    for (const Case& c : cases) {
        ui->ShowHealthUI(c.current, c.max);
        ui->ShowProgress(c.current, c.max);
        EXPECT_FLOAT_EQ(ui->sprHealth->fillAmount, c.fill) << c.current << " of " << c.max;
        EXPECT_FLOAT_EQ(ui->sprLevelProgress->fillAmount, c.fill) << c.current << " of " << c.max;
    }
}

TEST_F(Hud, PowerUpCountsShowOnlyStockInHand) {
    std::vector<Ref<UILabel>> labels;
    for (int k = 0; k < 3; ++k) labels.push_back(GameObject::Create("Count")->AddComponent<UILabel>());
    // The screen's labels are replaced by the test's own, one for each power-up, in the same order
    // as the catalogue's list.
    ui->lbPowerUpCount = labels;
    const std::vector<PowerUp>& powerUps = Storage::instance()->powerUps;
    // Stock of zero must leave the label empty and not write "x0". The first power-up is left
    // untouched to show the starting stock.
    powerUps[1].SetAmount(0);
    powerUps[2].SetAmount(12);
    ui->ShowPowerUpCount();
    EXPECT_EQ(labels[0]->text, "x3") << "a fresh install holds three of each";
    EXPECT_EQ(labels[1]->text, "");
    EXPECT_EQ(labels[2]->text, "x12");
}

// The fresh store owns no weapon, so ShowPreGame must leave the choice panel closed and build no
// rows, not even the one for no weapon.
TEST_F(Hud, WithoutOwnedWeaponsThereIsNoChoice) {
    ui->ShowPreGame();
    EXPECT_FALSE(ui->panelSelectWeapon->activeSelf());
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(ui->currentListing.empty());
}

TEST_F(Hud, TheWeaponChoiceListsNoWeaponThenOwnedWeaponsInCatalogueOrder) {
    // The weapons are stored in reverse order so that the list can only come out right by
    // following the catalogue. Level 0 already counts as owned, and levels are shown one higher: a
    // stored 3 reads as 4.
    PersistenData::SetWeaponLevel(5, 0);  // the shotgun
    PersistenData::SetWeaponLevel(0, 3);  // the pistol, upgraded three times
    PersistenData::SetUsingWeapon(5);
    ui->ShowPreGame();
    Frames(5);
    ASSERT_TRUE(ui->panelSelectWeapon->activeInHierarchy());
    std::vector<SelectWeaponEntry*> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->connectWeaponID, -1);
    EXPECT_EQ(rows[0]->lbName->text, "No Weapon");
    EXPECT_EQ(rows[0]->sprIcon->spriteName, "no_weapon_sprite");
    EXPECT_FALSE(BadgeShown(rows[0]));
    EXPECT_EQ(rows[1]->connectWeaponID, 0);
    EXPECT_EQ(rows[1]->lbName->text, "手枪");
    EXPECT_EQ(rows[1]->sprIcon->spriteName, "weapon_pistol");
    EXPECT_TRUE(BadgeShown(rows[1]));
    EXPECT_EQ(rows[1]->lbLevel->text, "关卡 4");
    EXPECT_EQ(rows[2]->connectWeaponID, 5);
    EXPECT_EQ(rows[2]->lbLevel->text, "关卡 1");

    // Draws the selection as one character a row, X for the row with the chosen frame, so a single
    // comparison proves that exactly one row is marked and which one.
    auto frames = [&] {
        std::string f;
        for (SelectWeaponEntry* r : Rows()) f += r->sprNen->spriteName == "khung_nho_chon" ? "X" : "-";
        return f;
    };
    EXPECT_EQ(frames(), "--X");

    // Rows are named for what they choose, so a scripted press finds them.
    EXPECT_EQ(rows[0]->gameObject()->name, "ButtonNoWeapon");
    EXPECT_EQ(rows[1]->gameObject()->name, "ButtonWeapon0");
    EXPECT_EQ(rows[2]->gameObject()->name, "ButtonWeapon5");
    // The tap goes through the input system by object name and not through ClickItem, so the link
    // from the button to the choice is covered too.
    ASSERT_TRUE(InputSystem::Get().LoadScript("0 button ButtonNoWeapon", "tap", nullptr));
    Frames(3);
    EXPECT_EQ(PersistenData::UsingWeapon(), -1) << "the no-weapon row clears the choice";
    EXPECT_EQ(frames(), "X--");

    // This row pointer was taken before the tap, so the test relies on a new choice repainting the
    // existing rows and not rebuilding them.
    rows[1]->ClickItem();
    EXPECT_EQ(PersistenData::UsingWeapon(), 0);
    EXPECT_EQ(frames(), "-X-");
    ui->UseWeapon(8);  // not owned: refused
    EXPECT_EQ(PersistenData::UsingWeapon(), 0);
    EXPECT_EQ(frames(), "-X-");

    ui->StartPlayGame();
    Frames(1);
    EXPECT_TRUE(Rows().empty()) << "starting clears the list";
    EXPECT_TRUE(ui->currentListing.empty());
}


// ---------------------------------------------------------------------------------------------
// In the real scene
// ---------------------------------------------------------------------------------------------

class HudInMatch : public test::StoreTest {
protected:
    // Here the screen comes from the scene's own Game object. The 90 frames, a second and a half,
    // let the menu's buttons reach their places before a test presses them.
    void SetUp() override {
        StoreTest::SetUp();
        game = test::OpenGameplay(90);  // the menu's buttons have risen
        ASSERT_NE(game, nullptr);
        ui = game->ingameUI;
        ASSERT_NE(ui, nullptr);
    }
    void Press(const std::string& button) { test::PressButton(button); }
    // The centre texts in the order they appear over `seconds`, with the frame each appeared in.
    std::vector<std::pair<std::string, int>> CentreTexts(float seconds) {
        // Only changes are recorded. The text already showing when the call begins is left out,
        // and the same text shown twice running counts once.
        std::vector<std::pair<std::string, int>> seen;
        std::string last = ui->lbTime->text;
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            Frames(1);
            if (ui->lbTime->text != last) seen.emplace_back(last = ui->lbTime->text, f + 1);
        }
        return seen;
    }

    Game* game = nullptr;
    IngameUI* ui = nullptr;
};

// "3" is up as soon as the button is pressed, so the recorded list starts with "2". Three seconds
// are enough for the 3 × 0.75 + 0.5 = 2.75 s until the label is empty again.
TEST_F(HudInMatch, PlayCountsDownThreeTwoOneFightOnAFreshInstall) {
    Press("ButtonPlay");
    ASSERT_TRUE(ui->Panel->activeSelf());
    EXPECT_TRUE(ui->panelInplay->activeSelf()) << "no owned weapon: no weapon choice";
    EXPECT_FALSE(ui->panelPregame->activeSelf());
    EXPECT_EQ(Text(ui->lbCLevel), "关卡 1");
    EXPECT_EQ(Text(ui->lbNLevel), "2");
    EXPECT_FLOAT_EQ(ui->sprHealth->fillAmount, 1);
    EXPECT_FLOAT_EQ(ui->sprLevelProgress->fillAmount, 0);
    EXPECT_EQ(Text(ui->lbTime), "3") << "the count-down shows 3 at once";

    std::vector<std::pair<std::string, int>> seen = CentreTexts(3);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].first, "2");
    EXPECT_EQ(seen[1].first, "1");
    EXPECT_EQ(seen[2].first, "Fight!");
    EXPECT_EQ(seen[3].first, "");
    // 0.75 s a step, "Fight!" for 0.5 s.
    EXPECT_NEAR(seen[1].second - seen[0].second, 45, 1);
    EXPECT_NEAR(seen[2].second - seen[1].second, 45, 1);
    EXPECT_NEAR(seen[3].second - seen[2].second, 30, 1);
}

TEST_F(HudInMatch, UsingAPowerUpCountsItDown) {
    Press("ButtonPlay");
    // These 180 frames are 3 s, past the 2.75 s of the count-down.
    Frames(180);  // the fight is on
    ASSERT_EQ(ui->lbPowerUpCount.size(), 3u);
    EXPECT_EQ(Text(ui->lbPowerUpCount[0]), "x3");
    Press("ButtonHeal");
    EXPECT_EQ(Text(ui->lbPowerUpCount[0]), "x2");
    EXPECT_EQ(Text(ui->lbPowerUpCount[1]), "x3");
}

TEST_F(HudInMatch, AWonMatchShowsTheVerdictThenTheResultsThenReplaysOrLeaves) {
    Press("ButtonPlay");
    Frames(180);
    InputSystem::Get().QueueKey(KeyCode::H, true);  // the developer key: every opponent dies
    Frames(1);
    InputSystem::Get().QueueKey(KeyCode::H, false);
    Frames(2);
    EXPECT_EQ(Text(ui->lbTime), "通关！");
    EXPECT_FALSE(ui->panelPostGame->activeSelf());
    // The verdict stands alone for 2.5 s, which is 150 frames, before the results replace the
    // fight panel.
    Frames(150);
    ASSERT_TRUE(ui->panelPostGame->activeSelf());
    EXPECT_FALSE(ui->panelInplay->activeSelf());
    EXPECT_EQ(Text(ui->lbWinOrLose), "你赢了");
    EXPECT_EQ(Text(ui->lbMissionLevel), "关卡 1 完成");
    EXPECT_EQ(Text(ui->lbMissionKill), "最后一击 3 敌人");
    // 18 for the level, 225 for three kills, 0.3 a point of the developer key's 3 × 10000 damage.
    EXPECT_EQ(PersistenData::Coin(), 18 + 225 + 9000);
    // The store began without coins, so the balance and the match's earnings must be the same
    // 9243.
    EXPECT_EQ(ui->currentCoinEarned, PersistenData::Coin());

    // The replay starts a new match straight from the results. It must already play at index 1,
    // which the caption shows as level 2.
    Press("ButtonReplay");
    EXPECT_FALSE(ui->panelPostGame->activeSelf());
    EXPECT_TRUE(ui->panelInplay->activeSelf());
    EXPECT_EQ(Text(ui->lbCLevel), "关卡 2") << "the won level is stored";
    EXPECT_EQ(Text(ui->lbTime), "3");

    Press("ButtonMenu");  // hidden while fighting: nothing happens
    EXPECT_TRUE(ui->Panel->activeSelf());
}

TEST_F(HudInMatch, TheMenuButtonOfTheResultsLeavesTheMatch) {
    Press("ButtonPlay");
    Frames(180);
    InputSystem::Get().QueueKey(KeyCode::H, true);
    Frames(1);
    InputSystem::Get().QueueKey(KeyCode::H, false);
    Frames(160);
    ASSERT_TRUE(ui->panelPostGame->activeSelf());
    Press("ButtonMenu");
    EXPECT_FALSE(ui->Panel->activeSelf());
    EXPECT_TRUE(game->menuUI->Panel->activeSelf());
    EXPECT_FALSE(game->inGameplay);
    // The slots stay in the list after leaving; a Ref turns false once its object is destroyed,
    // and that is what is checked here.
    for (const Ref<CharacterInformation>& f : game->players) EXPECT_FALSE(f) << "the fighters went";
}

}  // namespace
}  // namespace rb
