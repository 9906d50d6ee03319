/*
 * Shows one mission as a panel row and passes a press of its button on to the mission controller.
 * SetItem fills the row and keeps the slot number and the controller, which CollectPrize needs
 * later. A row is unfinished, waiting to be collected or collected, and each state sets both the
 * button and the progress text, so a row filled again keeps neither from its last state.
 */
#include "daily/daily_mission_entry.h"

#include "daily/daily_mission_controller.h"

namespace rb {

RB_REFLECT(DailyMissionEntry, Component) {
    t.Field("missionDesc", &DailyMissionEntry::missionDesc);
    t.Field("missionReward", &DailyMissionEntry::missionReward);
    t.Field("missionProgress", &DailyMissionEntry::missionProgress);
    t.Field("sprMission", &DailyMissionEntry::sprMission);
    t.Field("sprButton", &DailyMissionEntry::sprButton);
    t.Field("misionOrder", &DailyMissionEntry::misionOrder);
    t.Field("controller", &DailyMissionEntry::controller);
    t.Op("CollectPrize", &DailyMissionEntry::CollectPrize);
}

void DailyMissionEntry::SetItem(const Mission& mission, DailyMissionController* owner) {
    misionOrder = mission.missionOrder;
    controller = owner;
    if (missionDesc) missionDesc->SetText(mission.LocalDescription());
    if (missionReward) missionReward->SetText(std::to_string(mission.Reward()));
    if (mission.IsDone()) {
        if (mission.Collected()) {
            ShowCollected();
        } else {
            SetButton(true);
            if (missionProgress) {
                missionProgress->SetText(kCollect);
                missionProgress->SetColor(kCollectColor);
            }
        }
    } else {
        SetButton(false);
        if (missionProgress) {
            // The inline codes colour the two parts apart: for 12 of 18, the 12 is red and the /18
            // white.
            missionProgress->SetText("[FF0000FF]" + WholeNumberText(mission.CurrentProgress()) + "[-][ffffff]/" +
                                     WholeNumberText(mission.Amount()) + "[-]");
            missionProgress->SetColor(Color::white());
        }
    }
    if (sprMission) {
        // The enum's number picks the picture, 2 giving "mission2", so renumbering MissionType
        // would change the pictures.
        sprMission->SetSprite(kPicturePrefix + std::to_string(static_cast<int>(mission.type)));
        sprMission->MakePixelPerfect();
    }
}

void DailyMissionEntry::CollectPrize() {
    // The row changes only once the controller reports a payment; a refused press leaves it as it
    // was.
    if (controller && controller->CollectPrize(misionOrder)) ShowCollected();
}

void DailyMissionEntry::ShowCollected() {
    SetButton(false);
    if (missionProgress) {
        missionProgress->SetText(kCollected);
        missionProgress->SetColor(kCollectedColor);
    }
}

void DailyMissionEntry::SetButton(bool on) {
    if (!sprButton) return;
    // Only one of the two is switched: the touch area is the fallback for an object without a
    // UIButton.
    if (auto* b = sprButton->GetComponent<UIButton>()) b->SetEnabled(on);
    else if (auto* area = sprButton->GetComponent<UIBoxCollider>()) area->SetEnabled(on);
}

}  // namespace rb
