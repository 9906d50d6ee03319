// Weapons that fire, projectiles, blasts and crates, run on the real templates: fighters from
// "Stickman", weapons from the catalogue's prefabs, projectiles, crates and blasts from theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/physics.h"
#include "stickman/aim_helper.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "support/fighters.h"
#include "support/store.h"
#include "weapons/bomb_crate.h"
#include "weapons/bullet.h"
#include "weapons/explosion.h"
#include "weapons/weapon.h"

namespace rb {
namespace {

// A world with a floor tagged "Ground" along the arena, fighters from the real template, and a
// count of the camera shakes that blasts ask for.
class Firing : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        MakeFloor();
        shakeToken_ = CharacterInformation::OnCameraShake.Add([this](Vector3 v) {
            if (v == Vector3{0, 4, 0}) ++blasts;
        });
    }
    void TearDown() override {
        CharacterInformation::OnCameraShake.Remove(shakeToken_);
        StoreTest::TearDown();
    }
    void Fresh() {
        Runtime::Get().Reset();
        MakeFloor();
        blasts = 0;
    }
    void MakeFloor() { floor_ = test::MakeFloor(60); }
    CharacterInformation* Spawn(Vector3 at, int slot) { return test::SpawnFighter(at, slot); }
    // A standing fighter past its spawn grace, ready to be hit.
    CharacterInformation* Standing(Vector3 at, int slot) {
        CharacterInformation* s = Spawn(at, slot);
        Frames(60);
        return s;
    }
    Weapon* MakeWeapon(const char* prefab, Vector3 at = {0, 5, 0}) {
        GameObject* tpl = LoadPrefab(prefab);
        EXPECT_NE(tpl, nullptr) << prefab;
        auto* w = Instantiate(tpl->GetComponent<Weapon>(), at, Quaternion::Euler(0, 90, 0));
        w->SetLevel(0);
        return w;
    }
    // A free weapon whose barrel (its +x) points along `dir` in the plane, held still.
    Weapon* FreeWeapon(const char* prefab, Vector3 at, Vector3 dir) {
        Weapon* w = MakeWeapon(prefab, at);
        // Facing across the plane, its right axis (the barrel) along dir.
        w->transform()->SetRotation(Quaternion::LookRotation(Vector3::right(), Vector3::Cross(Vector3::right(), dir)));
        w->body()->isKinematic = true;
        return w;
    }
    template <class T>
    T* MakeProjectile(const char* prefab, Vector3 at, Vector3 dir) {
        GameObject* tpl = LoadPrefab(prefab);
        EXPECT_NE(tpl, nullptr) << prefab;
        return Instantiate(tpl->GetComponent<T>(), at, Quaternion::LookRotation(dir, Vector3::up()));
    }
    Explosion* MakeBlast(Vector3 at, float radius, float damage, float force) {
        auto* e = GameObject::Create("Blast")->AddComponent<Explosion>();
        e->transform()->SetPosition(at);
        e->radius = radius;
        e->damage = damage;
        e->force = force;
        return e;
    }
    static std::vector<Bullet*> Projectiles() { return FindObjectsOfType<Bullet>(); }
    // Every hit that a fighter accepts, with its attacker.
    struct Hits {
        int count = 0;
        float total = 0;
        CharacterInformation* lastAttacker = nullptr;
    };
    static void Listen(CharacterInformation* s, Hits& h) {
        s->characterHealth->OnStickmanTakeDamage.Add([&h](CharacterInformation* a, float d) {
            ++h.count;
            h.total += d;
            h.lastAttacker = a;
        });
    }

    int blasts = 0;
    GameObject* floor_ = nullptr;

private:
    std::uint64_t shakeToken_ = 0;
};

