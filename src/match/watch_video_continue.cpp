/*
 * Runs a timed offer that ends in a video, a payment or a refusal. ShowPanel takes the two actions
 * and starts the clock, and Update runs it down and declines at zero. The counting flag marks an
 * offer still open: the video and the payment need it and clear it before an action can run, so a
 * second press does nothing.
 */
#include "match/watch_video_continue.h"

#include <cmath>

#include "progress/persisten_data.h"
#include "services/zuad.h"

namespace rb {

namespace {
constexpr float kShortAlpha = 0.45f;  // the pay button while the balance is below the price
}

RB_REFLECT(WatchVideoContinue, Component) {
    t.Field("panel", &WatchVideoContinue::panel);
    t.Field("nothanksbutton", &WatchVideoContinue::nothanksbutton);
    t.Field("sprBar", &WatchVideoContinue::sprBar);
    t.Field("lbTimeCount", &WatchVideoContinue::lbTimeCount);
    t.Field("payButton", &WatchVideoContinue::payButton);
    t.Op("WatchAdsToRevive", &WatchVideoContinue::WatchButton);
    t.Op("PayGoldToRevive", &WatchVideoContinue::PayGoldToRevive);
    t.Op("NoThanks", &WatchVideoContinue::NoThanks);
    t.Op("HidePanel", &WatchVideoContinue::HidePanel);
}

void WatchVideoContinue::ShowPanel(Action onWatchDone, Action onWatchFail) {
    onWatchDoneEvent = std::move(onWatchDone);
    onWatchFailEvent = std::move(onWatchFail);
    if (panel) {
        panel->SetActive(true);
        if (auto* tween = panel->GetComponent<UITweener>()) {
            // Rewound first, so the entrance plays from its start each time the offer opens.
            tween->ResetToBeginning();
            tween->PlayForward();
        }
    }
    if (nothanksbutton) nothanksbutton->SetActive(false);
    if (payButton)
        if (auto* w = payButton->GetComponent<UIWidget>()) w->SetAlpha(PersistenData::Coin() >= kContinuePrice ? 1.0f : kShortAlpha);
    counting = true;
    timeToCount = kOfferSeconds;
}

void WatchVideoContinue::Update() {
    if (!counting) return;
    timeToCount -= Time::deltaTime();
    // Cut, not rounded: 9.98 shows 9, and the whole last second shows 0.
    if (lbTimeCount) lbTimeCount->SetText(std::to_string(static_cast<int>(std::trunc(timeToCount))));
    // The last frame can step below zero, and the clamp keeps the width from going negative; 4.5
    // seconds give 162.
    if (sprBar) sprBar->SetDimensions(static_cast<float>(Mathf::RoundToInt(std::max(0.0f, timeToCount) * kBarPerSecond)), sprBar->height);
    if (timeToCount <= kDeclineFrom && nothanksbutton && !nothanksbutton->activeSelf()) nothanksbutton->SetActive(true);
    if (timeToCount <= 0) NoThanks();
}

void WatchVideoContinue::NoThanks() {
    // Taken first: the action may close the panel or open it again.
    Action fail = onWatchFailEvent;
    // Cleared before the action runs, so that a true value afterwards can only mean the offer was
    // opened again, and the panel then stays.
    counting = false;
    if (fail) fail();
    if (panel && !counting) panel->SetActive(false);
}

bool WatchVideoContinue::WatchAdsToRevive() {
    if (!counting) return false;  // already watching, or closed
    // Stops the clock while the video runs; otherwise Update could decline in the middle of it.
    counting = false;
    ZUAD* ads = ZUAD::Find();
    if (ads && ads->ShowRewarded(onWatchDoneEvent, onWatchFailEvent)) return true;
    // The time left is not reset, so the count goes on from where it stood.
    counting = true;
    if (nothanksbutton) nothanksbutton->SetActive(true);
    return false;
}

void WatchVideoContinue::PayGoldToRevive() {
    if (!counting) return;
    // When the coins are not taken the offer stays open and the clock keeps running.
    if (!PersistenData::SpendCoin(kContinuePrice)) return;
    counting = false;
    if (Action done = onWatchDoneEvent) done();
}

void WatchVideoContinue::HidePanel() {
    counting = false;
    if (panel) panel->SetActive(false);
}

}  // namespace rb
