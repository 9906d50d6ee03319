// The player's controller on the real stickman template and the real control panel: fingers and keys
// on the panel's buttons, walking, the jump rules, the ammunition label, power-ups and aiming.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "catalogue/storage.h"
#include "control/controller.h"
#include "engine/input/input_system.h"
#include "platform/core.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/widgets.h"
#include "progress/persisten_data.h"
#include "stickman/aim_helper.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_rotation.h"
#include "support/fighters.h"
#include "support/store.h"
#include "weapons/weapon.h"

namespace rb {
namespace {

// The fight as a match or the tutorial would hand it over.
class TestRoster : public FighterRoster {
public:
    // The power-up cases switch this to Tutorial, where a use neither lowers the stock nor raises
    // the count-change event.
    FightKind kind = FightKind::Match;
    // A stickman's index here is also its slot, because Spawn reads the size before it appends.
    std::vector<Ref<CharacterInformation>> players;
    FightKind fightKind() const override { return kind; }
    const std::vector<Ref<CharacterInformation>>& Fighters() const override { return players; }
};

// A floor tagged "Ground", the catalogue, the control panel under a UIRoot and a roster; stickmen
// from the real template join the roster as they spawn.
class Control : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        Build();
    }
    // An empty world again, built as at the start; the stored data stays.
    void Fresh() {
        // The reset ends the old world, so stickmen, catalogue entries and weapons obtained before
        // it must be fetched again. Build then points the fixture's own fields at the new objects.
        Runtime::Get().Reset();
        Build();
    }
    void Build() {
        // Centred at y -0.5 and 1 high, the floor has its top at y 0, just under the 0.02 at which
        // stickmen spawn. It runs from z -20 to 20.
        floor = MakeBlock("Floor", {0, -0.5f, 0}, {1, 1, 40});
        GameObject* catalogue = Instantiate(LoadPrefab("Catalogue"));
        ASSERT_NE(catalogue, nullptr);
        GameObject* ui = GameObject::Create("UI");
        ui->AddComponent<UIRoot>();
        GameObject* tpl = LoadPrefab("ControlPanel");
        ASSERT_NE(tpl, nullptr);
        panel = Instantiate(tpl, ui->transform());
        controller = panel->GetComponent<Controller>();
        ASSERT_NE(controller, nullptr);
        roster = GameObject::Create("Fight")->AddComponent<TestRoster>();
    }
    GameObject* MakeBlock(const char* name, Vector3 at, Vector3 size) {
        GameObject* b = GameObject::Create(name);
        // Walls made here carry the same tag as the floor, so the tag alone does not tell one from
        // the other.
        b->tag = "Ground";
        b->transform()->SetPosition(at);
        b->AddComponent<BoxCollider>()->size = size;
        return b;
    }
    CharacterInformation* Spawn(Vector3 at) {
        // The slot is the number of fighters already present: the first spawned after a build gets
        // 0, the next 1.
        int slot = static_cast<int>(roster->players.size());
        CharacterInformation* s = test::SpawnFighter(at, slot);
        roster->players.push_back(s);
        return s;
    }
    // Slot 0 under the panel's control, the panel shown.
    CharacterInformation* Player(Vector3 at = {0, 0.02f, 0}) {
        // The slot is 0 only when nobody was spawned since the build, so tests call this before
        // they add opponents.
        CharacterInformation* s = Spawn(at);
        controller->SetControl(s, roster);
        controller->ShowController();
        return s;
    }
    // Finds a button by its object name among the panel's widgets and gives the centre of its
    // screen rectangle. An unknown name fails the test and yields the default point, so the run
    // goes on to its other checks.
    Vector2 ButtonAt(const std::string& name) const {
        for (UIWidget* w : panel->GetComponentsInChildren<UIWidget>())
            if (w->gameObject()->name == name) return w->screenRect().center();
        ADD_FAILURE() << "no widget " << name;
        return {};
    }
    // Queues one touch event at the button's centre and runs a frame so that it gets handled.
    // Different ids keep several fingers down at once; an Ended event must use the id of its
    // Began.
    void Finger(int id, TouchPhase phase, const std::string& button) {
        InputSystem::Get().QueueTouch(id, phase, ButtonAt(button));
        Frames(1);
    }
    // Press and release fall in separate frames, so a tap moves the world on by two frames.
    void Tap(const std::string& button) {
        Finger(0, TouchPhase::Began, button);
        Finger(0, TouchPhase::Ended, button);
    }
    // Measured at the main body rather than the root object, since the body is what the physics
    // moves.
    float Z(const CharacterInformation* s) const { return s->mainRig->position().z; }
    float Y(const CharacterInformation* s) const { return s->mainRig->position().y; }
    // How far the stickman rises over the next few frames (negative: it falls).
    float RiseOver(const CharacterInformation* s, int frames) {
        // Starting from minus infinity lets a steady fall come out negative: offsets of -0.01,
        // -0.04 and -0.09 give -0.01. Starting from 0 would hide the fall.
        float y0 = Y(s), best = -Mathf::Infinity;
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            best = std::max(best, Y(s) - y0);
        }
        return best;
    }
    // Lets the stickman fall, its floor gone, until it has been off the ground this long.
    void FallFor(CharacterInformation* s, float seconds) {
        // With the floor destroyed this works once per build. The loop gives up after 120 frames,
        // and the check below then reports it; 0.15 s takes about 9 frames. The small tolerance
        // keeps rounding in the summed frame times from costing an extra frame.
        Destroy(floor);
        for (int i = 0; i < 120 && !(s->sinceGrounded >= seconds - 1e-3f && !s->isGrounded); ++i) Frames(1);
        ASSERT_NEAR(s->sinceGrounded, seconds, 1.0f / 60 + 1e-3f);
    }

    // Build sets these four anew each time, so a copy taken before Fresh points into the old
    // world.
    GameObject* floor = nullptr;
    GameObject* panel = nullptr;
    Controller* controller = nullptr;
    TestRoster* roster = nullptr;
};

