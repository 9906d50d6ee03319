// The simulated advert network: loads that answer after a delay, a full-screen advert with a
// count-down and a close button over the game, and callbacks on the network's own thread.
#include "engine/services/advert_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/render/canvas.h"
#include "engine/render/render_system.h"
#include "platform/application.h"
#include "platform/debug.h"
#include "platform/text.h"

namespace rb {

namespace {


// Drawn over everything, the immediate-mode pass (200) included.
constexpr int kOverlayPass = 1000;
// The mediation partners the simulated network reports at start-up.
const char* const kPartners[] = {"mediation.alpha", "mediation.beta", "mediation.gamma"};

// Names the kind for the log lines written when a load fails and when an advert closes.
const char* KindName(AdKind k) {
    switch (k) {
        case AdKind::Banner: return "banner";
        case AdKind::Interstitial: return "interstitial";
        case AdKind::Rewarded: return "rewarded video";
    }
    return "advert";
}

// Unscaled time, so load delays keep running when the game slows or pauses its own time. The
// deadlines in initAt_ and readyAt are on this clock too.
double Now() { return Runtime::Get().clock().unscaledTime; }

}  // namespace

AdvertSystem& AdvertSystem::Get() {
    static AdvertSystem sys;
    return sys;
}

EngineSystem& AdvertsFacility() { return AdvertSystem::Get(); }

// ---------------------------------------------------------------------------------------------
// Start and stop
// ---------------------------------------------------------------------------------------------

void AdvertSystem::Init(const EngineOptions& o) {
    headless_ = o.headless;
    // An autoplay run in a window also gets the simulated viewer, yet its loads can still miss by
    // chance: the fill rate depends on headless_, not on this flag.
    simulatedViewer_ = o.headless || o.autoplay;
    // Text other than skip, nofill and fail, the empty text included, means Watch.
    viewer_ = o.ads == "skip" ? AdViewer::Skip : o.ads == "nofill" ? AdViewer::NoFill : o.ads == "fail" ? AdViewer::Fail : AdViewer::Watch;
    startViewer_ = viewer_;
    startSimulated_ = simulatedViewer_;
    // Its own generator, so adverts never change what the game's random numbers draw.
    rng_.seed(o.seed ^ 0xad5eedu);
    counts_ = {};
    // The predicate takes mutex_, which is not recursive, so it must not be evaluated by code that
    // already holds that lock.
    InputSystem::Get().SetCapture([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        return showing_ != nullptr;
    });
    // The static makes the pass register once per process, however often Init runs. The comma
    // expression discards AddPass's result and yields true. Capturing this is sound because the
    // system is a function-local static.
    static const bool passAdded =
        (RenderSystem::Get().AddPass(kOverlayPass, [this](Canvas* c) { Draw(c); }, [this] { return showingFullScreen(); }), true);
    (void)passAdded;
    // Init can follow a Shutdown: the flag must be down before a new thread starts, or Worker
    // would return as soon as its queue was empty. A thread that is still running is kept.
    stop_ = false;
    if (!thread_.joinable()) thread_ = std::thread([this] { Worker(); });
}

// Stops the thread after it has run what is still queued, since Worker returns only on an empty
// queue. Once joined, thread_ is no longer joinable, so a later Post runs its callback on the
// caller's thread and Drain returns at once.
void AdvertSystem::Shutdown() {
    {
        // Set under the lock, so the change cannot fall between Worker's test of the predicate and
        // its wait, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(queueMutex_);
        stop_ = true;
    }
    queueCv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Takes the network back to the start of the run. Platform objects that still exist keep their
// entry in ads_, their callbacks and a banner's visible flag; loads in flight and waiting start-up
// callbacks are dropped without being called.
void AdvertSystem::OnReset() {
    // Before mutex_ is taken, because a callback still running may call Load or Show, which need
    // that lock.
    Drain();
    std::lock_guard<std::mutex> lock(mutex_);
    showing_.reset();
    for (auto& ad : ads_) ad->status = AdState::Status::Idle;
    initAt_ = -1;
    initDone_.clear();
    initialised_ = false;
    viewer_ = startViewer_;
    simulatedViewer_ = startSimulated_;
    counts_ = {};
    closeTouch_ = -1;
}

// ---------------------------------------------------------------------------------------------
// The network's thread
// ---------------------------------------------------------------------------------------------

void AdvertSystem::Worker() {
    std::unique_lock<std::mutex> lock(queueMutex_);
    for (;;) {
        queueCv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty() && stop_) return;
        std::function<void()> fn = std::move(queue_.front());
        queue_.pop_front();
        // Raised before the lock is released. Otherwise Drain could see an empty queue while the
        // last callback had yet to run, and let the main thread go on too early.
        busy_ = true;
        lock.unlock();
        if (fn) fn();
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idleCv_.notify_all();
    }
}

// Queues a callback for the network's thread, or runs it here when there is no such thread. An
// empty function is ignored.
void AdvertSystem::Post(std::function<void()> fn) {
    if (!fn) return;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (!thread_.joinable()) {
            // Not started (a test without the facilities): run it here rather than lose it.
            queue_.clear();
        } else {
            queue_.push_back(std::move(fn));
            queueCv_.notify_all();
            return;
        }
    }
    // Outside the lock, so the callback may itself lead to another Post.
    fn();
}

