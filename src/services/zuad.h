// The game's one gateway to the advert network: it starts the network, passes the partners'
// consent, keeps a banner, an interstitial and a rewarded video loaded, and offers three calls.
// The network calls back on its own thread; those callbacks only set the flags below, which the
// physics step consumes on the main thread, so every action a caller hands in runs there.
//
// Callers find it with Object::FindObjectOfType<ZUAD>() (Find()).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/core.h"

namespace rb {

class BannerView;
class InterstitialAd;
class RewardedVideo;

class ZUAD : public Component {
    RB_TYPE(ZUAD)
public:
    using Action = std::function<void()>;

    // Scene fields
    std::string appId;           // the network's application id
    std::string bannerID;        // empty: no banner
    std::string interstitialID;
    std::string rewardedID;

    // Runtime state
    float lastTimeShowAd = 0;  // game-clock time of the last interstitial shown
    Action onRewardCompleted, onRewardFailed;
    Action onInterClose;       // run after an interstitial closed
    bool showStart = false;    // an interstitial request passed the interval check

    // What the network's callbacks may touch: only these flags, from any thread. Shared with the
    // callbacks, so one arriving after the component is gone sets flags nobody reads.
    struct Flags {
        std::atomic<bool> rewardDone{false}, rewardClose{false}, interClose{false}, isInitDone{false};
        std::atomic<bool> bannerAllowed{true};
    };
    Flags& flags() { return *flags_; }

    // The banner shows in menus only: the match hides it while a wave runs.
    void SetBannerAllowed(bool allowed);

    // The loaded service in the scenes, or null.
    static ZUAD* Find();

    // The minimum interval between two interstitials, in seconds (stored; 45 when absent).
    static float TimeShowAds();
    static void SetTimeShowAds(float seconds);

    // Shows the interstitial when the interval allows and one is loaded.
    void ShowInterstial();
    bool IsRewardedReady() const;
    // Starts the rewarded video: false (and neither action ever runs) when none is loaded. Either
    // action may be empty. A later call replaces the pair of an earlier one still waiting.
    bool ShowRewarded(Action onCompleted, Action onFailed);

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void SetupADS();
    void LoadBanner();
    void LoadInterstitial();
    void LoadRewarded();

    std::unique_ptr<BannerView> bannerView;
    std::unique_ptr<InterstitialAd> interstitial;
    RewardedVideo* rewardBasedVideo = nullptr;
    std::shared_ptr<Flags> flags_ = std::make_shared<Flags>();
};

}  // namespace rb
