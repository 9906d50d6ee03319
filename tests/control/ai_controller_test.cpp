// The computer opponent's rules on the real stickman template: the distance bands, the aiming error
// by level, target choice and the damage tallies, weapon seeking and the jump guard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/ai_controller.h"
#include "platform/core.h"
#include "platform/physics.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_rotation.h"
#include "stickman/character_step.h"
#include "stickman/stance_probe.h"
#include "support/fighters.h"
#include "support/support.h"
#include "weapons/weapon.h"

namespace rb {
namespace {

// A floor tagged "Ground" along the arena, where stickmen from the real template spawn.
class Opponent : public test::World {
protected:
    // The fixed seed makes the random draws of the tests below repeat from run to run; the aiming
    // test needs that, since it asks how wide the widest of many draws gets.
    void SetUp() override {
        World::SetUp();
        Random::InitState(11);
        MakeFloor();
    }
    // For tests that loop over cases: pointers taken before the call belong to the old world, so
    // each case spawns its stickmen and weapons again afterwards. The generator is not seeded
    // here; a test that wants the same draws in every case calls InitState itself.
    void Fresh() {
        Runtime::Get().Reset();
        MakeFloor();
    }
    void MakeFloor() { test::MakeFloor(); }
    CharacterInformation* Spawn(float z, int slot) { return test::SpawnFighter({0, 0.02f, z}, slot); }
    // A computer opponent on `s`, fighting `fighters`, ready to act at once.
    AIController* Opponentize(CharacterInformation* s, const std::vector<Ref<CharacterInformation>>& fighters) {
        // The list may hold the stickman itself, as the tests pass it; the controller has to leave
        // itself out when it picks a target. A test that needs the opponent idle for a while sets
        // startDelay back to 1 afterwards.
        auto* ai = s->gameObject()->AddComponent<AIController>();
        ai->RegisterEnemies(fighters);
        ai->startDelay = 0;
        return ai;
    }
    // The pistol has no owner yet, so it counts as free until a test sets one.
    Weapon* DropWeapon(Vector3 at) {
        GameObject* go = Instantiate(LoadPrefab("Weapon_Pistol"), at, Quaternion::identity());
        auto* w = go->GetComponent<Weapon>();
        w->SetLevel(0);
        return w;
    }
    // Both timers are put at 1 before the damage, so blows dealt back to back in one frame start
    // from the same state. The tally test relies on it: two hits of 12 from one attacker have to
    // add up to 24.
    static void Hit(CharacterInformation* victim, float damage, CharacterInformation* attacker) {
        victim->characterHealth->sinceSpawn = 1;
        victim->characterHealth->sinceDamage = 1;
        victim->characterHealth->TakeDamage(damage, attacker, false);
    }
    // Far more than any health used here, and without an attacker, so the death adds to nobody's
    // tally.
    static void Kill(CharacterInformation* s) { Hit(s, 10000, nullptr); }
};

TEST_F(Opponent, KeepsItsDistanceInBandsThatDoubleJustAfterAPunch) {
    // way: −1 backs away, 0 holds, +1 approaches.
    struct Case { float distance; bool armed; float sincePunch; int way; };
    // The distances lie 0.05 on either side of each unarmed bound, so a bound that shifts by more
    // than that fails.
    const Case cases[] = {
        {1.0f, false, 10, -1}, {1.45f, false, 10, -1}, {1.55f, false, 10, 0}, {2.0f, false, 10, 0},
        {2.45f, false, 10, 0}, {2.55f, false, 10, +1}, {6.0f, false, 10, +1},
        // Just after a punch (late enough to walk again) the bounds are 3 and 5.
        {2.0f, false, 0.3f, -1}, {2.95f, false, 0.3f, -1}, {3.05f, false, 0.3f, 0}, {4.95f, false, 0.3f, 0},
        {5.05f, false, 0.3f, +1},
        // Armed, the band is the gun's (5.25 to 8.75) and a punch does not widen it.
        {5.0f, true, 10, -1}, {6.0f, true, 10, 0}, {8.5f, true, 10, 0}, {9.0f, true, 10, +1}, {9.0f, true, 0.3f, +1},
    };
    for (const Case& c : cases) {
        // Mirrored, because backing away from an enemy at +z and approaching one at -z are the
        // same walk and have to come out alike.
        for (float side : {1.0f, -1.0f}) {
            Fresh();
            CharacterInformation* me = Spawn(0, 1);
            CharacterInformation* them = Spawn(side * c.distance, 2);
            AIController* ai = Opponentize(me, {me, them});
            // These three give the bounds in the table: 2 × 0.75 = 1.5 and 2 × 1.25 = 2.5 for
            // fists, doubled to 3 and 5 after a punch, and 7 × 0.75 = 5.25 and 7 × 1.25 = 8.75 for
            // the gun.
            ai->punchRange = 2;
            ai->gunRange = 7;
            ai->rangeDelta = 0.25f;
            ai->targetEnemy = them;
            ai->startDelay = 1;
            Frames(1);  // the stickmen wake up fully, the opponent still idle
            if (c.armed) ai->fighting->PickupWeapon(DropWeapon({0, 1, 0}), false);
            // Set after the frame, because the timer runs on with time and would no longer hold
            // the case's value.
            ai->fighting->sincePunch = c.sincePunch;
            // Facing the wrong way for the expected walk, so that a walk has to turn it.
            float walk = static_cast<float>(c.way) * side;
            // Looking right means facing -z. An enemy at +z to be approached gives walk = 1, so it
            // starts looking right and has to end looking left; when it holds, walk is 0 and the
            // starting direction must stay.
            bool lookedRight = !(walk < 0);
            ai->rotation->lookingRight = lookedRight;
            ai->KeepRangeWithStickman();
            SCOPED_TRACE(::testing::Message() << "distance " << c.distance << " armed " << c.armed << " since punch "
                                              << c.sincePunch << " side " << side);
            EXPECT_EQ(ai->canAttack, c.way == 0);
            EXPECT_EQ(ai->step->running, c.way != 0);
            EXPECT_EQ(ai->rotation->lookingRight, c.way == 0 ? lookedRight : walk < 0) << "walked the wrong way";
        }
    }
}

TEST_F(Opponent, AimErrorShrinksWithTheLevel) {
    struct Case { int level; float bound; };
    CharacterInformation* me = Spawn(0, 1);
    AIController* ai = Opponentize(me, {me});
    // The first three bounds lose 0.025 a level: 4.25 - 40 × 0.025 = 3.25 and 4.25 - 100 × 0.025 =
    // 1.75. Just above 100 the bound drops to 0.5, and it is the same at 120.
    for (Case c : {Case{0, 4.25f}, Case{40, 3.25f}, Case{100, 1.75f}, Case{101, 0.5f}, Case{120, 0.5f}}) {
        ai->level = c.level;
        float widest = 0;
        for (int i = 0; i < 3000; ++i) {
            ai->InitNewDeltaAim();
            ASSERT_EQ(ai->difficultDelta.x, 0);
            ASSERT_EQ(ai->difficultDelta.z, 0);
            widest = std::max(widest, std::fabs(ai->difficultDelta.y));
        }
        EXPECT_LE(widest, c.bound + 1e-5f) << "level " << c.level;
        EXPECT_GT(widest, 0.97f * c.bound) << "level " << c.level << ": the error spans its whole range";
    }
}

TEST_F(Opponent, DropsADeadTargetAndStandsStillWithNobodyLeft) {
    CharacterInformation* me = Spawn(0, 1);
    CharacterInformation* a = Spawn(5, 2);
    CharacterInformation* b = Spawn(-5, 3);
    AIController* ai = Opponentize(me, {me, a, b});
    // The target is chosen within a frame; a and b are equally far away, so either will do.
    Frames(1);
    ASSERT_TRUE(ai->targetEnemy.get() == a || ai->targetEnemy.get() == b) << "never itself";
    CharacterInformation* first = ai->targetEnemy;
    CharacterInformation* other = first == a ? b : a;
    Kill(first);
    Frames(1);
    EXPECT_EQ(ai->targetEnemy.get(), other);
    Kill(other);
    Frames(1);
    EXPECT_EQ(ai->targetEnemy.get(), nullptr);
    // With nobody left it stands: no walk cycle, no swing, no walking away.
    Frames(30);
    float z0 = me->mainRig->position().z;
    float punched = ai->fighting->sincePunch;
    Frames(90);
    EXPECT_FALSE(ai->step->running);
    EXPECT_GT(ai->fighting->sincePunch, punched) << "no punch started";
    EXPECT_LT(std::fabs(me->mainRig->position().z - z0), 0.25f);
    EXPECT_TRUE(me->isAlive);
}

TEST_F(Opponent, SeeksTheNearestFreeWeaponThatIsStillInTheArena) {
    CharacterInformation* me = Spawn(0, 1);
    CharacterInformation* rival = Spawn(8, 2);
    AIController* ai = Opponentize(me, {me, rival});
    Weapon* fallen = DropWeapon({0, -7, 0.5f});      // nearest, but out of the arena
    Weapon* held = DropWeapon({0, 1, 1});            // someone else's
    held->owner = rival;
    Weapon* spent = DropWeapon({0, 1, 1.5f});        // no shot left: about to vanish
    spent->currentAmmo = 0;
    Weapon* far = DropWeapon({0, 1, -6});
    Weapon* near = DropWeapon({0, 1, 4});
    // The three weapons that do not count lie nearer than this one, so each would be returned here
    // if its rule failed.
    EXPECT_EQ(ai->GetTargetWeapon(), near);
    Destroy(near->gameObject());
    EXPECT_EQ(ai->GetTargetWeapon(), far);
    Destroy(far->gameObject());
    EXPECT_EQ(ai->GetTargetWeapon(), nullptr) << "the weapon at y -7 is never sought";
    fallen->transform()->SetPosition({0, -6.4f, 0.5f});
    EXPECT_EQ(ai->GetTargetWeapon(), fallen) << "-6.4 is still in the arena";
}

TEST_F(Opponent, JumpsForAWeaponThatLiesHigherUp) {
    struct Case { float alongArena; float above; bool jumps; };
    for (Case c : {Case{0.5f, 2, true}, Case{-1.5f, 2, true}, Case{6, 2, true}, Case{3, -0.5f, false}}) {
        Fresh();
        // Seeded again so that a case's draws do not depend on the cases before it.
        Random::InitState(5);
        CharacterInformation* me = Spawn(0, 1);
        CharacterInformation* rival = Spawn(12, 2);
        AIController* ai = Opponentize(me, {me, rival});
        ai->startDelay = 1;  // finds its feet first
        Frames(70);
        ASSERT_TRUE(me->isGrounded);
        Weapon* w = DropWeapon(me->mainRig->position() + Vector3{0, c.above, c.alongArena});
        // Hangs where it was put, so the height difference is still the case's when the opponent
        // looks.
        w->body()->isKinematic = true;
        Frames(1);
        EXPECT_EQ(ai->targetWeapon.get(), w);
        EXPECT_EQ(me->sinceJumped < 0.05f, c.jumps) << "weapon " << c.alongArena << " along the arena";
    }
}

// Knocked flat, an unarmed opponent with a weapon lying above it neither walks, nor strikes, nor
// jumps for the weapon while it lies on the ground: the lift stands it up first. Then it goes on.
TEST_F(Opponent, LyingOnTheGroundItStandsBeforeItWalksStrikesOrJumpsForAWeapon) {
    Random::InitState(5);
    CharacterInformation* me = Spawn(0, 1);
    CharacterInformation* rival = Spawn(12, 2);
    AIController* ai = Opponentize(me, {me, rival});
    ai->startDelay = 1;  // finds its feet (and its standing height) first
    Frames(70);
    const float standing = StanceProbe::HeadAboveFeet(*me);
    ASSERT_GT(standing, 1.5f);
    Weapon* w = DropWeapon(me->mainRig->position() + Vector3{0, 2, 0.5f});
    w->body()->isKinematic = true;
    // Flat on its back along the floor.
    me->transform()->SetPositionAndRotation({0, 0.25f, 0}, Quaternion::Euler(-90, 0, 0));
    auto* fighting = me->GetComponent<CharacterFighting>();
    auto* step = me->GetComponent<CharacterStep>();
    int lyingFrames = 0, jumpsLying = 0;
    float upAfter = -1;
    for (int frame = 0; frame < 180 && upAfter < 0; ++frame) {
        const float jumpedBefore = me->sinceJumped;
        Frames(1);
        const bool down = StanceProbe::HeadAboveFeet(*me) < StanceProbe::kUprightShare * standing;
        if (down && me->isGrounded) {
            ++lyingFrames;
            EXPECT_FALSE(step->running) << "frame " << frame << ": walking while lying";
            EXPECT_GT(fighting->sincePunch, 0.1f) << "frame " << frame << ": a blow struck while lying";
            if (me->sinceJumped < jumpedBefore) ++jumpsLying;
        }
        if (!down && me->isGrounded) upAfter = frame / 60.0f;
    }
    EXPECT_GE(lyingFrames, 3) << "it did lie on the ground";
    // A jump for the weapon could come every fifth of a second; only the one for lying too long may.
    EXPECT_LE(jumpsLying, 1);
    ASSERT_GE(upAfter, 0) << "it stood up within 3 s";
    EXPECT_LT(upAfter, 1.5f) << "seconds to stand";
    Frames(30);
    EXPECT_TRUE(step->running || me->sinceJumped < 0.5f) << "standing again, it goes for the weapon";
}

// A weapon on a slab right over its head: jumping for it only bumps the slab's underside. After a
// few seconds of that the opponent leaves the weapon and goes for its rival; later it tries again.
TEST_F(Opponent, LeavesAWeaponItCannotReachForAWhile) {
    Random::InitState(5);
    CharacterInformation* me = Spawn(0, 1);
    CharacterInformation* rival = Spawn(9, 2);
    GameObject* slab = GameObject::Create("Slab");
    slab->tag = "Ground";
    slab->transform()->SetPosition({0, 2.45f, 0});
    slab->AddComponent<BoxCollider>()->size = {1, 0.3f, 3};
    AIController* ai = Opponentize(me, {me, rival});
    ai->startDelay = 1;
    Frames(70);
    Weapon* w = DropWeapon({0, 2.8f, 0});
    w->body()->isKinematic = true;
    Frames(1);
    ASSERT_EQ(ai->targetWeapon.get(), w);
    float gaveUpAt = -1, soughtAgainAt = -1;
    for (int frame = 1; frame < 60 * 20 && soughtAgainAt < 0; ++frame) {
        Frames(1);
        const float t = frame / 60.0f;
        if (gaveUpAt < 0 && ai->targetWeapon.get() != w) gaveUpAt = t;
        if (gaveUpAt >= 0 && ai->targetWeapon.get() == w) soughtAgainAt = t;
    }
    ASSERT_GE(gaveUpAt, 0) << "it never left the weapon";
    EXPECT_GT(gaveUpAt, 3.5f);
    EXPECT_LT(gaveUpAt, 6.0f) << "seconds spent jumping into the slab";
    ASSERT_GE(soughtAgainAt, 0);
    EXPECT_GT(soughtAgainAt - gaveUpAt, 9.0f) << "left alone for a while";
    EXPECT_FALSE(w->owner) << "nobody reached it";
}

TEST_F(Opponent, NeverJumpsTwiceWithinAFifthOfASecond) {
    CharacterInformation* me = Spawn(0, 1);
    CharacterInformation* rival = Spawn(3, 2);
    AIController* ai = Opponentize(me, {me, rival});
    int jumps = 0;
    float last = me->sinceJumped, closest = 1000;
    constexpr float kFrame = 1.0f / 60;
    for (int frame = 0; frame < 240; ++frame) {
        // Every reason at once, every frame: a wall just touched, and a direct request.
        me->wallNormal = {0, 0, 1};
        me->sinceWall = 0;
        const float before = me->sinceJumped;
        ai->AIJump();
        const bool askedAndJumped = me->sinceJumped < before;
        Frames(1);
        if (askedAndJumped || me->sinceJumped < last) {
            ++jumps;
            // The time since the jump before: all of it when the request above jumped (between
            // frames), or up to this frame's own count when the opponent's frame jumped.
            closest = std::min(closest, askedAndJumped ? before : last + kFrame);
        }
        last = me->sinceJumped;
    }
    ASSERT_GE(jumps, 10) << "it does jump when asked";
    EXPECT_GE(closest, 0.2f - 1e-4f) << "seconds between two jumps: at least 0.2";
}

TEST_F(Opponent, TalliesWhoHurtItAndClearsThemAtTheCheck) {
    struct Case { bool showcase; };
    for (Case c : {Case{false}, Case{true}}) {
        Fresh();
        CharacterInformation* me = Spawn(0, 1);
        CharacterInformation* a = Spawn(7, 2);
        CharacterInformation* b = Spawn(-7, 3);
        CharacterInformation* stranger = Spawn(14, 4);
        me->isDemo = c.showcase;
        AIController* ai = Opponentize(me, {me, a, b});
        Hit(me, 10, a);
        Hit(me, 12, b);
        Hit(me, 12, b);
        Hit(me, 20, stranger);  // not in the fight's list: ignored
        Hit(me, 20, nullptr);   // no attacker: ignored
        ASSERT_TRUE(me->isAlive);
        // One entry per registered fighter in list order, itself included: index 0 is me and stays
        // at 0.
        ASSERT_EQ(ai->damageInfos.size(), 3u);
        EXPECT_FLOAT_EQ(ai->damageInfos[0].totalDamage, 0);
        EXPECT_FLOAT_EQ(ai->damageInfos[1].totalDamage, 10);
        EXPECT_FLOAT_EQ(ai->damageInfos[2].totalDamage, 24);
        // The damage check, in a frame: targeting the lesser foe, the check due now.
        ai->targetEnemy = a;
        // Shorter than a frame of 1/60 s, so the countdown runs out in the next one; the check
        // then sets it to 2 again.
        ai->delayCheck = 0.001f;
        Frames(1);
        SCOPED_TRACE(c.showcase ? "showcase" : "match");
        if (c.showcase) {
            EXPECT_EQ(ai->targetEnemy.get(), a) << "a showcase fighter keeps its target";
            EXPECT_FLOAT_EQ(ai->damageInfos[2].totalDamage, 24) << "and never resets its tallies";
        } else {
            EXPECT_EQ(ai->targetEnemy.get(), a) << "the check keeps the target";
            for (const DamageInfomation& d : ai->damageInfos) EXPECT_FLOAT_EQ(d.totalDamage, 0);
            EXPECT_FLOAT_EQ(ai->sinceCheckDamage, 0);
        }
        EXPECT_NEAR(ai->delayCheck, 2, 1e-4);
    }
    // Ties go to the first in the list; a dead worst enemy is not turned on.
    Fresh();
    CharacterInformation* me = Spawn(0, 1);
    CharacterInformation* a = Spawn(7, 2);
    CharacterInformation* b = Spawn(-7, 3);
    AIController* ai = Opponentize(me, {me, a, b});
    // b strikes first but a stands earlier in the list, so the order of the blows is shown not to
    // decide.
    Hit(me, 20, b);
    Hit(me, 20, a);
    EXPECT_EQ(ai->GetMostDamageEnemy(), a);
    // Reading the worst enemy also clears the tallies, which is why a second call finds nobody.
    EXPECT_EQ(ai->GetMostDamageEnemy(), nullptr) << "nothing since the last check";
    Hit(me, 40, b);
    Kill(b);
    ai->targetEnemy = a;
    ai->delayCheck = 0.001f;
    Frames(1);
    EXPECT_EQ(ai->targetEnemy.get(), a);
}

TEST_F(Opponent, ListensToItsOwnHealthOnlyWhileItLives) {
    CharacterInformation* me = Spawn(0, 1);
    CharacterInformation* a = Spawn(7, 2);
    CharacterHealth* h = me->characterHealth;
    // Others may listen too, so the count is compared with what was there before.
    std::size_t before = h->OnStickmanTakeDamage.size();
    AIController* ai = Opponentize(me, {me, a});
    EXPECT_EQ(h->OnStickmanTakeDamage.size(), before + 1);
    Destroy(ai);
    Frames(1);
    EXPECT_EQ(h->OnStickmanTakeDamage.size(), before);
    // A listener left behind would be called here on a destroyed controller.
    Hit(me, 20, a);
    EXPECT_LT(h->currentHealth, 100);
}

}  // namespace
}  // namespace rb
