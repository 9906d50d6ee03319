// Several pads at once: each pad's buttons are its own (a key of "any pad" follows them all), an
// input line names its pad, a recording names the pad of every pad line from pad 1 on, and a line
// naming a device it cannot have is refused with its file and line.
#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "platform/input.h"
#include "support/support.h"

namespace rb::test {
namespace {

using Pads = World;

TEST_F(Pads, EachPadHoldsItsOwnButtonsAndAnyPadFollowsThemAll) {
    InputSystem& in = InputSystem::Get();
    in.QueueKey(KeyCode::PadA, true, 1);
    Frames(1);
    EXPECT_TRUE(Input::GetPadKeyDown(1, KeyCode::PadA));
    EXPECT_TRUE(Input::GetPadKey(1, KeyCode::PadA));
    EXPECT_FALSE(Input::GetPadKey(0, KeyCode::PadA));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::PadA));  // a one-player screen takes any pad
    // Pad 0 presses the same button, pad 1 lets go: "any pad" stays held without a second down or an up.
    in.QueueKey(KeyCode::PadA, true, 0);
    in.QueueKey(KeyCode::PadA, false, 1);
    Frames(1);
    EXPECT_TRUE(Input::GetPadKeyUp(1, KeyCode::PadA));
    EXPECT_TRUE(Input::GetPadKeyDown(0, KeyCode::PadA));
    EXPECT_TRUE(Input::GetKey(KeyCode::PadA));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::PadA));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::PadA));
    in.QueueKey(KeyCode::PadA, false, 0);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::PadA));
    EXPECT_FALSE(Input::GetKey(KeyCode::PadA));
    // The stick of one pad presses that pad's stick keys only.
    in.StickAxis(KeyCode::StickLeft, KeyCode::StickRight, -0.9f, 2);
    Frames(1);
    EXPECT_TRUE(Input::GetPadKey(2, KeyCode::StickLeft));
    EXPECT_FALSE(Input::GetPadKey(1, KeyCode::StickLeft));
    // A keyboard key belongs to no pad.
    in.QueueKey(KeyCode::A, true, 3);
    Frames(1);
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::GetPadKey(3, KeyCode::A));
}

TEST_F(Pads, ALineNamesItsPadAndARecordingNamesItBack) {
    TempDir dir;
    std::string error;
    const std::string script =
        "frame 2 pad 1 key down pad_x\n"
        "frame 2 key down pad_a\n"          // no device: pad 0, as scripts always meant
        "frame 3 keyboard key down a\n"
        "frame 4 pad 1 key up pad_x\n"
        "0.1 pad 3 key tap stick_left\n";
    ASSERT_TRUE(InputSystem::Get().LoadScript(script, "pads.input", &error)) << error;
    ASSERT_TRUE(InputSystem::Get().StartRecording(dir / "again.input", "", &error)) << error;
    std::vector<std::string> seen;
    for (int f = 1; f <= 10; ++f) {
        Frames(1);
        for (int pad = 0; pad < 4; ++pad)
            for (KeyCode k : {KeyCode::PadA, KeyCode::PadX, KeyCode::StickLeft})
                if (Input::GetPadKeyDown(pad, k)) seen.push_back(std::to_string(f) + " pad " + std::to_string(pad) + " " + Input::KeyName(k));
        if (Input::GetKeyDown(KeyCode::A)) seen.push_back(std::to_string(f) + " a");
    }
    ASSERT_TRUE(InputSystem::Get().StopRecording(&error)) << error;
    EXPECT_EQ(seen, (std::vector<std::string>{"2 pad 0 pad_a", "2 pad 1 pad_x", "3 a", "6 pad 3 stick_left"}));
    const std::string recorded = ReadFile(dir / "again.input");
    EXPECT_NE(recorded.find("frame 2 pad 1 key down pad_x\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("frame 2 key down pad_a\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("frame 6 pad 3 key down stick_left\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("frame 6 pad 3 key up stick_left\n"), std::string::npos) << recorded;
}

TEST_F(Pads, ALineNamingADeviceItCannotHaveIsRefused) {
    struct Case {
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        {"1 pad 1 key down a", "a pad has only pad_ and stick_ keys"},
        {"1 keyboard key down pad_a", "the keyboard has no key 'pad_a'"},
        {"1 pad 8 key down pad_a", "a pad is named by its number, 0 to 7"},
        {"1 pad x key down pad_a", "a pad is named by its number"},
        {"1 pad", "a pad is named by its number"},
        {"1 pad 1 tap 10 10", "names the device of a key line only"},
        {"frame 3 keyboard button Play", "names the device of a key line only"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(ParseInputScript(std::string("0 key tap a\n") + c.line + "\n", "bad.input", events, &error)) << c.line;
        EXPECT_NE(error.find("bad.input:2: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.line << " -> " << error;
    }
}

}  // namespace
}  // namespace rb::test