// A finger put on a walking button during the count-down (control off) and kept there walks as soon
// as the fight starts; one lifted meanwhile leaves the fighter standing.
TEST_F(Control, AWalkingButtonHeldThroughTheCountDownWalksWhenTheFightStarts) {
    // The two runs differ only in whether the finger is lifted before control returns, so the held
    // finger alone accounts for the walk.
    for (bool lifted : {false, true}) {
        Fresh();
        CharacterInformation* s = Spawn({0, 0.02f, 0});
        controller->SetControl(s, roster);
        controller->ShowController();
        controller->HideController(false);  // a match's count-down: the buttons shown, control off
        Frames(60);
        Finger(1, TouchPhase::Began, "ButtonRight");
        Frames(30);
        if (lifted) Finger(1, TouchPhase::Ended, "ButtonRight");
        const float z0 = Z(s);
        // Stands for the start of the fight: control comes back with no new touch event queued.
        controller->ShowController();
        Frames(90);
        if (lifted) {
            EXPECT_FALSE(controller->rightDown);
            // A walk would cover some 3 units in these 90 frames, so 0.3 leaves room only for
            // settling.
            EXPECT_NEAR(Z(s), z0, 0.3f) << "nothing held: it stands";
        } else {
            EXPECT_TRUE(controller->rightDown);
            EXPECT_EQ(controller->RightButton->color, Color::Bytes(255, 234, 0, 255));
            EXPECT_LT(Z(s), z0 - 1.0f) << "the held button walks toward -z without a new press";
        }
    }
}

