// Sharing and rating: a screenshot of the game handed to the system's share sheet with the game's
// store address, and the store page opened for a rating.
#pragma once

#include <string>

#include "platform/core.h"
#include "platform/input.h"

namespace rb {

class ZUSO : public Component {
    RB_TYPE(ZUSO)
public:
    static constexpr const char* kShareFile = "shared img.png";
    static constexpr const char* kShareSubject = "I'm playing this awesome game!";

    // Scene fields
    std::string url;  // the game's page in the application store

    void Share();
    // After the frame is drawn: the screen to "shared img.png" in the cache folder, then the sheet.
    Routine TakeSSAndShare();
    void Rate();
};

// The developer's screenshot key (F12): numbered pictures in the cache folder.
class ScreenshotTheGame : public Component {
    RB_TYPE(ScreenshotTheGame)
public:
    static constexpr KeyCode kKey = KeyCode::F12;
    // Runtime state
    int count = 0;  // the number of the next screenshot
    void Update() override;
};

}  // namespace rb
