// The quick-play session: the level arithmetic, the level points, and the stage rotation over one
// and two groups with the stored last group.
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "match/map.h"
#include "match/quickplay_mode.h"
#include "progress/stored_keys.h"
#include "support/store.h"

namespace rb::test {
namespace {

using Session = StoreTest;

// Stage templates as the session sees them: an id and a group.
std::vector<Ref<Map>> Pool(const std::vector<std::pair<int, int>>& idAndGroup) {
    std::vector<Ref<Map>> pool;
    for (auto [id, group] : idAndGroup) {
        auto* m = GameObject::Create("Stage " + std::to_string(id))->AddComponent<Map>();
        m->id = id;
        // The session groups stages by backgroundID, so the second number of a pair decides the
        // stage's group.
        m->backgroundID = group;
        pool.emplace_back(m);
    }
    return pool;
}

// The rows follow 100 × 1.05^level for the target, 120 and 80 × 1.01^level for the two healths, 15
// × 1.02^level for the hand damage, level / 2 for the chance and level / 5 rounded for the weapon.
// Level 3 gives 115.76, 123.64, 82.42, 15.92, 1.5 and 1.
TEST_F(Session, LevelValuesGrowWithTheStoredLevel) {
    struct Row {
        int level;
        float target, player, enemy, hand, chance;
        int weaponLevel;
    };
    const Row rows[] = {
        {0, 100, 120, 80, 15, 0, 0},
        {1, 105, 121.2f, 80.8f, 15.3f, 0.5f, 0},
        {3, 115.76f, 123.64f, 82.42f, 15.92f, 1.5f, 1},  // 0.6 rounds up
        {10, 162.89f, 132.55f, 88.37f, 18.28f, 5, 2},
        {23, 307.15f, 150.86f, 100.57f, 23.65f, 11.5f, 5},  // 4.6 rounds up; the target passes 300
        {250, 19830094.f, 1443.86f, 962.57f, 2119.02f, 125, 50},  // every opponent starts armed
    };
    QuickplayMode s(Pool({{0, 0}}));
    for (const Row& r : rows) {
        // The level is static, so one session sees each new value without being rebuilt.
        QuickplayMode::SetLevel(r.level);
        EXPECT_NEAR(s.GetLevelTarget(), r.target, r.target * 1e-4f) << "level " << r.level;
        EXPECT_NEAR(s.GetPlayerHealth(), r.player, r.player * 1e-4f) << "level " << r.level;
        EXPECT_NEAR(s.GetLevelEnemyHealth(), r.enemy, r.enemy * 1e-4f) << "level " << r.level;
        // The hand damage needs a wider tolerance because its rows are rounded to two decimals: at
        // level 10 the value is 18.2849 against 18.28, further off than a 1e-4 share (0.0018)
        // would allow.
        EXPECT_NEAR(s.GetStickmanBaseHandDamage(), r.hand, r.hand * 1e-3f) << "level " << r.level;
        EXPECT_FLOAT_EQ(s.GetChanceToPickWeapon(), r.chance) << "level " << r.level;
        EXPECT_EQ(s.GetPickUpWeaponLevel(), r.weaponLevel) << "level " << r.level;
    }
}

TEST_F(Session, PointsRaiseTheBarAndCompleteTheLevel) {
    QuickplayMode s(Pool({{0, 0}}));
    std::vector<std::pair<float, float>> seen;
    s.OnLevelPointChange.Add([&](float points, float target) { seen.emplace_back(points, target); });
    s.EnemyDie(true);  // one kill at level 0 fills the bar: 100 of 100
    EXPECT_TRUE(s.IsCompleted());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].first, 100);
    EXPECT_FLOAT_EQ(seen[0].second, 100);

