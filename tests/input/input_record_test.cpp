// Recording the input as a script and replaying it: the replay delivers every touch, key and pad
// event in the frame and at the very position the recorded run took it, whenever it was queued; the
// file holds whole lines after every frame; faults of the file are said, and events a script cannot
// say are marked. Also the script's frame-timed lines and positioned touch ups, and the mouse wheel
// (turned where the pointer is, which scrolls the list under it).
#include <cmath>
#include <cstring>

#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "platform/core.h"
#include "platform/input.h"
#include "platform/render.h"
#include "support/support.h"

namespace rb::test {
namespace {

// Every key the tests press, pad buttons and the stick's included.
constexpr KeyCode kWatched[] = {KeyCode::Space, KeyCode::A, KeyCode::J, KeyCode::PadA, KeyCode::StickLeft, KeyCode::StickRight,
                                static_cast<KeyCode>('#'), KeyCode::F5};

std::string Bits(float v) {
    std::uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return std::to_string(u);
}

// Writes down, frame by frame, everything the input step delivered: keys that went down, were
// held or went up, and every touch with its phase and the exact bits of its position and motion.
class InputLog : public Component {
    RB_TYPE(InputLog)
public:
    std::vector<std::string> lines;
    // Queued from inside the frame, after its input step, as the pilot of a game would.
    std::vector<std::pair<long, Vector2>> touchInUpdate;
    void Update() override {
        const long f = Time::frameCount();
        for (KeyCode k : kWatched) {
            if (Input::GetKeyDown(k)) lines.push_back(std::to_string(f) + " down " + Input::KeyName(k));
            if (Input::GetKeyUp(k)) lines.push_back(std::to_string(f) + " up " + Input::KeyName(k));
            if (Input::GetKey(k)) lines.push_back(std::to_string(f) + " held " + Input::KeyName(k));
        }
        for (const Touch& t : Input::touches())
            lines.push_back(std::to_string(f) + " touch " + std::to_string(t.fingerId) + " phase " +
                            std::to_string(static_cast<int>(t.phase)) + " at " + Bits(t.position.x) + "," + Bits(t.position.y) +
                            " moved " + Bits(t.deltaPosition.x) + "," + Bits(t.deltaPosition.y));
        if (const Vector2 w = Input::mouseScrollDelta(); w.x != 0 || w.y != 0)
            lines.push_back(std::to_string(f) + " wheel " + Bits(w.x) + "," + Bits(w.y) + " at " + Bits(Input::mousePosition().x) +
                            "," + Bits(Input::mousePosition().y));
        for (auto& [frame, at] : touchInUpdate)
            if (frame == f) InputSystem::Get().QueueTouch(7, TouchPhase::Began, at);
    }
};
RB_REFLECT(InputLog, Component) {}

InputLog* MakeLog() { return GameObject::Create("InputLog")->AddComponent<InputLog>(); }

using Recording = World;
using FramedScript = World;

// A run of 40 frames whose input arrives every which way: between frames and inside one, several
// changes of one key or touch in a frame (the queue holds the rest back), positions no whole pixel
// or short decimal gives, a touch lifted away from where it last moved, pad buttons and the stick,
// and a script of its own being replayed.
void PlayTheRun(InputLog* log) {
    InputSystem& in = InputSystem::Get();
    std::string error;
    ASSERT_TRUE(in.LoadScript("0.05 key tap j\n0.1 tap 12.25 700.5\n0.15 wheel 50% 25% -1 2\n", "own.input", &error)) << error;
    log->touchInUpdate = {{6, {640.333f, 0.1f}}};
    const float h = static_cast<float>(Screen::height());
    for (int frame = 1; frame <= 40; ++frame) {
        switch (frame) {
            case 2:
                in.QueueKey(KeyCode::Space, true);
                in.QueueKey(KeyCode::Space, false);  // seen up a frame later
                in.QueueKey(KeyCode::Space, true);   // and down again the frame after
                in.QueueTouch(0, TouchPhase::Began, {100.1f, h - 0.001f});
                break;
            case 3:
                in.QueueTouch(0, TouchPhase::Moved, {150.7f, 300.3f});
                in.QueueTouch(0, TouchPhase::Moved, {151.9f, 3e-5f});  // two moves in one frame: one delta
                in.QueueKey(KeyCode::PadA, true);
                in.StickAxis(KeyCode::StickLeft, KeyCode::StickRight, -0.9f);
                break;
            case 5:
                in.QueueTouch(0, TouchPhase::Ended, {1279.99f, 359.5f});  // away from its last move
                in.QueueTouch(0, TouchPhase::Began, {3, 4});              // a new press waits a frame
                in.QueueKey(static_cast<KeyCode>('#'), true);
                in.QueueKey(KeyCode::F5, true);
                in.QueueWheel({400.3f, 0.2f}, {0, 3});  // two turns in a frame add up
                in.QueueWheel({400.3f, 0.2f}, {0, -1});
                break;
            case 9:
                in.StickAxis(KeyCode::StickLeft, KeyCode::StickRight, 0.8f);  // left lets go, right presses
                in.QueueKey(KeyCode::PadA, false);
                in.QueueTouch(99, TouchPhase::Began, {0.5f, 0.5f});
                break;
            case 12:
                in.QueueTouch(0, TouchPhase::Ended, {3, 4});
                in.QueueTouch(7, TouchPhase::Ended, {640.333f, 0.1f});
                in.QueueTouch(99, TouchPhase::Ended, {0.5f, 0.5f});
                in.QueueKey(KeyCode::Space, false);
                break;
            default: break;
        }
        Runtime::Get().Frame(1.0 / 60.0);
    }
}

TEST_F(Recording, AReplayDeliversTheSameEventsInTheSameFramesBitForBit) {
    TempDir dir;
    const std::string file = dir / "run.input";
    std::string error;
    ASSERT_TRUE(InputSystem::Get().StartRecording(file, "# a test run\n", &error)) << error;
    InputLog* recorded = MakeLog();
    PlayTheRun(recorded);
    ASSERT_TRUE(InputSystem::Get().StopRecording(&error)) << error;
    const std::vector<std::string> expected = recorded->lines;
    ASSERT_GT(expected.size(), 40u);
    EXPECT_TRUE(log->warnings.empty()) << log->warnings.front();

    Runtime::Get().Reset();
    const std::string script = ReadFile(file);
    EXPECT_EQ(script.rfind("# a test run\nframe 2 key down space\n", 0), 0u) << script;
    EXPECT_NE(script.find("frame 5 wheel 400.3 719.8 3\nframe 5 wheel 400.3 719.8 -1\n"), std::string::npos) << script;
    EXPECT_NE(script.find(" wheel 640 180 -1 2\n"), std::string::npos) << script;
    ASSERT_TRUE(InputSystem::Get().LoadScript(script, file, &error)) << error;
    // Recording the replay as well: it must say the same again, line for line.
    ASSERT_TRUE(InputSystem::Get().StartRecording(dir / "again.input", "# a test run\n", &error)) << error;
    InputLog* replayed = MakeLog();
    Frames(40);
    ASSERT_TRUE(InputSystem::Get().StopRecording(&error)) << error;
    EXPECT_EQ(replayed->lines, expected);
    EXPECT_EQ(ReadFile(dir / "again.input"), script);
}

TEST_F(Recording, TheFileHoldsWholeLinesAfterEveryFrame) {
    TempDir dir;
    const std::string file = dir / "run.input";
    std::string error;
    ASSERT_TRUE(InputSystem::Get().StartRecording(file, "", &error)) << error;
    // What a killed run leaves is what is on disk after its last frame: every event queued before
    // that frame's input step, in lines that parse.
    for (int frame = 1; frame <= 6; ++frame) {
        InputSystem::Get().QueueKey(frame % 2 ? KeyCode::A : KeyCode::J, true);
        InputSystem::Get().QueueTouch(frame, TouchPhase::Began, {static_cast<float>(frame) * 10.5f, 20});
        Frames(1);
        InputSystem::Get().QueueKey(KeyCode::Space, true);  // after the frame's input step: the next frame's
        const std::string text = ReadFile(file);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        std::vector<ScriptEvent> events;
        ASSERT_TRUE(ParseInputScript(text, file, events, &error)) << error;
        EXPECT_EQ(events.size(), static_cast<std::size_t>(3 * frame - 1)) << text;
        EXPECT_EQ(events.back().frame, frame);
    }
}

TEST_F(Recording, AFileThatCannotBeWrittenIsSaidAndTheGameGoesOn) {
    TempDir dir;
    WriteFile(dir / "plain", "x");
    fs::create_directories(dir / "folder");
    struct Case {
        std::string path, says;
    };
    const Case cases[] = {
        {dir / "folder", "it is a folder, not a file"},
        {dir / "missing/run.input", "there is no folder " + dir / "missing"},
        {dir / "plain/run.input", dir / "plain" + " is a file, not a folder"},
        {"/dev/full", "No space left on device"},  // the header does not fit
        {"", "no file name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputSystem::Get().StartRecording(c.path, "# header\n", &error)) << c.path;
        EXPECT_EQ(error, "cannot record the input to " + c.path + ": " + c.says);
        EXPECT_FALSE(InputSystem::Get().recording());
    }
    EXPECT_EQ(ReadFile(dir / "plain"), "x");

    // A disk that fills during the run: said once, the run's exit code is the fault's, and the
    // game still takes its input.
    std::string error;
    ASSERT_TRUE(InputSystem::Get().StartRecording("/dev/full", "", &error)) << error;
    InputSystem::Get().QueueKey(KeyCode::A, true);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    ASSERT_EQ(log->errors.size(), 1u);
    EXPECT_EQ(log->errors[0], "cannot record the input to /dev/full: No space left on device; the recording stops here");
    EXPECT_EQ(Runtime::Get().exitCode, 2);
    EXPECT_FALSE(InputSystem::Get().recording());
    InputSystem::Get().QueueKey(KeyCode::J, true);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::J));
    EXPECT_EQ(log->errors.size(), 1u);
}

TEST_F(Recording, EventsAScriptCannotSayAreMarkedInTheFile) {
    TempDir dir;
    const std::string file = dir / "run.input";
    std::string error;
    ASSERT_TRUE(InputSystem::Get().StartRecording(file, "", &error)) << error;
    InputSystem::Get().QueueKey(static_cast<KeyCode>('A'), true);  // no name: names are read in lower case
    InputSystem::Get().QueueTouch(100, TouchPhase::Began, {1, 1});
    InputSystem::Get().QueueTouch(3, TouchPhase::Canceled, {1, 1});
    InputSystem::Get().QueueTouch(5, TouchPhase::Moved, {std::nanf(""), 1});
    // Closer to the bottom edge than 2^-16 pixels, no position from the top brings it back exactly.
    InputSystem::Get().QueueTouch(4, TouchPhase::Began, {1, 1e-7f});
    InputSystem::Get().QueueKey(KeyCode::Space, true);
    Frames(1);
    const std::string text = ReadFile(file);
    EXPECT_EQ(text,
              "# frame 1 key code 65 has no name in a script; left out\n"
              "# frame 1 touch 100 has an id a script cannot say; left out\n"
              "# frame 1 touch 3 is in a phase a script cannot say; left out\n"
              "# frame 1 touch 5 is at a position a script cannot say; left out\n"
              "frame 1 touch down 4 1 719.99999990000003\n"
              "# frame 1 touch down 4 1 719.99999990000003 is the nearest position a script can say, not the exact one\n"
              "frame 1 key down space\n");
    ASSERT_EQ(log->warnings.size(), 1u) << "said once a recording";
    EXPECT_NE(log->warnings[0].find(file + ": frame 1 key code 65 has no name"), std::string::npos) << log->warnings[0];
}

// ---------------------------------------------------------------------------------------------
// Frame-timed lines and positioned touch ups
// ---------------------------------------------------------------------------------------------

TEST_F(FramedScript, AFrameLineRunsInItsFrameHoweverLongTheFramesLast) {
    InputLog* p = MakeLog();
    std::string error;
    ASSERT_TRUE(InputSystem::Get().LoadScript("0.25 key tap space\n"
                                              "frame 3 key down a   # while the timed line waits for its second\n"
                                              "frame 4 touch down 5 10 20\n"
                                              "frame 6 touch up 5 30.5 40\n"
                                              "frame 6 key up a\n",
                                              "f.input", &error))
        << error;
    Frames(8, 0.1);  // frames of a tenth of a second: time 0.25 is frame 3
    const float h = static_cast<float>(Screen::height());
    const std::vector<std::string> expected = {
        "3 down space", "3 held space", "3 down a", "3 held a", "4 up space", "4 held a",
        "4 touch 5 phase 0 at " + Bits(10) + "," + Bits(h - 20) + " moved " + Bits(0) + "," + Bits(0),
        "5 held a", "5 touch 5 phase 2 at " + Bits(10) + "," + Bits(h - 20) + " moved " + Bits(0) + "," + Bits(0),
        "6 up a", "6 touch 5 phase 3 at " + Bits(30.5f) + "," + Bits(h - 40) + " moved " + Bits(20.5f) + "," + Bits(-20),
    };
    EXPECT_EQ(p->lines, expected);
}

TEST_F(FramedScript, LinesComeOutFramedFirstThenTimedAndFaultsAreSaid) {
    std::vector<ScriptEvent> ev;
    std::string error;
    ASSERT_TRUE(ParseInputScript("1 key tap a\nframe 9 key down b\nframe 2 key tap hash\n0.5 touch up 4 1 2\n", "t", ev, &error)) << error;
    ASSERT_EQ(ev.size(), 6u);
    const std::pair<long, double> order[] = {{2, 0}, {2, 0}, {9, 0}, {0, 0.5}, {0, 1}, {0, 1}};
    for (std::size_t i = 0; i < ev.size(); ++i) {
        EXPECT_EQ(ev[i].frame, order[i].first) << i;
        EXPECT_EQ(ev[i].time, order[i].second) << i;
    }
    EXPECT_EQ(ev[0].key, static_cast<KeyCode>('#'));
    EXPECT_TRUE(ev[3].positioned);
    EXPECT_EQ(Input::KeyName(static_cast<KeyCode>('#')), "hash");
    ASSERT_TRUE(ParseInputScript("frame 2147483647 key tap a\n", "t", ev, &error)) << error;
    EXPECT_EQ(ev[0].frame, 2147483647);

    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"frame 0 key tap a\n", "t:1: a frame is a whole number from 1 (the run's first frame) to 2147483647, got '0'"},
        {"frame 2.5 key tap a\n", "got '2.5'"},
        {"frame -3 key tap a\n", "got '-3'"},
        {"frame 2147483648 key tap a\n", "got '2147483648'"},
        {"frame\n", "got ''"},
        {"frame 4\n", "t:1: a command follows the time"},
        {"frames 4 key tap a\n", "or with frame N, got 'frames'"},
        {"frame 4 key hold a 1\n", "a line timed by frame takes no duration: give the release its own frame line"},
        {"frame 4 button hold Play 1\n", "takes no duration"},
        {"frame 4 drag 0 0 9 9 1\n", "give each move its own frame line"},
        {"1 touch up 4 10\n", "touch up ID [X Y]"},
        {"1 touch up 4 10 x\n", "a position is two numbers"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseInputScript(c.text, "t", ev, &error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " said " << error;
    }
}

}  // namespace
}  // namespace rb::test