// A bullet at 100 units/s covers 1.67 units a step, many times a limb's thickness: fired at a
// standing fighter from all round, torso and shin in turn, it must land every time.
TEST_F(Firing, ABulletFiredAtAStandingFighterFromTwentyAnglesHitsEveryTime) {
    constexpr int kAngles = 20;
    constexpr float kFrom = 4;  // units from the point aimed at
    int hits = 0;
    std::vector<int> stepsToHit;
    for (int k = 0; k < kAngles; ++k) {
        Fresh();
        CharacterInformation* shooter = Spawn({0, 0.02f, -20}, 1);
        CharacterInformation* target = Standing({0, 0.02f, 0}, 0);
        Hits h;
        Listen(target, h);
        // 0° is level from +z, 180° level from -z, the rest from above.
        float a = 180.0f * static_cast<float>(k) / (kAngles - 1) * Mathf::Deg2Rad;
        Vector3 dir{0, std::sin(a), std::cos(a)};
        const char* part = k % 2 == 0 ? "UpperBody/Torso" : "KneeR";
        Vector3 aim = target->transform()->Find(part)->position();
        aim.x = 0;
        auto* b = MakeProjectile<Bullet>("Bullet", aim + dir * kFrom, -dir);
        ASSERT_FLOAT_EQ(b->speed, 100);
        b->SetBullet(20, shooter);
        int steps = 0;
        while (h.count == 0 && steps < 30) {
            Frames(1);
            ++steps;
        }
        if (h.count > 0 && h.lastAttacker == shooter) {
            ++hits;
            stepsToHit.push_back(steps);
        } else {
            ADD_FAILURE() << "missed from " << k * 180.0f / (kAngles - 1) << " degrees at the " << part;
        }
    }
    EXPECT_EQ(hits, kAngles);
    // Within the steps the flight takes (2.4 for 4 units), plus the step the contact is reported in.
    for (int n : stepsToHit) EXPECT_LE(n, 4);
}

// Frames of 1/64 s add up exactly, so "exactly the cool-down" is exact.
constexpr double kExactFrame = 1.0 / 64;

TEST_F(Firing, AShotNeedsStrictlyMoreThanTheCoolDownSinceTheLastOne) {
    Weapon* w = FreeWeapon("Weapon_Pistol", {0, 5, 0}, Vector3::forward());
    w->shootCooldown = 0.25f;  // 16 frames of 1/64 s
    ParticleSystem* flash = w->muzzleFlash.get();
    Frames(17, kExactFrame);
    ASSERT_FALSE(flash->isEmitting());
    const int full = w->MaxAmmo();
    ASSERT_TRUE(w->Shoot({}));
    EXPECT_EQ(w->currentAmmo, full - 1);
    EXPECT_TRUE(flash->isEmitting());
    // The cool-down is looked at once a frame: a second pull before the next frame still fires.
    EXPECT_TRUE(w->Shoot({}));
    EXPECT_EQ(w->currentAmmo, full - 2);
    Frames(16, kExactFrame);
    EXPECT_FLOAT_EQ(w->sinceShoot, w->WeaponShootCooldown());
    ASSERT_FALSE(flash->isEmitting());
    EXPECT_FALSE(w->Shoot({})) << "exactly the cool-down is not enough";
    EXPECT_EQ(w->currentAmmo, full - 2);
    EXPECT_FALSE(flash->isEmitting()) << "a refused shot shows nothing";
    Frames(1, kExactFrame);
    EXPECT_TRUE(w->Shoot({}));
    EXPECT_EQ(w->currentAmmo, full - 3);
}

TEST_F(Firing, AnUnknownAttackKindWarnsAndCountsAsAShotThatSpendsNothing) {
    Weapon* w = FreeWeapon("Weapon_Pistol", {0, 5, 0}, Vector3::forward());
    Frames(static_cast<int>(w->WeaponShootCooldown() * 60) + 2);  // past the cool-down of a fresh weapon
    w->attackType = static_cast<Weapon_Attack_Type>(7);
    EXPECT_TRUE(w->Shoot({}));
    EXPECT_TRUE(log->Warned("Why here?"));
    EXPECT_EQ(w->currentAmmo, w->MaxAmmo());
    EXPECT_EQ(w->sinceShoot, 0) << "the cool-down starts again";
    EXPECT_TRUE(Projectiles().empty());
}