// Blocks until the queue is empty and the last callback has returned. Callers must not hold
// mutex_, which callbacks may need, and must not be on the network's thread: busy_ stays true
// during a callback, so the wait would never end.
void AdvertSystem::Drain() {
    std::unique_lock<std::mutex> lock(queueMutex_);
    idleCv_.wait(lock, [this] { return (queue_.empty() && !busy_) || !thread_.joinable(); });
}

// ---------------------------------------------------------------------------------------------
// The adverts
// ---------------------------------------------------------------------------------------------

std::shared_ptr<AdState> AdvertSystem::NewAd(AdKind kind) {
    auto ad = std::make_shared<AdState>();
    ad->kind = kind;
    std::lock_guard<std::mutex> lock(mutex_);
    ads_.push_back(ad);
    return ad;
}

// Creates the single rewarded state on first use and returns the same one afterwards. It is listed
// in ads_ like the others, so PollInput answers its loads too.
std::shared_ptr<AdState> AdvertSystem::rewarded() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!rewarded_) {
        rewarded_ = std::make_shared<AdState>();
        rewarded_->kind = AdKind::Rewarded;
        ads_.push_back(rewarded_);
    }
    return rewarded_;
}

// Called from the platform object's destructor. The callback pointers lead into that object, so
// they are cleared under the lock before its members go away. If its advert is on screen, it
// vanishes without a reward or a closed callback.
void AdvertSystem::Forget(const std::shared_ptr<AdState>& ad) {
    std::lock_guard<std::mutex> lock(mutex_);
    ad->onLoaded = ad->onClosed = ad->onRewarded = ad->onFailedToLoad = nullptr;
    if (showing_ == ad) showing_.reset();
    ads_.erase(std::remove(ads_.begin(), ads_.end(), ad), ads_.end());
}

// Starts a load, which PollInput answers once readyAt is reached. A call during a load or while
// the advert shows is ignored, so it neither restarts the delay nor changes the unit id. From
// Idle, Loaded or Failed it starts afresh: a loaded advert is not loaded again until the new
// answer comes.
void AdvertSystem::Load(const std::shared_ptr<AdState>& ad, std::string unitId) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ad->status == AdState::Status::Showing || ad->status == AdState::Status::Loading) return;
    ad->unitId = std::move(unitId);
    ad->status = AdState::Status::Loading;
    ad->readyAt = Now() + kLoadSeconds;
}

bool AdvertSystem::IsLoaded(const std::shared_ptr<AdState>& ad) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ad->status == AdState::Status::Loaded;
}

