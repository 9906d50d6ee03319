// The day's missions: drawn once a calendar day (each slot a different kind), loaded from the store
// on every other start of the main game scene, counted by the parts of a match where things happen,
// and collected for coins in the missions panel. A badge on the menu's missions button tells that a
// finished mission waits to be collected; the match controller refreshes it after every menu.
//
// Reports come through AddMissionProgress. This listens to every stickman's hits, pick-ups and
// running and to the match controller's kills, wins and menus, and counts those about the player's
// stickman while a match controller lives; the player's shots arrive from its controller's
// OnShootProgress.
#pragma once

#include <vector>

#include "daily/mission.h"
#include "platform/core.h"
#include "platform/date.h"
#include "platform/widgets.h"

namespace rb {

class CharacterInformation;
class Controller;

class DailyMissionController : public Component {
    RB_TYPE(DailyMissionController)
public:
    // Scene fields
    std::vector<Mission> todayMissions;  // one per slot: their number is the day's missions, at most 7
    Ref<TweenScale> tweener;             // the menu badge's pop; the badge is its object

    // The stored date of the day's draw ("MissionDay", day first).
    static Date MissionDay();

    // Adds `amount` to the first slot of that kind not yet done; a kind no slot has, a slot
    // already done, or an amount that is not a number changes nothing. Not capped at the target.
    void AddMissionProgress(MissionType type, float amount);
    // The badge shows while a finished mission waits to be collected.
    void CheckMissions();
    // Collects slot `id`: its reward is added to the balance once; false (and nothing granted)
    // for a slot that does not exist, is not finished or was collected already.
    bool CollectPrize(int id);

    // Draws or loads the day's missions; listens to the stickmen and the match.
    void Awake() override;
    // Listens to the player's shots.
    void Start() override;
    void OnDestroy() override;

    static constexpr int kMaxSlots = kMissionKinds;
    static constexpr float kCheckMissionsAfter = 0.1f;  // the badge, after every menu

private:
    void OnShootProgress(float amount);
    void OnDamageDealt(CharacterInformation* attacker, float damage, bool headShot);
    void OnPickUp(CharacterInformation* who);
    void OnMove(CharacterInformation* who, float speed);
    void OnPlayerKill();
    void OnQuickPlayWon();
    void OnMenuShown();
    Ref<Controller> shotSource_;  // the controller whose OnShootProgress this listens to
};

}  // namespace rb
