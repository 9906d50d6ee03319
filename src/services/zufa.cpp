#include "services/zufa.h"

#include "platform/date.h"
#include "platform/render.h"
#include "services/zuad.h"
#include "services/zupromo.h"

namespace rb {

namespace {
// An interval beyond an hour between interstitials is a configuration mistake, not a choice.
constexpr std::int64_t kMaxAdInterval = 3600;
// The promotion button's side, as a share of the screen's width.
constexpr float kPromotionSide = 0.15f;

// Only web addresses are accepted for the promotion; anything else would reach the system's handler.
bool IsWebAddress(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    return starts("https://") || starts("http://");
}
}  // namespace

RB_REFLECT(ZUFA, Component) {}

void ZUFA::LogTutorialCompleted() { Analytics::LogEvent(Analytics::kEventTutorialComplete); }
void ZUFA::LogKillPerGame(int num) { Analytics::LogEvent("player_data", "enemies_killed", "killed_" + std::to_string(num)); }
void ZUFA::LogShareGame() { Analytics::LogEvent("player_share_game"); }
void ZUFA::LogClickCrossPromotion() { Analytics::LogEvent("player_click_crosspromotion"); }

void ZUFA::Awake() {
    if (gameObject()->IsDestroyed()) return;  // a second copy of the services, on its way out
    initDone = false;
    std::shared_ptr<Flags> flags = flags_;
    // Service thread: stores the status and sets one flag.
    Analytics::CheckAndFixDependenciesAsync([flags](DependencyStatus status) {
        flags->dependencyStatus = status;
        if (status == DependencyStatus::Available) flags->initDone = true;
        else Debug::LogError(std::string("Could not resolve all analytics dependencies: ") + ToString(status));
    });
}

void ZUFA::Update() {
    Flags& f = *flags_;
    dependencyStatus = f.dependencyStatus.load();
    if (f.initDone.exchange(false)) {
        Analytics::LogEvent(Analytics::kEventAppOpen);
        FetchDataAsync();
    }
    if (f.fetchDone.exchange(false)) GetData();
}

void ZUFA::FetchDataAsync() {
    Debug::Log("Fetching data...");
    std::shared_ptr<Flags> flags = flags_;
    // Service thread: logs, activates the fetched values (a service call) and sets one flag.
    RemoteConfig::FetchAsync(0, [flags](FetchTaskStatus task) {
        if (task == FetchTaskStatus::Canceled) Debug::Log("Fetch canceled.");
        else if (task == FetchTaskStatus::Faulted) Debug::Log("Fetch encountered an error.");
        else Debug::Log("Fetch completed successfully!");
        const ConfigInfo info = RemoteConfig::info();
        switch (info.lastFetchStatus) {
            case LastFetchStatus::Pending: Debug::Log("Latest Fetch call still pending."); return;
            case LastFetchStatus::Success:
                RemoteConfig::ActivateFetched();
                flags->fetchDone = true;
                Debug::Log("Call fetch done");
                return;
            case LastFetchStatus::Failure:
                if (info.lastFetchFailureReason == FetchFailureReason::Throttled)
                    Debug::Log("Fetch throttled until " + LocalTimeText(info.throttledEndTime));
                else if (info.lastFetchFailureReason == FetchFailureReason::Error)
                    Debug::Log("Fetch failed for unknown reason");
                return;
        }
    });
}

void ZUFA::GetData() {
    // The advert interval: absent reads as 0; a value that is not a sensible number of seconds is
    // refused and the stored interval kept.
    const ConfigValue interval = RemoteConfig::GetValue("game_time_show_ad");
    const std::optional<std::int64_t> seconds = interval.AsInt64();
    if (!seconds) Debug::LogWarning("remote configuration: game_time_show_ad \"" + interval.text + "\" is not a whole number of seconds; keeping " +
                                    Format("%g", ZUAD::TimeShowAds()));
    else if (*seconds < 0 || *seconds > kMaxAdInterval)
        Debug::LogWarning(Format("remote configuration: game_time_show_ad %lld is outside 0 to %lld seconds; keeping %g",
                                 static_cast<long long>(*seconds), static_cast<long long>(kMaxAdInterval), ZUAD::TimeShowAds()));
    else ZUAD::SetTimeShowAds(static_cast<float>(*seconds));

    ZUPROMO* promo = FindObjectOfType<ZUPROMO>(true);
    if (!promo) return;
    std::string click = RemoteConfig::GetValue("crosspromotion_url_game").text;
    std::string image = RemoteConfig::GetValue("image_url_game").text;
    for (std::string* url : {&click, &image})
        if (!url->empty() && !IsWebAddress(*url)) {
            Debug::LogWarning("remote configuration: the promotion address \"" + *url + "\" is not an http(s) address; no promotion");
            click.clear();
            image.clear();
        }
    promo->CrossPromotionUrl = click;
    promo->ImageUrl = image;
    const float side = kPromotionSide * static_cast<float>(Screen::width());
    promo->size = Vector2(side, side);
    promo->position = CrossPromotionPosition::BottomLeft;
    promo->LoadImage();
}

}  // namespace rb