// A banner is merely marked visible and appears once loaded. A full-screen advert starts only if
// it is loaded and no other is showing; otherwise the call does nothing and a loaded advert stays
// loaded for a later try.
void AdvertSystem::Show(const std::shared_ptr<AdState>& ad) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ad->kind == AdKind::Banner) {
        ad->visible = true;
        return;
    }
    if (ad->status != AdState::Status::Loaded || showing_) return;
    ad->status = AdState::Status::Showing;
    showing_ = ad;
    shownFor_ = 0;
    closeTouch_ = -1;
    if (ad->kind == AdKind::Rewarded) ++counts_.videos;
    else ++counts_.interstitials;
}

void AdvertSystem::SetVisible(const std::shared_ptr<AdState>& ad, bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    ad->visible = on;
}

// Asking to show is not enough: a banner whose load is pending or has failed reports false here,
// and DrawBanner skips it by the same test.
bool AdvertSystem::Visible(const std::shared_ptr<AdState>& ad) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ad->visible && ad->status == AdState::Status::Loaded;
}

void AdvertSystem::Initialize(AdNetwork::InitCallback done) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Every caller hears the start-up, each after the network's start-up time.
    if (done) initDone_.push_back(std::move(done));
    // One deadline serves all waiting callers, and a further call moves it: calls at 0.0 s and 0.2
    // s are both answered at 0.5 s.
    initAt_ = Now() + kInitSeconds;
}

bool AdvertSystem::showingFullScreen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return showing_ != nullptr;
}

// Either pointer may be null when the caller does not want that value. Nothing is written when no
// full-screen advert shows.
bool AdvertSystem::Showing(AdKind* kind, float* shownFor) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!showing_) return false;
    if (kind) *kind = showing_->kind;
    if (shownFor) *shownFor = shownFor_;
    return true;
}

// Takes no lock itself, like MayClose: callers hold mutex_ while they read showing_.
float AdvertSystem::Length() const {
    return showing_ && showing_->kind == AdKind::Rewarded ? kRewardedSeconds : kInterstitialSeconds;
}

bool AdvertSystem::MayClose() const {
    if (!showing_) return false;
    // A video may be left at any moment (without its reward); an interstitial after a while.
    return showing_->kind == AdKind::Rewarded || shownFor_ >= kInterstitialCloseAfter;
}

