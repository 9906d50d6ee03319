// The two touch sticks on a 1280 × 720 screen, driven by fingers through the widget toolkit, and the
// screen-to-local conversion the floating one stands on.
#include <gtest/gtest.h>

#include <cmath>

#include "control/game_joystick.h"
#include "control/ui_game_pad.h"
#include "engine/input/input_system.h"
#include "platform/core.h"
#include "platform/widgets.h"
#include "support/support.h"

namespace rb {
namespace {

// Counts the clicks of the hit area it sits beside.
class ClickCounter : public Component {
    RB_TYPE(ClickCounter)
public:
    int clicks = 0;
    void Click() { ++clicks; }
};
// UIButton's onClick entry names its target operation by string, so Click has to be registered
// here under that name for MakePad's wiring to find it.
RB_REFLECT(ClickCounter, Component) { t.Op("Click", &ClickCounter::Click); }

GameObject* Child(GameObject* parent, const char* name, Vector2 at) {
    GameObject* go = GameObject::Create(name, parent->transform());
    go->transform()->SetLocalPosition({at.x, at.y, 0});
    return go;
}

UISprite* Picture(GameObject* go, float size) {
    auto* s = go->AddComponent<UISprite>();
    s->spriteName = "joy_ring";
    s->width = s->height = size;
    return s;
}

class Sticks : public test::World {
protected:
    // The fixed stick test also calls this by hand after resetting the runtime, so root is
    // reassigned for each of its cases.
    void SetUp() override {
        World::SetUp();
        root = GameObject::Create("UI");
        root->AddComponent<UIRoot>();
    }
    // A fixed stick centred at reference (-400, -200), its touch area 400 × 400 around the centre.
    UIGamePad* MakePad() {
        GameObject* centre = Child(root, "Pad", {-400, -200});
        Picture(centre, 200);
        auto* hit = centre->AddComponent<UIBoxCollider>();
        // The touch area is set by hand to 400 × 400, twice the width of the 200 picture, so a
        // finger can go down outside the ring and still reach the stick.
        hit->autoSize = false;
        hit->size = {400, 400};
        auto* counter = centre->AddComponent<ClickCounter>();
        // The button shares the stick's object and hit area, which lets the tests see whether
        // steering also counts as a click.
        centre->AddComponent<UIButton>()->onClick = {{counter, "Click", ""}};
        auto* pad = centre->AddComponent<UIGamePad>();
        pad->center = centre->transform();
        pad->joystickNum = Child(centre, "Knob", {})->transform();
        pad->sprLeft = Picture(Child(centre, "Left", {-130, 0}), 50);
        pad->sprRight = Picture(Child(centre, "Right", {130, 0}), 50);
        return pad;
    }
    // A floating stick over a 400 × 300 area at reference (300, 0); the knob has a hit area of its own.
    // Woken once it is wired, as a scene's objects are.
    GameJoystick* MakeFloating() {
        GameObject* area = Child(root, "Area", {300, 0});
        // Components added to an active object wake inside AddComponent. Without this,
        // GameJoystick would wake while joyBackground, joyBase and joyButton were still unset.
        area->SetActive(false);
        auto* back = area->AddComponent<UISprite>();
        back->spriteName = "panel";
        back->width = 400;
        back->height = 300;
        area->AddComponent<UIBoxCollider>();
        auto* stick = area->AddComponent<GameJoystick>();
        stick->joyBackground = back;
        stick->joyBase = Picture(Child(area, "Ring", {}), 200);
        GameObject* knob = Child(area, "Knob", {});
        stick->joyButton = Picture(knob, 72);
        knob->AddComponent<UIBoxCollider>();
        stick->radius = 80;
        // The knob starts away from the ring's centre, so the zero value expected at the press
        // shows that the press itself moved the knob onto the ring.
        stick->joyButton->transform()->SetLocalPosition({30, 30, 0});
        area->SetActive(true);
        return stick;
    }
    // Pixels from the bottom left, one change a frame.
    void Finger(int id, TouchPhase phase, Vector2 screen) {
        // The touch is only queued here; the frame that follows delivers it. Callers can therefore
        // check the stick as soon as this returns.
        InputSystem::Get().QueueTouch(id, phase, screen);
        Frames(1);
    }
    static void ExpectNear(Vector2 got, Vector2 want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    }
    GameObject* root = nullptr;
};

TEST_F(Sticks, FixedStickOn1280x720) {
    // The centre (-400, -200) is screen point (240, 160) from the bottom left.
    struct Case { const char* what; Vector2 press; Vector2 drag; Vector2 knob; bool leftLit; bool rightLit; };
    // Knob offsets are finger minus centre, cut to a circle of 80. For example (40, 160) is 200
    // left of (240, 160) and gives (-80, 0), while (340, 260) is (100, 100) away, about 141 long,
    // and gives 80 / √2 = 56.5685 on each axis.
    for (Case c : {Case{"a touch 50 right of the centre", {290, 160}, {290, 160}, {50, 0}, false, true},
                   Case{"dragged 200 away: on the circle", {240, 160}, {40, 160}, {-80, 0}, true, false},
                   Case{"diagonal beyond the circle", {240, 160}, {340, 260}, {56.5685f, 56.5685f}, false, true},
                   Case{"straight up: x exactly 0", {240, 160}, {240, 260}, {0, 80}, false, false}}) {
        // The fixture's SetUp runs once per test, not once per case, so each case rebuilds the
        // world. That also gives it a fresh click counter.
        Runtime::Get().Reset();
        SetUp();
        UIGamePad* pad = MakePad();
        Frames(1);
        Finger(1, TouchPhase::Began, c.press);
        Finger(1, TouchPhase::Moved, c.drag);
        // The offset counts from the stick's centre, not from where the finger went down: the
        // first case presses and stays at x 290, and the knob must still read 50.
        ExpectNear(pad->RawValue(), c.knob, c.what);
        ExpectNear(pad->Value(), c.knob * (1 / pad->joystickRadius), c.what);
        // The small margin absorbs float rounding on the diagonal, where the length comes from two
        // rounded components.
        EXPECT_LE(pad->Value().magnitude(), 1 + 1e-5f) << c.what;
        // A lit side is opaque and shrunk to 0.8, an unlit one half transparent at full size. The
        // sign of x picks the side, so x of exactly 0 lights neither.
        EXPECT_FLOAT_EQ(pad->sprLeft->color.a, c.leftLit ? 1 : 0.5f) << c.what;
        EXPECT_FLOAT_EQ(pad->sprRight->color.a, c.rightLit ? 1 : 0.5f) << c.what;
        EXPECT_FLOAT_EQ(pad->sprLeft->transform()->localScale().x, c.leftLit ? 0.8f : 1) << c.what;
        EXPECT_FLOAT_EQ(pad->sprRight->transform()->localScale().x, c.rightLit ? 0.8f : 1) << c.what;
        Finger(1, TouchPhase::Ended, c.drag);
        ExpectNear(pad->RawValue(), {}, "released");
        EXPECT_FLOAT_EQ(pad->sprLeft->color.a, 0.5f);
        EXPECT_FLOAT_EQ(pad->sprRight->color.a, 0.5f);
        // In the first case the finger lifts exactly where it went down, inside the hit area, and
        // even that must not count as a click.
        EXPECT_EQ(pad->GetComponent<ClickCounter>()->clicks, 0) << c.what << ": steering is never a click";
    }
}

TEST_F(Sticks, ASecondFingerCannotTakeAnOwnedFixedStick) {
    UIGamePad* pad = MakePad();
    Frames(1);
    Finger(1, TouchPhase::Began, {290, 160});
    // This point is inside the touch area too. Had the second finger taken the stick, the knob
    // would read (-40, 0) here, and the move to (100, 100) would pull it further left.
    Finger(2, TouchPhase::Began, {200, 160});
    Finger(2, TouchPhase::Moved, {100, 100});
    ExpectNear(pad->RawValue(), {50, 0}, "the first finger keeps it");
    EXPECT_EQ(pad->mTouchID, 1);
    // (300, 130) is (60, -30) from the centre, about 67 long and so inside the circle of 80, which
    // leaves the offset uncut.
    Finger(1, TouchPhase::Moved, {300, 130});
    ExpectNear(pad->RawValue(), {60, -30}, "the owner drags it");
    Finger(2, TouchPhase::Ended, {100, 100});
    Finger(1, TouchPhase::Ended, {300, 130});
    EXPECT_FALSE(pad->mPressed);
    ExpectNear(pad->RawValue(), {}, "released");
}

TEST_F(Sticks, FloatingStickShowsUnderTheFingerAndHidesOnRelease) {
    GameJoystick* stick = MakeFloating();
    Frames(1);
    EXPECT_FALSE(stick->joyButton->GetComponent<UIBoxCollider>()->enabled()) << "the knob takes no touches";
    EXPECT_FLOAT_EQ(stick->joyButton->color.a, 0);
    EXPECT_FLOAT_EQ(stick->joyBase->color.a, 0);
    // The area's origin is screen point (940, 360): (990, 380) is local (50, 20).
    Finger(1, TouchPhase::Began, {990, 380});
    EXPECT_TRUE(stick->isButtonDown);
    ExpectNear(Vector2(stick->joyBase->transform()->localPosition()), {50, 20}, "the ring under the finger");
    EXPECT_FLOAT_EQ(stick->joyButton->color.a, 1);
    EXPECT_NEAR(stick->joyBase->color.a, 60 / 255.0f, 1e-6f);
    // The value is the knob's offset from the ring, not from the area's origin. Both now sit at
    // (50, 20), so it is zero.
    ExpectNear(stick->Value(), {}, "knob on the ring");
    struct Drag { Vector2 screen; Vector2 value; };
    // Drags count from the press at (990, 380): (1030, 410) is (40, 30) away, and over the radius
    // of 80 that is (0.5, 0.375). The other two are 200 and 100 away and are cut to 1. The point
    // at x 1190 also lies outside the area, whose right edge is at 1140, so a held finger keeps
    // steering there.
    for (Drag d : {Drag{{1030, 410}, {0.5f, 0.375f}}, Drag{{1190, 380}, {1, 0}}, Drag{{990, 280}, {0, -1}}}) {
        Finger(1, TouchPhase::Moved, d.screen);
        ExpectNear(stick->Value(), d.value, "dragged");
    }
    Finger(1, TouchPhase::Ended, {990, 280});
    EXPECT_FALSE(stick->isButtonDown);
    ExpectNear(stick->Value(), {}, "released");
    // RawValue is knob minus ring even when nothing is held: the knob is back at (0, 0) and the
    // ring still at (50, 20). Value reads zero in the same state.
    ExpectNear(stick->RawValue(), {-50, -20}, "the ring stays, the knob recentres");
    EXPECT_FLOAT_EQ(stick->joyButton->color.a, 0);
    EXPECT_FLOAT_EQ(stick->joyBase->color.a, 0);
    // A point with no place in the area is ignored; switching the stick off hides and recentres it.
    stick->OnPointerDown(PointerEvent{{NAN, 300}});
    EXPECT_FALSE(stick->isButtonDown);
    Finger(1, TouchPhase::Began, {990, 380});
    // The finger is still down and no Ended follows, so disabling has to do the release itself.
    // Unlike a release it also brings ring and knob together, hence the zero raw value below.
    stick->SetEnabled(false);
    EXPECT_FLOAT_EQ(stick->joyButton->color.a, 0);
    ExpectNear(stick->RawValue(), {}, "switched off");
}

TEST_F(Sticks, ScreenToLocalFollowsPositionScaleAndRotation) {
    GameObject* parent = Child(root, "Parent", {100, 50});
    GameObject* leaf = Child(parent, "Leaf", {20, 0});
    struct Case { const char* what; Vector3 parentScale; float parentTurn; Vector2 screen; bool ok; Vector2 local; };
    // Worked from the screen centre (640, 360): the leaf sits at (120, 50), or at (140, 50) under
    // the doubled parent, where (160, 60) is (20, 10) away and halves to (10, 5). With the quarter
    // turn the leaf is at (100, 70), and the difference (-10, 20) turns back to (20, 10). A zero x
    // scale cannot be inverted, so that case must fail.
    for (Case c : {Case{"plain", {1, 1, 1}, 0, {640 + 130, 360 + 60}, true, {10, 10}},
                   Case{"parent scaled twice", {2, 2, 1}, 0, {640 + 160, 360 + 60}, true, {10, 5}},
                   Case{"parent turned a quarter", {1, 1, 1}, 90, {640 + 90, 360 + 90}, true, {20, 10}},
                   Case{"flat", {0, 1, 1}, 0, {640, 360}, false, {}}}) {
        parent->transform()->SetLocalScale(c.parentScale);
        parent->transform()->SetLocalEulerAngles({0, 0, c.parentTurn});
        // No case expects (-1, -1), so a conversion that reports success without writing its
        // result is caught.
        Vector2 local{-1, -1};
        EXPECT_EQ(UIRoot::ScreenToLocal(leaf->transform(), c.screen, local), c.ok) << c.what;
        if (c.ok) ExpectNear(local, c.local, c.what);
    }
    GameObject* loose = GameObject::Create("NotUnderARoot");
    Vector2 local;
    EXPECT_FALSE(UIRoot::ScreenToLocal(loose->transform(), {640, 360}, local));
}

}  // namespace
}  // namespace rb
