// One cell of the daily-reward calendar: its day caption, its amount (or "Rewarded" for a day
// already collected in this cycle) and its frame, highlighted for today.
#pragma once

#include "platform/core.h"
#include "platform/widgets.h"

namespace rb {

class DailyRewardEntry : public Component {
    RB_TYPE(DailyRewardEntry)
public:
    // Scene fields
    Ref<UILabel> lbDay;
    Ref<UILabel> lbAmount;
    Ref<UISprite> spriteBG;

    // `day` and `today` count from 1.
    void SetItem(int amount, int day, int today);

    static constexpr Color kPastDayColor = Color::Bytes(165, 159, 115, 255);
    static constexpr Color kPastAmountColor = Color::Bytes(115, 110, 80, 255);
    static constexpr Color kTodayColor = Color::Bytes(255, 234, 0, 255);
    static constexpr const char* kDayCaption = "天 {0}";
    static constexpr const char* kToday = "今日";
    static constexpr const char* kRewarded = "Rewarded";
    static constexpr const char* kFrame = "khung-1";
    static constexpr const char* kFrameToday = "khung_nho_chon";
};

}  // namespace rb
