/*
 * Feeds scripted text, key presses and stick positions to the input system and checks what game
 * code then sees, often to the exact frame. MakeProbe builds an object with key bindings and a
 * recorder; a test loads a script or queues input, steps the world with Frames, and compares the
 * recorded frame numbers, or Input itself, with the script's times. The parser and key name tests
 * step no frames.
 */
#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "platform/core.h"
#include "platform/input.h"
#include "platform/render.h"
#include "support/support.h"

using namespace rb;

namespace {

// Records, per frame, what the frame's input step delivered.
class InputProbe : public Component {
    RB_TYPE(InputProbe)
public:
    // Frame numbers in the order seen. walkHeld gains an entry on each frame the action is held,
    // the jump lists only when it changes, and the touch lists one per touch, so two touches
    // beginning together would repeat a frame.
    std::vector<long> jumpDown, jumpUp, walkHeld, touchBegan, touchEnded;
    void Update() override {
        long f = Time::frameCount();
        if (Input::GetButtonDown("jump")) jumpDown.push_back(f);
        if (Input::GetButtonUp("jump")) jumpUp.push_back(f);
        if (Input::GetButton("walk")) walkHeld.push_back(f);
        for (const Touch& t : Input::touches()) {
            if (t.phase == TouchPhase::Began) touchBegan.push_back(f);
            if (t.phase == TouchPhase::Ended) touchEnded.push_back(f);
        }
    }
};
RB_REFLECT(InputProbe, Component) {}

// Two keys share each action, so a test can overlap them.
InputProbe* MakeProbe() {
    GameObject* go = GameObject::Create("Input");
    auto* b = go->AddComponent<InputBindings>();
    b->bindings = {{"space", "jump"}, {"w", "jump"}, {"a", "walk"}, {"left", "walk"}};
    b->OnDisable();  // added before its fields were set: enable again
    b->OnEnable();
    return go->AddComponent<InputProbe>();
}

}  // namespace

using InputScript = test::World;
using InputKeys = test::World;

TEST_F(InputScript, KeyReachesTheBoundActionOnItsFrame) {
    InputProbe* p = MakeProbe();
    std::string err;
    ASSERT_TRUE(InputSystem::Get().LoadScript(
        "# times in seconds; frame n of a 60 Hz run ends at n/60 s\n"
        "0.5 key tap space\n"
        "1.0 key hold a 0.25\n"
        "1.0 key down left   # a second key on the same action\n"
        "1.5 key up left\n",
        "test.input", &err)) << err;
    // Runs past the last event, at 1.5 s or frame 90, so a late release would show.
    Frames(100);
    EXPECT_EQ(p->jumpDown, (std::vector<long>{30}));
    EXPECT_EQ(p->jumpUp, (std::vector<long>{31}));  // a tap is seen down for one frame
    ASSERT_FALSE(p->walkHeld.empty());
    EXPECT_EQ(p->walkHeld.front(), 60);
    // "a" goes up at 1.25 s, frame 75, but "left" stays down until frame 90, so the last held
    // frame is 89.
    EXPECT_EQ(p->walkHeld.back(), 89);  // held while either bound key is down
    // Frames 60 to 89 make 30 entries, so the action did not drop out when the first key was
    // released.
    EXPECT_EQ(p->walkHeld.size(), 30u);
}

TEST_F(InputScript, TouchesAndTapsAreSeenForAFrameEach) {
    InputProbe* p = MakeProbe();
    std::string err;
    ASSERT_TRUE(InputSystem::Get().LoadScript("0.1 tap 10 20\n0.2 touch down 3 50% 50%\n0.3 touch move 3 0 0\n0.4 touch up 3\n", "t", &err)) << err;
    Frames(30);
    EXPECT_EQ(p->touchBegan, (std::vector<long>{6, 12}));
    // The tap begun on frame 6 ends on the next; finger 3 ends at 0.4 s, frame 24. Its move adds
    // to neither list.
    EXPECT_EQ(p->touchEnded, (std::vector<long>{7, 24}));
    Runtime::Get().Reset();
    // A pixel position from the top left becomes bottom-left screen pixels.
    ASSERT_TRUE(InputSystem::Get().LoadScript("0 touch down 1 100 20\n", "t", &err));
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 100);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, static_cast<float>(Screen::height() - 20));
}