    QuickplayMode::SetLevel(4);  // target 121.55: three assists (120) fall short
    s.ResetSessionData();
    EXPECT_EQ(seen.size(), 1u) << "a new match empties the points without an event";
    // An assist is worth 40, so three make 120 and the fourth passes the target with 160.
    for (int i = 0; i < 3; ++i) s.EnemyDie(false);
    EXPECT_FLOAT_EQ(s.CurrentLevelPoint(), 120);
    EXPECT_FALSE(s.IsCompleted());
    s.EnemyDie(false);
    EXPECT_TRUE(s.IsCompleted());
}

// Groups are listed in order of first appearance, not sorted, and a repeated one only once.
// levelByGroup keeps the stages in pool order with the pair turned round: {7, 2} goes in as id and
// group and comes out as group 2, stage 7.
TEST_F(Session, TheGroupsOfThePoolAreItsDistinctBackgrounds) {
    QuickplayMode s(Pool({{7, 2}, {3, 0}, {9, 2}, {4, 1}}));
    EXPECT_EQ(s.playingGroup, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(s.levelByGroup, (std::vector<LevelData>{{2, 7}, {0, 3}, {2, 9}, {1, 4}}));
}

// Each match takes one stage at the reset and three for its waves, 800 in all. As no group follows
// itself, even across matches, each gets exactly 400. The totals can therefore be compared for
// equality, while the split inside group 0 only has a lower bound.
TEST_F(Session, WithTwoGroupsAMatchNeverStartsInTheLastPlayedOne) {
    QuickplayMode s(Pool({{0, 0}, {1, 0}, {2, 1}}));
    Random::InitState(5);
    std::map<int, int> played;
    for (int match = 0; match < 200; ++match) {
        int before = QuickplayMode::LastPlayedGroup();
        s.ResetSessionData();
        int group = s.currentMapID == 2 ? 1 : 0;
        // -1 means no group is stored yet, so the first match may start in either.
        if (before != -1) {
            ASSERT_NE(group, before) << "match " << match;
        }
        EXPECT_EQ(QuickplayMode::LastPlayedGroup(), group) << "stored at once";
        ++played[s.currentMapID];
        // The waves of the match alternate between the two groups.
        for (int wave = 0; wave < 3; ++wave) {
            int last = QuickplayMode::LastPlayedGroup();
            s.NextMap();
            ++played[s.currentMapID];
            EXPECT_NE(QuickplayMode::LastPlayedGroup(), last);
            // The count starts again from zero with each match; otherwise the second match would
            // go on at 4.
            EXPECT_EQ(s.mapCount, wave + 1);
        }
    }
    // Group 0's turns go to either of its stages at random.
    EXPECT_EQ(played[0] + played[1], played[2]);
    EXPECT_GT(played[0], 150);  // 200 expected each
    EXPECT_GT(played[1], 150);
}

TEST_F(Session, WithOneGroupEveryWavePlaysItAndARandomStageOfIt) {
    QuickplayMode s(Pool({{5, 3}, {6, 3}, {8, 3}}));
    // The only group is already the last played one, so the rule against repeating it has nothing
    // else to choose and must give way.
    stored::LastPlayedGroup.Set(3);
    Random::InitState(11);
    std::map<int, int> seen;
    s.ResetSessionData();
    for (int wave = 0; wave < 300; ++wave) {
        EXPECT_EQ(QuickplayMode::LastPlayedGroup(), 3);
        ++seen[s.currentMapID];
        s.NextMap();
    }
    ASSERT_EQ(seen.size(), 3u);
    for (auto [id, n] : seen) EXPECT_GT(n, 70) << "stage " << id;  // 100 expected each
}

TEST_F(Session, AnEmptyPoolChoosesNothing) {
    QuickplayMode s(Pool({}));
    // Set beforehand so that a reset that cleared the id would show.
    s.currentMapID = 4;
    s.ResetSessionData();
    EXPECT_EQ(s.currentMapID, 4);
    EXPECT_EQ(QuickplayMode::LastPlayedGroup(), -1);
    EXPECT_TRUE(log->Warned("no stages"));
}

}  // namespace
}  // namespace rb::test
