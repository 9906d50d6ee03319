#include "services/zuad.h"

#include "platform/adverts.h"
#include "platform/prefs.h"
#include "progress/stored_keys.h"

namespace rb {

RB_REFLECT(ZUAD, Component) {
    t.Field("appId", &ZUAD::appId);
    t.Field("bannerID", &ZUAD::bannerID);
    t.Field("interstitialID", &ZUAD::interstitialID);
    t.Field("rewardedID", &ZUAD::rewardedID);
    t.Op("ShowInterstial", &ZUAD::ShowInterstial);
}

ZUAD* ZUAD::Find() { return FindObjectOfType<ZUAD>(); }

float ZUAD::TimeShowAds() { return stored::TimeShowAds.Get(); }
void ZUAD::SetTimeShowAds(float seconds) { stored::TimeShowAds.Set(seconds); }

// ---------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------

void ZUAD::Awake() {
    if (gameObject()->IsDestroyed()) return;  // a second copy of the services, on its way out
    flags_->isInitDone = false;
    std::shared_ptr<Flags> flags = flags_;
    // Network thread: reads the partners' states without acting on them, sets one flag.
    AdNetwork::Initialize([flags](const std::vector<AdapterStatus>& statuses) {
        for (const AdapterStatus& s : statuses) (void)s.name, (void)s.ready;
        flags->isInitDone = true;
    });
}

void ZUAD::SetupADS() {
    AdNetwork::SetConsent("mediation.alpha", "has_user_consent", "true");
    AdNetwork::SetConsent("mediation.alpha", "initialize", "true");
    AdNetwork::SetConsent("mediation.beta", "gdpr_applies", "true");
    AdNetwork::SetConsent("mediation.beta", "consent_string", "1");
    AdNetwork::SetConsent("mediation.gamma", "user_consent", "1");
    AdNetwork::SetConsent("mediation.gamma", "subject_to_gdpr", "true");
    LoadBanner();
    LoadInterstitial();
    rewardBasedVideo = &RewardedVideo::Instance();
    std::shared_ptr<Flags> flags = flags_;
    rewardBasedVideo->onRewarded = [flags] { flags->rewardDone = true; };
    rewardBasedVideo->onClosed = [flags] { flags->rewardClose = true; };
    LoadRewarded();
}

void ZUAD::LoadBanner() {
    bannerView = std::make_unique<BannerView>(bannerID, BannerPosition::Top);
    BannerView* view = bannerView.get();
    std::shared_ptr<Flags> flags = flags_;
    // Network thread: showing a banner is one of the network's own calls (the view outlives the
    // callback, which the network runs while the frame waits for it).
    bannerView->onLoaded = [view, flags] {
        if (flags->bannerAllowed) view->Show();
    };
    bannerView->Load();
}

void ZUAD::LoadInterstitial() {
    interstitial = std::make_unique<InterstitialAd>(interstitialID);
    std::shared_ptr<Flags> flags = flags_;
    interstitial->onClosed = [flags] { flags->interClose = true; };
    interstitial->Load();
}

void ZUAD::LoadRewarded() {
    if (rewardBasedVideo) rewardBasedVideo->Load(rewardedID);
}

void ZUAD::OnDestroy() {
    // The network may still hold the video's callbacks: leave it with ones that set nothing here.
    if (rewardBasedVideo) {
        rewardBasedVideo->onRewarded = nullptr;
        rewardBasedVideo->onClosed = nullptr;
    }
    bannerView.reset();
    interstitial.reset();
}

void ZUAD::SetBannerAllowed(bool allowed) {
    flags_->bannerAllowed = allowed;
    if (!bannerView) return;
    if (allowed) bannerView->Show();
    else bannerView->Hide();
}

// ---------------------------------------------------------------------------------------------
// The physics step: the network's flags, consumed in order
// ---------------------------------------------------------------------------------------------

void ZUAD::FixedUpdate() {
    Flags& f = *flags_;
    if (f.isInitDone.exchange(false)) SetupADS();
    if (f.rewardClose.exchange(false)) {
        // Taken out first: an action may start the next video and hand in a new pair.
        Action done = std::move(onRewardCompleted), failed = std::move(onRewardFailed);
        onRewardCompleted = onRewardFailed = nullptr;
        const bool rewarded = f.rewardDone.exchange(false);
        LoadRewarded();
        if (rewarded) {
            if (done) done();
        } else if (failed) {
            failed();
        }
    }
    if (f.interClose.exchange(false)) {
        LoadInterstitial();
        if (onInterClose) onInterClose();
    }
}

// ---------------------------------------------------------------------------------------------
// The three calls
// ---------------------------------------------------------------------------------------------

void ZUAD::ShowInterstial() {
    flags_->interClose = false;
    const float now = Time::time();
    if (now - lastTimeShowAd < TimeShowAds()) return;
    showStart = true;
    if (interstitial && interstitial->IsLoaded()) {
        lastTimeShowAd = now;
        interstitial->Show();
    }
}

bool ZUAD::IsRewardedReady() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

bool ZUAD::ShowRewarded(Action onCompleted, Action onFailed) {
    flags_->rewardDone = false;
    flags_->rewardClose = false;
    onRewardCompleted = std::move(onCompleted);
    onRewardFailed = std::move(onFailed);
    if (!IsRewardedReady()) return false;
    rewardBasedVideo->Show();
    return true;
}

}  // namespace rb
