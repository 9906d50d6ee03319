// The order of one frame, what callbacks may do, activation and destruction.
#include "support/support.h"

namespace rb {

namespace {
// The callbacks below write event names into one shared trace, and the tests compare that trace
// with an expected sequence or count its entries. Both switches outlive a single test, so each
// test that turns them on turns them off again. Otherwise the callbacks of later tests would be
// logged too.
bool recording = false;        // components log their callbacks
bool recordingSystems = false; // the stand-in facilities log too
void Log(const std::string& s) {
    if (recording) test::Trace().push_back(s);
}
// Needs both switches, so a test that sets only recording gets component events without "simulate"
// or "render" between them.
void SystemLog(const std::string& s) {
    if (recording && recordingSystems) test::Trace().push_back(s);
}

// Stands in for the physics, input and drawing facilities: it marks where they run in the frame.
class RecordingSystem final : public EngineSystem {
public:
    // The frame order test drops this exact name from the runtime's list before comparing it with
    // its table, so a rename here must be made there too.
    const char* Name() const override { return "recording"; }
    void Simulate(float) override { SystemLog("simulate"); }
    void PollInput() override { SystemLog("input"); }
    void AfterLateUpdate() override { SystemLog("afterLate"); }
    void Render() override { SystemLog("render"); }
};
RecordingSystem recordingSystem;
// The comma expression turns the registration into an initializer, so it happens during static
// initialization. The system object has to stay defined above this line, because objects in one
// file are initialized in order of definition.
const bool registered = (RegisterSystem(&recordingSystem, FrameSlot::Physics), true);
}  // namespace

class Recorder : public Component {
    RB_TYPE(Recorder)
public:
    bool destroyInLateUpdate = false;
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    // Queues one piece of work for each kind of wait. Start runs ahead of the fixed step in an
    // object's first frame, so the step routine can already resume in that same frame.
    void Start() override {
        Log("Start");
        StartRoutine(AfterStep(), "step");
        StartRoutine(AfterFrame(), "frame");
        StartRoutine(AtEnd(), "end");
        // The operation is found by its text name, which must match the entry in the RB_REFLECT
        // table below.
        Invoke("Op", 0);
    }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override {
        Log("LateUpdate");
        if (destroyInLateUpdate) Destroy(gameObject());
    }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void Op() { Log("invoke"); }
    Routine AfterStep() { co_await NextFixedStep(); Log("routine:step"); }
    Routine AfterFrame() { co_await NextFrame(); Log("routine:frame"); }
    Routine AtEnd() { co_await EndOfFrame(); Log("routine:end"); }
};
RB_REFLECT(Recorder, Component) { t.Op("Op", &Recorder::Op); }

using test::Trace;
using Lifecycle = test::World;

TEST_F(Lifecycle, OneFrameRunsEveryCallbackInItsPlace) {
    // Switched on before the object exists, because Awake and OnEnable are logged from within
    // AddComponent.
    recording = recordingSystems = true;
    auto* r = GameObject::Create("r")->AddComponent<Recorder>();
    r->destroyInLateUpdate = true;
    Frames(1);
    recording = recordingSystems = false;
    std::vector<std::string> expected{
        "Awake", "OnEnable",                                   // on creation
        "Start", "FixedUpdate", "simulate", "routine:step",    // 1. a fixed step; contacts come in simulate
        "input",                                               // 2. input events
        "Update", "routine:frame", "invoke",                   // 3. Update, routines, scheduled calls
        "LateUpdate", "afterLate",                             // 4. LateUpdate
        "OnDisable", "OnDestroy", "render", "routine:end"};    // 5. destruction, drawing, end of frame
    // The routine waiting for the end of the frame belonged to the destroyed component: it never resumes.
    expected.pop_back();
    EXPECT_EQ(Trace(), expected);
}

// The steps come from scaled time added up across frames. Two frames of 1/60 s at scale 0.5 give
// 1/60 s, which is two steps of 1/120 or one of 1/60. Two frames of 1/120 s make one step of 1/60
// only because the first frame's remainder is carried over. Scale 0 gives no steps at all.
TEST_F(Lifecycle, FixedStepsPerFrameFollowTheAccumulator) {
    struct Case { double frame; float scale; float step; int steps; };
    // Two frames each; the step count is over both.
    for (Case c : {Case{1 / 60.0, 1, 1 / 60.f, 2}, Case{1 / 30.0, 1, 1 / 60.f, 4}, Case{1 / 60.0, 0, 1 / 60.f, 0},
                   Case{1 / 60.0, 0.5f, 1 / 120.f, 2}, Case{1 / 60.0, 0.5f, 1 / 60.f, 1}, Case{1 / 120.0, 1, 1 / 60.f, 1}}) {
        Runtime::Get().Reset();
        Trace().clear();
        Time::SetTimeScale(c.scale);
        Time::SetFixedDeltaTime(c.step);
        recording = recordingSystems = true;
        Frames(2, c.frame);
        recording = recordingSystems = false;
        EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "simulate"), c.steps)
            << "frame " << c.frame << " scale " << c.scale << " step " << c.step;
    }
}