TEST_F(Firing, TheLastShotFiresDropsTheWeaponAndRemovesItASecondLater) {
    CharacterInformation* s = Standing({0, 0.02f, 0}, 0);
    auto* fighting = s->GetComponent<CharacterFighting>();
    Weapon* w = MakeWeapon("Weapon_Pistol", s->headTransform->position());
    fighting->PickupWeapon(w, true);
    Frames(2);
    w->currentAmmo = 1;
    w->canShoot = true;
    fighting->Attack();
    EXPECT_EQ(Projectiles().size(), 1u) << "the last shot is fired";
    EXPECT_EQ(w->currentAmmo, 0);
    EXPECT_FALSE(fighting->hasWeapon()) << "and the holder lets go at once";
    EXPECT_FALSE(w->owner);
    Ref<Weapon> weapon(w);
    Frames(54);  // 0.9 s
    EXPECT_TRUE(weapon);
    Frames(12);
    EXPECT_FALSE(weapon) << "gone a second after the last shot";
}

TEST_F(Firing, ABurstPastTheLastShotFiresWholeAndItsTailHasNoShooter) {
    CharacterInformation* s = Standing({0, 0.02f, 0}, 0);
    auto* fighting = s->GetComponent<CharacterFighting>();
    Weapon* w = MakeWeapon("Weapon_BurstRifle", s->headTransform->position());
    ASSERT_EQ(w->burstShotCount, 3);
    fighting->PickupWeapon(w, true);
    Frames(2);
    w->currentAmmo = 1;
    w->canShoot = true;
    struct Seen { Ref<Bullet> bullet; CharacterInformation* shooter; int layer; };
    std::vector<Seen> seen;
    auto look = [&] {
        for (Bullet* b : Projectiles())
            if (std::none_of(seen.begin(), seen.end(), [&](const Seen& x) { return x.bullet == b; }))
                seen.push_back({b, b->shooter.get(), b->gameObject()->layer()});
    };
    fighting->Attack();
    look();
    EXPECT_EQ(w->currentAmmo, -2) << "the whole burst is paid";
    EXPECT_FALSE(fighting->hasWeapon());
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        look();
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].shooter, s);
    EXPECT_EQ(seen[0].layer, 9) << "the first shot takes its shooter's layer";
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(seen[i].shooter, nullptr) << "shot " << i << " leaves the dropped weapon";
        EXPECT_EQ(seen[i].layer, 0) << "shot " << i << " keeps the template's layer";
    }
}

// The projectiles one pull of the trigger makes, in the order made.
std::vector<Bullet*> PullOnce(Weapon* w) {
    std::vector<Bullet*> before = FindObjectsOfType<Bullet>();
    w->canShoot = true;
    EXPECT_TRUE(w->Shoot({}));
    std::vector<Bullet*> made;
    for (Bullet* b : FindObjectsOfType<Bullet>())
        if (std::find(before.begin(), before.end(), b) == before.end()) made.push_back(b);
    return made;
}

