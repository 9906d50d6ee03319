// The social network's SDK: start-up and the application's activation report. Simulated on desktops
// (it initialises at once and logs its calls).
//
// Threads: the callbacks run on the main thread, at the input step of a frame.
#pragma once

#include <functional>

namespace rb {

class SocialSdk {
public:
    static bool IsInitialized();
    // `onInit` runs once initialisation has ended (successfully or not); `onHideGame(isGameShown)`
    // runs whenever the SDK's own interface covers the game (false) or gives it back (true).
    static void Init(std::function<void()> onInit, std::function<void(bool isGameShown)> onHideGame);
    static void ActivateApp();
};

}  // namespace rb
