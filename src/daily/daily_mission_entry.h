// One row of the missions panel: the kind's picture, the description, the reward, and on the right
// either the progress ("12/18"), the collect button ("获取奖励") or "已获取" once collected.
#pragma once

#include "daily/mission.h"
#include "platform/core.h"
#include "platform/widgets.h"

namespace rb {

class DailyMissionController;

class DailyMissionEntry : public Component {
    RB_TYPE(DailyMissionEntry)
public:
    // Scene fields
    Ref<UILabel> missionDesc;
    Ref<UILabel> missionReward;
    Ref<UILabel> missionProgress;
    Ref<UISprite> sprMission;  // the kind's picture
    Ref<UISprite> sprButton;   // its touch area is the collect button
    int misionOrder = 0;       // the slot shown
    Ref<DailyMissionController> controller;

    void SetItem(const Mission& mission, DailyMissionController* controller);
    // The row's button: collect the slot's reward.
    void CollectPrize();

    static constexpr const char* kCollected = "已获取";
    static constexpr const char* kCollect = "获取奖励";
    static constexpr Color kCollectedColor = Color::Bytes(0, 255, 0, 255);
    static constexpr Color kCollectColor = Color::Bytes(255, 234, 0, 255);
    static constexpr const char* kPicturePrefix = "mission";

private:
    void SetButton(bool on);
    void ShowCollected();
};

}  // namespace rb
