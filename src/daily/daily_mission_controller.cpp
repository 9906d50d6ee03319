/*
 * Draws or reloads the day's missions, turns events of the fight into progress on them, and pays
 * out finished ones. Awake fills the slots before it subscribes, so a report finds them ready. The
 * fight's handlers map an event to a mission kind and an amount and end in AddMissionProgress,
 * which updates the matching slot. OnMenuShown instead schedules CheckMissions, which also runs
 * after a payment, to show or hide the badge. The subscriptions made in Awake and Start are undone
 * in OnDestroy.
 */
#include "daily/daily_mission_controller.h"

#include <cmath>

#include "control/controller.h"
#include "match/game.h"
#include "progress/persisten_data.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"

namespace rb {

RB_REFLECT(DailyMissionController, Component) {
    t.Field("todayMissions", &DailyMissionController::todayMissions);
    t.Field("tweener", &DailyMissionController::tweener);
    // OnMenuShown passes this same name to Invoke, so change both together.
    t.Op("CheckMissions", &DailyMissionController::CheckMissions);
}

Date DailyMissionController::MissionDay() { return PersistenData::MissionDay(); }

void DailyMissionController::Awake() {
    // Each slot takes a kind out of the pool below, so more slots than kinds would leave a draw
    // with an empty pool. The list is cut first for that reason.
    if (todayMissions.size() > static_cast<std::size_t>(kMaxSlots)) {
        Debug::LogWarning(Format("%s: %zu daily missions asked for, but there are only %d kinds; keeping %d",
                                 gameObject()->name.c_str(), todayMissions.size(), kMaxSlots, kMaxSlots));
        todayMissions.resize(static_cast<std::size_t>(kMaxSlots));
    }
    Date today = Date::Today();
    if (today > MissionDay()) {
        PersistenData::SetMissionDay(today);
        std::vector<MissionType> pool;
        for (int k = 0; k < kMissionKinds; ++k) pool.push_back(static_cast<MissionType>(k));
        for (std::size_t i = 0; i < todayMissions.size(); ++i) {
            // The drawn kind leaves the pool, so none repeats: with 3 slots and 7 kinds the draws
            // pick from 7, 6 and 5. The indexing needs `at` to stay below the pool's size.
            int at = Random::Range(0, static_cast<int>(pool.size()));
            MissionType kind = pool[static_cast<std::size_t>(at)];
            pool.erase(pool.begin() + at);
            todayMissions[i] = Mission(static_cast<int>(i), kind);
        }
    } else {
        // Also when the clock was set back before the day of the draw: the stored missions hold.
        for (std::size_t i = 0; i < todayMissions.size(); ++i) todayMissions[i] = Mission(static_cast<int>(i));
    }
    CharacterHealth::OnAnyDamageDealt.Add(this, &DailyMissionController::OnDamageDealt);
    CharacterFighting::OnAnyPickUp.Add(this, &DailyMissionController::OnPickUp);
    CharacterInformation::OnAnyMove.Add(this, &DailyMissionController::OnMove);
    Game::OnPlayerKill.Add(this, &DailyMissionController::OnPlayerKill);
    Game::OnQuickPlayWon.Add(this, &DailyMissionController::OnQuickPlayWon);
    Game::OnMenuShown.Add(this, &DailyMissionController::OnMenuShown);
}

void DailyMissionController::Start() {
    Game* game = Game::instance();
    // Without a game or a player controller shotSource_ stays empty: shots then go uncounted,
    // while the subscriptions from Awake still work.
    if (!game || !game->playerController) return;
    shotSource_ = game->playerController;
    shotSource_->OnShootProgress.Add(this, &DailyMissionController::OnShootProgress);
}

void DailyMissionController::OnDestroy() {
    // shotSource_ is false when Start found no controller or that controller has since gone; there
    // is then nothing to detach from.
    if (shotSource_) shotSource_->OnShootProgress.Remove(this, &DailyMissionController::OnShootProgress);
    CharacterHealth::OnAnyDamageDealt.Remove(this, &DailyMissionController::OnDamageDealt);
    CharacterFighting::OnAnyPickUp.Remove(this, &DailyMissionController::OnPickUp);
    CharacterInformation::OnAnyMove.Remove(this, &DailyMissionController::OnMove);
    Game::OnPlayerKill.Remove(this, &DailyMissionController::OnPlayerKill);
    Game::OnQuickPlayWon.Remove(this, &DailyMissionController::OnQuickPlayWon);
    Game::OnMenuShown.Remove(this, &DailyMissionController::OnMenuShown);
}

void DailyMissionController::OnShootProgress(float amount) { AddMissionProgress(MissionType::Shoot, amount); }

void DailyMissionController::OnDamageDealt(CharacterInformation* attacker, float damage, bool headShot) {
    if (!Game::IsPlayer(attacker)) return;
    // A head shot counts towards two kinds: one of 12 damage adds 12 to DealDamage and 1 to
    // Headshot.
    AddMissionProgress(MissionType::DealDamage, damage);
    if (headShot) AddMissionProgress(MissionType::Headshot, 1);
}

void DailyMissionController::OnPickUp(CharacterInformation* who) {
    if (Game::IsPlayer(who)) AddMissionProgress(MissionType::PickUpWeapon, 1);
}

void DailyMissionController::OnMove(CharacterInformation* who, float speed) {
    if (Game::IsPlayer(who)) AddMissionProgress(MissionType::Run, speed / kRunSpeedPerUnit);
}

void DailyMissionController::OnPlayerKill() { AddMissionProgress(MissionType::Kill, 1); }

void DailyMissionController::OnQuickPlayWon() { AddMissionProgress(MissionType::Win, 1); }

void DailyMissionController::OnMenuShown() { Invoke("CheckMissions", kCheckMissionsAfter); }

void DailyMissionController::AddMissionProgress(MissionType type, float amount) {
    // Infinity is dropped along with NaN, since either one, once added, would spoil the sum for
    // every later report.
    if (!std::isfinite(amount)) return;
    for (const Mission& m : todayMissions) {
        if (m.type != type || m.IsDone()) continue;
        m.SetCurrentProgress(m.CurrentProgress() + amount);
        // The whole amount goes to this one slot: at 17 of 18, a report of 5 stores 22 and nothing
        // is passed on.
        return;
    }
}

void DailyMissionController::CheckMissions() {
    // With no slots the badge is left as it is, not hidden.
    if (todayMissions.empty()) return;
    GameObject* badge = tweener ? tweener->gameObject() : nullptr;
    for (const Mission& m : todayMissions) {
        if (!m.IsDone() || m.Collected()) continue;
        if (badge) {
            badge->SetActive(true);
            tweener->PlayForward();
        }
        return;
    }
    if (badge) badge->SetActive(false);
}

bool DailyMissionController::CollectPrize(int id) {
    if (id < 0 || id >= static_cast<int>(todayMissions.size())) return false;
    const Mission& m = todayMissions[static_cast<std::size_t>(id)];
    // Only a finished mission pays: a collected flag is never stored for one that is not, so
    // paying there would pay on every press.
    if (m.Collected() || !m.IsDone()) return false;
    // The reward and the collected flag as one: a run killed half-way neither loses nor repeats it.
    PersistenData::AddCoin(m.Reward(), [&m] { m.SetCollected(true); });
    // Comes after the payment so that the slot just collected no longer counts; the badge stays if
    // another finished mission waits.
    CheckMissions();
    return true;
}

}  // namespace rb
