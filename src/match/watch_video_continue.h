// The second chance after the player's stickman falls: a panel with a ten-second count-down, a
// button to watch a rewarded video, a button to pay 1000 coins and, in the last five seconds, a
// button to decline. Only the panel and its count-down live here; what continuing and declining
// do is handed in by the match controller as two actions.
#pragma once

#include <functional>

#include "platform/core.h"
#include "platform/widgets.h"

namespace rb {

class WatchVideoContinue : public Component {
    RB_TYPE(WatchVideoContinue)
public:
    using Action = std::function<void()>;
    static constexpr float kOfferSeconds = 10;
    static constexpr float kDeclineFrom = 5;   // the decline button shows with this long left
    static constexpr float kBarPerSecond = 36; // bar width per second left (360 when full)
    static constexpr int kContinuePrice = 1000;

    // Scene fields
    Ref<GameObject> panel;           // carries a scale tween: its entrance
    Ref<GameObject> nothanksbutton;
    Ref<UISprite> sprBar;
    Ref<UILabel> lbTimeCount;
    Ref<GameObject> payButton;       // shown dimmed while the balance is short

    // Runtime state
    Action onWatchDoneEvent, onWatchFailEvent;
    float timeToCount = kOfferSeconds;
    bool counting = false;

    void ShowPanel(Action onWatchDone, Action onWatchFail);
    // The watch button: the video, whose outcome runs one of the actions. When no video can be
    // shown, the count-down goes on with the decline button out, so the player is never stuck.
    bool WatchAdsToRevive();
    void PayGoldToRevive();
    void NoThanks();
    void HidePanel();

    void Update() override;

    // Bound to the buttons (operations take no result).
    void WatchButton() { WatchAdsToRevive(); }
};

}  // namespace rb
