// The backpack in the real "Gameplay" scene: a match started from the menu, its buttons pressed by
// name as a player would.
#include <gtest/gtest.h>

#include <string>

#include "control/controller.h"
#include "engine/input/input_system.h"
#include "match/backpack_ui.h"
#include "match/game.h"
#include "match/ingame_ui.h"
#include "platform/core.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "progress/persisten_data.h"
#include "stickman/character_fighting.h"
#include "stickman/character_information.h"
#include "support/scenes.h"
#include "support/store.h"
#include "weapons/weapon.h"

namespace rb {
namespace {

constexpr int kPistol = 0, kRevolver = 1;

class Backpack : public test::StoreTest {
protected:
    // A match from the menu, through the weapon choice (if any) to the fight.
    void StartFight() {
        PersistenData::SetTutorialCompleted(true);
        game = test::OpenGameplay(90);
        ASSERT_NE(game, nullptr);
        ASSERT_NE(game->backpackUI, nullptr);
        backpack = game->backpackUI.get();
        test::PressButton("ButtonPlay");
        if (game->ingameUI->panelSelectWeapon && game->ingameUI->panelSelectWeapon->activeInHierarchy()) {
            Frames(30);
            test::PressButton("ButtonStart");
        }
        Frames(4 * 60);  // the count-down: the fighters are let go and the controls show
        ASSERT_FALSE(Player()->freeze);
    }
    CharacterInformation* Player() const { return game->playerController->info.get(); }
    Weapon* Held() const {
        auto* f = Player()->GetComponent<CharacterFighting>();
        return f && f->hasWeapon() ? static_cast<Weapon*>(f->weapon.get()) : nullptr;
    }
    bool GroupShown() const { return backpack->backPackGroup->activeInHierarchy(); }

    Game* game = nullptr;
    BackpackUI* backpack = nullptr;
};

TEST_F(Backpack, APlayerWithoutWeaponsNeverSeesIt) {
    StartFight();
    EXPECT_TRUE(backpack->backPackWeapons.empty());
    EXPECT_FALSE(GroupShown());
}

TEST_F(Backpack, AnUpgradedWeaponArrivesAtItsLevelAndEachIsTakenOncePerWave) {
    PersistenData::SetWeaponLevel(kPistol, 3);
    PersistenData::SetWeaponLevel(kRevolver, 0);
    StartFight();
    EXPECT_EQ(backpack->backPackWeapons, (std::vector<int>{kPistol, kRevolver}));
    ASSERT_TRUE(GroupShown());
    EXPECT_FALSE(backpack->show);

    test::PressButton("ButtonBackpack");
    EXPECT_TRUE(backpack->show);
    EXPECT_TRUE(backpack->lbGuide->gameObject()->activeInHierarchy());
    Frames(20);  // the row fades in
    test::PressButton("ButtonPack0");
    Weapon* held = Held();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->id, kPistol);
    EXPECT_EQ(held->Level, 3);
    EXPECT_EQ(held->currentAmmo, held->baseAmmo + 3 * held->upgradeAmmo) << "the magazine of level 3";
    EXPECT_FALSE(backpack->show) << "taking a weapon closes the backpack";
    EXPECT_EQ(backpack->backPackWeapons, std::vector<int>{kRevolver});
    Frames(20);
    EXPECT_FALSE(backpack->backpackTweener->gameObject()->activeInHierarchy()) << "a closed row takes no touches";

    // Frozen (the freeze power-up's other side, say), nothing is taken, but the choice closes the
    // row and its guide all the same: neither stays over the fight.
    test::PressButton("ButtonBackpack");
    Frames(20);
    Player()->Freeze(true);
    test::PressButton("ButtonPack1");
    EXPECT_FALSE(backpack->show);
    EXPECT_FALSE(backpack->lbGuide->gameObject()->activeInHierarchy());
    Frames(20);
    EXPECT_FALSE(backpack->backpackTweener->gameObject()->activeInHierarchy());
    EXPECT_EQ(backpack->backPackWeapons, std::vector<int>{kRevolver});
    Player()->DeFreeze();

    // The last weapon: the group goes and the backpack closes.
    test::PressButton("ButtonBackpack");
    Frames(20);
    test::PressButton("ButtonPack1");
    EXPECT_EQ(Held()->id, kRevolver);
    EXPECT_TRUE(backpack->backPackWeapons.empty());
    EXPECT_FALSE(backpack->show);
    EXPECT_FALSE(GroupShown());
}

TEST_F(Backpack, ANewWaveRefillsIt) {
    // At this level three kills (300 points) fall short of the level's target (307): the match goes
    // on to a second wave.
    PersistenData::SetWeaponLevel(kPistol, 0);
    Prefs::SetInt("QuickPlayLevel", 23);
    StartFight();
    test::PressButton("ButtonBackpack");
    Frames(20);
    test::PressButton("ButtonPack0");
    ASSERT_TRUE(backpack->backPackWeapons.empty());
    EXPECT_FALSE(GroupShown());

    InputSystem::Get().QueueKey(KeyCode::H, true);  // the developer key: every opponent falls to the player
    Frames(1);
    InputSystem::Get().QueueKey(KeyCode::H, false);
    Frames(2);
    ASSERT_FALSE(game->callingEndGame) << "the level was completed in one wave";
    Frames(4 * 60);  // the wave change and the next count-down
    EXPECT_EQ(backpack->backPackWeapons, std::vector<int>{kPistol});
    EXPECT_TRUE(GroupShown());
}

TEST_F(Backpack, ALeftOpenBackpackClosesForTheNextWave) {
    PersistenData::SetWeaponLevel(kPistol, 0);
    Prefs::SetInt("QuickPlayLevel", 23);
    StartFight();
    test::PressButton("ButtonBackpack");
    Frames(20);
    ASSERT_TRUE(backpack->lbGuide->gameObject()->activeInHierarchy());
    InputSystem::Get().QueueKey(KeyCode::H, true);
    Frames(1);
    InputSystem::Get().QueueKey(KeyCode::H, false);
    Frames(4 * 60 + 2);  // the wave change and the next count-down
    ASSERT_TRUE(GroupShown());
    EXPECT_FALSE(backpack->show);
    EXPECT_FALSE(backpack->lbGuide->gameObject()->activeInHierarchy()) << "the guide stayed into the next wave";
    EXPECT_FALSE(backpack->backpackTweener->gameObject()->activeInHierarchy());
}

}  // namespace
}  // namespace rb
