// The stickman's rules, exercised on the real template: sensing, jumping, damage, looks, punches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core.h"
#include "platform/physics.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_movement.h"
#include "stickman/character_part.h"
#include "stickman/character_punch.h"
#include "stickman/character_renderer.h"
#include "stickman/character_rotation.h"
#include "stickman/character_standing.h"
#include "stickman/part_check_collision.h"
#include "support/fighters.h"
#include "support/support.h"
#include "weapons/weapon.h"

namespace rb {
namespace {

// A world with a floor tagged "Ground" under the arena, where stickmen from the real template spawn.
class Stickmen : public test::World {
protected:
    // The base class prepares the world first, because the floor is created in it.
    void SetUp() override {
        World::SetUp();
        MakeFloor();
    }
    // An empty world again, with its floor.
    void Fresh() {
        // The reset empties the world, so pointers to earlier fighters must not be used after it.
        // MakeFloor replaces floor_ for the same reason, and the tests that loop over cases spawn
        // their fighters again each time.
        Runtime::Get().Reset();
        MakeFloor();
    }
    void MakeFloor() { floor_ = test::MakeFloor(); }
    CharacterInformation* Spawn(Vector3 at, int slot) { return test::SpawnFighter(at, slot); }
    GameObject* floor_ = nullptr;
};

// Builds a one-contact collision by hand. The contact is static because Collision holds a span,
// which does not own what it points at, and a local would be gone on return. Each call overwrites
// that one contact, so a collision has to be used before the next is built.
Collision GroundContact(GameObject* ground, Vector3 normal, Vector3 point) {
    static ContactPoint cp;
    cp.point = point;
    cp.normal = normal;
    Collision c;
    c.gameObject = ground;
    c.contacts = std::span<const ContactPoint>(&cp, 1);
    return c;
}

// The angle is between the contact's normal and straight up: 0 is a floor, 90 an upright wall, 180
// a ceiling. Up to and including 75 degrees counts as ground, from there up to and including 95 as
// a wall, and anything steeper as neither. The rows sit on both sides of each limit.
TEST_F(Stickmen, SensorsTellGroundFromWallsAndCeilings) {
    CharacterInformation* s = Spawn({0, 0, 0}, 0);
    auto* sensor = s->groundCheckers.empty() ? s->GetComponentInChildren<PartCheckCollision>() : s->groundCheckers[0].get();
    ASSERT_NE(sensor, nullptr);
    struct Case { float degrees; bool ground; bool wall; };
    for (Case c : {Case{0, true, false}, Case{75, true, false}, Case{75.5f, false, true}, Case{95, false, true},
                   Case{95.5f, false, false}, Case{180, false, false}}) {
        sensor->isGrounded = false;
        // Set away from zero, so that a zero afterwards proves that Sense recorded a wall.
        s->sinceWall = 1;
        s->wallNormal = Vector3::zero();
        float r = c.degrees * Mathf::Deg2Rad;
        Vector3 n{0, std::cos(r), std::sin(r)};
        sensor->Sense(GroundContact(floor_, n, {0, 0, 0}));
        EXPECT_EQ(sensor->isGrounded, c.ground) << c.degrees;
        EXPECT_EQ(s->sinceWall == 0, c.wall) << c.degrees;
        if (c.wall) {
            EXPECT_NEAR(Vector3::Distance(s->wallNormal, n), 0, 1e-5);
        }
    }
    // Only objects tagged "Ground" count.
    GameObject* crate = GameObject::Create("crate");
    sensor->isGrounded = false;
    sensor->Sense(GroundContact(crate, Vector3::up(), {}));
    EXPECT_FALSE(sensor->isGrounded);
}

TEST_F(Stickmen, AShovedFighterRecoversWithinTwoSeconds) {
    for (float shove : {5.0f, -5.0f}) {
        Fresh();
        CharacterInformation* s = Spawn({0, 0.02f, 0}, 0);
        Frames(60);
        float standing = s->headTransform->position().y;
        // Guards the baseline: had the fighter collapsed while settling, 85% of its height would
        // be an easy target and the test would prove nothing.
        ASSERT_GT(standing, 1.6f);
        Rigidbody* torso = s->characterMovement->standing->rigToLift;
        torso->SetVelocity({0, 0, shove});
        // Two seconds at 60 frames a second, the time allowed for getting up again.
        Frames(120);
        EXPECT_GT(s->headTransform->position().y, 0.85f * standing) << "shove " << shove;
        EXPECT_TRUE(s->isGrounded);
    }
}

TEST_F(Stickmen, DiesAsALimpRagdollAndStandsAgainAfterARespawn) {
    CharacterInformation* s = Spawn({0, 0.02f, 0}, 0);
    Frames(60);
    float standing = s->headTransform->position().y;
    // Moves the fighter out of its hit window. The 60 frames before have already carried it past
    // the grace time after spawning.
    s->characterHealth->sinceDamage = 1;
    s->characterHealth->TakeDamage(10000, nullptr, false);
    ASSERT_FALSE(s->isAlive);
    Frames(120);
    EXPECT_LT(s->headTransform->position().y, 0.5f * standing) << "no posture forces hold up the dead";
    // A dead fighter's isFallen is far below zero. After the respawn it counts up in seconds, so
    // 180 frames later it is expected to be close to 3.
    EXPECT_LT(s->isFallen, -9.9f);
    EXPECT_FALSE(s->characterHealth->hpGroup->activeSelf());
    s->characterHealth->Respawn(-1);
    EXPECT_FLOAT_EQ(s->characterHealth->currentHealth, s->characterHealth->maxHealth);
    Frames(180);
    EXPECT_GT(s->headTransform->position().y, 0.85f * standing) << "back on its feet 3 s after the respawn";
    EXPECT_GT(s->isFallen, 2.9f);
}

// The flags and the timer are set by hand and CheckIfGrounded is called directly. No frame runs in
// between, so nothing but the timer differs between the two calls: 0 is inside the 0.2 s block and
// 0.21 just outside it.
TEST_F(Stickmen, NoGroundForAFifthOfASecondAfterAJump) {
    CharacterInformation* s = Spawn({0, 0.02f, 0}, 0);
    Frames(60);
    ASSERT_TRUE(s->isGrounded) << "a standing stickman touches the ground";
    s->sinceJumped = 0;
    for (PartCheckCollision* p : s->GetComponentsInChildren<PartCheckCollision>()) {
        p->isGrounded = true;
        p->JustSwitched = true;
    }
    s->CheckIfGrounded();
    EXPECT_FALSE(s->isGrounded) << "touching sensors do not count within 0.2 s of a jump";
    s->sinceJumped = 0.21f;
    s->CheckIfGrounded();
    EXPECT_TRUE(s->isGrounded);
}

TEST_F(Stickmen, SensorStaysGroundedOneStepAfterItsLastReport) {
    CharacterInformation* s = Spawn({0, 0, 0}, 0);
    // FixedUpdate is called by hand below, with no frames run, so the number of steps since the
    // report is exact.
    auto* sensor = s->GetComponentInChildren<PartCheckCollision>();
    sensor->Sense(GroundContact(floor_, Vector3::up(), {}));
    sensor->FixedUpdate();  // the step after the report: still grounded
    EXPECT_TRUE(sensor->isGrounded);
    sensor->FixedUpdate();  // no new report: drops
    EXPECT_FALSE(sensor->isGrounded);
}

TEST_F(Stickmen, JumpSetsEveryBodysVerticalSpeed) {
    struct Case { bool force; bool wallJump; Vector3 wall; float up; float along; };
    const float J = 12;
    for (Case c : {Case{false, false, {0, 0, 0}, J, 0}, Case{false, false, {0, 0, 1}, J * 0.85f, J * 0.35f},
                   Case{true, false, {0, 0, 1}, 0.3f * J, 0}, Case{true, true, {0, 0, 1}, 0.3f * J * 0.85f, 0.3f * J * 0.35f}}) {
        Fresh();
        CharacterInformation* s = Spawn({0, 3, 0}, 0);
        Frames(1);
        s->characterMovement->jumpForceMultiplier = J;
        s->characterMovement->jumpTime = 0.6f;
        for (auto& r : s->rigidbodies) r->SetVelocity({0, -7, 0.5f});  // falling fast
        s->wallNormal = c.wall;
        s->characterMovement->Jump(c.force, c.wallJump);
        for (auto& r : s->rigidbodies) {
            EXPECT_NEAR(r->velocity().y, c.up, 1e-3) << r->gameObject()->name;
            EXPECT_NEAR(r->velocity().z, 0.5f + c.along, 1e-3) << r->gameObject()->name;
        }
        EXPECT_EQ(s->wallNormal, Vector3::zero()) << "a wall serves one jump";
        EXPECT_FLOAT_EQ(s->characterMovement->standing->gravity, 0.3f) << "half the jump time";
    }
}

// Each refused row breaks one condition and keeps the others harmless, so a failure names the rule
// that broke. The window's edge belongs to the window: at exactly 0.1 s a hit of 20 is still
// refused, whereas one of 1000 gets through at 0.05 s.
TEST_F(Stickmen, TakeDamageRefusals) {
    struct Case { const char* what; float sinceSpawn; float sinceDamage; float damage; bool alive; bool ending; bool accepted; };
    for (Case c : {Case{"grace time", 0.4f, 1, 50, true, false, false}, Case{"below one point", 1, 1, 0.5f, true, false, false},
                   Case{"one point", 1, 1, 1, true, false, true}, Case{"dead", 1, 1, 50, false, false, false},
                   Case{"hit window", 1, 0.05f, 20, true, false, false}, Case{"window edge", 1, 0.1f, 20, true, false, false},
                   Case{"big hit passes the window", 1, 0.05f, 1000, true, false, true},
                   Case{"ending game", 1, 1, 50, true, true, false}}) {
        Fresh();
        CharacterInformation* s = Spawn({0, 0, 0}, 0);
        CharacterHealth* h = s->characterHealth;
        h->sinceSpawn = c.sinceSpawn;
        h->sinceDamage = c.sinceDamage;
        s->isAlive = c.alive;
        h->EndingGame = c.ending;
        int heard = 0;
        // The listener and the health are both checked, because a refused hit must neither be
        // announced nor cost health.
        h->OnStickmanTakeDamage.Add([&](CharacterInformation*, float) { ++heard; });
        h->TakeDamage(c.damage, nullptr, false);
        EXPECT_EQ(heard == 1, c.accepted) << c.what;
        EXPECT_EQ(h->currentHealth < 100, c.accepted) << c.what;
    }
}

// A head hit multiplies 20 by 1.8 to 36, and the player's reduction of 0.75 makes that 27. Three
// different figures result: the health loses 27, the listeners are told 36, and the attacker's own
// tally grows by the plain 20.
TEST_F(Stickmen, HeadShotOnThePlayerIsMultipliedThenReduced) {
    CharacterInformation* player = Spawn({0, 0, 0}, 0);
    CharacterInformation* enemy = Spawn({0, 0, 5}, 1);
    CharacterHealth* h = player->characterHealth;
    h->damageReduceMultiplier = 0.75f;
    h->sinceSpawn = 1;
    h->sinceDamage = 1;
    float told = 0;
    h->OnStickmanTakeDamage.Add([&](CharacterInformation*, float d) { told = d; });
    h->TakeDamage(20, enemy, true);
    EXPECT_FLOAT_EQ(h->currentHealth, 100 - 27);
    EXPECT_FLOAT_EQ(told, 36);
    EXPECT_FLOAT_EQ(enemy->damage, 20);
    EXPECT_EQ(enemy->headShots, 1);
    // Immortal: the sound plays, nothing else.
    h->CanTakeDamage = false;
    // Reopened so that the refusal comes from CanTakeDamage and not from the hit window left by
    // the first hit.
    h->sinceDamage = 1;
    h->TakeDamage(20, enemy, false);
    EXPECT_FLOAT_EQ(h->currentHealth, 73);
    EXPECT_FLOAT_EQ(enemy->damage, 20);
}

TEST_F(Stickmen, KillCreditGoesToTheLastEnemyWithinFiveSeconds) {
    for (float after : {4.0f, 6.0f}) {
        Fresh();
        CharacterInformation* victim = Spawn({0, 0, 0}, 0);
        CharacterInformation* enemy = Spawn({0, 0, 5}, 1);
        CharacterHealth* h = victim->characterHealth;
        h->sinceSpawn = 1;
        h->sinceDamage = 1;
        h->TakeDamage(10, enemy, false);
        // The age of the enemy's attack is set by hand instead of running frames: 4 s is within
        // the five seconds, 6 s is past them.
        h->sinceLastEnemyAttack = after;
        h->sinceDamage = 1;
        CharacterInformation* credited = nullptr;
        int deaths = 0;
        h->OnStickmanDie.Add([&](CharacterInformation*, CharacterInformation* a) { credited = a; ++deaths; });
        // There is no attacker in this call, so any credit has to come from the enemy remembered
        // from the earlier hit.
        h->TakeDamage(1000, nullptr, false);  // an arena edge
        EXPECT_FALSE(victim->isAlive);
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(credited, after < 5 ? enemy : nullptr) << after;
        EXPECT_EQ(enemy->kills, after < 5 ? 1 : 0) << after;
        h->sinceDamage = 1;
        h->TakeDamage(1000, nullptr, false);
        EXPECT_EQ(deaths, 1) << "a dead stickman dies once";
    }
}

// The bar's scale is 1.9 times the share of health left: 50 of 100 gives 0.95. The share is held
// between 0 and 1, so -20 looks like 0 and 150 like 100, and at zero the whole group is hidden.
TEST_F(Stickmen, HealthBarScalesWithHealthAndHidesAtZero) {
    CharacterInformation* s = Spawn({0, 0, 0}, 0);
    CharacterHealth* h = s->characterHealth;
    h->SetHealthBar(1, Color::green());
    struct Case { float health; float scale; bool shown; };
    for (Case c : {Case{100, 1.9f, true}, Case{50, 0.95f, true}, Case{0, 0, false}, Case{-20, 0, false}, Case{150, 1.9f, true}}) {
        h->currentHealth = c.health;
        h->ShowHealthBar();
        EXPECT_NEAR(h->hpBar->transform()->localScale().x, c.scale, 1e-5) << c.health;
        EXPECT_EQ(h->hpGroup->activeSelf(), c.shown) << c.health;
    }
    OutfitData tough;
    tough.hpModifier = 25;
    s->SetOutFit(tough);
    // The outfit is put on first, so the respawn can apply it: its 25 counts as a percentage,
    // turning a maximum of 200 into 250, and the fighter starts full.
    h->Respawn(200);
    EXPECT_FLOAT_EQ(h->maxHealth, 250);
    EXPECT_FLOAT_EQ(h->currentHealth, 250);
}

TEST_F(Stickmen, FlashFadesBackToTheFightersColour) {
    CharacterInformation* s = Spawn({0, 0, 0}, 0);
    Color base{0.2f, 0.8f, 0.1f, 1};
    s->SetColor(base);
    CharacterRenderer* r = s->characterRenderer;
    s->ShowHit();
    EXPECT_EQ(r->headRend->color, r->hitColor);
    // The fade takes half a second, so 15 frames are its midpoint, where the colour is an even mix
    // of the two. The 16 further frames make 31, one past the end.
    Frames(15);  // 0.25 s
    Color mid = Color::Lerp(base, r->hitColor, 0.5f);
    EXPECT_NEAR(r->headRend->color.r, mid.r, 0.02f);
    EXPECT_NEAR(r->headRend->color.g, mid.g, 0.02f);
    Frames(16);
    EXPECT_EQ(r->headRend->color, base) << "the last frame of the fade sets the fighter's own colour";
    // Facing +z the right side is away from the camera and keeps its shade of the colour.
    for (auto& l : r->lines) {
        // Limbs on the far side return to the shaded colour instead of the plain one, so each line
        // is looked up among the right-hand ones first.
        bool far = std::find(r->rightLines.begin(), r->rightLines.end(), l) != r->rightLines.end();
        EXPECT_EQ(l->startColor, far ? r->Shaded(base) : base);
    }
}

// Side-on, the near and the far arm (and leg) would be one line; the far one is a shade darker,
// and which one is far changes as the fighter turns round.
TEST_F(Stickmen, TheSideAwayFromTheCameraIsDrawnDarker) {
    CharacterInformation* s = Spawn({0, 0.02f, 0}, 0);
    Color c{0.2f, 0.8f, 0.1f, 1};
    s->SetColor(c);
    CharacterRenderer* r = s->characterRenderer;
    auto* rot = s->GetComponent<CharacterRotation>();
    ASSERT_FALSE(r->leftLines.empty());
    ASSERT_FALSE(r->rightLines.empty());
    // With a shade of 1 both sides would have the same colour, and the comparisons below could not
    // tell them apart.
    ASSERT_LT(r->farShade, 1);
    // The camera looks along +x: facing +z a fighter turns its right side away, facing -z its left.
    for (bool lookingRight : {false, true, false}) {
        rot->lookingRight = lookingRight;
        // A change of lookingRight turns the body over several frames, so a second passes before
        // near and far are judged.
        Frames(60);
        const char* facing = lookingRight ? "facing -z" : "facing +z";
        for (auto& l : r->rightLines) EXPECT_EQ(l->startColor, lookingRight ? c : r->Shaded(c)) << facing;
        for (auto& l : r->leftLines) EXPECT_EQ(l->startColor, lookingRight ? r->Shaded(c) : c) << facing;
        EXPECT_EQ(r->headRend->color, c) << facing;
        // The drawing paints the farther first: the near side's lines lie nearer the camera (lower x).
        float rightX = r->rightLines[0]->transform()->position().x, leftX = r->leftLines[0]->transform()->position().x;
        EXPECT_EQ(rightX > leftX, !lookingRight) << facing;
    }
}

// Standing side-on and told to face the other way, a fighter's hip sits exactly on the turn's
// balance point (the target straight ahead): the turn has to start by itself, not from noise.
TEST_F(Stickmen, AStandingFighterTurnsEitherWayInHalfASecond) {
    CharacterInformation* s = Spawn({0, 0.02f, 0}, 0);
    Frames(60);
    auto* rot = s->GetComponent<CharacterRotation>();
    Transform* hip = rot->hip->transform();
    for (bool lookingRight : {true, false}) {
        rot->lookingRight = lookingRight;
        const float ahead = lookingRight ? -1.0f : 1.0f;  // looking right is walking toward -z
        int frames = 0;
        // 0.7 is roughly the cosine of 45 degrees, so the loop ends when the hip is within about
        // that angle of the new direction. The limit of 120 frames keeps a fighter that does not
        // turn from hanging the test.
        while (frames < 120 && hip->forward().z * ahead < 0.7f) {
            Frames(1);
            ++frames;
        }
        // 30 frames are half a second. The second pass starts from the direction the first ended
        // in, so both ways of turning are timed.
        EXPECT_LT(frames, 30) << "frames to turn " << (lookingRight ? "to -z" : "to +z");
        Frames(60);
        // A second later the hip has to be within about 18 degrees of the new direction, which
        // also catches a turn that swings back.
        EXPECT_GT(hip->forward().z * ahead, 0.95f) << "and stays turned";
    }
}

TEST_F(Stickmen, MoveWaitsForTheFirstQuarterSecondOfAPunch) {
    // Two fighters standing alike, apart: the second is the yardstick for what a frame does
    // without a walking push.
    CharacterInformation* s = Spawn({0, 0.02f, 0}, 0);
    CharacterInformation* twin = Spawn({0, 0.02f, 10}, 1);
    Frames(60);  // settled from the spawn, so the two move alike
    auto* f = s->GetComponent<CharacterFighting>();
    auto* rot = s->GetComponent<CharacterRotation>();
    // The fighter's momentum along the arena: the joints move it around inside, the push adds to it.
    auto momentum = [](CharacterInformation* c) {
        float p = 0;
        for (auto& r : c->rigidbodies) p += r->mass * r->velocity().z;
        return p;
    };
    // The momentum one frame with a Move adds, beyond what the same frame does to the twin.
    auto push = [&](float sincePunch) {
        f->sincePunch = sincePunch;
        float p = momentum(s), tp = momentum(twin);
        s->characterMovement->Move(-1);
        Frames(1);
        return (momentum(s) - p) - (momentum(twin) - tp);
    };
    rot->lookingRight = false;
    float during = push(0.1f);
    EXPECT_FALSE(rot->lookingRight) << "no facing change during the punch";
    float after = push(0.3f);
    EXPECT_TRUE(rot->lookingRight);
    // One step of the walking push toward -z: every body's, and the hip's own.
    const float dt = 1.0f / 60;
    float expected = -700 * s->characterMovement->rigsToMove->mass;  // the hip's own push: 700 a unit of mass
    for (auto& r : s->rigidbodies) expected -= s->characterMovement->forceMultiplier * r->mass;
    expected *= dt * dt;
    EXPECT_LT(std::fabs(during), 0.05f * std::fabs(expected)) << "no push in the first quarter second";
    EXPECT_NEAR(after, expected, 0.1f * std::fabs(expected)) << "the whole push after it";
}

// The collisions are handed to the punch directly, so speed and timing are exact. A contact counts
// from a speed of 5 upward and needs isSetPunch. For a swing of 0.3 s the time since the punch
// decides: 0.05 s counts, 0.25 s does not, whatever isSwinging says. For one of 1.5 s isSwinging
// decides instead, so 0.8 s still counts while it is true.
TEST_F(Stickmen, PunchesCountOnlyFastContactsInTheHitWindow) {
    CharacterInformation* a = Spawn({0, 0, 0}, 0);
    CharacterInformation* b = Spawn({0, 0, 1}, 1);
    Frames(40);  // past both spawn grace times
    auto* f = a->GetComponent<CharacterFighting>();
    CharacterPunch* hand = f->rightHandPunch;
    ASSERT_NE(hand, nullptr);
    CharacterPart* target = b->headTransform->GetComponent<CharacterPart>();
    Rigidbody* targetBody = target->rig;
    // A swing of a second or more counts while it pushes, not for the first fifth of a second.
    struct Case { float speed; float sincePunch; bool setPunch; float punchTime; bool swinging; bool hits; };
    for (Case c : {Case{4.9f, 0.05f, true, 0.3f, true, false}, Case{5.0f, 0.05f, true, 0.3f, true, true},
                   Case{8, 0.25f, true, 0.3f, true, false}, Case{8, 0.05f, false, 0.3f, true, false},
                   Case{8, 0.05f, true, 0.3f, false, true}, Case{8, 0.8f, true, 1.5f, true, true},
                   Case{8, 0.05f, true, 1.5f, false, false}}) {
        // Health and the hit window are restored for each row, so an earlier hit cannot hide or
        // fake the result of this one.
        b->characterHealth->currentHealth = 100;
        b->characterHealth->sinceDamage = 1;
        f->sincePunch = c.sincePunch;
        f->punchTime = c.punchTime;
        f->isSwinging = c.swinging;
        hand->isSetPunch = c.setPunch;
        Collision col;
        col.rigidbody = targetBody;
        col.gameObject = targetBody->gameObject();
        col.relativeVelocity = {0, 0, c.speed};
        hand->OnCollisionEnter(col);
        EXPECT_EQ(b->characterHealth->currentHealth < 100, c.hits)
            << c.speed << " " << c.sincePunch << " " << c.punchTime << " " << c.swinging;
        if (c.hits) {
            // 20 times the head factor of 1.8 is 36, which leaves 64.
            EXPECT_FLOAT_EQ(b->characterHealth->currentHealth, 100 - 20 * 1.8f) << "head hit with bare hands";
        }
    }
    // A punch into a wall (no body) ends the swing and restarts the wait.
    f->sincePunch = 0.05f;
    f->punchTime = 0.3f;
    hand->isSetPunch = true;
    Collision wall;
    // The collision's rigidbody is left unset, and that is how the punch recognises a wall.
    wall.gameObject = floor_;
    wall.relativeVelocity = {0, 0, 9};
    hand->OnCollisionEnter(wall);
    EXPECT_TRUE(f->stopHit);
    EXPECT_FLOAT_EQ(f->sincePunch, 0);
}

TEST_F(Stickmen, APunchLandsOncePerHitWindow) {
    CharacterInformation* a = Spawn({0, 0.02f, 0}, 0);
    CharacterInformation* b = Spawn({0, 0.02f, 8}, 1);  // out of reach of the knock-backs
    Frames(40);  // past both spawn grace times
    auto* f = a->GetComponent<CharacterFighting>();
    CharacterPunch* hand = f->rightHandPunch;
    CharacterPart* target = b->headTransform->GetComponent<CharacterPart>();
    int landed = 0;
    // Adds one when the reported attacker is a, so damage from any other source does not count as
    // a landed punch.
    b->characterHealth->OnStickmanTakeDamage.Add([&](CharacterInformation* by, float) { landed += by == a; });
    // Hands the same fast contact to the punch and returns the total landed so far, not the result
    // of this one. That is why the refused second contact is expected to return 1 again.
    auto contact = [&] {
        Collision c;
        c.rigidbody = target->rig;
        c.gameObject = target->gameObject();
        c.relativeVelocity = {0, 0, 8};
        hand->OnCollisionEnter(c);
        return landed;
    };
    // One swing of the right hand, inside the swing's first fifth of a second throughout.
    f->sincePunch = 0;
    f->punchTime = 0.3f;
    hand->isSetPunch = true;
    EXPECT_EQ(contact(), 1) << "the first contact lands";
    Frames(3);  // 0.05 s: inside the target's hit window
    EXPECT_EQ(contact(), 1) << "a second contact within the hit window is refused";
    // Together with the three frames before, this is 7/60 s, or 0.117 s: past the target's window
    // of 0.1 s but before the swing's 0.2 s ends. The two assertions below confirm this, should
    // either constant change.
    Frames(4);  // 0.117 s: past the target's window, still inside the swing's
    ASSERT_GT(b->characterHealth->sinceDamage, CharacterHealth::kHitWindow);
    ASSERT_LT(f->sincePunch, CharacterPunch::kHitWindow);
    EXPECT_EQ(contact(), 2) << "past the hit window the next contact lands";
    EXPECT_FLOAT_EQ(b->characterHealth->currentHealth, 100 - 2 * 20 * 1.8f) << "two head hits with bare hands";
}

TEST_F(Stickmen, GroundPunchesAlternateHandsAndAirAttacksKick) {
    CharacterInformation* s = Spawn({0, 0.02f, 0}, 0);
    Frames(40);
    auto* f = s->GetComponent<CharacterFighting>();
    ASSERT_TRUE(s->isGrounded);
    // A recent jump would turn the attack into a kick, so the timer is moved well past one before
    // each ground punch.
    s->sinceJumped = 1;
    EXPECT_TRUE(f->DoPunch());
    EXPECT_TRUE(f->rightHandPunch->isSetPunch) << "the first ground punch is the right hand";
    EXPECT_FALSE(f->DoPunch()) << "one swing per half second";
    // 31 frames are 0.517 s, just over the half second that must separate two swings.
    Frames(31);
    s->sinceJumped = 1;
    EXPECT_TRUE(f->DoPunch());
    EXPECT_TRUE(f->leftHandPunch->isSetPunch);
    Frames(31);
    s->sinceJumped = 0.2f;  // just jumped: a knee kick
    EXPECT_TRUE(f->DoPunch());
    EXPECT_TRUE(f->leftKneePunch->isSetPunch);
}

TEST_F(Stickmen, PickingUpNeedsForceWhenArmed) {
    CharacterInformation* s = Spawn({0, 0, 0}, 0);
    GameObject* tpl = LoadPrefab("Weapon_Pistol");
    ASSERT_NE(tpl, nullptr);
    auto* w1 = Instantiate(tpl, {0, 1, 2}, Quaternion::Euler(0, 90, 0))->GetComponent<Weapon>();
    auto* w2 = Instantiate(tpl, {0, 1, 3}, Quaternion::Euler(0, 90, 0))->GetComponent<Weapon>();
    Frames(1);
    auto* f = s->GetComponent<CharacterFighting>();
    int changes = 0;
    f->OnWeaponChange.Add([&](bool) { ++changes; });
    f->PickupWeapon(w1, false);
    // The first weapon is taken without force because the hands are empty.
    EXPECT_EQ(f->weapon.get(), w1);
    EXPECT_EQ(w1->owner.get(), s);
    EXPECT_EQ(w1->cols[0]->gameObject()->layer(), 9) << "a held weapon joins its holder's layer";
    EXPECT_TRUE(f->holdWeaponJoint);
    f->PickupWeapon(w2, false);
    EXPECT_EQ(f->weapon.get(), w1) << "without force an armed stickman keeps its weapon";
    // A forced pickup while armed drops the old weapon first, which raises the event with false
    // and then with true. With the first pickup that makes three changes; the refused pickup
    // raises none.
    f->PickupWeapon(w2, true);
    EXPECT_EQ(f->weapon.get(), w2);
    EXPECT_FALSE(w1->owner);
    EXPECT_NEAR(w1->transform()->localScale().x, 1.25f, 1e-6) << "a dropped weapon grows";
    EXPECT_NEAR(w2->transform()->localScale().x, 1.0f, 1e-6);
    EXPECT_EQ(changes, 3);  // true, false, true
    // 200 frames are 3.33 s, a little beyond the 3 s after which the layer is put back.
    Frames(200);  // 3 s later the dropped weapon returns to the default layer
    EXPECT_EQ(w1->cols[0]->gameObject()->layer(), 0);
}

}  // namespace
}  // namespace rb