// Two fingers overlap here. A new press takes over from the older one, and lifting the newer does
// not hand the walk back to the finger still down.
TEST_F(Control, TheLastWalkingButtonPressedWinsAndReleasingItStands) {
    CharacterInformation* s = Player();
    Frames(60);
    const Color yellow = Color::Bytes(255, 234, 0, 255), white = Color::white();  // held, and not
    Finger(1, TouchPhase::Began, "ButtonLeft");
    Frames(30);
    EXPECT_GT(Z(s), 0.2f) << "the left button walks toward +z";
    Finger(2, TouchPhase::Began, "ButtonRight");  // the left finger stays down
    EXPECT_FALSE(controller->leftDown);
    EXPECT_TRUE(controller->rightDown);
    EXPECT_EQ(controller->LeftButton->color, white);
    EXPECT_EQ(controller->RightButton->color, yellow);
    float z0 = Z(s);
    Frames(90);  // it turns, then walks
    EXPECT_LT(Z(s), z0 - 1.0f) << "the right button walks toward -z";
    Finger(2, TouchPhase::Ended, "ButtonRight");
    EXPECT_FALSE(controller->leftDown) << "the left finger is still down but no longer walks";
    EXPECT_FALSE(controller->rightDown);
    EXPECT_EQ(controller->RightButton->color, white);
    Frames(60);  // the run's momentum dies away
    z0 = Z(s);
    Frames(60);
    EXPECT_NEAR(Z(s), z0, 0.25f) << "it stands (a walk covers over 2 units a second)";
    // The late lift of the overruled finger must change nothing: the flag was already cleared when
    // the right button was pressed.
    Finger(1, TouchPhase::Ended, "ButtonLeft");
    EXPECT_FALSE(controller->leftDown);
}

TEST_F(Control, KeysAndPadsPressAndReleaseTheHoldButtons) {
    Player();
    Frames(30);
    // The pointer to member lets one loop check three different flags. Each key is released before
    // the next goes down, so no case inherits a held button.
    struct Case { KeyCode key; const bool Controller::*flag; };
    for (Case c : {Case{KeyCode::A, &Controller::leftDown}, Case{KeyCode::LeftArrow, &Controller::leftDown},
                   Case{KeyCode::StickLeft, &Controller::leftDown}, Case{KeyCode::D, &Controller::rightDown},
                   Case{KeyCode::RightArrow, &Controller::rightDown}, Case{KeyCode::PadRight, &Controller::rightDown},
                   Case{KeyCode::J, &Controller::holdAttack}, Case{KeyCode::PadX, &Controller::holdAttack}}) {
        InputSystem::Get().QueueKey(c.key, true);
        Frames(2);
        EXPECT_TRUE(controller->*c.flag) << Input::KeyName(c.key);
        InputSystem::Get().QueueKey(c.key, false);
        Frames(2);
        EXPECT_FALSE(controller->*c.flag) << Input::KeyName(c.key) << " released";
    }
    // The attack button shows it is held by shrinking.
    InputSystem::Get().QueueKey(KeyCode::J, true);
    Frames(2);
    EXPECT_FLOAT_EQ(controller->attackButton->localScale().x, 0.8f);
    InputSystem::Get().QueueKey(KeyCode::J, false);
    Frames(2);
    EXPECT_FLOAT_EQ(controller->attackButton->localScale().x, 1);
}

TEST_F(Control, AmmoLabelShowsShotsLeftOrInfinityUnarmed) {
    CharacterInformation* s = Player();
    Frames(2);
    EXPECT_EQ(controller->lbAmountAmmo->text, "∞");
    GameObject* pistol = Instantiate(LoadPrefab("Weapon_Pistol"), {0, 1, 1}, Quaternion::identity());
    ASSERT_NE(pistol, nullptr);
    Weapon* w = pistol->GetComponent<Weapon>();
    controller->fighting->PickupWeapon(w, true);
    Frames(1);  // the weapon fills up as it starts
    // Set only after the weapon's first frame, or its filling up would overwrite the 7.
    w->currentAmmo = 7;
    Frames(2);
    EXPECT_EQ(controller->lbAmountAmmo->text, "7");
    Tap("ButtonDrop");
    Frames(2);
    EXPECT_FALSE(controller->fighting->hasWeapon());
    EXPECT_EQ(controller->lbAmountAmmo->text, "∞");
    EXPECT_TRUE(s->isAlive);
}

