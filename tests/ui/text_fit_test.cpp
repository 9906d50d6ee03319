// Every text of the game's screens fits its label in every language, at 1280 × 720, 1920 × 1080 and
// 844 × 390, measured with the interface font: also the panels a given run may never open (the
// continue offer, say). What the code writes into them is measured where the game shows it, by
// the autopilot's runs in each language (LanguageAutoplay).
#include <gtest/gtest.h>

#include <memory>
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
                                    "ContinueOffer", "IngameUI", "ControlPanel", "CoinCounter", "PausePanel"};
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