TEST_F(Firing, AFanStartsHalfItsCountToOneSideSoAnEvenCountLeans) {
    struct Case { int count; std::vector<float> degrees; };
    const Case cases[] = {{2, {-10, 0}}, {3, {-10, 0, 10}}, {4, {-20, -10, 0, 10}}, {5, {-20, -10, 0, 10, 20}}};
    CharacterInformation* s = Standing({0, 0.02f, 0}, 0);
    Weapon* w = MakeWeapon("Weapon_DoubleBarrel", s->headTransform->position());
    s->GetComponent<CharacterFighting>()->PickupWeapon(w, true);
    Frames(1);
    w->currentAmmo = 100;
    for (const Case& c : cases) {
        // Aimed up and ahead, off level, so that a turn about the wrong axis shows.
        s->aimHelper->TargetAim(s->headTransform->position() + Vector3{0, 3, 4});
        Frames(20);
        w->multipleShotCount = c.count;
        Vector3 muzzle = w->muzzleTransform->forward();
        std::vector<Bullet*> made = PullOnce(w);
        ASSERT_EQ(made.size(), static_cast<std::size_t>(c.count));
        std::vector<Ref<Bullet>> refs(made.begin(), made.end());
        // The muzzle's own axis, flattened onto the plane as the projectiles are.
        Vector3 flat = Vector3(0, muzzle.y, muzzle.z).normalized();
        std::vector<Vector3> facing;
        std::vector<float> got;
        for (Bullet* b : made) {
            facing.push_back(b->transform()->forward());
            got.push_back(Vector3::SignedAngle(flat, facing.back(), Vector3::right()));
            EXPECT_NEAR(Vector3::Angle(b->moveDirection, flat), 0, 0.01f) << "the hit push stays along the muzzle";
        }
        // Which way a positive turn goes is the maths library's affair; the fan's shape is not.
        float sign = got.front() < 0 ? 1.0f : -1.0f;
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(sign * got[k], c.degrees[k], 0.01f) << c.count << " projectiles, number " << k;
        Frames(1);
        // After a step the velocity is the physics' own: one float step off parallel reads 0.02 degrees.
        for (std::size_t k = 0; k < refs.size(); ++k)
            if (refs[k]) EXPECT_NEAR(Vector3::Angle(refs[k]->body()->velocity(), facing[k]), 0, 0.05f) << "flies as turned";
    }
}

TEST_F(Firing, SpreadZeroFiresExactlyAlongTheMuzzle) {
    struct Case { float spread; bool deviates; };
    for (Case c : {Case{0, false}, Case{6, true}}) {
        Fresh();
        CharacterInformation* s = Standing({0, 0.02f, 0}, 0);
        Weapon* w = MakeWeapon("Weapon_Pistol", s->headTransform->position());
        s->GetComponent<CharacterFighting>()->PickupWeapon(w, true);
        w->spread = c.spread;
        s->aimHelper->TargetAim(s->headTransform->position() + Vector3{0, 2, -4});
        Frames(20);
        w->currentAmmo = 100;
        float widest = 0;
        for (int i = 0; i < 20; ++i) {
            Vector3 m = w->muzzleTransform->forward();
            Vector3 flat = Vector3(0, m.y, m.z).normalized();
            std::vector<Bullet*> made = PullOnce(w);
            ASSERT_EQ(made.size(), 1u);
            widest = std::max(widest, Vector3::Angle(flat, made[0]->transform()->forward()));
            EXPECT_EQ(made[0]->transform()->position().x, 0) << "on the plane";
            Frames(1);
        }
        // Angles between unit vectors in single precision read 0.02 to 0.03 degrees for parallel ones.
        EXPECT_LE(widest, c.spread + 0.05f) << "spread " << c.spread;
        EXPECT_EQ(widest > 0.5f, c.deviates) << "spread " << c.spread;
    }
}

// A bouncing shot in a corridor between two walls, fired level at torso height.
TEST_F(Firing, ABouncingShotHurtsOnlyBeforeItsLastContact) {
    struct Case { const char* what; int bounces; bool fighter; float from; float toward; bool hurts; int rebounds; };
    const Case cases[] = {
        {"one bounce: gone at the first contact, a fighter's", 1, true, 2, -1, false, 0},
        {"two bounces: the fighter is hit first", 2, true, 2, -1, true, 0},
        {"four bounces between bare walls", 4, false, 0, 1, false, 3},
        {"three bounces: off the wall, back into the fighter", 3, true, 1.5f, 1, true, 1},
    };
    for (const Case& c : cases) {
        Fresh();
        for (float z : {-3.2f, 3.2f}) {
            GameObject* wall = GameObject::Create("Wall");
            wall->tag = "Ground";
            wall->transform()->SetPosition({0, 2, z});
            wall->AddComponent<BoxCollider>()->size = {1, 4, 0.4f};
        }
        Hits h;
        if (c.fighter) Listen(Standing({0, 0.02f, 0}, 0), h);
        auto* b = MakeProjectile<BounceBullet>("Bullet_Bounce", {0, 1.45f, c.from}, {0, 0, c.toward});
        b->bounceCount = c.bounces;
        b->SetBullet(20, nullptr);
        Ref<BounceBullet> ref(b);
        int rebounds = 0;
        float lastVz = c.toward;
        for (int i = 0; i < 120 && ref; ++i) {
            Frames(1);
            if (!ref) break;
            float vz = ref->body()->velocity().z;
            if (vz * lastVz < 0) ++rebounds;
            lastVz = vz;
        }
        EXPECT_FALSE(ref) << c.what << ": gone";
        EXPECT_EQ(h.count > 0, c.hurts) << c.what;
        EXPECT_EQ(rebounds, c.rebounds) << c.what;
    }
}