TEST_F(InputScript, FaultsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    const Case cases[] = {
        {"abc key tap a\n", "test.input:1:"},
        {"\n\n1 key tap nosuchkey\n", "test.input:3: unknown key 'nosuchkey'"},
        {"1 key press a\n", "key takes down, up, tap or hold"},
        {"1 jump\n", "unknown command 'jump'"},
        {"1 tap 10\n", "tap X Y"},
        {"1 touch down 1 x 20\n", "a position is two numbers"},
        {"-1 key tap a\n", "test.input:1:"},
        {"1 key hold a -2\n", "0 seconds or more"},
        {"1 button hold x\n", "button NAME"},
        {"1 wheel 10 20\n", "wheel X Y NOTCHES [ACROSS]"},
        {"1 wheel 10 20 1001\n", "a wheel turns -1000 to 1000 notches, got '1001'"},
        {"1 wheel 10 20 1 x\n", "got 'x'"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptEvent> ev;
        std::string err;
        EXPECT_FALSE(ParseInputScript(c.text, "test.input", ev, &err)) << c.text;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
    }
}

TEST_F(InputKeys, NamesRoundTrip) {
    // Letter keys have the character code of the lower-case letter, so "O" gives 111, the code of
    // "o".
    EXPECT_EQ(static_cast<int>(Input::KeyFromName("h")), 104);
    EXPECT_EQ(static_cast<int>(Input::KeyFromName("O")), 111);
    for (const char* n : {"a", "z", "0", "space", "left", "right", "up", "down", "lshift", "f1", "f12", "escape", ",", "kp_5",
                          "pad_a", "pad_start", "pad_left", "stick_right", "stick_down"})
        EXPECT_EQ(Input::KeyName(Input::KeyFromName(n)), n);
    // Names are read in either case but written back in lower case.
    EXPECT_EQ(Input::KeyName(Input::KeyFromName("F10")), "f10");
    EXPECT_EQ(Input::KeyName(Input::KeyFromName("Stick_Right")), "stick_right");
    for (const char* n : {"f13", "", "f0", "f01", "f+1", "f1x", "kp_x", "kp5", "spacebar", "a_name_longer_than_any_key_name"})
        EXPECT_EQ(Input::KeyFromName(n), KeyCode::None) << n;
}

TEST_F(InputKeys, AGamepadStickDrivesBoundActionsWithoutFlicker) {
    InputProbe* p = MakeProbe();
    auto* b = p->gameObject()->GetComponent<InputBindings>();
    // Appended after MakeProbe enabled the component and without enabling it again, so the test
    // relies on later bindings taking effect.
    b->bindings.push_back({"stick_left", "walk"});
    b->bindings.push_back({"pad_a", "jump"});
    InputSystem& in = InputSystem::Get();
    struct Step { float x; bool walking; };
    // Pressed past half way, held while it wobbles down to a quarter, released inside it.
    for (Step s : {Step{-0.3f, false}, Step{-0.6f, true}, Step{-0.45f, true}, Step{-0.3f, true}, Step{-0.2f, false},
                   Step{0.9f, false}}) {
        // The order of steps matters: -0.3 appears twice, not walking on the way out but still
        // walking on the way back.
        in.StickAxis(KeyCode::StickLeft, KeyCode::StickRight, s.x);
        Frames(1);
        EXPECT_EQ(Input::GetButton("walk"), s.walking) << s.x;
    }
    // The last step left the axis at 0.9, so the opposite key is down while "walk", not bound to
    // it, stays off.
    EXPECT_TRUE(Input::GetKey(KeyCode::StickRight));
    in.QueueKey(KeyCode::PadA, true);
    // Exactly one frame, because the down edge is gone on the next.
    Frames(1);
    EXPECT_TRUE(Input::GetButtonDown("jump")) << "a pad button is a key like any other";
}
