// The advert network: banner, interstitial and rewarded video, each loaded on request and shown over
// the game. On desktops and headless runs a simulated network stands in for a real one (it fills
// after a short delay at a fill rate, shows a full-screen advert with a count-down and a close button,
// and pays a rewarded video only when it was watched to its end); `--ads watch|skip|nofill|fail`
// tells the simulated viewer what to do when no person is watching.
//
// Threads: every callback below runs on the network's own thread. A callback may only set atomic
// flags or call Debug's log; it must not touch objects, components, the store or any engine state.
// The game consumes its flags on the main thread (the advert service does so in its physics step).
// While an advert shows, it takes every touch, key, pad button and immediate-mode press.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rb {

struct AdapterStatus {
    std::string name;         // a mediation partner of the network
    bool ready = false;
    std::string description;
};

enum class BannerPosition : int { Top, Bottom };

class AdNetwork {
public:
    using InitCallback = std::function<void(const std::vector<AdapterStatus>&)>;
    // Starts the network; `done` runs once, on the network's thread, with the partners' states.
    static void Initialize(InitCallback done);
    // A mediation partner's consent setting (partner by name, a key of that partner, its value).
    // Recorded by the simulated network and echoed to the debug log; safe before Initialize ends.
    static void SetConsent(std::string_view partner, std::string_view key, std::string_view value);
    // True while a full-screen advert covers the game.
    static bool isShowingFullScreen();
};

// One banner; shown across the top or the bottom of the screen once loaded and shown.
class BannerView {
public:
    BannerView(std::string unitId, BannerPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;
    std::function<void()> onLoaded;  // network thread
    void Load();
    void Show();
    void Hide();
    bool isShowing() const;

    struct State;
private:
    std::shared_ptr<State> state_;
};

// One interstitial: load, show once, closed; a new one is made for the next.
class InterstitialAd {
public:
    explicit InterstitialAd(std::string unitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;
    std::function<void()> onClosed;        // network thread
    std::function<void()> onFailedToLoad;  // network thread
    void Load();
    bool IsLoaded() const;
    // Shows it when loaded; does nothing otherwise.
    void Show();

    struct State;
private:
    std::shared_ptr<State> state_;
};

// The network's single rewarded-video object. `onRewarded` runs when a video was watched to its end,
// before `onClosed`; a video closed early reports only `onClosed`.
class RewardedVideo {
public:
    static RewardedVideo& Instance();
    std::function<void()> onRewarded;      // network thread
    std::function<void()> onClosed;        // network thread
    std::function<void()> onFailedToLoad;  // network thread
    void Load(std::string_view unitId);
    bool IsLoaded() const;
    // Shows the loaded video; does nothing when none is loaded.
    void Show();
};

}  // namespace rb