TEST_F(Lifecycle, AwakeWaitsForActivationAndDeactivationStopsRoutines) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", parent->transform());
    recording = true;
    child->AddComponent<Recorder>();
    EXPECT_TRUE(Trace().empty()) << "nothing runs under an inactive parent";
    parent->SetActive(true);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Awake", "OnEnable"}));
    Trace().clear();
    Frames(1);  // Start starts the routines
    // Drops the entries of the first frame, including those of the routines from Start, which have
    // all finished by now.
    Trace().clear();
    auto* r = child->GetComponent<Recorder>();
    // The lambda object dies at the end of this statement while its coroutine lives on, so it must
    // not capture anything.
    r->StartRoutine([]() -> Routine { co_await NextFrame(); Log("late routine"); }(), "late");
    parent->SetActive(false);
    // OnDisable is logged from within SetActive, before another frame runs.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag is untouched; only the parent's state makes it inactive in the
    // hierarchy.
    EXPECT_TRUE(child->activeSelf());
    Frames(2);
    recording = false;
    EXPECT_EQ(Trace(), (std::vector<std::string>{"OnDisable"})) << "no callbacks or routines while inactive";
}

TEST_F(Lifecycle, DisabledComponentSkipsFramesButKeepsRoutines) {
    auto* r = GameObject::Create("r")->AddComponent<Recorder>();
    Frames(1);
    int resumed = 0;
    // The counter's address goes in as a parameter, which the coroutine frame keeps. A capture
    // would be lost with the temporary lambda.
    r->StartRoutine([](int* n) -> Routine { for (;;) { co_await NextFrame(); ++*n; } }(&resumed));
    recording = true;
    r->SetEnabled(false);
    Frames(2);
    recording = false;
    EXPECT_EQ(Trace(), (std::vector<std::string>{"OnDisable"}));
    EXPECT_EQ(resumed, 2);
}

// What a callback may do: destroy its own object, others, and instantiate.
class Spawner : public Component {
    RB_TYPE(Spawner)
public:
    Ref<GameObject> victim;
    int updates = 0;  // not in the table: a copy starts at 0
    // Shared by all spawners, so each copy that spawns in turn overwrites it.
    static inline Ref<GameObject> lastCopy;
    // Acts on the first update only. The victim is destroyed before the copy is made, so the
    // copy's reference is already false. The object copies itself before it is marked destroyed.
    void Update() override {
        if (++updates != 1) return;
        if (victim) Destroy(victim.get());
        lastCopy = Instantiate(gameObject());
        Destroy(gameObject());
        // A Ref turns false as soon as its object is marked, yet the object's memory is still
        // usable until the callback returns.
        Log(Ref<GameObject>(gameObject()) ? "self alive" : "self gone");
    }
    void LateUpdate() override { Log("LateUpdate " + gameObject()->name); }
};
RB_REFLECT(Spawner, Component) { t.Field("victim", &Spawner::victim); }

TEST_F(Lifecycle, CallbacksMayDestroyAndInstantiate) {
    GameObject* victim = GameObject::Create("victim");
    auto* s = GameObject::Create("spawner")->AddComponent<Spawner>();
    s->victim = victim;
    Ref<GameObject> victimRef = victim;
    recording = true;
    Frames(1);
    recording = false;
    EXPECT_FALSE(victimRef);
    // Marked objects get no further callbacks; the copy woke at once but starts next frame.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"self gone"}));
    ASSERT_TRUE(Spawner::lastCopy);
    auto spawners = FindObjectsOfType<Spawner>();
    ASSERT_EQ(spawners.size(), 1u) << "the original is gone, its copy lives";
    EXPECT_EQ(spawners[0]->gameObject(), Spawner::lastCopy.get());
    EXPECT_EQ(spawners[0]->updates, 0);
    EXPECT_FALSE(spawners[0]->victim) << "a reference to a destroyed object stays false in the copy";
    Frames(1);
    EXPECT_EQ(FindObjectsOfType<Spawner>().size(), 1u) << "the copy copied and destroyed itself in turn";
}

