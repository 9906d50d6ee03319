#include "daily/daily_reward_ui.h"

#include <algorithm>
#include <limits>

#include "daily/daily_reward_entry.h"
#include "progress/persisten_data.h"
#include "services/zuad.h"
#include "services/zupromo.h"

namespace rb {

RB_REFLECT(DailyRewardUI, GameUI) {
    t.Field("rewards", &DailyRewardUI::rewards);
    t.Field("rewardItems", &DailyRewardUI::rewardItems);
    t.Field("DayTweener", &DailyRewardUI::DayTweener);
    t.Field("ClaimButtonTweener", &DailyRewardUI::ClaimButtonTweener);
    t.Field("btnCollectX2", &DailyRewardUI::btnCollectX2);
    t.Op("CheckToShowDailyReward", &DailyRewardUI::CheckToShowDailyReward);
    t.Op("Collect", &DailyRewardUI::Collect);
    t.Op("CollectX2", &DailyRewardUI::CollectX2);
}

void DailyRewardUI::Start() {
    if (rewards.size() < rewardItems.size())
        Debug::LogWarning(Format("%s: %zu reward amounts for %zu calendar cells; the cells without one pay nothing",
                                 gameObject()->name.c_str(), rewards.size(), rewardItems.size()));
    CheckToShowDailyReward();
}

void DailyRewardUI::CheckToShowDailyReward() {
    // Later than the stored day only: a clock set back before it offers nothing.
    if (Date::Today() > PersistenData::DailyRewardDay()) Show(PersistenData::DailyRewardProgress() + 1);
}

void DailyRewardUI::Show(int day) {
    // A stored progress past the cells (or below the first) starts the cycle again.
    rewardDay = day >= 0 && day < static_cast<int>(rewardItems.size()) ? day : 0;
    for (std::size_t i = 0; i < rewardItems.size(); ++i) {
        int amount = i < rewards.size() ? rewards[i] : 0;
        if (rewardItems[i]) rewardItems[i]->SetItem(amount, static_cast<int>(i) + 1, rewardDay + 1);
    }
    collected_ = false;
    GameUI::Show();
    // The calendar covers the menu, and the promotion button with it until it is collected.
    if (auto* promo = FindObjectOfType<ZUPROMO>(true)) promo->HidePromotion();
    StartRoutine(TweenShow(), "TweenShow");
}

void DailyRewardUI::Rise(std::vector<Ref<TweenPosition>>& tweens, std::vector<Vector3>& rest, float drop, float duration) {
    // The resting places are taken the first time, so a calendar shown again mid-entrance does not sink.
    if (rest.size() != tweens.size()) {
        rest.clear();
        for (const auto& t : tweens) rest.push_back(t ? t->transform()->localPosition() : Vector3::zero());
    }
    for (std::size_t i = 0; i < tweens.size(); ++i) {
        TweenPosition* t = tweens[i].get();
        if (!t) continue;
        t->from = rest[i] - Vector3{0, drop, 0};
        t->to = rest[i];
        t->duration = duration;
        t->ResetToBeginning();
    }
}

Routine DailyRewardUI::TweenShow() {
    Rise(DayTweener, dayRest_, kDayDrop, kDayRise);
    Rise(ClaimButtonTweener, buttonRest_, kButtonDrop, kButtonRise);
    for (const auto& t : DayTweener) {
        co_await WaitRealtime(kGap);
        if (t) t->PlayForward();
    }
    co_await WaitRealtime(kBeforeButtons);
    for (const auto& t : ClaimButtonTweener) {
        co_await WaitRealtime(kGap);
        if (t) t->PlayForward();
    }
}

int DailyRewardUI::TodayAmount() const {
    return rewardDay >= 0 && rewardDay < static_cast<int>(rewards.size()) ? rewards[static_cast<std::size_t>(rewardDay)] : 0;
}

void DailyRewardUI::Grant(int coins) {
    if (collected_) return;
    collected_ = true;
    // The coins and the day's record as one: a run killed half-way neither loses nor repeats the reward.
    PersistenData::AddCoin(coins, [this] { PersistenData::SaveRewardProgress(rewardDay); });
    Hide();
    if (auto* promo = FindObjectOfType<ZUPROMO>(true)) promo->ShowPromotion();
}

void DailyRewardUI::Collect() { Grant(TodayAmount()); }

void DailyRewardUI::CollectX2() {
    ZUAD* ads = ZUAD::Find();
    if (!ads || collected_) return;
    Ref<DailyRewardUI> self(this);
    // Twice the amount as it is now; the video's end may come after the panel has gone.
    long long doubled = static_cast<long long>(TodayAmount()) * kVideoMultiplier;
    int coins = static_cast<int>(std::min<long long>(doubled, std::numeric_limits<int>::max()));
    ads->ShowRewarded([self, coins] {
        if (self) self->Grant(coins);
    }, nullptr);
}

void DailyRewardUI::Update() {
    if (!btnCollectX2 || !Panel || !Panel->activeInHierarchy()) return;
    ZUAD* ads = ZUAD::Find();
    bool ready = ads && ads->IsRewardedReady();
    if (btnCollectX2->isEnabled() != ready) btnCollectX2->SetEnabled(ready);
}

}  // namespace rb