TEST_F(Firing, AGrenadeGoesOffOnABodyPartOrItsLastBounceAndVanishesOnTheBottomEdge) {
    struct Case { const char* what; const char* ground; bool fighter; int bounces; int blasts; int floorBounces; };
    const Case cases[] = {
        {"thrown at a fighter, whatever its bounces left", "Ground", true, 5, 1, 0},
        {"dropped on plain ground with two bounces", "Ground", false, 2, 1, 1},
        {"dropped on the bottom edge", "KillOnTouch", false, 2, 0, 0},
    };
    for (const Case& c : cases) {
        Fresh();
        floor_->tag = c.ground;
        Hits h;
        Ref<Grenade> g;
        if (c.fighter) {
            Listen(Standing({0, 0.02f, 0}, 0), h);
            // Fired as the launcher fires it: level, from 2.5 units off, at chest height.
            Weapon* w = FreeWeapon("Weapon_GrenadeLauncher", {0, 1.5f, 2.5f}, Vector3::back());
            w->canShoot = true;
            ASSERT_TRUE(w->Shoot({}));
            ASSERT_EQ(FindObjectsOfType<Grenade>().size(), 1u);
            g = FindObjectsOfType<Grenade>().front();
        } else {
            g = MakeProjectile<Grenade>("Grenade", {0, 1.5f, 0}, Vector3::forward());
            g->SetBullet(70, nullptr);
            g->body()->useGravity = true;
            g->body()->SetVelocity(Vector3::zero());
        }
        g->bounceCount = c.bounces;
        int floorBounces = 0;
        float lastVy = -1;
        for (int i = 0; i < 300 && g; ++i) {
            Frames(1);
            if (!g) break;
            float vy = g->body()->velocity().y;
            if (lastVy < 0 && vy > 0) ++floorBounces;
            lastVy = vy;
        }
        EXPECT_FALSE(g) << c.what << ": the grenade is gone";
        EXPECT_EQ(blasts, c.blasts) << c.what;
        EXPECT_EQ(floorBounces, c.floorBounces) << c.what;
        if (c.fighter) EXPECT_EQ(h.count, 1) << c.what;
        if (c.blasts == 0) EXPECT_TRUE(FindObjectsOfType<Explosion>().empty()) << c.what << ": no blast left behind";
    }
}

// A blast small enough to reach the head alone, placed on it and beside it.
TEST_F(Firing, ABlastHurtsFullyAtItsCentreHalfAtHalfItsRadiusAndNotFromOutside) {
    struct Case { float offset; float share; };
    constexpr float kRadius = 0.1f, kDamage = 40;
    for (Case c : {Case{0, 1}, Case{0.05f, 0.5f}, Case{0.2f, 0}}) {
        Fresh();
        CharacterInformation* attacker = Spawn({0, 0.02f, -20}, 1);
        CharacterInformation* s = Standing({0, 0.02f, 0}, 0);
        Hits h;
        Listen(s, h);
        Vector3 head = s->headTransform->position();
        Explosion* e = MakeBlast(head + Vector3{0, 0, c.offset}, kRadius, kDamage, 0);
        e->damager = attacker;
        e->Explode();
        if (c.share == 0) {
            EXPECT_EQ(h.count, 0) << "a part whose centre lies outside takes nothing";
            continue;
        }
        ASSERT_EQ(h.count, 1) << c.offset;
        EXPECT_NEAR(h.total, kDamage * c.share * s->characterHealth->headshotMultiplier, 1e-3) << c.offset;
        EXPECT_NEAR(attacker->damage, kDamage * c.share, 1e-3) << "credited before the head's multiplier";
        EXPECT_EQ(attacker->headShots, 1);
    }
}

