// Every text of the game's screens fits its label in every language, at 1280 × 720, 1920 × 1080 and
// 844 × 390, measured with the interface font: also the panels a given run may never open (the
// continue offer, say). What the code writes into them is measured where the game shows it, by
// the autopilot's runs in each language (LanguageAutoplay).
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/scene_data.h"
#include "engine/render/canvas.h"
#include "engine/text/text_tables.h"
#include "engine/ui/ui_system.h"
#include "platform/application.h"
#include "platform/text.h"
#include "platform/widgets.h"
#include "support/support.h"
#include "versus/versus_lobby.h"
#include "versus/versus_match.h"

namespace rb::test {
namespace {

using TextFit = World;

// The prefabs of the game's screens.
constexpr const char* kScreens[] = {"TutorialUI", "MainMenu", "Options", "Shop", "Backpack", "DailyReward", "DailyMissions",
                                    "ContinueOffer", "IngameUI", "ControlPanel", "CoinCounter", "Versus", "PausePanel"};
constexpr struct {
    int w, h;
} kSizes[] = {{1280, 720}, {1920, 1080}, {844, 390}};

TEST_F(TextFit, EveryTextOfEveryScreenFitsItsLabelInEveryLanguageAndShape) {
    std::vector<UILabel*> labels;
    for (const char* screen : kScreens) {
        GameObject* root = SceneLoader::Prefab(screen);
        ASSERT_NE(root, nullptr) << screen;
        for (UILabel* l : root->GetComponentsInChildren<UILabel>(true)) labels.push_back(l);
    }
    // A placeholder the game fills before it shows ("玩家 1" for "玩家 {0}") is measured as that text
    // with its number, in each language.
    const std::regex number("[0-9]+");
    for (UILabel* l : labels) {
        std::smatch m;
        if (Texts::Has(Texts::kChinese, l->text) || !std::regex_search(l->text, m, number)) continue;
        const std::string pattern = std::regex_replace(l->text, number, "{0}", std::regex_constants::format_first_only);
        if (Texts::Has(Texts::kChinese, pattern)) l->SetText(Tr(pattern, m.str()));
    }
    ASSERT_GE(labels.size(), 100u);
    // What the versus screens' code writes, at its longest: the last player, nine wins, the longer device.
    GameObject* versus = SceneLoader::Prefab("Versus");
    auto* lobby = versus->GetComponent<VersusLobby>();
    auto* match = versus->GetComponent<VersusMatch>();
    ASSERT_TRUE(lobby && match);
    ASSERT_EQ(lobby->lbTouchJoin.size(), 2u);
    ASSERT_FALSE(match->lbHudNames.empty() || match->lbScoreNames.empty() || lobby->lbSeatNames.empty() || lobby->lbSeatDevices.empty());
    const std::vector<std::pair<UILabel*, std::vector<LocalText>>> written = {
        {match->lbCentre.get(), {Tr(VersusMatch::kTakesRound, 4), Tr(VersusMatch::kRoundText, 99)}},
        {match->lbScoreTitle.get(), {Tr(VersusMatch::kTakesRound, 4), Tr(VersusMatch::kWinsMatch, 4)}},
        {match->lbScoreNote.get(), {Tr(VersusMatch::kFirstTo, 1), Tr(VersusMatch::kFirstToThenNext, 1), Tr(VersusMatch::kFirstToThenNext, 9)}},
        {match->lbRound.get(), {Tr(VersusMatch::kRoundText, 99)}},
        {match->lbHudNames.back().get(), {PlayerName(3)}},
        {lobby->lbSeatNames.back().get(), {PlayerName(3)}},
        {lobby->lbSeatDevices.back().get(), {Tr(kKeyboardLeftText), Tr(kKeyboardRightText), Tr(kTouchRightText), Tr(kPadText, 8),
                                             Tr(kComputerText), Tr(kPressToJoinText)}},
        {lobby->lbTouchJoin[0].get(), {Tr(VersusLobby::kTouchJoinTexts[0][0]), Tr(VersusLobby::kTouchJoinTexts[0][1])}},
        {lobby->lbTouchJoin[1].get(), {Tr(VersusLobby::kTouchJoinTexts[1][0]), Tr(VersusLobby::kTouchJoinTexts[1][1])}},
        {lobby->lbFill.get(), {Tr(VersusLobby::kFillComputers), Tr(VersusLobby::kFillEmpty)}},
        {lobby->lbWins.get(), {Tr(VersusLobby::kWinsText, 9)}},
    };
    for (const auto& [l, texts] : written) ASSERT_NE(l, nullptr);
    UILabel* scoreName = match->lbScoreNames.back().get();
    ASSERT_NE(scoreName, nullptr);
    for (const auto& size : kSizes) {
        StartDrawing(size.w, size.h);
        auto measure = std::make_unique<Canvas>(nullptr, size.w, size.h);
        for (int lang = 0; lang < Texts::kLanguages; ++lang) {
            Texts::SetLanguage(lang);
            for (UILabel* l : labels) CheckLabelFit(*measure, *l);
            for (const auto& [l, texts] : written)
                for (const LocalText& t : texts) {
                    l->SetText(t);
                    CheckLabelFit(*measure, *l);
                }
            for (const char* device : {kKeyboardRightText, kTouchRightText, kComputerText}) {
                scoreName->SetText(Tr(VersusMatch::kScoreRow, 4, Texts::Show(device)));
                CheckLabelFit(*measure, *scoreName);
            }
        }
        StopDrawing();
    }
    EXPECT_EQ(Application::GetProbe("texts_not_fitting", 0), 0);
    for (const std::string& w : log->warnings) EXPECT_EQ(w.find("does not fit"), std::string::npos) << w;
    log->warnings.clear();
    TextTables::ResetMisses();
}

}  // namespace
}  // namespace rb::test
