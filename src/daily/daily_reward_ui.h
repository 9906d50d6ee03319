// The daily-reward calendar. Once per calendar day the main game scene opens it over the menu: a
// row of cells, each a day of the cycle with its coins, today's highlighted. Collecting takes
// today's coins, or twice as many after a rewarded video, and moves the calendar on by one cell;
// days without a visit skip nothing, and after the last cell the cycle starts again.
//
// The stored record ("DailyRewardDay": year:month:day:progress) holds the date and the cell of the
// last collection. A clock set back before that date offers nothing until the date passes it again.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/widgets.h"
#include "ui/game_ui.h"

namespace rb {

class DailyRewardEntry;

class DailyRewardUI : public GameUI {
    RB_TYPE(DailyRewardUI)
public:
    // Scene fields
    std::vector<int> rewards;                           // coins per cell; at least one per cell
    std::vector<Ref<DailyRewardEntry>> rewardItems;     // the cells: their number is the cycle's length
    std::vector<Ref<TweenPosition>> DayTweener;         // one per cell, for the entrance
    std::vector<Ref<TweenPosition>> ClaimButtonTweener; // one per collect button
    Ref<UIButton> btnCollectX2;                         // greyed while no video can be watched

    // Runtime state
    int rewardDay = 0;  // the cell offered now

    // Shows the calendar when a reward is due today.
    void CheckToShowDailyReward();
    using GameUI::Show;
    // Fills the cells with `day` (from 0) as today's and shows the panel with its entrance.
    void Show(int day);
    Routine TweenShow();
    // The collect button: today's coins.
    void Collect();
    // The video button: twice today's coins once a rewarded video has been watched to its end.
    void CollectX2();

    void Start() override;
    // Keeps the video button's look in step with the advert service.
    void Update() override;

    // The entrance: the cells rise 600 units in 0.5 s, the buttons 200 in 0.4 s, one after another.
    static constexpr float kDayDrop = 600, kDayRise = 0.5f;
    static constexpr float kButtonDrop = 200, kButtonRise = 0.4f;
    static constexpr float kGap = 0.1f, kBeforeButtons = 0.25f;
    static constexpr int kVideoMultiplier = 2;

private:
    // Today's amount, when the cell has one.
    int TodayAmount() const;
    void Grant(int coins);
    static void Rise(std::vector<Ref<TweenPosition>>& tweens, std::vector<Vector3>& rest, float drop, float duration);
    std::vector<Vector3> dayRest_, buttonRest_;  // resting places, taken on the first entrance
    bool collected_ = false;                     // today's reward is taken: a late video pays nothing
};

}  // namespace rb
