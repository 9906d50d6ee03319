// The simulated advert network: the engine side of platform/adverts.h. Engine-internal.
//
// Adverts load after a delay of unscaled game time and fill at a fill rate (always in a headless
// run, so runs repeat). A shown full-screen advert draws over everything with a count-down and a
// close button and takes the input system's events; a rewarded video pays when its count-down
// reached the end before the close. Nobody watches a headless or autoplay run, so a simulated
// viewer closes the advert as `--ads` says: watch (to the end), skip (as soon as it may), nofill
// (nothing ever fills), fail (every load fails with an error).
//
// Callbacks run on the network's own thread. To keep runs repeatable, the main thread hands each
// one over at a fixed point of the frame (this system's input step) and waits until it has run.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/system.h"
#include "platform/adverts.h"

namespace rb {

class Canvas;

enum class AdViewer { Watch, Skip, NoFill, Fail };
enum class AdKind { Banner, Interstitial, Rewarded };

// A simulated advert's life (one per BannerView, InterstitialAd, and the rewarded video).
struct AdState {
    AdKind kind = AdKind::Interstitial;
    std::string unitId;
    enum class Status { Idle, Loading, Loaded, Failed, Showing } status = Status::Idle;
    double readyAt = 0;      // unscaled game time at which a load answers
    bool visible = false;    // a banner asked to show
    bool bottom = false;     // a banner along the bottom edge
    // The platform object's callbacks, read on the main thread while the object lives.
    std::function<void()>* onLoaded = nullptr;
    std::function<void()>* onClosed = nullptr;
    std::function<void()>* onRewarded = nullptr;
    std::function<void()>* onFailedToLoad = nullptr;
};

class AdvertSystem : public EngineSystem {
public:
    static AdvertSystem& Get();

    // --- the simulated adverts
    static constexpr double kInitSeconds = 0.3;          // the network's start-up
    static constexpr double kLoadSeconds = 1.5;          // a request's answer
    static constexpr float kWindowFillRate = 0.9f;       // a person's runs: now and then no advert
    static constexpr float kInterstitialSeconds = 5;     // shown for this long ...
    static constexpr float kInterstitialCloseAfter = 3;  // ... and closable after this long
    static constexpr float kRewardedSeconds = 10;        // watched to here, it pays
    static constexpr float kViewerReaction = 0.5f;       // the simulated viewer's pause before a press

    const char* Name() const override { return "adverts"; }
    void Init(const EngineOptions& o) override;
    void Shutdown() override;
    // Answers due loads, runs the shown advert's count-down and close button, hands callbacks over.
    void PollInput() override;
    void OnReset() override;

    // --- used by the platform objects (any thread)
    std::shared_ptr<AdState> NewAd(AdKind kind);
    void Load(const std::shared_ptr<AdState>& ad, std::string unitId);
    bool IsLoaded(const std::shared_ptr<AdState>& ad);
    void Show(const std::shared_ptr<AdState>& ad);
    void SetVisible(const std::shared_ptr<AdState>& ad, bool on);
    bool Visible(const std::shared_ptr<AdState>& ad);
    void Forget(const std::shared_ptr<AdState>& ad);  // the platform object is gone
    void Initialize(AdNetwork::InitCallback done);
    bool showingFullScreen();
    std::shared_ptr<AdState> rewarded();

    // --- tests and tools
    AdViewer viewer() const { return viewer_; }
    void SetViewer(AdViewer v, bool simulated) { viewer_ = v; simulatedViewer_ = simulated; }
    // The shown advert's kind and seconds shown; false when none shows.
    bool Showing(AdKind* kind, float* shownFor);
    // A person's press on the close button (when it may close now); false when there is none.
    bool PressClose();
    struct Counts {
        int interstitials = 0, videos = 0, rewards = 0, banners = 0, noFills = 0;
    };
    Counts counts() const { return counts_; }

private:
    void Post(std::function<void()> fn);
    void Drain();
    void Worker();
    void Close(bool byPerson);
    bool MayClose() const;
    float Length() const;
    void Draw(Canvas* c);
    void DrawBanner(Canvas& c);
    void DrawFullScreen(Canvas& c);
    void Publish();

    std::mutex mutex_;  // the ads and the init request (platform calls may come from the network thread)
    std::vector<std::shared_ptr<AdState>> ads_;
    std::shared_ptr<AdState> rewarded_;
    std::shared_ptr<AdState> showing_;
    float shownFor_ = 0;
    std::vector<AdNetwork::InitCallback> initDone_;
    double initAt_ = -1;
    bool initialised_ = false;

    AdViewer viewer_ = AdViewer::Watch, startViewer_ = AdViewer::Watch;
    bool simulatedViewer_ = true, startSimulated_ = true;  // as the run began (a reset goes back)
    bool headless_ = true;
    std::mt19937 rng_;
    Counts counts_;
    // The close button, in screen pixels (top left, y down), as last laid out.
    float closeX_ = 0, closeY_ = 0, closeW_ = 0, closeH_ = 0;
    int closeTouch_ = -1;  // the touch that began on the close button

    // The network's thread.
    std::thread thread_;
    std::mutex queueMutex_;
    std::condition_variable queueCv_, idleCv_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false, stop_ = false;
};

}  // namespace rb
