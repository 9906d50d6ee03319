/*
 * Holds the running state of a quick-play match: points gathered, the stage to place and the order
 * of the groups. The constructor turns the stage pool into a list of groups and a list of stage
 * records; ResetSessionData shuffles the groups and draws the first stage, and NextMap draws each
 * later one through GetNextMap. The level and the last played group sit in stored values outside
 * the object, so the getters without a level argument follow SetLevel at once and a new session
 * still knows the previous group.
 */
#include "match/quickplay_mode.h"

#include <algorithm>
#include <utility>

#include "match/map.h"
#include "progress/stored_keys.h"

namespace rb {

QuickplayMode::QuickplayMode(const std::vector<Ref<Map>>& pool) {
    for (const Ref<Map>& m : pool) {
        if (!m) continue;
        // A group joins the rotation once, however many stages share it: backgrounds 2, 2 and 5
        // give the groups {2, 5} but three stage records.
        if (std::find(playingGroup.begin(), playingGroup.end(), m->backgroundID) == playingGroup.end())
            playingGroup.push_back(m->backgroundID);
        levelByGroup.emplace_back(m->backgroundID, m->id);
    }
}

// The stored value and this class each have a maximum; changing only one of them stops the build.
static_assert(QuickplayMode::kMaxLevel == stored::kMaxQuickPlayLevel, "one bound for the stored level");

int QuickplayMode::Level() { return stored::QuickPlayLevel.Get(); }
void QuickplayMode::SetLevel(int level) { stored::QuickPlayLevel.Set(level); }
int QuickplayMode::LastPlayedGroup() { return stored::LastPlayedGroup.Get(); }
void QuickplayMode::SetLastPlayedGroup(int group) { stored::LastPlayedGroup.Set(group); }

void QuickplayMode::SetCurrentLevelPoint(float points) {
    currentLevelPoint = points;
    // The target is worked out from the stored level at this moment, so listeners get a pair that
    // fits together.
    if (!OnLevelPointChange.empty()) OnLevelPointChange.Invoke(points, GetLevelTarget());
}

// ---------------------------------------------------------------------------------------------
// The level arithmetic
// ---------------------------------------------------------------------------------------------

float QuickplayMode::LevelTarget(int level) const {
    // With the default start, level 0 needs 100 points and level 10 about 163 (100 × 1.05^10).
    return startPoint * Mathf::Pow(kTargetGrowth, static_cast<float>(level));
}
float QuickplayMode::PlayerHealth(int level) const {
    return playerBaseHP * Mathf::Pow(kHealthGrowth, static_cast<float>(level));
}
float QuickplayMode::EnemyHealth(int level) const {
    return enemyBaseHP * Mathf::Pow(kHealthGrowth, static_cast<float>(level));
}
float QuickplayMode::HandDamage(int level) const {
    return stickmanBaseDamage * Mathf::Pow(kHandDamageGrowth, static_cast<float>(level));
}
float QuickplayMode::ChanceToPickWeapon(int level) { return kArmedChancePerLevel * static_cast<float>(level); }
int QuickplayMode::PickUpWeaponLevel(int level) {
    // Level 7 gives 1.4 and so 1, level 8 gives 1.6 and so 2.
    return Mathf::RoundToInt(kWeaponLevelPerLevel * static_cast<float>(level));
}

float QuickplayMode::GetLevelTarget() const { return LevelTarget(Level()); }
float QuickplayMode::GetPlayerHealth() const { return PlayerHealth(Level()); }
float QuickplayMode::GetLevelEnemyHealth() const { return EnemyHealth(Level()); }
float QuickplayMode::GetStickmanBaseHandDamage() const { return HandDamage(Level()); }
float QuickplayMode::GetChanceToPickWeapon() const { return ChanceToPickWeapon(Level()); }
int QuickplayMode::GetPickUpWeaponLevel() const { return PickUpWeaponLevel(Level()); }

// ---------------------------------------------------------------------------------------------
// Points and stages
// ---------------------------------------------------------------------------------------------

void QuickplayMode::EnemyDie(bool kill) { SetCurrentLevelPoint(currentLevelPoint + (kill ? killReward : assistReward)); }

// Reaching the target exactly is enough: one kill worth 100 completes level 0.
bool QuickplayMode::IsCompleted() const { return currentLevelPoint >= GetLevelTarget(); }

void QuickplayMode::ResetSessionData() {
    currentLevelPoint = 0;  // directly: the match controller empties the HUD's bar itself
    // A fresh random key per group, sorted by the keys: a uniform shuffle.
    std::vector<std::pair<float, int>> keyed;
    keyed.reserve(playingGroup.size());
    for (int g : playingGroup) keyed.emplace_back(Random::value(), g);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) playingGroup[i] = keyed[i].second;
    // Never start where the last match left off.
    if (playingGroup.size() > 1 && playingGroup.front() == LastPlayedGroup())
        std::rotate(playingGroup.begin(), playingGroup.begin() + 1, playingGroup.end());
    // The first stage comes from the same step as the later ones, so its group is already at the
    // back when NextMap runs. It is not a move, hence the zero below.
    currentMapID = GetNextMap();
    mapCount = 0;
}

void QuickplayMode::NextMap() {
    mapCount += 1;
    currentMapID = GetNextMap();
}

int QuickplayMode::GetNextMap() {
    if (playingGroup.empty()) {
        Debug::LogWarning("the quick-play session has no stages to choose from");
        return currentMapID;
    }
    int group = playingGroup.front();
    // Stored at every draw and not at the match's end, so a match given up halfway still counts
    // for the next opening.
    SetLastPlayedGroup(group);
    // {2, 5, 7} becomes {5, 7, 2}: group 2 returns only after the others have had their turn.
    std::rotate(playingGroup.begin(), playingGroup.begin() + 1, playingGroup.end());
    std::vector<int> candidates;
    for (const LevelData& d : levelByGroup)
        if (d.groupID == group) candidates.push_back(d.levelID);
    // The constructor records a stage for each group it lists, so there is a candidate to draw.
    // The bound is the count itself, which relies on Range leaving out its upper end.
    return candidates[static_cast<std::size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
}

}  // namespace rb
