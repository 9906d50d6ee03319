// The stickman's rules, exercised on the real template: sensing, jumping, damage, looks, punches.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/app_state.h"
#include "engine/core/runtime.h"
#include "platform/core.h"
#include "platform/physics.h"
#include "progress/persisten_data.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_looks.h"
#include "stickman/character_movement.h"
#include "stickman/character_posture.h"
#include "weapons/weapon.h"

namespace rb {
namespace {

class Stickmen : public ::testing::Test {
protected:
    void SetUp() override {
        Runtime::Get().Reset();
        saved_ = AppState::Get().assetDir;
        AppState::Get().assetDir = RAGBRAWL_SOURCE_DIR "/assets";
        MakeFloor();
    }
    void MakeFloor() {
        floor_ = GameObject::Create("Floor");
        floor_->tag = "Ground";
        floor_->transform()->SetPosition({0, -0.5f, 0});
        floor_->AddComponent<BoxCollider>()->size = {1, 1, 40};
    }
    void TearDown() override {
        Runtime::Get().Reset();
        AppState::Get().assetDir = saved_;
    }
    CharacterInformation* Spawn(Vector3 at, int slot) {
        GameObject* tpl = LoadPrefab("Stickman");
        EXPECT_NE(tpl, nullptr);
        GameObject* go = Instantiate(tpl, at, Quaternion::identity());
        go->SetLayerRecursively(9 + slot);
        auto* info = go->GetComponent<CharacterInformation>();
        OutfitData od;
        info->SetOutFit(od);
        info->characterHealth->Respawn(100);
        return info;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Runtime::Get().Frame(1.0 / 60);
    }
    std::string saved_;
    GameObject* floor_ = nullptr;
};

Collision GroundContact(GameObject* ground, Vector3 normal, Vector3 point) {
    static ContactPoint cp;
    cp.point = point;
    cp.normal = normal;
    Collision c;
    c.gameObject = ground;
    c.contacts = std::span<const ContactPoint>(&cp, 1);
    return c;
}

TEST_F(Stickmen, SensorsTellGroundFromWallsAndCeilings) {
    CharacterInformation* s = Spawn({0, 0, 0}, 0);
    auto* sensor = s->groundCheckers.empty() ? s->GetComponentInChildren<PartCheckCollision>() : s->groundCheckers[0].get();
    ASSERT_NE(sensor, nullptr);
    struct Case { float degrees; bool ground; bool wall; };
    for (Case c : {Case{0, true, false}, Case{75, true, false}, Case{75.5f, false, true}, Case{95, false, true},
                   Case{95.5f, false, false}, Case{180, false, false}}) {
        sensor->isGrounded = false;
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
        Runtime::Get().Reset();
        MakeFloor();
        CharacterInformation* s = Spawn({0, 0.02f, 0}, 0);
        Frames(60);
        float standing = s->headTransform->position().y;
        ASSERT_GT(standing, 1.6f);
        Rigidbody* torso = s->characterMovement->standing->rigToLift;
        torso->SetVelocity({0, 0, shove});
        Frames(120);
        EXPECT_GT(s->headTransform->position().y, 0.85f * standing) << "shove " << shove;
        EXPECT_TRUE(s->isGrounded);
    }
}

TEST_F(Stickmen, DiesAsALimpRagdollAndStandsAgainAfterARespawn) {
    CharacterInformation* s = Spawn({0, 0.02f, 0}, 0);
    Frames(60);
    float standing = s->headTransform->position().y;
    s->characterHealth->sinceDamage = 1;
    s->characterHealth->TakeDamage(10000, nullptr, false);
    ASSERT_FALSE(s->isAlive);
    Frames(120);
    EXPECT_LT(s->headTransform->position().y, 0.5f * standing) << "no posture forces hold up the dead";
    EXPECT_LT(s->isFallen, -9.9f);
    EXPECT_FALSE(s->characterHealth->hpGroup->activeSelf());
    s->characterHealth->Respawn(-1);
    EXPECT_FLOAT_EQ(s->characterHealth->currentHealth, s->characterHealth->maxHealth);
    Frames(180);
    EXPECT_GT(s->headTransform->position().y, 0.85f * standing) << "back on its feet 3 s after the respawn";
    EXPECT_GT(s->isFallen, 2.9f);
}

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
        Runtime::Get().Reset();
        MakeFloor();
        CharacterInformation* s = Spawn({0, 3, 0}, 0);
        Frames(1);
        s->characterMovement->jumpForceMultiplier = J;
        for (auto& r : s->rigidbodies) r->SetVelocity({0, -7, 0.5f});  // falling fast
        s->wallNormal = c.wall;
        s->characterMovement->Jump(c.force, c.wallJump);
        for (auto& r : s->rigidbodies) {
            EXPECT_NEAR(r->velocity().y, c.up, 1e-3) << r->gameObject()->name;
            EXPECT_NEAR(r->velocity().z, 0.5f + c.along, 1e-3) << r->gameObject()->name;
        }
        EXPECT_EQ(s->wallNormal, Vector3::zero()) << "a wall serves one jump";
        EXPECT_FLOAT_EQ(s->characterMovement->standing->gravity, 0.25f);
    }
}