TEST_F(Control, JumpGraceAfterLeavingTheGroundThenOneAirJump) {
    struct Case { float offGround; int airJumpsBefore; bool jumps; int airJumpsAfter; };
    // At 0.15 s the jump still counts as a ground jump and grants an air jump, so the count goes
    // from 0 to 1. At 0.25 s the grace is over: a count of 1 is spent to 0, and with 0 nothing
    // happens.
    for (Case c : {Case{0.15f, 0, true, 1}, Case{0.25f, 1, true, 0}, Case{0.25f, 0, false, 0}}) {
        Fresh();
        CharacterInformation* s = Player();
        Frames(60);
        ASSERT_TRUE(s->isGrounded);
        FallFor(s, c.offGround);
        s->jumpTick = c.airJumpsBefore;
        // Called directly rather than tapped, so no frame passes and the time off the ground is
        // still the one FallFor reached.
        controller->Jump();
        EXPECT_EQ(s->jumpTick, c.airJumpsAfter) << c.offGround;
        float rise = RiseOver(s, 10);
        if (c.jumps) {
            EXPECT_GT(rise, 0.3f) << c.offGround << " s off the ground";
        } else {
            EXPECT_LT(rise, 0.0f) << c.offGround << " s off the ground";
        }
    }
    // After the ground jump, one more in the air, and a third does nothing.
    Fresh();
    CharacterInformation* s = Player();
    Frames(60);
    FallFor(s, 0.15f);
    // Waits, two seconds at most, until the body falls faster than 1 unit a second. A rise
    // measured afterwards must then come from a new jump and not from what is left of the last
    // one.
    auto untilFalling = [&] {
        for (int i = 0; i < 120 && s->mainRig->velocity().y > -1; ++i) Frames(1);
    };
    controller->Jump();
    untilFalling();
    controller->Jump();
    EXPECT_EQ(s->jumpTick, 0);
    EXPECT_GT(RiseOver(s, 10), 0.3f) << "the air jump";
    untilFalling();
    controller->Jump();
    EXPECT_LT(RiseOver(s, 10), 0.0f) << "no third jump";
}

TEST_F(Control, AWallTouchedAfterTheGroundGivesAWallJumpInMidAir) {
    for (bool wall : {true, false}) {
        Fresh();
        // Centred at z 1.6 and 0.4 thick, the wall has its near face at z 1.4, and it reaches from
        // the floor up to y 6.
        if (wall) MakeBlock("Wall", {0, 3, 1.6f}, {1, 6, 0.4f});
        CharacterInformation* s = Player();
        Frames(60);
        // Both jumps clear of the wall, so neither is a wall jump...
        controller->Jump();
        Frames(6);
        controller->Jump();  // the air jump is spent
        ASSERT_EQ(s->jumpTick, 0);
        controller->LeftPress();  // ...then toward +z, into the wall
        // In the air, the legs meet the wall while the stickman keeps walking into it; without a
        // wall it falls with no jump left.
        if (wall) {
            // The condition ends the wait once the wall has been touched more recently than the
            // ground, which is the state a wall jump needs.
            for (int i = 0; i < 60 && !(s->sinceWall < s->sinceGrounded); ++i) Frames(1);
            ASSERT_LT(s->sinceWall, 0.05f) << "it touches the wall";
        } else {
            // Without a wall the stickman must be past the top of its air jump, or the remaining
            // climb would look like a third jump.
            for (int i = 0; i < 120 && s->mainRig->velocity().y > 0; ++i) Frames(1);
        }
        ASSERT_FALSE(s->isGrounded);
        // Walking stops before the jump, so that movement toward -z comes from the wall's push and
        // not from the controls.
        controller->LeftRelease();
        float z0 = Z(s);
        controller->Jump();
        EXPECT_EQ(s->jumpTick, wall ? 1 : 0) << "a wall jump gives the air jump back";
        // This also runs the ten frames that the position checks below rely on, so it has to come
        // before them.
        float rise = RiseOver(s, 10);
        if (wall) {
            EXPECT_GT(z0 - Z(s), 0.3f) << "thrown off the wall";
        } else {
            EXPECT_LT(rise, 0.0f) << "no wall, no jump left";
            EXPECT_GT(Z(s), z0) << "it drifts on toward +z";
        }
    }
}

