// The pilot's choices in a fight, on arenas written out by hand: the way over a stage (out from
// under a platform before climbing it, off its end to come down), and what its thumbs do about an
// opponent, a weapon, a bomb and its own health.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "autopilot/fight_pilot.h"
#include "autopilot/route.h"

using namespace rb;

namespace {

// A floor from wall to wall, and a platform four wide whose top is 3 up.
ArenaView Stage() {
    ArenaView a;
    a.solids = {{-10.7f, 10.7f, -1, 0}, {-2, 2, 2.7f, 3}, {10.4f, 10.7f, -1, 9}, {-10.7f, -10.4f, -1, 9}};
    return a;
}

SeenFighter Fighter(float z, float feet) {
    SeenFighter f;
    f.hip = {0, feet + 1.0f, z};
    f.feet = feet;
    f.alive = true;
    f.grounded = true;
    return f;
}

}  // namespace

TEST(Route, TheNextMoveTowardAGoal) {
    struct Case {
        const char* what;
        float z, feet, goalZ, goalFeet;
        float walkFrom, walkTo;  // where the walk may aim
        bool jump;
    };
    const Case cases[] = {
        {"same level: straight there", -6, 0.1f, 6, 0.1f, 5.9f, 6.1f, false},
        {"under the platform: out by the nearer end first", 0.5f, 0.1f, 0, 3.1f, 2.3f, 4, false},
        {"beside it: jump, walking in", 3, 0.1f, 0, 3.1f, -2, 2, true},
        {"farther off: walk in, no jump yet", 6, 0.1f, 0, 3.1f, -2, 2, false},
        {"on it, the goal below it: off the end that makes the shorter way", 0.6f, 3.05f, -0.5f, 0.1f, 2.3f, 4, false},
        {"on it, the goal beside it below: straight there", 0, 3.05f, -7, 0.1f, -7.1f, -6.9f, false},
    };
    const ArenaView a = Stage();
    for (const Case& c : cases) {
        RouteStep s = PlanStep(a, c.z, c.feet, true, c.goalZ, c.goalFeet);
        EXPECT_GE(s.walkTo, c.walkFrom) << c.what;
        EXPECT_LE(s.walkTo, c.walkTo) << c.what;
        EXPECT_EQ(s.jump, c.jump) << c.what;
    }
    // A top out of a jump's reach has no way to it: it walks straight at the goal, which may come down.
    ArenaView high = Stage();
    high.solids[1] = {-2, 2, 5.7f, 6};
    RouteStep s = PlanStep(high, 4, 0.1f, true, 0, 6.1f);
    EXPECT_EQ(s.hops, 0);
    EXPECT_FALSE(s.jump);
    EXPECT_FLOAT_EQ(s.walkTo, 0);
}

TEST(FightChoice, WhatTheThumbsDo) {
    struct Case {
        const char* what;
        float meZ, meFeet, foeZ, foeFeet;
        bool armed;
        float health;
        int heals;
        std::vector<float> weaponsZ;
        float bombZ;  // NaN: none
        int walk;     // +1 toward +z, -1 toward -z
        bool attack, jump;
        int powerUp;
    };
    const float none = std::nanf("");
    const Case cases[] = {
        {"an opponent within a swing: stand and swing", -6, 0.1f, -5.3f, 0.1f, false, 1, 0, {}, none, 0, true, false, -1},
        {"an opponent far off: go to it", -6, 0.1f, 7, 0.1f, false, 1, 0, {}, none, 1, false, false, -1},
        {"armed, a clear line: shoot from where it stands", -6, 0.1f, -1.5f, 0.1f, true, 1, 0, {}, none, 0, true, false, -1},
        {"armed, the opponent under the platform it stands on: no shot through it, off the end",
         0, 3.05f, 0.5f, 0.1f, true, 1, 0, {}, none, 1, false, false, -1},
        {"a weapon nearer than the opponent: the weapon first", -6, 0.1f, 7, 0.1f, false, 1, 0, {-7.5f}, none, -1, false, false, -1},
        {"a crate about to blow beside it: away from it", -6, 0.1f, 7, 0.1f, false, 1, 0, {}, -6.5f, 1, false, false, -1},
        {"the opponent in the air right above: jump", -6, 0.1f, -6.2f, 2.5f, false, 1, 0, {}, none, 0, false, true, -1},
        {"the opponent on the platform above: out from under it, no jump into it",
         -1.5f, 0.1f, -1.2f, 3.1f, false, 1, 0, {}, none, -1, false, false, -1},
        {"low health with a heal in stock: heal", -6, 0.1f, 7, 0.1f, false, 0.2f, 2, {}, none, 1, false, false, FightPilot::kHeal},
        {"low health and no stock: nothing to spend", -6, 0.1f, 7, 0.1f, false, 0.2f, 0, {}, none, 1, false, false, -1},
    };
    for (const Case& c : cases) {
        ArenaView a = Stage();
        a.me = Fighter(c.meZ, c.meFeet);
        a.me.armed = c.armed;
        a.me.velocity = {0, 0, 2};  // under way: not stuck
        a.opponents = {Fighter(c.foeZ, c.foeFeet)};
        for (float z : c.weaponsZ) a.weapons.push_back({{0, 0.2f, z}});
        if (!std::isnan(c.bombZ)) {
            SeenHazard h;
            h.kind = SeenHazard::Blast;
            h.from = h.to = {0, 0.5f, c.bombZ};
            h.area = {c.bombZ, c.bombZ, 0.5f, 0.5f};
            h.reach = 4;
            a.hazards.push_back(h);
        }
        PanelView panel;
        panel.health = c.health;
        panel.stock = {c.heals, 0, 0};
        FightPilot pilot;
        Hands h = pilot.Decide(a, panel, 10);
        EXPECT_EQ(h.walk, c.walk) << c.what;
        EXPECT_EQ(h.attack, c.attack) << c.what;
        EXPECT_EQ(h.jump, c.jump) << c.what;
        EXPECT_EQ(h.powerUp, c.powerUp) << c.what;
    }
}

TEST(FightChoice, TapsJumpToGetUpFromLyingStill) {
    struct Case {
        const char* what;
        bool grounded;
        float hipAboveFeet, speed;
        bool tapsJump;
    };
    const Case cases[] = {
        {"lying still off its feet", false, 0.2f, 0, true},
        {"standing still", true, 1.0f, 0, false},
        {"flying through the air", false, 0.2f, 5, false},
    };
    for (const Case& c : cases) {
        ArenaView a = Stage();
        a.me = Fighter(-6, 0.1f);
        a.me.grounded = c.grounded;
        a.me.hip.y = a.me.feet + c.hipAboveFeet;
        a.me.velocity = {0, c.speed, 0};
        a.opponents = {Fighter(-5.5f, 0.1f)};  // within a swing: no reason to walk or jump
        FightPilot pilot;
        bool jumped = false;
        for (int frame = 0; frame < 90; ++frame) jumped |= pilot.Decide(a, PanelView{}, 10 + frame / 60.0f).jump;
        EXPECT_EQ(jumped, c.tapsJump) << c.what;
    }
}