// The lock is released before Close, which takes it again and checks showing_ afresh, so an advert
// that went away in between is harmless.
bool AdvertSystem::PressClose() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!MayClose()) return false;
    }
    Close(true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

void AdvertSystem::PollInput() {
    const double now = Now();
    // Callbacks are gathered under the lock and run after it is released, since they commonly call
    // Load or Show, which lock mutex_ again.
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The small margin absorbs rounding in summed frame times, so an answer due exactly now
        // does not slip to the next frame. A negative initAt_ means no start-up is pending.
        if (initAt_ >= 0 && now + 1e-9 >= initAt_) {
            initAt_ = -1;
            initialised_ = true;
            std::vector<AdapterStatus> statuses;
            for (const char* p : kPartners) statuses.push_back({p, true, "ready"});
            // The statuses are copied into each call, because the local vector is gone by the time
            // the calls are posted.
            for (auto& done : initDone_) due.push_back([done, statuses] { done(statuses); });
            initDone_.clear();
        }
        for (auto& ad : ads_) {
            if (ad->status != AdState::Status::Loading || now + 1e-9 < ad->readyAt) continue;
            std::string why;
            if (ad->unitId.empty()) why = "no ad unit id";
            else if (viewer_ == AdViewer::Fail) why = "the network answered with an error";
            else if (viewer_ == AdViewer::NoFill) why = "no fill";
            else if (!headless_ && std::uniform_real_distribution<float>(0, 1)(rng_) >= kWindowFillRate) why = "no fill";
            if (why.empty()) {
                ad->status = AdState::Status::Loaded;
                // The callback is looked up when the load answers, so one assigned after Load is
                // still heard. A copy is queued, not the pointer.
                if (ad->onLoaded && *ad->onLoaded) due.push_back(*ad->onLoaded);
                if (ad->kind == AdKind::Banner && ad->visible) ++counts_.banners;
            } else {
                ad->status = AdState::Status::Failed;
                // The reason text doubles as the test here, so rewording "no fill" above would
                // stop these being counted. A missing unit id or a network error is not a no-fill.
                if (why == "no fill") ++counts_.noFills;
                Debug::Log(Format("adverts: the %s did not load (%s)", KindName(ad->kind), why.c_str()));
                if (ad->onFailedToLoad && *ad->onFailedToLoad) due.push_back(*ad->onFailedToLoad);
            }
        }
    }
    for (auto& fn : due) Post(std::move(fn));
    // The main thread waits here while the callbacks run, which keeps their effects at this point
    // of the frame and keeps them from overlapping game code on this thread.
    Drain();

    bool close = false, byPerson = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (showing_) {
            shownFor_ += Runtime::Get().clock().unscaledDeltaTime;
            const InputSystem::Captured& in = InputSystem::Get().captured();
            auto onClose = [&](Vector2 p) {
                // Touches count y upwards from the bottom, the button's rectangle downwards from
                // the top. On a 1280 by 720 screen a touch at (1180, 680) becomes y = 40, inside
                // the button's 1106 to 1256 by 24 to 80. Before a first layout the rectangle has
                // no size and nothing hits it.
                float y = static_cast<float>(Screen::height()) - p.y;
                return p.x >= closeX_ && p.x < closeX_ + closeW_ && y >= closeY_ && y < closeY_ + closeH_;
            };
            for (const auto& t : in.touches) {
                // A press must begin and end on the button with the same touch, so a finger
                // already down in the game or sliding in does not close the advert. MayClose is
                // asked at the release: a press begun at 2.8 s and lifted at 3.1 s closes an
                // interstitial.
                if (t.phase == TouchPhase::Began && onClose(t.position)) closeTouch_ = t.id;
                else if (t.phase == TouchPhase::Ended && t.id == closeTouch_) {
                    closeTouch_ = -1;
                    if (onClose(t.position) && MayClose()) close = byPerson = true;
                }
            }
            for (const auto& k : in.keys)
                if (k.down && (k.key == KeyCode::Escape || k.key == KeyCode::PadB || k.key == KeyCode::Backspace) && MayClose())
                    close = byPerson = true;
            if (simulatedViewer_) {
                // With the reaction pause, Skip closes a video at 0.5 s, unpaid, and an
                // interstitial at 3.5 s. The other viewers close them at 10.5 s and 5.5 s, past
                // the video's paying point.
                float at = viewer_ == AdViewer::Skip ? (showing_->kind == AdKind::Rewarded ? 0.0f : kInterstitialCloseAfter) : Length();
                if (shownFor_ >= at + kViewerReaction) close = true;
            }
        }
    }
    // Close locks mutex_ and waits for callbacks, so it has to come after the block above.
    if (close) Close(byPerson);
    Publish();
}

// Ends the shown advert, settles the reward and tells the game. The state is updated under the
// lock, then the callbacks run without it, and the call returns when they have finished.
void AdvertSystem::Close(bool byPerson) {
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!showing_) return;
        std::shared_ptr<AdState> ad = std::move(showing_);
        showing_.reset();
        // Set before the callbacks run, because Load ignores an advert that is still Showing: an
        // onClosed handler can thus request the next one straight away.
        ad->status = AdState::Status::Idle;  // shown once: a new load brings the next
        // Time watched decides, not who closes: 9.9 s pays nothing, 10 s pays. The reward is
        // queued ahead of onClosed, so a game that resumes on closing already knows of it.
        const bool paid = ad->kind == AdKind::Rewarded && shownFor_ >= kRewardedSeconds;
        if (paid) {
            ++counts_.rewards;
            if (ad->onRewarded && *ad->onRewarded) calls.push_back(*ad->onRewarded);
        }
        if (ad->onClosed && *ad->onClosed) calls.push_back(*ad->onClosed);
        Debug::Log(Format("adverts: the %s closed after %.1f s%s%s", KindName(ad->kind), shownFor_,
                          paid ? ", reward paid" : ad->kind == AdKind::Rewarded ? ", no reward" : "",
                          byPerson ? "" : " (simulated viewer)"));
    }
    for (auto& fn : calls) Post(std::move(fn));
    Drain();
}

