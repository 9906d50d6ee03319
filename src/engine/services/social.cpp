/*
 * Simulates a social SDK whose calls take effect a frame later. Init and HideGame push closures
 * onto one shared list, and Pump runs them in order at the frame point, so IsInitialized stays
 * false until a Pump follows Init. The state has no lock, so the calls belong on one thread.
 */
#include <functional>
#include <vector>

#include "engine/services/social_service.h"
#include "platform/debug.h"
#include "platform/social.h"

namespace rb {

namespace {

struct SocialState {
    bool initialised = false;
    std::function<void(bool)> onHideGame;
    std::vector<std::function<void()>> due;  // for the next frame point
};

SocialState& S() {
    static SocialState s;
    return s;
}

}  // namespace

bool SocialSdk::IsInitialized() { return S().initialised; }

void SocialSdk::Init(std::function<void()> onInit, std::function<void(bool isGameShown)> onHideGame) {
    SocialState& s = S();
    Debug::Log("social: Init");
    s.onHideGame = std::move(onHideGame);
    s.due.push_back([onInit = std::move(onInit)] {
        // Set before onInit runs, so that onInit itself can already call ActivateApp.
        S().initialised = true;
        Debug::Log("social: initialised");
        if (onInit) onInit();
    });
}

void SocialSdk::ActivateApp() {
    if (!S().initialised) {
        Debug::LogWarning("social: ActivateApp before the SDK was initialised; nothing reported");
        return;
    }
    Debug::Log("social: ActivateApp");
}

void SocialService::Pump() {
    // What the callbacks queue (an Init from onInit, say) waits for the next frame.
    std::vector<std::function<void()>> now;
    // The swap also keeps the loop valid when a callback pushes to due or calls Reset.
    now.swap(S().due);
    for (auto& fn : now) fn();
}

void SocialService::HideGame(bool isGameShown) {
    S().due.push_back([isGameShown] {
        Debug::Log(isGameShown ? "social: the game is shown again" : "social: the SDK's interface covers the game");
        if (S().onHideGame) S().onHideGame(isGameShown);
    });
}

void SocialService::Reset() { S() = SocialState{}; }

}  // namespace rb
