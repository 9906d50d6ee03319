// Analytics and the remote configuration: at start the service checks that it can run, logs the
// app-open event and fetches the configuration once; a successful fetch sets the advert interval
// and the cross-promotion button. Other components log a few named events through it.
#pragma once

#include <atomic>
#include <memory>
#include <string_view>

#include "platform/analytics.h"
#include "platform/core.h"

namespace rb {

class ZUFA : public Component {
    RB_TYPE(ZUFA)
public:
    // Runtime state (main thread; the service's threads set the flags below)
    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
    bool initDone = false;

    // The named events; static, so that any component can log them whether or not the service
    // object is loaded.
    static void LogTutorialCompleted();
    static void LogKillPerGame(int num);  // "player_data", "enemies_killed" = "killed_<num>"
    static void LogShareGame();
    static void LogClickCrossPromotion();

    void Awake() override;
    void Update() override;

    // Applies the fetched values: the advert interval, the promotion's addresses.
    void GetData();

private:
    void FetchDataAsync();
    // What the service's continuations may touch, from any thread.
    struct Flags {
        std::atomic<DependencyStatus> dependencyStatus{DependencyStatus::UnavailableOther};
        std::atomic<bool> fetchDone{false}, initDone{false};
    };
    std::shared_ptr<Flags> flags_ = std::make_shared<Flags>();
};

}  // namespace rb
