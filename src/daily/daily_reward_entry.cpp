/*
 * Paints one calendar cell as past, today or upcoming, by comparing its day with today's.
 * DailyRewardUI::Show calls it for each linked cell on every opening.
 */
#include "daily/daily_reward_entry.h"

#include <string>

namespace rb {

RB_REFLECT(DailyRewardEntry, Component) {
    t.Field("lbDay", &DailyRewardEntry::lbDay);
    t.Field("lbAmount", &DailyRewardEntry::lbAmount);
    t.Field("spriteBG", &DailyRewardEntry::spriteBG);
}

void DailyRewardEntry::SetItem(int amount, int day, int today) {
    // Starts as an upcoming day; the branches below override only what differs.
    LocalText dayText = Tr(kDayCaption, day);
    std::string amountText = "+" + std::to_string(amount);
    Color dayColor = Color::white(), amountColor = Color::white();
    const char* frame = kFrame;
    if (day < today) {
        amountText = kRewarded;
        dayColor = kPastDayColor;
        amountColor = kPastAmountColor;
    } else if (day == today) {
        dayText = Tr(kToday);
        dayColor = amountColor = kTodayColor;
        frame = kFrameToday;
    }
    if (lbDay) {
        lbDay->SetText(dayText);
        lbDay->SetColor(dayColor);
    }
    if (lbAmount) {
        lbAmount->SetText(amountText);
        lbAmount->SetColor(amountColor);
    }
    // Written on every call, so a cell highlighted earlier gets its plain frame back.
    if (spriteBG) spriteBG->SetSprite(frame);
}

}  // namespace rb
