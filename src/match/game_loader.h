// The loader of the "Loader" scene: opens "Tutorial" on a first run and "Gameplay" once the stored
// tutorial flag is set, showing the load's progress on a bar 900 widget units wide at the end.
#pragma once

#include <string>

#include "platform/core.h"
#include "platform/widgets.h"

namespace rb {

class GameLoader : public Component {
    RB_TYPE(GameLoader)
public:
    // Scene fields
    // The loading bar; its width is also the run's "loader_bar_width" probe.
    Ref<UISprite> sprLoad;

    static constexpr float kFullBarWidth = 900;
    // round-half-even(progress × 900), in widget units.
    static int BarWidth(float progress);
    // "Gameplay" when the tutorial flag is set, otherwise "Tutorial".
    static const char* FirstScene();

    void Start() override;
    // Loads `sceneName` in the background; each frame until it is done the bar shows the progress.
    // When done the new scene replaces this one (and ends this routine with it).
    Routine LoadYourAsyncScene(std::string sceneName);

private:
    void ShowBarWidth(int width);

    // Runtime state
    RoutineHandle coroLoad_;
};

}  // namespace rb
