#include "match/game_loader.h"

#include "progress/persisten_data.h"

namespace rb {

RB_REFLECT(GameLoader, Component) { t.Field("sprLoad", &GameLoader::sprLoad); }

int GameLoader::BarWidth(float progress) { return Mathf::RoundToInt(progress * kFullBarWidth); }

const char* GameLoader::FirstScene() { return PersistenData::TutorialCompleted() ? "Gameplay" : "Tutorial"; }

void GameLoader::Start() { coroLoad_ = StartRoutine(LoadYourAsyncScene(FirstScene()), "LoadYourAsyncScene"); }

Routine GameLoader::LoadYourAsyncScene(std::string sceneName) {
    std::shared_ptr<AsyncOperation> load = SceneManager::LoadSceneAsync(sceneName);
    // A faulty scene file stops the game with its message; the bar just stays where it was.
    while (!load->isDone()) {
        ShowBarWidth(BarWidth(load->progress()));
        co_await NextFrame();
    }
}

void GameLoader::ShowBarWidth(int width) {
    if (sprLoad) sprLoad->width = static_cast<float>(width);
    Application::SetProbe("loader_bar_width", width);
}

}  // namespace rb