TEST_F(Stickmen, TakeDamageRefusals) {
    struct Case { const char* what; float sinceSpawn; float sinceDamage; float damage; bool alive; bool ending; bool accepted; };
    for (Case c : {Case{"grace time", 0.4f, 1, 50, true, false, false}, Case{"below one point", 1, 1, 0.5f, true, false, false},
                   Case{"one point", 1, 1, 1, true, false, true}, Case{"dead", 1, 1, 50, false, false, false},
                   Case{"hit window", 1, 0.05f, 20, true, false, false}, Case{"window edge", 1, 0.1f, 20, true, false, false},
                   Case{"big hit passes the window", 1, 0.05f, 1000, true, false, true},
                   Case{"ending game", 1, 1, 50, true, true, false}}) {
        Runtime::Get().Reset();
        MakeFloor();
        CharacterInformation* s = Spawn({0, 0, 0}, 0);
        CharacterHealth* h = s->characterHealth;
        h->sinceSpawn = c.sinceSpawn;
        h->sinceDamage = c.sinceDamage;
        s->isAlive = c.alive;
        h->EndingGame = c.ending;
        int heard = 0;
        h->OnStickmanTakeDamage.Add([&](CharacterInformation*, float) { ++heard; });
        h->TakeDamage(c.damage, nullptr, false);
        EXPECT_EQ(heard == 1, c.accepted) << c.what;
        EXPECT_EQ(h->currentHealth < 100, c.accepted) << c.what;
    }
}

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
    h->sinceDamage = 1;
    h->TakeDamage(20, enemy, false);
    EXPECT_FLOAT_EQ(h->currentHealth, 73);
    EXPECT_FLOAT_EQ(enemy->damage, 20);
}