void AdvertSystem::Publish() {
    Application::SetProbe("ads_interstitials_shown", counts_.interstitials);
    Application::SetProbe("ads_videos_shown", counts_.videos);
    Application::SetProbe("ads_rewards_paid", counts_.rewards);
    Application::SetProbe("ads_no_fills", counts_.noFills);
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

void AdvertSystem::Draw(Canvas* c) {
    if (!c) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (showing_) DrawFullScreen(*c);
    else DrawBanner(*c);
}

// Draws the first banner in creation order that is loaded and visible, then returns, so two never
// overlap. Sizes are for a 720-pixel-high screen: at 1080 the scale is 1.5 and the strip 75 pixels
// high.
void AdvertSystem::DrawBanner(Canvas& c) {
    for (auto& ad : ads_) {
        if (ad->kind != AdKind::Banner || !ad->visible || ad->status != AdState::Status::Loaded) continue;
        const float w = static_cast<float>(c.width()), s = static_cast<float>(c.height()) / 720.0f;
        const float h = std::round(50 * s);
        const float y = ad->bottom ? static_cast<float>(c.height()) - h : 0;
        c.FillRect(SDL_FRect{0, y, w, h}, Color(0.96f, 0.96f, 0.93f, 1));
        // The thin line lies on the edge facing the game: the top of a bottom banner, the bottom
        // of a top one.
        c.FillRect(SDL_FRect{0, ad->bottom ? y : y + h - 2 * s, w, 2 * s}, Color(0.2f, 0.22f, 0.28f, 1));
        TextStyle st;
        st.pixelSize = static_cast<int>(std::round(22 * s));
        if (TextureRef t = c.Text(Texts::Show("模拟横幅广告"), st))
            c.DrawTexture(t, SDL_FRect{std::round((w - static_cast<float>(t.width)) / 2), std::round(y + (h - static_cast<float>(t.height)) / 2),
                                       static_cast<float>(t.width), static_cast<float>(t.height)},
                          Color(0.2f, 0.22f, 0.28f, 1));
        return;
    }
}

// Draws the shown advert and, on the way, lays out the close button that PollInput tests touches
// against. The caller holds mutex_ and has checked showing_.
void AdvertSystem::DrawFullScreen(Canvas& c) {
    const float W = static_cast<float>(c.width()), H = static_cast<float>(c.height());
    // The smaller ratio keeps the card on narrow and wide screens alike: 1920 by 1080 gives 1.5,
    // 800 by 720 gives 0.625.
    const float s = std::min(W / 1280.0f, H / 720.0f);
    const bool video = showing_->kind == AdKind::Rewarded;
    const float length = Length(), left = std::max(0.0f, length - shownFor_);
    // `str` is a source text, shown in the player's language.
    auto text = [&](std::string_view str, float px, float cx, float cy, Color col, bool bold = false, const std::vector<std::string>& args = {}) {
        TextStyle st;
        // At least 8 pixels, so text on a tiny canvas never gets a size of zero.
        st.pixelSize = std::max(8, static_cast<int>(std::round(px * s)));
        st.bold = bold;
        TextureRef t = c.Text(Texts::Show(str, args), st);
        if (!t) return;
        c.DrawTexture(t, SDL_FRect{std::round(cx - static_cast<float>(t.width) / 2), std::round(cy - static_cast<float>(t.height) / 2),
                                   static_cast<float>(t.width), static_cast<float>(t.height)}, col);
    };
    c.FillRect(SDL_FRect{0, 0, W, H}, Color(0.05f, 0.06f, 0.09f, 1));

    // The advert itself: a card with a slowly turning pattern, so a still frame reads as an advert.
    const float cw = 760 * s, ch = 420 * s, cx = (W - cw) / 2, cy = (H - ch) / 2 - 10 * s;
    c.FillRect(SDL_FRect{cx, cy, cw, ch}, Color(0.93f, 0.94f, 0.9f, 1));
    const Color accents[] = {Color(0.95f, 0.42f, 0.2f, 1), Color(0.2f, 0.6f, 0.9f, 1), Color(0.98f, 0.8f, 0.2f, 1)};
    for (int i = 0; i < 3; ++i) {
        // The three discs sit a third of a turn apart (2.094 radians) and go round at 1.2 radians
        // a second, about 5.2 seconds a turn.
        float a = shownFor_ * 1.2f + static_cast<float>(i) * 2.094f;
        c.FillCircle(SDL_FPoint{cx + cw / 2 + std::cos(a) * 90 * s, cy + ch * 0.38f + std::sin(a) * 40 * s}, 46 * s, accents[i]);
    }
    text("模拟广告", 54, W / 2, cy + ch * 0.72f, Color(0.12f, 0.13f, 0.17f, 1), true);
    text("模拟广告：不会向任何地方发送数据", 22, W / 2, cy + ch * 0.88f, Color(0.35f, 0.37f, 0.42f, 1));
    text(video ? "视频广告" : "广告", 20, cx + 90 * s, cy + 24 * s, Color(0.35f, 0.37f, 0.42f, 1), true);

    // Progress along the bottom of the card.
    c.FillRect(SDL_FRect{cx, cy + ch, cw, 8 * s}, Color(0.25f, 0.27f, 0.32f, 1));
    // Clamped, because an advert stays up after its length until it is closed, and the bar would
    // otherwise run past the card.
    c.FillRect(SDL_FRect{cx, cy + ch, cw * std::min(1.0f, shownFor_ / length), 8 * s}, Color(0.98f, 0.8f, 0.2f, 1));

    // The count-down, then (or at once, for a video) the close button, top right.
    const bool mayClose = MayClose();
    // Laid out in canvas pixels on each draw, so the area that takes touches follows a change of
    // size.
    closeW_ = 150 * s;
    closeH_ = 56 * s;
    closeX_ = W - closeW_ - 24 * s;
    closeY_ = 24 * s;
    c.FillRect(SDL_FRect{closeX_, closeY_, closeW_, closeH_}, mayClose ? Color(0.95f, 0.95f, 0.95f, 1) : Color(0.25f, 0.27f, 0.32f, 1));
    // A video's button reads "skip" until the reward is earned and "close" after that. An
    // interstitial shows whole seconds left, rounded up: at 0.4 s it reads 3, at 2.2 s it reads 1,
    // and it does not reach 0 before the button appears.
    if (mayClose) text(video && left > 0 ? "跳过" : "关闭", 24, closeX_ + closeW_ / 2, closeY_ + closeH_ / 2, Color(0.1f, 0.1f, 0.12f, 1), true);
    else text(Format("%d", static_cast<int>(std::ceil(kInterstitialCloseAfter - shownFor_))), 28, closeX_ + closeW_ / 2, closeY_ + closeH_ / 2,
              Color(0.9f, 0.9f, 0.9f, 1), true);
    // Time left reaches zero at the same moment as Close's paying test holds, so the line promises
    // the reward only when closing will pay it.
    if (video)
        text(left > 0 ? "看完视频即可获得奖励：还剩 {0} 秒" : "奖励已获得，关闭即可领取", 26, W / 2, cy + ch + 50 * s,
             left > 0 ? Color(0.85f, 0.86f, 0.9f, 1) : Color(0.98f, 0.8f, 0.2f, 1), true, {std::to_string(static_cast<int>(std::ceil(left)))});
}

// ---------------------------------------------------------------------------------------------
// The platform objects
// ---------------------------------------------------------------------------------------------

void AdNetwork::Initialize(InitCallback done) { AdvertSystem::Get().Initialize(std::move(done)); }

// Logs the choice and keeps nothing. The lengths are passed with the text because a string_view
// need not end in a zero byte.
void AdNetwork::SetConsent(std::string_view partner, std::string_view key, std::string_view value) {
    Debug::Log(Format("adverts: %.*s consent %.*s = %.*s", static_cast<int>(partner.size()), partner.data(), static_cast<int>(key.size()),
                      key.data(), static_cast<int>(value.size()), value.data()));
}

bool AdNetwork::isShowingFullScreen() { return AdvertSystem::Get().showingFullScreen(); }

struct BannerView::State {
    std::shared_ptr<AdState> ad;
    std::string unitId;
};

BannerView::BannerView(std::string unitId, BannerPosition position) : state_(std::make_shared<State>()) {
    state_->ad = AdvertSystem::Get().NewAd(AdKind::Banner);
    state_->ad->bottom = position == BannerPosition::Bottom;
    // Points at the member itself, so a handler assigned later is found. The banner must therefore
    // stay at this address until its destructor calls Forget.
    state_->ad->onLoaded = &onLoaded;
    state_->unitId = std::move(unitId);
}
BannerView::~BannerView() { AdvertSystem::Get().Forget(state_->ad); }
void BannerView::Load() { AdvertSystem::Get().Load(state_->ad, state_->unitId); }
void BannerView::Show() { AdvertSystem::Get().SetVisible(state_->ad, true); }
void BannerView::Hide() { AdvertSystem::Get().SetVisible(state_->ad, false); }
bool BannerView::isShowing() const { return AdvertSystem::Get().Visible(state_->ad); }

struct InterstitialAd::State {
    std::shared_ptr<AdState> ad;
    std::string unitId;
};

InterstitialAd::InterstitialAd(std::string unitId) : state_(std::make_shared<State>()) {
    state_->ad = AdvertSystem::Get().NewAd(AdKind::Interstitial);
    // The close and the failed load are wired here; a successful load is learnt by asking
    // IsLoaded. As with a banner, the pointers hold only while the object stays where it is.
    state_->ad->onClosed = &onClosed;
    state_->ad->onFailedToLoad = &onFailedToLoad;
    state_->unitId = std::move(unitId);
}
InterstitialAd::~InterstitialAd() { AdvertSystem::Get().Forget(state_->ad); }
void InterstitialAd::Load() { AdvertSystem::Get().Load(state_->ad, state_->unitId); }
bool InterstitialAd::IsLoaded() const { return AdvertSystem::Get().IsLoaded(state_->ad); }
void InterstitialAd::Show() { AdvertSystem::Get().Show(state_->ad); }

RewardedVideo& RewardedVideo::Instance() {
    static RewardedVideo video;
    // Wired once, on the first call. The state and the video both last for the program, so these
    // pointers need no Forget, and a reset leaves them in place.
    static const bool wired = [] {
        auto ad = AdvertSystem::Get().rewarded();
        ad->onRewarded = &video.onRewarded;
        ad->onClosed = &video.onClosed;
        ad->onFailedToLoad = &video.onFailedToLoad;
        return true;
    }();
    (void)wired;
    return video;
}
// rewarded() has released mutex_ before Load takes it, so the nested call does not lock twice.
void RewardedVideo::Load(std::string_view unitId) { AdvertSystem::Get().Load(AdvertSystem::Get().rewarded(), std::string(unitId)); }
bool RewardedVideo::IsLoaded() const { return AdvertSystem::Get().IsLoaded(AdvertSystem::Get().rewarded()); }
void RewardedVideo::Show() { AdvertSystem::Get().Show(AdvertSystem::Get().rewarded()); }

}  // namespace rb
