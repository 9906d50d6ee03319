// Every text of the game's screens fits its label in every language, at 1280 × 720, 1920 × 1080 and
// 844 × 390, measured with the interface font: also the panels a given run may never open (the
// continue offer, say). What the code writes into them is measured where the game shows it, by
// the autopilot's runs in each language (LanguageAutoplay).
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/data/scene_data.h"
#include "engine/render/canvas.h"
#include "engine/text/text_tables.h"
#include "engine/ui/ui_system.h"
#include "platform/application.h"
#include "platform/text.h"
#include "platform/widgets.h"
#include "support/support.h"

namespace rb::test {
namespace {

using TextFit = World;

// The prefabs of the game's screens.
constexpr const char* kScreens[] = {"TutorialUI", "MainMenu", "Options", "Shop", "Backpack", "DailyReward", "DailyMissions",
                                    "ContinueOffer", "IngameUI", "ControlPanel", "CoinCounter", "Versus"};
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
    for (const auto& size : kSizes) {
        StartDrawing(size.w, size.h);
        auto measure = std::make_unique<Canvas>(nullptr, size.w, size.h);
        for (int lang = 0; lang < Texts::kLanguages; ++lang) {
            Texts::SetLanguage(lang);
            for (UILabel* l : labels) CheckLabelFit(*measure, *l);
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