// Stock is used first, then coins. Balances are given relative to the price: -price leaves 0
// coins, so a heal there can only have come from stock, while -1 leaves price - 1, which must stay
// untouched.
TEST_F(Control, PowerUpsComeFromStockOrAreBoughtAtExactBalance) {
    struct Case { const char* what; FightKind kind; int stock; int coinsOverPrice; bool alive; int stockAfter; int coinsAfter; bool healed; };
    const int price = Storage::instance()->powerUps[0].price;
    ASSERT_GT(price, 0);
    for (Case c : {Case{"from stock", FightKind::Match, 2, -price, true, 1, 0, true},
                   Case{"bought at exact balance", FightKind::Match, 0, 0, true, 0, 0, true},
                   Case{"one coin short", FightKind::Match, 0, -1, true, 0, price - 1, false},
                   Case{"tutorial spends no stock", FightKind::Tutorial, 2, -price, true, 2, 0, true},
                   Case{"tutorial still buys", FightKind::Tutorial, 0, 0, true, 0, 0, true},
                   Case{"dead", FightKind::Match, 2, 0, false, 2, price, false}}) {
        Fresh();
        roster->kind = c.kind;
        CharacterInformation* s = Player();
        Frames(2);
        // Fetched inside the loop because Fresh builds a new catalogue. Stock and balance are
        // stored data that outlive Fresh, so each case sets both again.
        const PowerUp& heal = Storage::instance()->powerUps[0];
        heal.SetAmount(c.stock);
        test::SetBalance(price + c.coinsOverPrice);
        // Below full health, so that a heal shows as current health equal to the maximum.
        s->characterHealth->currentHealth = 30;
        s->isAlive = c.alive;
        int refreshes = 0;
        controller->OnPowerUpCountChange.Add([&] { ++refreshes; });
        Tap("ButtonHeal");
        EXPECT_EQ(heal.Amount(), c.stockAfter) << c.what;
        EXPECT_EQ(PersistenData::Coin(), c.coinsAfter) << c.what;
        EXPECT_EQ(s->characterHealth->currentHealth == s->characterHealth->maxHealth, c.healed) << c.what;
        // In a match the event fires once for a bought heal too, although the stock reads 0 before
        // and after.
        EXPECT_EQ(refreshes, c.healed && c.kind == FightKind::Match ? 1 : 0) << c.what;
    }
}

TEST_F(Control, AFreezeUsedAgainRunsThreeSecondsFromTheSecondUse) {
    CharacterInformation* s = Player();
    CharacterInformation* a = Spawn({0, 0.02f, 3});
    CharacterInformation* b = Spawn({0, 0.02f, -3});
    Frames(30);
    Storage::instance()->powerUps[2].SetAmount(5);
    // Both must hold: the stickman's own flag, and a body that physics no longer moves.
    auto frozen = [&](CharacterInformation* x) { return x->freeze && x->mainRig->isKinematic; };
    Tap("ButtonFreeze");
    EXPECT_TRUE(frozen(a) && frozen(b));
    EXPECT_FALSE(frozen(s)) << "the caster moves on";
    // 1.5 s into the first freeze. Had the second use not restarted the time, the opponents would
    // come free about halfway through the 170 frames below.
    Frames(90);
    Tap("ButtonFreeze");
    // Hidden buttons (a pause, say) do not cut the freeze short.
    controller->HideController(true);
    Frames(170);
    EXPECT_TRUE(frozen(a) && frozen(b)) << "2.9 s after the second use";
    Frames(20);
    EXPECT_FALSE(frozen(a) || frozen(b)) << "3.2 s after the second use";
    // Two uses out of a stock of 5.
    EXPECT_EQ(Storage::instance()->powerUps[2].Amount(), 3);
}

