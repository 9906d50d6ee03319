// The main menu in the real "Gameplay" scene, pressed by button names as a player or an --input
// script would: the options panel over the blurred menu and back, and the play button.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input_system.h"
#include "match/game.h"
#include "match/ingame_ui.h"
#include "menu/menu_ui.h"
#include "menu/options_ui.h"
#include "platform/core.h"
#include "platform/render.h"
#include "progress/persisten_data.h"
#include "stickman/character_information.h"
#include "support/scenes.h"
#include "support/store.h"

namespace rb {
namespace {

// Each test starts from the menu that SetUp has opened and let settle, presses buttons by name,
// and then reads what the menu, the options panel, the HUD and the blur report about themselves.
// Game and MenuUI are plain pointers into the open scene, fetched again for each test. A failed
// ASSERT in SetUp keeps the test body from running, so the tests use both pointers without
// checking them.
class MenuScene : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        game = test::OpenGameplay(90);  // the buttons have risen
        ASSERT_NE(game, nullptr);
        // The cast is unchecked: it relies on the scene's menuUI being a MenuUI. An empty
        // reference stays null through the cast and is caught by the next line.
        menu = static_cast<MenuUI*>(game->menuUI.get());
        ASSERT_NE(menu, nullptr);
    }
    void Press(const std::string& button) { test::PressButton(button); }
    // A scene without a blur component counts as not blurred, so only the EXPECT_TRUE on this
    // proves that the component exists.
    bool Blurred() const { return game->blur && game->blur->enabled(); }

    Game* game = nullptr;
    MenuUI* menu = nullptr;
};

TEST_F(MenuScene, StartsOnTheMenuWithTheHudHidden) {
    EXPECT_TRUE(menu->Panel->activeSelf());
    EXPECT_TRUE(menu->outmenu->activeSelf());
    EXPECT_FALSE(game->ingameUI->Panel->activeSelf());
    EXPECT_FALSE(menu->options->Panel->activeSelf());
    EXPECT_FALSE(Blurred());
}

TEST_F(MenuScene, OptionsOpenOverTheBlurredMenuAndCloseBackToIt) {
    PersistenData::SetLanguage(0);  // a player who chose 中文
    Press("ButtonOptions");
    EXPECT_FALSE(menu->outmenu->activeSelf()) << "the menu's buttons make way";
    EXPECT_TRUE(menu->options->Panel->activeSelf());
    EXPECT_TRUE(Blurred());

    Press("ButtonLanguage");
    EXPECT_EQ(menu->options->lbLanguage->text, "English");
    // Every text changes at once, on the panel and behind it.
    auto shown = [](std::string_view source) {
        // Matches on the source text, which stays the same while ShownText changes with the
        // language. The first match decides.
        for (UILabel* l : FindObjectsOfType<UILabel>(true))
            if (l->text == source) return l->ShownText();
        return std::string("(no label says ") + std::string(source) + ")";
    };
    EXPECT_EQ(shown("音效"), "Sound");
    EXPECT_EQ(shown("开始"), "Play");
    Press("ButtonLanguage");
    EXPECT_EQ(shown("音效"), "Âm thanh");
    EXPECT_EQ(shown("开始"), "Chơi");
    Press("ButtonLanguage");
    EXPECT_EQ(shown("开始"), "开始");
    // Three presses from 0 went through 1 and 2, so the stored value must be 0 again.
    EXPECT_EQ(PersistenData::Language(), 0);

    Press("ButtonCloseOptions");
    EXPECT_FALSE(menu->options->Panel->activeSelf());
    EXPECT_TRUE(menu->Panel->activeSelf());
    EXPECT_TRUE(menu->outmenu->activeSelf()) << "the buttons come back";
    EXPECT_FALSE(Blurred());

    Press("ButtonPlay");  // and they work again
    EXPECT_TRUE(game->inGameplay);
}

TEST_F(MenuScene, PlayLeavesTheMenuForAMatch) {
    Press("ButtonPlay");
    EXPECT_FALSE(menu->Panel->activeSelf());
    EXPECT_TRUE(game->ingameUI->Panel->activeSelf());
    EXPECT_TRUE(game->inGameplay);
    int fighters = 0;
    // A slot may hold an empty reference, so filled slots are counted instead of taking the size
    // of the list.
    for (const Ref<CharacterInformation>& f : game->players) fighters += f ? 1 : 0;
    EXPECT_EQ(fighters, 4);
}

TEST_F(MenuScene, AHeadlessRunPressingPlayReachesTheFight) {
    test::GameRun run = test::RunGame({"--scene", "Gameplay", "--seconds", "6", "--input",
                                       test::Source("tests/scenarios/menu-play.input")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.report["scene"], "Gameplay");
    // A report without this probe gives -1, which fails the comparison instead of passing
    // unnoticed.
    EXPECT_EQ(run.report["probes"].value("hud_screen", -1), 2) << "the fight panel is up";
    EXPECT_EQ(run.output.find("no enabled hit area"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace rb
