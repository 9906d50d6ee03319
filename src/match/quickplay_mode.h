// The quick-play session: the stored level and its arithmetic (the points a level needs, the
// fighters' health, bare-hand damage and arming, all growing with the level), the level points of
// the match being played, and the stage rotation. Stages sharing a background form a group; a
// match walks the groups in a fresh random cycle that never starts with the group played last and
// takes a random stage of the current group for every wave.
#pragma once

#include <vector>

#include "match/level_data.h"
#include "platform/core.h"

namespace rb {

class Map;

class QuickplayMode {
public:
    using LevelData = ::rb::LevelData;

    // The stage pool: the match controller's stage templates.
    explicit QuickplayMode(const std::vector<Ref<Map>>& pool);

    float startPoint = 100;        // level points needed at level 0
    float killReward = 100;        // an opponent killed by the player's stickman
    float assistReward = 40;       // any other opponent death
    float enemyBaseHP = 80;        // opponents' health at level 0
    float playerBaseHP = 120;      // the player's health at level 0
    float stickmanBaseDamage = 15; // bare-hand damage at level 0
    float currentLevelPoint = 0;
    Event<float, float> OnLevelPointChange;  // (points, target), raised through SetCurrentLevelPoint
    int currentMapID = 0;          // the stage SpawnMap places next
    int mapCount = 0;              // stages moved on in this match
    std::vector<int> playingGroup;           // the group rotation, front first
    std::vector<LevelData> levelByGroup;     // one record per stage of the pool

    // Stored: the quick-play level, counted from 0 and shown from 1, at most kMaxLevel.
    static int Level();
    static constexpr int kMaxLevel = 1000;
    static void SetLevel(int level);
    // Stored: the group of the stage chosen last (-1: none yet).
    static int LastPlayedGroup();
    static void SetLastPlayedGroup(int group);

    float CurrentLevelPoint() const { return currentLevelPoint; }
    void SetCurrentLevelPoint(float points);

    // Level-dependent values at the stored level; powers in single precision.
    float GetLevelTarget() const;              // startPoint × 1.05^L
    float GetPlayerHealth() const;             // playerBaseHP × 1.01^L
    float GetLevelEnemyHealth() const;         // enemyBaseHP × 1.01^L
    float GetStickmanBaseHandDamage() const;   // stickmanBaseDamage × 1.02^L
    float GetChanceToPickWeapon() const;       // 0.5 × L percent, no upper limit
    int GetPickUpWeaponLevel() const;          // 0.2 × L rounded half to even
    // The same at a given level, for the table of levels.
    float LevelTarget(int level) const;
    float PlayerHealth(int level) const;
    float EnemyHealth(int level) const;
    float HandDamage(int level) const;
    static float ChanceToPickWeapon(int level);
    static int PickUpWeaponLevel(int level);

    // An opponent died: the kill reward when the player's stickman killed it, else the assist.
    void EnemyDie(bool kill);
    bool IsCompleted() const;
    // The start of a match: no points, a new group order, the first stage.
    void ResetSessionData();
    // A wave change: the next stage of the rotation.
    void NextMap();
    // One step of the rotation: stores the front group as the last played, moves it to the back and
    // returns a random stage of it (the current stage id when the pool is empty).
    int GetNextMap();

    // Growth per level of the target, the health and the bare-hand damage.
    static constexpr float kTargetGrowth = 1.05f;
    static constexpr float kHealthGrowth = 1.01f;
    static constexpr float kHandDamageGrowth = 1.02f;
    // Percent chance per level that an opponent starts a wave armed.
    static constexpr float kArmedChancePerLevel = 0.5f;
    // Opponents' weapon upgrade levels per quick-play level.
    static constexpr float kWeaponLevelPerLevel = 0.2f;
};

}  // namespace rb