// Thirty frames would land on 0.5 s itself, where rounding could decide the result, so the checks
// sit at 29 and 31 frames.
TEST_F(Lifecycle, DestroyLaterFiresWhenDue) {
    GameObject* go = GameObject::Create("later");
    Ref<GameObject> ref = go;
    Destroy(go, 0.5f);
    Frames(29);  // 0.483 s
    EXPECT_TRUE(ref);
    Frames(2);  // 0.517 s
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingAParentTakesTheChildrenAndTheirRefs) {
    GameObject* p = GameObject::Create("p");
    GameObject* c = GameObject::Create("c", p->transform());
    auto* rec = c->AddComponent<Recorder>();
    Ref<Recorder> recRef = rec;
    Ref<Transform> tRef = c->transform();
    // Recording begins after the component has woken, and the object is destroyed before its first
    // frame, so neither Awake nor Start is in the trace.
    recording = true;
    Destroy(p);
    EXPECT_FALSE(recRef);
    EXPECT_FALSE(tRef);
    Frames(1);
    recording = false;
    EXPECT_EQ(Trace(), (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    // Inactive objects are included in the search, so a component that was merely switched off
    // would be found here.
    EXPECT_TRUE(FindObjectsOfType<Recorder>(true).empty());
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsItsObject) {
    GameObject* go = GameObject::Create("go");
    auto* rec = go->AddComponent<Recorder>();
    Destroy(rec);
    // The look-up stops finding the component at once, while the component list is checked only
    // after a frame has run.
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    Frames(1);
    EXPECT_TRUE(Ref<GameObject>(go));
    EXPECT_EQ(go->components().size(), 1u);  // the transform
}

// The call is made after frame 1 with a delay of 0.25 s, or 15 frames, so it is due in frame 16.
// Fourteen more frames reach frame 15 with no call, and two more reach frame 17 with exactly one.
TEST_F(Lifecycle, InvokeRunsANamedOperationOnceAfterItsDelay) {
    recording = true;
    auto* r = GameObject::Create("r")->AddComponent<Recorder>();
    Trace().clear();
    Frames(1);  // Start schedules Op at once and starts routines
    r->Invoke("Op", 0.25f);
    EXPECT_TRUE(r->IsInvoking("Op"));
    // Removes the "invoke" entry that came from the zero-delay call in Start, which would spoil
    // the counts.
    Trace().clear();
    Frames(14);  // 0.25 s later is frame 16 of the run
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "invoke"), 0);
    Frames(2);
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "invoke"), 1);
    r->Invoke("Op", 1);
    r->CancelInvoke("Op");
    // Seventy frames are about 1.17 s, past the cancelled call's delay of 1 s. The trace is not
    // cleared, so the count must remain 1.
    Frames(70);
    recording = false;
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "invoke"), 1);
}

}  // namespace rb

namespace rb {

// Loads a scene from its own Update: the whole old scene (itself included) goes mid-walk.
class SceneSwitcher : public Component {
    RB_TYPE(SceneSwitcher)
public:
    void Update() override { SceneManager::LoadScene("Next"); }
};
RB_REFLECT(SceneSwitcher, Component) {}

TEST_F(Lifecycle, LoadingASceneFromUpdateFreesTheOldOneSafely) {
    // The file name must match the scene name SceneSwitcher loads, and the component is named by
    // its reflected type.
    WriteAsset("scenes/Next.json", R"({ "objects": [ { "name": "fresh", "components": [ { "type": "Recorder" } ] } ] })");
    // Fillers are created on both sides of the switcher, so the scene changes with components both
    // before and after it in creation order.
    for (int i = 0; i < 100; ++i) GameObject::Create("filler")->AddComponent<Recorder>();
    GameObject::Create("switcher")->AddComponent<SceneSwitcher>();
    for (int i = 0; i < 100; ++i) GameObject::Create("late")->AddComponent<Recorder>();
    Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Next");
    // The one Recorder left is the new scene's; all 200 fillers are gone.
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_TRUE(FindObjectsOfType<SceneSwitcher>().empty());
}

}  // namespace rb
