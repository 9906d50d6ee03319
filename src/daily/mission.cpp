/*
 * Draws, stores and prices the daily missions from one table of kinds. A Mission holds just its
 * slot and kind; its accessors go to the store on each call, so two objects for the same slot see
 * the same progress. Descriptions and rewards are worked out from the stored target when asked
 * for, through KindOf, which turns away unknown kinds.
 */
#include "daily/mission.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/math.h"
#include "platform/random.h"
#include "progress/stored_keys.h"

namespace rb {

RB_REFLECT_RECORD(Mission) {
    t.Field("missionOrder", &Mission::missionOrder);
    t.Field("type", &Mission::type);
}

namespace {

// Each kind: its target is Random::Range(from, to) × step, its description puts the target in
// for "{0}", and its reward is the target × factor.
struct Kind {
    int from, to, step;
    const char* description;
    float factor;
};
// Indexed by the value of MissionType, so the rows must stay in the enum's order.
constexpr Kind kKinds[kMissionKinds] = {
    {18, 30, 1, "消灭 {0} 敌人", 50},        // Kill
    {4, 7, 100, "射击 {0} 子弹", 1.5f},      // Shoot
    {5, 12, 1, "完成 {0} 关卡", 150},        // Win
    {6, 10, 1000, "造成 {0} 伤害", 0.12f},   // DealDamage
    {18, 30, 100, "移动 {0} 单位", 0.5f},    // Run
    {15, 31, 1, "捡起 {0} 武器", 30},        // PickUpWeapon
    {30, 60, 1, "完成 {0} 爆头", 25},        // Headshot
};

// The kind may come straight from the store, so its value is checked before it indexes the table.
const Kind* KindOf(MissionType type) {
    int i = static_cast<int>(type);
    return i >= 0 && i < kMissionKinds ? &kKinds[i] : nullptr;
}

// Integers that a float holds on both sides of the 32-bit range, for rounding without overflow.
constexpr float kIntMin = static_cast<float>(std::numeric_limits<int>::min());
constexpr float kIntMaxBelow = 2147483520.0f;  // the largest float below 2^31

int RoundClamped(float v) {
    // NaN would fail both range checks below and reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    float r = std::nearbyint(v);
    if (r <= kIntMin) return std::numeric_limits<int>::min();
    if (r >= kIntMaxBelow) return static_cast<int>(kIntMaxBelow);
    return static_cast<int>(r);
}

}  // namespace

std::string WholeNumberText(float value) { return std::to_string(RoundClamped(value)); }

// The slot is set before the body runs, because every write below takes its key from it.
Mission::Mission(int order, MissionType kind) : missionOrder(order), type(kind) {
    SetCurrentProgress(0);
    SetIntType(static_cast<int>(kind));
    SetAmount(DrawTarget(kind));
    stored::DailyMissionCollect.Set(missionOrder, 0);
}

// Only the kind is read here; the target is not drawn again.
Mission::Mission(int order) : missionOrder(order), type(static_cast<MissionType>(stored::DailyMissionType.Get(order))) {}

std::string Mission::PrefKeyProgress() const { return stored::DailyMissionProgress.Name(missionOrder); }
std::string Mission::PrefKeyCollect() const { return stored::DailyMissionCollect.Name(missionOrder); }
std::string Mission::PrefKeyAmount() const { return stored::DailyMissionAmount.Name(missionOrder); }
std::string Mission::PrefKeyType() const { return stored::DailyMissionType.Name(missionOrder); }

float Mission::CurrentProgress() const { return stored::DailyMissionProgress.Get(missionOrder); }
void Mission::SetCurrentProgress(float progress) const { stored::DailyMissionProgress.Set(missionOrder, progress); }
float Mission::Amount() const { return stored::DailyMissionAmount.Get(missionOrder); }
void Mission::SetAmount(float amount) const { stored::DailyMissionAmount.Set(missionOrder, amount); }
int Mission::IntType() const { return stored::DailyMissionType.Get(missionOrder); }
void Mission::SetIntType(int kind) const { stored::DailyMissionType.Set(missionOrder, kind); }
bool Mission::Collected() const { return stored::DailyMissionCollect.GetFlag(missionOrder); }

void Mission::SetCollected(bool collected) const {
    // Finished is judged from the stored values at this moment, so progress must be saved before
    // the reward is marked collected.
    if (collected && !IsDone()) return;
    stored::DailyMissionCollect.SetFlag(missionOrder, collected);
}

bool Mission::IsDone() const { return CurrentProgress() >= Amount(); }

std::string Mission::Description() const { return DescriptionFor(type, Amount()); }
LocalText Mission::LocalDescription() const { return LocalDescriptionFor(type, Amount()); }
int Mission::Reward() const { return RewardFor(type, Amount()); }

float Mission::DrawTarget(MissionType kind) {
    const Kind* k = KindOf(kind);
    if (!k) return 0;
    // For Shoot, Range(4, 7) gives 4 to 6, so the target is 400, 500 or 600.
    return static_cast<float>(Random::Range(k->from, k->to) * k->step);
}

std::string Mission::DescriptionFor(MissionType kind, float target) { return LocalDescriptionFor(kind, target).Source(); }

LocalText Mission::LocalDescriptionFor(MissionType kind, float target) {
    const Kind* k = KindOf(kind);
    if (!k) return {};
    return Tr(k->description, WholeNumberText(target));
}

int Mission::RewardFor(MissionType kind, float target) {
    const Kind* k = KindOf(kind);
    if (!k) return 0;
    // A DealDamage target of 6000 pays 6000 × 0.12 = 720 coins; a negative stored target pays 0.
    return std::max(0, RoundClamped(target * k->factor));
}

}  // namespace rb