TEST_F(Stickmen, KillCreditGoesToTheLastEnemyWithinFiveSeconds) {
    for (float after : {4.0f, 6.0f}) {
        Runtime::Get().Reset();
        MakeFloor();
        CharacterInformation* victim = Spawn({0, 0, 0}, 0);
        CharacterInformation* enemy = Spawn({0, 0, 5}, 1);
        CharacterHealth* h = victim->characterHealth;
        h->sinceSpawn = 1;
        h->sinceDamage = 1;
        h->TakeDamage(10, enemy, false);
        h->sinceLastEnemyAttack = after;
        h->sinceDamage = 1;
        CharacterInformation* credited = nullptr;
        int deaths = 0;
        h->OnStickmanDie.Add([&](CharacterInformation*, CharacterInformation* a) { credited = a; ++deaths; });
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
    Frames(15);  // 0.25 s
    Color mid = Color::Lerp(base, r->hitColor, 0.5f);
    EXPECT_NEAR(r->headRend->color.r, mid.r, 0.02f);
    EXPECT_NEAR(r->headRend->color.g, mid.g, 0.02f);
    Frames(16);
    EXPECT_EQ(r->headRend->color, base) << "the last frame of the fade sets the fighter's own colour";
    for (auto& l : r->lines) EXPECT_EQ(l->startColor, base);
}

TEST_F(Stickmen, MoveWaitsForTheFirstQuarterSecondOfAPunch) {
    CharacterInformation* s = Spawn({0, 0, 0}, 0);
    Frames(2);
    auto* f = s->GetComponent<CharacterFighting>();
    auto* rot = s->GetComponent<CharacterRotation>();
    rot->lookingRight = false;
    f->sincePunch = 0.1f;
    Vector3 before = s->mainRig->velocity();
    s->characterMovement->Move(-1);
    EXPECT_FALSE(rot->lookingRight) << "no facing change during the punch";
    Frames(1);
    EXPECT_NEAR(s->mainRig->velocity().z, before.z, 0.5f);
    f->sincePunch = 0.3f;
    s->characterMovement->Move(-0.01f);
    EXPECT_TRUE(rot->lookingRight);
}

TEST_F(Stickmen, PunchesCountOnlyFastContactsInTheHitWindow) {
    CharacterInformation* a = Spawn({0, 0, 0}, 0);
    CharacterInformation* b = Spawn({0, 0, 1}, 1);
    Frames(40);  // past both spawn grace times
    auto* f = a->GetComponent<CharacterFighting>();
    CharacterPunch* hand = f->rightHandPunch;
    ASSERT_NE(hand, nullptr);
    CharacterPart* target = b->headTransform->GetComponent<CharacterPart>();
    Rigidbody* targetBody = target->rig;
    struct Case { float speed; float sincePunch; bool setPunch; bool hits; };
    for (Case c : {Case{4.9f, 0.05f, true, false}, Case{5.0f, 0.05f, true, true}, Case{8, 0.25f, true, false},
                   Case{8, 0.05f, false, false}}) {
        b->characterHealth->currentHealth = 100;
        b->characterHealth->sinceDamage = 1;
        f->sincePunch = c.sincePunch;
        f->punchTime = 0.3f;
        hand->isSetPunch = c.setPunch;
        Collision col;
        col.rigidbody = targetBody;
        col.gameObject = targetBody->gameObject();
        col.relativeVelocity = {0, 0, c.speed};
        hand->OnCollisionEnter(col);
        EXPECT_EQ(b->characterHealth->currentHealth < 100, c.hits) << c.speed << " " << c.sincePunch;
        if (c.hits) {
            EXPECT_FLOAT_EQ(b->characterHealth->currentHealth, 100 - 20 * 1.8f) << "head hit with bare hands";
        }
    }
    // A punch into a wall (no body) ends the swing and restarts the wait.
    f->sincePunch = 0.05f;
    hand->isSetPunch = true;
    Collision wall;
    wall.gameObject = floor_;
    wall.relativeVelocity = {0, 0, 9};
    hand->OnCollisionEnter(wall);
    EXPECT_TRUE(f->stopHit);
    EXPECT_FLOAT_EQ(f->sincePunch, 0);
}

TEST_F(Stickmen, GroundPunchesAlternateHandsAndAirAttacksKick) {
    CharacterInformation* s = Spawn({0, 0.02f, 0}, 0);
    Frames(40);
    auto* f = s->GetComponent<CharacterFighting>();
    ASSERT_TRUE(s->isGrounded);
    s->sinceJumped = 1;
    EXPECT_TRUE(f->DoPunch());
    EXPECT_TRUE(f->rightHandPunch->isSetPunch) << "the first ground punch is the right hand";
    EXPECT_FALSE(f->DoPunch()) << "one swing per half second";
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
    EXPECT_EQ(f->weapon.get(), w1);
    EXPECT_EQ(w1->owner.get(), s);
    EXPECT_EQ(w1->cols[0]->gameObject()->layer(), 9) << "a held weapon joins its holder's layer";
    EXPECT_TRUE(f->holdWeaponJoint);
    f->PickupWeapon(w2, false);
    EXPECT_EQ(f->weapon.get(), w1) << "without force an armed stickman keeps its weapon";
    f->PickupWeapon(w2, true);
    EXPECT_EQ(f->weapon.get(), w2);
    EXPECT_FALSE(w1->owner);
    EXPECT_NEAR(w1->transform()->localScale().x, 1.25f, 1e-6) << "a dropped weapon grows";
    EXPECT_NEAR(w2->transform()->localScale().x, 1.0f, 1e-6);
    EXPECT_EQ(changes, 3);  // true, false, true
    Frames(200);  // 3 s later the dropped weapon returns to the default layer
    EXPECT_EQ(w1->cols[0]->gameObject()->layer(), 0);
}

}  // namespace
}  // namespace rb

