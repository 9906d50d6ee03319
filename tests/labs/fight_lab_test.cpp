// The fight, measured in real scenes: an armed fighter's barrel follows its aim and its shots land;
// the fight lab left alone for a minute is a fight; the player's panel buttons alone walk, shoot,
// hit and use power-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/physics.h"
#include "stickman/aim_helper.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "support/fighters.h"
#include "support/support.h"
#include "weapons/weapon.h"

namespace rb {
namespace {

// ---------------------------------------------------------------------------------------------
// Holding a weapon: a standing fighter aims at a standing target five units away, level with it
// ---------------------------------------------------------------------------------------------

class HeldWeapon : public test::World {
protected:
    // An empty world with a floor along the arena.
    void Fresh() {
        Runtime::Get().Reset();
        test::MakeFloor(80);
    }
    CharacterInformation* Spawn(Vector3 at, int slot) { return test::SpawnFighter(at, slot, kTargetHealth); }
    // Degrees between the barrel (the weapon's right axis, along which its muzzle fires) and the aim.
    static float AimError(const CharacterFighting& f) {
        return Vector3::Angle(f.weapon->transform()->right(), f.aimHelper->Value());
    }
    // A target that never dies, so that every shot can be counted.
    static constexpr float kTargetHealth = 1e6f;
};

TEST_F(HeldWeapon, TheBarrelFollowsTheAimAndShotsAtAStandingTargetLand) {
    struct Case { const char* prefab; bool aimed; };  // a grenade is lobbed, not aimed
    const Case cases[] = {{"Weapon_Pistol", true},     {"Weapon_Sniper", true},   {"Weapon_Shotgun", true},
                          {"Weapon_BurstRifle", true}, {"Weapon_BounceGun", true}, {"Weapon_GrenadeLauncher", false}};
    constexpr float kDistance = 5;
    constexpr int kSettle = 60, kStanding = 60;  // frames
    constexpr int kPulls = 8;
    constexpr int kShotGap = 45;    // frames between pulls at least, and only at a target on its feet
    constexpr int kHitWithin = 20;  // frames: a hit this soon after a pull is the pull's
    constexpr float kStandingHead = 1.75f;
    constexpr float kOnAim = 10;    // degrees
    for (const Case& c : cases) {
        Fresh();
        CharacterInformation* shooter = Spawn({0, 0.02f, 0}, 0);
        CharacterInformation* target = Spawn({0, 0.02f, -kDistance}, 1);
        int lastHitFrame = -1000, frame = 0;
        target->characterHealth->OnStickmanTakeDamage.Add([&](CharacterInformation*, float) { lastHitFrame = frame; });
        Frames(60);
        auto* f = shooter->GetComponent<CharacterFighting>();
        Weapon* w = Instantiate(LoadPrefab(c.prefab)->GetComponent<Weapon>(), shooter->headTransform->position(),
                                Quaternion::Euler(0, 90, 0));
        w->SetLevel(0);
        f->PickupWeapon(w, true);
        auto aim = [&] { shooter->aimHelper->TargetAim(target->mainRig->position()); };
        auto step = [&] {
            aim();
            ++frame;
            Frames(1);
        };
        for (int i = 0; i < kSettle; ++i) step();
        w->currentAmmo = 1000;  // after the weapon's first frame, which fills the magazine
        double standing = 0;
        for (int i = 0; i < kStanding; ++i) {
            step();
            standing += AimError(*f);
        }
        standing /= kStanding;

        int pulls = 0, landed = 0, sinceShot = kShotGap;
        float slowestSettle = 0;
        for (int guard = 0; pulls < kPulls && guard < 60 * 20; ++guard) {
            if (sinceShot >= kShotGap && target->headTransform->position().y > kStandingHead) {
                aim();
                w->canShoot = true;
                f->Attack();
                ++pulls;
                sinceShot = 0;
                int pulledAt = frame, back = -1;
                for (int k = 1; k <= kHitWithin; ++k) {
                    step();
                    ++sinceShot;
                    if (back < 0 && AimError(*f) < kOnAim) back = k;
                }
                if (lastHitFrame > pulledAt) ++landed;
                slowestSettle = std::max(slowestSettle, back < 0 ? 1.0f : static_cast<float>(back) / 60.0f);
            } else {
                step();
                ++sinceShot;
            }
        }
        std::printf("%-24s standing aim error %.1f deg, back on aim within %.2f s of a shot, %d of %d pulls landed\n",
                    c.prefab, standing, slowestSettle, landed, pulls);
        EXPECT_LT(standing, kOnAim) << c.prefab;
        EXPECT_LE(slowestSettle, 0.2f) << c.prefab << ": slowest return to the aim after a shot";
        ASSERT_EQ(pulls, kPulls) << c.prefab << ": the target never stood for the shots";
        if (c.aimed) {
            EXPECT_GE(landed, kPulls * 3 / 4) << c.prefab << ": most shots land";
        }
    }
}

TEST_F(HeldWeapon, TurningToAimTheOtherWayTheBarrelFollowsAndTheHolderStands) {
    Fresh();
    CharacterInformation* shooter = Spawn({0, 0.02f, 0}, 0);
    Frames(60);
    auto* f = shooter->GetComponent<CharacterFighting>();
    Weapon* w = Instantiate(LoadPrefab("Weapon_Rifle")->GetComponent<Weapon>(), shooter->headTransform->position(),
                            Quaternion::Euler(0, 90, 0));
    w->SetLevel(0);
    f->PickupWeapon(w, true);
    constexpr int kTurns = 6, kHold = 60;
    constexpr float kOnAim = 10, kTurnWithin = 0.4f, kCrossWithin = 0.45f;
    float slowest = 0, slowestCross = 0, lowestHead = 10;
    auto seconds = [](int frames) { return frames < 0 ? 1.0f : static_cast<float>(frames) / 60.0f; };
    for (int turn = 0; turn < kTurns; ++turn) {
        float side = turn % 2 == 0 ? -1.0f : 1.0f;
        int back = -1, crossed = -1;
        for (int i = 0; i < kHold; ++i) {
            shooter->aimHelper->TargetAim(shooter->mainRig->position() + Vector3{0, 0, 5 * side});
            Frames(1);
            lowestHead = std::min(lowestHead, shooter->headTransform->position().y);
            if (back < 0 && AimError(*f) < kOnAim) back = i + 1;
            float ahead = (w->transform()->position().z - shooter->holderRig->position().z) * side;
            if (crossed < 0 && ahead > 0) crossed = i + 1;
        }
        slowest = std::max(slowest, seconds(back));
        slowestCross = std::max(slowestCross, seconds(crossed));
    }
    std::printf("at the slowest the barrel turned round within %.2f s and the gun came to the aimed side within "
                "%.2f s; head at least %.2f high\n", slowest, slowestCross, lowestHead);
    EXPECT_LE(slowest, kTurnWithin);
    EXPECT_LE(slowestCross, kCrossWithin) << "the gun stays behind its holder's back";
    EXPECT_GT(lowestHead, 1.3f) << "the turning gun threw its holder over";
}

// ---------------------------------------------------------------------------------------------
// The fight lab, run by the game
// ---------------------------------------------------------------------------------------------

double Probe(const test::GameRun& r, const char* name) {
    const auto& p = r.report["probes"];
    return p.contains(name) ? p[name].get<double>() : -1;
}

// Share of living fighters' frames spent upright in a minute's gunfight.
constexpr double kUprightAtLeast = 0.68;
// Seconds on end an opponent's head may stay near the ceiling.
constexpr double kLongestNearCeiling = 1.4;

TEST(FightLab, LeftAloneForAMinuteTheOpponentsArmThemselvesShootAndKill) {
    std::vector<std::string> summaries;
    for (const char* seed : {"1", "2", "3"}) {
        test::GameRun r = test::RunGame({"--scene", "FightLab", "--seconds", "60", "--seed", seed});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        ASSERT_TRUE(r.report.is_object()) << r.output;
        std::printf("seed %s: kills %.0f, ai weapon pickups %.0f, shots %.0f fired %.0f hit, punches %.0f, blasts %.0f, "
                    "upright %.2f (%.2f without getting up after a respawn), armed aim error %.1f deg, "
                    "opponents near the ceiling %.1f s (longest %.2f s)\n",
                    seed, Probe(r, "kills"), Probe(r, "ai_weapon_pickups"), Probe(r, "shots_fired"), Probe(r, "shots_hit"),
                    Probe(r, "punches_landed"), Probe(r, "explosions"), Probe(r, "upright_ratio"),
                    Probe(r, "upright_ratio_settled"), Probe(r, "armed_aim_error_deg"), Probe(r, "ai_high_seconds"), Probe(r, "ai_longest_high_seconds"));
        EXPECT_GE(Probe(r, "kills"), 1) << "seed " << seed;
        EXPECT_GE(Probe(r, "ai_weapon_pickups"), 1) << "seed " << seed;
        EXPECT_GE(Probe(r, "shots_hit"), 1) << "seed " << seed;
        EXPECT_EQ(Probe(r, "nan_count"), 0) << "seed " << seed;
        EXPECT_GE(Probe(r, "upright_ratio"), kUprightAtLeast) << "seed " << seed;
        // A jump and the air jump after it peak near the ceiling for well under a second; longer
        // is an opponent hopping up a wall and pinned under the ceiling.
        EXPECT_LE(Probe(r, "ai_longest_high_seconds"), kLongestNearCeiling) << "seed " << seed;
        summaries.push_back(r.report["probes"].dump());
    }
    EXPECT_NE(summaries[0], summaries[1]) << "the seed changes the opponents' choices";
}

TEST(FightLab, ThePanelsButtonsAloneWalkShootHitAndUsePowerUps) {
    test::GameRun r = test::RunGame(
        {"--scene", "FightLab", "--seconds", "10", "--input", test::Source("tests/scenarios/fight-player.input")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    EXPECT_GT(Probe(r, "player_damage_dealt"), 0) << "the player reached an opponent and hurt it";
    EXPECT_GT(Probe(r, "player_shots_fired"), 0) << "the pistol it walked onto fired";
    EXPECT_GE(Probe(r, "player_powerups_used"), 1);
    // 3.4 s of walk buttons held: the hip travels on the fighter's own feet, and attacks begin
    // (shots of the pistol, then punches) whatever they hit.
    EXPECT_GT(Probe(r, "player_walk_distance"), 1.5);
    EXPECT_GE(Probe(r, "player_attacks"), 4);
    EXPECT_EQ(Probe(r, "nan_count"), 0);
}

}  // namespace
}  // namespace rb