TEST_F(Control, AimSkipsTheDeadAndThoseTooFarAway) {
    // Opponents by their distance along the arena; the player stands at z = 0.
    struct Opp { float z; bool alive; };
    // aimed is an index into opponents, or -1 when the aim should fall back to a point straight
    // ahead. The reach ends between 999.5, which is still aimed at, and 1000, which is not.
    struct Case { const char* what; std::vector<Opp> opponents; int aimed; bool lookingRight; };
    const std::vector<Case> cases = {
        {"nearest", {{3, true}, {5, true}}, 0, false},
        {"the dead are skipped", {{2, false}, {6, true}}, 1, false},
        {"1000 away is too far", {{1000, true}}, -1, false},
        {"just within reach", {{999.5f, true}}, 0, false},
        {"equal distances: the earlier", {{-4, true}, {4, true}}, 0, false},
        {"nobody alive: ahead, looking left", {{2, false}}, -1, false},
        {"nobody: ahead, looking right", {}, -1, true},
    };
    for (const Case& c : cases) {
        Fresh();
        Player();
        std::vector<CharacterInformation*> opp;
        for (const Opp& o : c.opponents) {
            opp.push_back(Spawn({0, 0.02f, o.z}));
            if (!o.alive) opp.back()->characterHealth->Die(nullptr);
        }
        // Matters only for the fallback point, since a living opponent within reach is aimed at
        // whichever way the player looks.
        controller->rotation->lookingRight = c.lookingRight;
        // Called by hand, without running a frame, so that the bodies stay where they were put and
        // the aim can be compared with them to within 0.001.
        controller->FixedUpdate();
        Vector3 aim = controller->aimHelper->aimTarget->position();
        // Looking right means toward -z, hence the -10 for the point ahead.
        Vector3 want = c.aimed >= 0 ? opp[static_cast<std::size_t>(c.aimed)]->mainRig->position()
                                    : controller->aimHelper->aimPosition->position() +
                                          Vector3{0, 0, c.lookingRight ? -10.0f : 10.0f};  // 10 ahead
        EXPECT_LT(Vector3::Distance(aim, want), 1e-3f) << c.what;
    }
}

TEST_F(Control, ReviveBringsTheStickmanBackImmortalWithThePanelShown) {
    CharacterInformation* s = Player();
    Frames(30);
    // Attack and walk are both held at death because hiding treats them differently: the attack is
    // dropped at once, the walking flag stays until the panel is shown again.
    controller->OnHoldButtonAttack();
    controller->LeftPress();
    s->characterHealth->Die(nullptr);
    controller->HideController(true);
    EXPECT_FALSE(controller->panel->activeSelf());
    EXPECT_FALSE(controller->holdAttack);
    EXPECT_TRUE(controller->leftDown) << "the walking flags wait for the next show";
    // Also shows the panel and returns control by itself. No finger is really down, as LeftPress
    // was called directly, so the walking flag is cleared here.
    controller->Revive();
    EXPECT_TRUE(s->isAlive);
    EXPECT_FLOAT_EQ(s->characterHealth->currentHealth, s->characterHealth->maxHealth);
    EXPECT_FALSE(s->characterHealth->CanTakeDamage);
    EXPECT_TRUE(controller->panel->activeSelf());
    EXPECT_TRUE(controller->canControl);
    EXPECT_FALSE(controller->leftDown);
    EXPECT_EQ(controller->LeftButton->color, Color::white());
    // Five seconds of frames, and five frames more as a margin.
    Frames(5 * 60 + 5);
    EXPECT_TRUE(s->characterHealth->CanTakeDamage) << "immortal for five seconds";
}



}  // namespace
}  // namespace rb