TEST_F(Firing, ABlastThrowsEverythingBetweenFiveAndFiveHundredAtOneSpeed) {
    struct Case { float mass; float speed; };
    // Blast force 1000, radius 4; every sphere's nearest point 2 units out: half the push.
    const Case cases[] = {{1, 5}, {5, 1}, {50, 1}, {500, 1}, {5000, 0.1f}};
    Explosion* e = MakeBlast({0, 10, 0}, 4, 0, 1000);
    std::vector<Rigidbody*> bodies;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        float a = 2 * Mathf::PI * static_cast<float>(i) / std::size(cases);
        GameObject* go = GameObject::Create("Ball");
        go->transform()->SetPosition(Vector3{0, 10 + 2.25f * std::sin(a), 2.25f * std::cos(a)});
        go->AddComponent<SphereCollider>()->radius = 0.25f;
        auto* b = go->AddComponent<Rigidbody>();
        b->mass = cases[i].mass;
        b->useGravity = false;
        b->drag = 0;
        bodies.push_back(b);
    }
    Frames(1);
    e->Explode();
    Frames(1);
    for (std::size_t i = 0; i < bodies.size(); ++i)
        EXPECT_NEAR(bodies[i]->velocity().magnitude(), cases[i].speed, 0.02f * cases[i].speed) << "mass " << cases[i].mass;
}

TEST_F(Firing, AShotCrateSetsOffItsNeighbourOnceAndBothBlastsAreTheShooters) {
    CharacterInformation* shooter = Spawn({0, 0.02f, -20}, 1);
    CharacterInformation* victim = Standing({0, 0.02f, 8}, 0);
    Hits h;
    Listen(victim, h);
    GameObject* tpl = LoadPrefab("BombCrate");
    ASSERT_NE(tpl, nullptr);
    // A at 0 reaches B at 3; only B reaches the fighter at 8.
    Ref<BombCrate> a = Instantiate(tpl->GetComponent<BombCrate>(), {0, 0.4f, 0}, Quaternion::identity());
    Ref<BombCrate> b = Instantiate(tpl->GetComponent<BombCrate>(), {0, 0.4f, 3}, Quaternion::identity());
    Frames(10);
    ASSERT_TRUE(a && b);
    // A crate's blast: radius 6 and damage 75, whatever its template says.
    EXPECT_EQ(a->explode->radius, 6);
    EXPECT_EQ(a->explode->damage, 75);
    auto* shot = MakeProjectile<Bullet>("Bullet", {0, 0.4f, -3}, Vector3::forward());
    shot->SetBullet(20, shooter);
    for (int i = 0; i < 20 && blasts == 0; ++i) Frames(1);
    EXPECT_EQ(blasts, 2) << "the chain ends within the step the shot landed in, each crate once";
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    Frames(30);
    EXPECT_EQ(blasts, 2) << "no blast repeats";
    EXPECT_EQ(h.count, 1);
    EXPECT_EQ(h.lastAttacker, shooter) << "the neighbour's blast is the shooter's too";
    EXPECT_GT(shooter->damage, 0);
    EXPECT_LT(victim->characterHealth->currentHealth, 100);
}