#include "platform/widgets.h"
#include "stickman/show_damage.h"

namespace rb {
namespace {

TEST(ShowDamageTest, ScreenPointsMapToTheReferenceLayout) {
    struct Case { Vector2 screen; int w, h; Vector2 layout; };
    for (Case c : {Case{{960, 540}, 1920, 1080, {0, 0}}, Case{{1440, 810}, 1920, 1080, {320, 180}},
                   Case{{640, 360}, 1280, 720, {0, 0}}, Case{{0, 0}, 1280, 720, {-640, -360}},
                   Case{{1001, 500}, 2001, 1001, {0.64f, 0}}}) {
        Vector2 p = ShowDamage::ScreenToLayout(c.screen, c.w, c.h);
        EXPECT_NEAR(p.x, c.layout.x, 0.01f) << c.w;
        EXPECT_NEAR(p.y, c.layout.y, 0.01f) << c.h;
    }
}

TEST(ShowDamageTest, NumbersRoundHalvesToEvenAndHeadShotsStandOut) {
    Runtime::Get().Reset();
    GameObject* ui = GameObject::Create("UI");
    ui->AddComponent<UIRoot>();
    GameObject* display = GameObject::Create("Damage", ui->transform());
    auto* show = display->AddComponent<ShowDamage>();
    GameObject* sample = GameObject::Create("Sample", display->transform());
    sample->SetActive(false);
    auto* label = sample->AddComponent<UILabel>();
    label->text = "-";
    sample->AddComponent<TweenPosition>();
    sample->AddComponent<TweenAlpha>()->from = 1;
    show->sampleLabel = label;
    show->duration = 1;
    struct Case { float damage; bool head; const char* text; int size; Color color; };
    for (Case c : {Case{27, true, "-27", 50, Color::yellow()}, Case{19.5f, false, "-20", 30, Color::white()},
                   Case{18.5f, false, "-18", 30, Color::white()}}) {
        show->Show(Mathf::RoundToInt(c.damage), c.head, {100, 50});
        UILabel* made = display->transform()->GetChild(display->transform()->childCount() - 1)->GetComponent<UILabel>();
        ASSERT_NE(made, label);
        EXPECT_EQ(made->text, c.text);
        EXPECT_EQ(made->fontSize, c.size);
        EXPECT_EQ(made->color, c.color);
        EXPECT_EQ(made->transform()->localPosition(), Vector3(100, 50, 0));
        auto* move = made->GetComponent<TweenPosition>();
        EXPECT_NEAR(move->to.y, 50 + show->moveAmount.y, 1e-4);
        EXPECT_LE(std::fabs(move->to.x - 100), show->moveAmount.x + 1e-4);
        EXPECT_FLOAT_EQ(move->duration, 0.75f);
    }
    for (int i = 0; i < 76; ++i) Runtime::Get().Frame(1.0 / 60);
    EXPECT_EQ(display->transform()->childCount(), 1) << "each number is removed 1.25 durations later";
    Runtime::Get().Reset();
}

}  // namespace
}  // namespace rb
