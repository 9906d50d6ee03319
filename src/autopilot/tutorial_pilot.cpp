/*
 * Tells the tutorial's step from what ScreenView last read, names the button that step wants
 * pressed, and records scenes and steps as probes and log lines. Recognise and ButtonFor keep no
 * state; Note remembers the last scene and the steps already seen until Reset.
 */
#include "autopilot/tutorial_pilot.h"

#include "platform/application.h"
#include "platform/debug.h"

namespace rb {

namespace {
constexpr const char* kTutorialScene = "Tutorial";
constexpr const char* kStepProbes[5] = {nullptr, "tutorial_first_s", "tutorial_second_s", "tutorial_battle_s",
                                        "tutorial_end_s"};
constexpr const char* kStepNames[5] = {nullptr, "first panel", "second panel", "battle", "end panel"};
}  // namespace

TutorialPilot::Step TutorialPilot::Recognise(const ScreenView& view, const std::string& scene, bool fighting) {
    if (scene != kTutorialScene) return Step::None;
    // The order decides when several are up at once: the finish button wins over the battle text,
    // and that over the next button.
    if (view.Button(kFinishButton)) return Step::End;
    if (view.Text(kBattleText)) return Step::Second;
    if (view.Button(kNextButton)) return Step::First;
    return fighting ? Step::Battle : Step::None;
}

const char* TutorialPilot::ButtonFor(Step step) {
    switch (step) {
        case Step::First: return kNextButton;
        case Step::Second: return kBattleButton;
        case Step::End: return kFinishButton;
        default: return nullptr;
    }
}

void TutorialPilot::Reset() {
    scene_.clear();
    sceneChanges_ = 0;
    for (bool& s : seen_) s = false;
}

void TutorialPilot::Note(const std::string& scene, Step step, float now) {
    if (scene != scene_) {
        // The first scene after a Reset is no change: three different scenes in a row count as
        // two.
        if (!scene_.empty()) ++sceneChanges_;
        scene_ = scene;
        Application::SetProbe("scene_" + scene + "_s", now);
        Application::SetProbe("scene_changes", sceneChanges_);
        Debug::Log(Format("autopilot: %.1f s: scene %s", now, scene.c_str()));
    }
    auto i = static_cast<std::size_t>(step);
    // None must leave here, as its entries in both tables are null.
    if (step == Step::None || seen_[i]) return;
    seen_[i] = true;
    Application::SetProbe(kStepProbes[i], now);
    Debug::Log(Format("autopilot: %.1f s: the tutorial's %s", now, kStepNames[i]));
}

}  // namespace rb