// Held attack, as the controllers call it once a physics step: the weapon fires once per cool-down,
// every shot in the holder's name and on its layer, and none of them hurts the holder.
TEST_F(Firing, AnArmedFightersHeldAttackFiresOncePerCoolDownInItsNameAndNeverHurtsItself) {
    CharacterInformation* s = Standing({0, 0.02f, 0}, 0);
    Hits mine;
    Listen(s, mine);
    auto* fighting = s->GetComponent<CharacterFighting>();
    Weapon* w = MakeWeapon("Weapon_Pistol", s->headTransform->position());
    fighting->PickupWeapon(w, true);
    s->aimHelper->TargetAim(s->headTransform->position() + Vector3{0, 0, -5});
    const float cooldown = w->WeaponShootCooldown();
    Frames(static_cast<int>(cooldown * 60) + 2);  // the cool-down of a fresh weapon is over
    std::vector<Ref<Bullet>> seen;
    int wrong = 0;
    for (int i = 0; i < 120; ++i) {
        fighting->Attack();
        for (Bullet* b : Projectiles()) {
            if (std::find(seen.begin(), seen.end(), b) != seen.end()) continue;
            seen.emplace_back(b);
            if (b->shooter != s || b->gameObject()->layer() != 9) ++wrong;
        }
        Frames(1);
    }
    // 2 s of held trigger, the first shot at once, then one a cool-down (more than it, to the
    // frame): as many as fit, or one fewer by how the frames fall.
    const auto most = static_cast<std::size_t>(2.0f / cooldown) + 1;
    EXPECT_GE(seen.size(), most - 1);
    EXPECT_LE(seen.size(), most);
    EXPECT_GE(seen.size(), 3u);
    EXPECT_EQ(w->currentAmmo, w->MaxAmmo() - static_cast<int>(seen.size()));
    EXPECT_EQ(wrong, 0) << "every shot is the holder's, on the holder's layer";
    EXPECT_EQ(mine.count, 0) << "a fighter's own shots pass through it";
}

// A straight shot passes a weapon, lying on the floor or held, without touching it: the fighter
// behind it is hit, and the weapon neither stops the shot nor moves.
TEST_F(Firing, AShotPassesAWeaponLyingOrHeldAndHitsTheFighterBehindIt) {
    constexpr float kClearOfTheFloor = 0.1f;  // a shot's centre above the floor: its radius and a little
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "lying");
        Fresh();
        CharacterInformation* shooter = Spawn({0, 0.02f, 8}, 1);
        CharacterInformation* target = Standing({0, 0.02f, 0}, 0);
        Hits h;
        Listen(target, h);
        Weapon* w = nullptr;
        if (held) {
            w = MakeWeapon("Weapon_Pistol", target->headTransform->position());
            target->GetComponent<CharacterFighting>()->PickupWeapon(w, true);
            target->aimHelper->TargetAim(target->headTransform->position() + Vector3{0, 0, 5});
            Frames(30);
        } else {
            // In front of the target's shins, settled on the floor.
            w = MakeWeapon("Weapon_Pistol", {0, 0.4f, 1.5f});
            Frames(90);
            ASSERT_LT(w->body()->velocity().magnitude(), 0.05f) << "lying still";
        }
        ASSERT_EQ(h.count, 0);
        const Vector3 before = w->transform()->position();
        // Level, along the arena from the shooter's side, through the weapon: held, through its
        // middle; lying (about 0.1 high, a shot 0.12 across), through its upper half, clear of the floor.
        Vector3 from = before + Vector3{0, held ? 0.0f : kClearOfTheFloor - before.y, 3};
        from.x = 0;
        auto* b = MakeProjectile<Bullet>("Bullet", from, Vector3::back());
        b->SetBullet(20, shooter);
        Ref<Bullet> shot(b);
        float slowest = b->speed;
        for (int i = 0; i < 20 && h.count == 0; ++i) {
            Frames(1);
            if (shot) slowest = std::min(slowest, shot->body()->velocity().magnitude());
        }
        EXPECT_EQ(h.count, 1) << "the fighter behind the weapon is hit";
        EXPECT_EQ(h.lastAttacker, shooter);
        EXPECT_GT(slowest, 99.0f) << "the shot kept its speed through the weapon";
        if (!held) {
            EXPECT_LT(Vector3::Distance(w->transform()->position(), before), 0.01f) << "the lying weapon was not shoved";
            EXPECT_LT(w->body()->velocity().magnitude(), 0.05f);
        }
    }
}

}  // namespace
}  // namespace rb
