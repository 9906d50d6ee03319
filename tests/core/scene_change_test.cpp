// Scene loads asked from inside the frame: any callback may ask, the caller runs to its end on the
// old scene, and the new scene is open once the frame's scene change point has passed.
#include "support/scenes.h"
#include "support/support.h"

#include "engine/input/input_system.h"
#include "platform/core.h"
#include "platform/gui.h"
#include "platform/physics.h"
#include "platform/widgets.h"

namespace rb {

enum class AskFrom { Awake, FixedUpdate, Contact, Click, Update, Routine, Invoke, LateUpdate, OnDestroy, Gui };
// The names must follow the order of the enumerators. Scene text sets `from` by name, as the Awake
// case below does.
RB_ENUM_NAMES(AskFrom, "Awake", "FixedUpdate", "Contact", "Click", "Update", "Routine", "Invoke", "LateUpdate",
              "OnDestroy", "Gui")

// Asks once for `scene` from the callback `from` names, then goes on using itself and its scene.
class SceneAsker : public Component {
    RB_TYPE(SceneAsker)
public:
    AskFrom from = AskFrom::Update;
    std::string scene = "Next";
    // Static, so a test can still read it after the asker is gone with its scene; -1 means that
    // nobody has asked yet.
    static inline long askedInFrame = -1;

    void Awake() override {
        // `from` must hold its value before Awake runs. Scene text provides that; a value assigned
        // after AddComponent comes too late.
        if (from == AskFrom::Awake) Ask();
    }
    void Start() override {
        if (from == AskFrom::Routine) StartRoutine(AskSoon(), "AskSoon");
        // The method is found by name, which works because the reflection block below registers
        // "Ask" as an operation.
        if (from == AskFrom::Invoke) Invoke("Ask", 0.1f);
    }
    void FixedUpdate() override {
        if (from == AskFrom::FixedUpdate) Ask();
    }
    void OnCollisionEnter(const Collision&) override {
        if (from == AskFrom::Contact) Ask();
    }
    void Update() override {
        if (from == AskFrom::Update) Ask();
        // Destroys itself from the third frame on, so that OnDestroy, and with it the request,
        // happens inside a frame.
        if (from == AskFrom::OnDestroy && Time::frameCount() >= 3) Destroy(gameObject());
    }
    void LateUpdate() override {
        if (from == AskFrom::LateUpdate) Ask();
    }
    void OnDestroy() override {
        if (from == AskFrom::OnDestroy) Ask();
    }
    void OnGUI(Gui& g) override {
        // The rectangle spans x 100 to 300 and y 100 to 180, so the scripted tap at 150, 120 falls
        // on it.
        if (from == AskFrom::Gui && g.Button({100, 100, 200, 80}, "Go")) Ask();
    }

    // Callbacks such as Update come every frame, so asked_ keeps each asker to one request. The
    // rest of the method uses the object and the active scene after the request, which must both
    // still be the old ones.
    void Ask() {
        if (asked_) return;
        asked_ = true;
        askedInFrame = Time::frameCount();
        // The result tells whether the request was accepted. A scene file with a fault gives
        // false, and the trace then says "refused".
        bool opened = SceneManager::LoadScene(scene);
        // Under the sanitizers, a caller freed by its own request fails on these lines.
        gameObject()->name += " (asked)";
        transform()->Translate({0, 1, 0});
        // Leaves a line such as "asked in Old by Asker (asked)": the scene name is read after the
        // request, so it shows that the old scene is still active.
        test::Trace().push_back(std::string(opened ? "asked" : "refused") + " in " + SceneManager::GetActiveScene().name +
                                " by " + gameObject()->name);
    }

    Routine AskSoon() {
        co_await NextFrame();
        Ask();
        test::Trace().push_back("routine went on");
        // The scene has changed before this wait can end, so the routine is destroyed with its
        // owner and the line after it must stay out of the trace.
        co_await NextFrame();
        test::Trace().push_back("routine outlived its scene");
    }

private:
    bool asked_ = false;
};
RB_REFLECT(SceneAsker, Component) {
    t.Field("from", &SceneAsker::from);
    t.Field("scene", &SceneAsker::scene);
    t.Op("Ask", &SceneAsker::Ask);
}

// A later component of the old scene: its LateUpdate shows the old scene ran its frame to the end.
class SceneWitness : public Component {
    RB_TYPE(SceneWitness)
public:
    // Writes the frame number, so a test can tell in which frame the old scene ran last.
    void LateUpdate() override { test::Trace().push_back("witness late " + std::to_string(Time::frameCount())); }
};
RB_REFLECT(SceneWitness, Component) {}

// The one component of the scenes loaded here; counts how often one woke.
class SceneMark : public Component {
    RB_TYPE(SceneMark)
public:
    std::string label;
    // Keeps the labels in waking order beyond the life of the scenes; a scene that was loaded but
    // never opened leaves no entry.
    static inline std::vector<std::string> woke;
    void Awake() override { woke.push_back(label); }
};
RB_REFLECT(SceneMark, Component) { t.Field("label", &SceneMark::label); }

}  // namespace rb

namespace rb::test {

namespace {

bool Traced(const std::string& line) { return std::find(Trace().begin(), Trace().end(), line) != Trace().end(); }

std::size_t Count(const std::vector<std::string>& list, const std::string& item) {
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), item));
}

}  // namespace

class SceneChangeWorld : public World {
protected:
    void SetUp() override {
        // Must come first: it creates the asset folder that the writes below go into.
        World::SetUp();
        // The static records keep their values from one test to the next, so each test clears
        // them.
        SceneAsker::askedInFrame = -1;
        SceneMark::woke.clear();
        for (const char* name : {"Old", "Next", "Third", "Big"}) WriteScene(name, 1);
        // The misspelt key makes this scene fail to load, for the tests of refused requests.
        WriteAsset("scenes/Broken.json", R"({ "objects": [ { "nmae": "typo" } ] })");
    }
    // A scene of `count` objects named after it, each with a SceneMark labelled with its name.
    void WriteScene(const std::string& name, int count) {
        std::string objects;
        // Each object but the first puts a comma before itself. WriteScene("Next", 1) writes one
        // object "Next-thing" with the label "Next".
        for (int i = 0; i < count; ++i)
            objects += std::string(i ? ", " : "") + R"({ "name": ")" + name + R"(-thing", "components": [ )" +
                       R"({ "type": "SceneMark", "label": ")" + name + R"(" } ] })";
        WriteAsset("scenes/" + name + ".json", "{ \"objects\": [" + objects + "] }");
    }
    // Sets the fields after AddComponent, so it suits the callbacks that run later, but not Awake.
    static SceneAsker* Asker(AskFrom from, const std::string& scene = "Next") {
        auto* a = GameObject::Create("Asker")->AddComponent<SceneAsker>();
        a->from = from;
        a->scene = scene;
        return a;
    }
    // Frames until a SceneAsker has asked; false after `limit` frames without.
    bool FramesUntilAsked(int limit = 120) {
        // Stops after the frame in which the request was made. If it was already made while a
        // scene opened, no frame runs at all.
        for (int i = 0; i < limit && SceneAsker::askedInFrame < 0; ++i) Frames(1);
        return SceneAsker::askedInFrame >= 0;
    }
};

// ---------------------------------------------------------------------------------------------
// Every kind of caller
// ---------------------------------------------------------------------------------------------

struct Caller {
    const char* name;
    AskFrom from;
    // 0 means that the new scene is open when the asking frame ends; 1 means that the old one
    // stays for one more frame.
    int framesAfter;  // frames after the asking one that the scene change waits for
};

// googletest finds this by argument type and prints the caller's name in messages instead of the
// raw bytes of the struct.
void PrintTo(const Caller& c, std::ostream* os) { *os << c.name; }

class SceneChangeFrom : public SceneChangeWorld, public ::testing::WithParamInterface<Caller> {};

TEST_P(SceneChangeFrom, OpensAfterTheFrameWithoutFreeingTheCaller) {
    const Caller c = GetParam();
    if (c.from == AskFrom::Awake) {
        // The old scene's own object asks while the scene opens (outside any frame).
        WriteAsset("scenes/Old.json", R"({ "objects": [
            { "name": "Old-thing", "components": [ { "type": "SceneMark", "label": "Old" } ] },
            { "name": "Asker", "components": [ { "type": "SceneAsker", "from": "Awake" } ] } ] })");
    }
    ASSERT_TRUE(SceneManager::LoadScene("Old"));
    ASSERT_EQ(SceneManager::GetActiveScene().name, "Old") << "outside frames a load opens at once";
    // A Ref, so that it turns false when the object goes with its scene. The other cases fill it
    // in below.
    Ref<GameObject> asker = c.from == AskFrom::Awake ? FindObjectOfType<SceneAsker>()->gameObject() : nullptr;
    switch (c.from) {
        case AskFrom::Contact: {
            GameObject* floor = GameObject::Create("Floor");
            floor->transform()->SetPosition({0, -0.5f, 0});
            floor->AddComponent<BoxCollider>()->size = {10, 1, 10};
            GameObject* ball = GameObject::Create("Asker");
            // The ball's lowest point is at 0.6 - 0.5 = 0.1 and the floor's top at 0, so the ball
            // starts clear of the floor and has to fall before contact begins.
            ball->transform()->SetPosition({0, 0.6f, 0});
            ball->AddComponent<SphereCollider>()->radius = 0.5f;
            ball->AddComponent<Rigidbody>();
            ball->AddComponent<SceneAsker>()->from = AskFrom::Contact;
            asker = ball;
            break;
        }
        case AskFrom::Click: {
            GameObject* ui = GameObject::Create("UI");
            ui->AddComponent<UIRoot>();
            GameObject* button = GameObject::Create("Go", ui->transform());
            auto* sprite = button->AddComponent<UISprite>();
            sprite->width = 200;
            sprite->height = 100;
            button->AddComponent<UIBoxCollider>();
            SceneAsker* a = Asker(AskFrom::Click);
            // The button calls "Ask" by name on a separate object, so the asker is that object and
            // not the button.
            button->AddComponent<UIButton>()->onClick = {{a, "Ask", ""}};
            asker = a->gameObject();
            std::string error;
            ASSERT_TRUE(InputSystem::Get().LoadScript("0.1 tap 640 360\n", "click.input", &error)) << error;  // the centre
            break;
        }
        case AskFrom::Gui: {
            asker = Asker(AskFrom::Gui)->gameObject();
            std::string error;
            // The tap lands inside the rectangle that the asker's OnGUI draws.
            ASSERT_TRUE(InputSystem::Get().LoadScript("0.1 tap 150 120\n", "gui.input", &error)) << error;
            break;
        }
        case AskFrom::Awake: break;
        default: asker = Asker(c.from)->gameObject();
    }
    // Made after the asker, so its LateUpdate can show that components behind the asker still get
    // their turn.
    Ref<GameObject> witness = GameObject::Create("Witness");
    witness->AddComponent<SceneWitness>();

    ASSERT_TRUE(FramesUntilAsked()) << c.name << " never asked";
    // The frame of the request is the base for the witness line expected further down.
    const long asked = SceneAsker::askedInFrame;
    EXPECT_TRUE(Traced("asked in Old by Asker (asked)")) << "the caller ran on in the old scene";
    for (int i = 0; i < c.framesAfter; ++i) {
        // While frames are still due, the old scene must remain the active one.
        EXPECT_EQ(SceneManager::GetActiveScene().name, "Old") << "asked after the scene change point";
        Frames(1);
    }
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Next");
    EXPECT_FALSE(asker) << "the caller's object went with its scene";
    EXPECT_FALSE(witness);
    EXPECT_TRUE(FindObjectsOfType<SceneAsker>(true).empty());
    // Exactly one waking for each scene, in order: a scene built twice or opened early would
    // change this list.
    EXPECT_EQ(SceneMark::woke, (std::vector<std::string>{"Old", "Next"}));
    EXPECT_EQ(FindObjectsOfType<SceneMark>().size(), 1u);
    // The old scene's last LateUpdate falls in the frame at whose end the scene changes: the
    // asking frame, or the one after it for Awake and OnGUI.
    EXPECT_TRUE(Traced("witness late " + std::to_string(asked + c.framesAfter)))
        << "the old scene's later callbacks of that frame still ran";
    if (c.from == AskFrom::Routine) {
        EXPECT_TRUE(Traced("routine went on"));
        // Gives a routine that was still alive the frames it needs to resume and leave its last
        // line.
        Frames(2);
        EXPECT_FALSE(Traced("routine outlived its scene")) << "a routine stops with its owner";
    }
    Frames(2);  // the new scene runs on
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Next");
}

// Awake asks while its own scene opens (outside frames) and OnGUI while the frame is drawn: both
// are past a scene change point, so the next frame's opens the scene.
INSTANTIATE_TEST_SUITE_P(Callers, SceneChangeFrom,
                         ::testing::Values(Caller{"Awake", AskFrom::Awake, 1},
                                           Caller{"FixedUpdate", AskFrom::FixedUpdate, 0},
                                           Caller{"Contact", AskFrom::Contact, 0},
                                           Caller{"Click", AskFrom::Click, 0},
                                           Caller{"Update", AskFrom::Update, 0},
                                           Caller{"Routine", AskFrom::Routine, 0},
                                           Caller{"Invoke", AskFrom::Invoke, 0},
                                           Caller{"LateUpdate", AskFrom::LateUpdate, 0},
                                           Caller{"OnDestroy", AskFrom::OnDestroy, 0},
                                           Caller{"Gui", AskFrom::Gui, 1}),
                         [](const ::testing::TestParamInfo<Caller>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Several requests
// ---------------------------------------------------------------------------------------------

using SceneChange = SceneChangeWorld;

// The two Update askers request Next and then Third, so Third replaces Next. The LateUpdate asker
// then requests Broken, which is refused and leaves Third pending.
TEST_F(SceneChange, TheLastLoadOfAFrameWinsAndAFaultyOneChangesNothing) {
    ASSERT_TRUE(SceneManager::LoadScene("Old"));
    Asker(AskFrom::Update, "Next");
    Asker(AskFrom::Update, "Third");
    Asker(AskFrom::LateUpdate, "Broken");
    Frames(1);
    EXPECT_TRUE(Traced("asked in Old by Asker (asked)"));
    // Even the refused caller runs on in the old scene and adds its line.
    EXPECT_TRUE(Traced("refused in Old by Asker (asked)"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Third");
    EXPECT_EQ(SceneMark::woke, (std::vector<std::string>{"Old", "Third"})) << "the replaced scene never woke";
    EXPECT_EQ(ObjectsNamed("Next-thing"), 0) << "the replaced scene was freed";
    // The warning gives the path to the faulty key, here the first object's "nmae".
    EXPECT_TRUE(log->Warned("objects[0].nmae: unknown object key")) << "a request without an error text logs its fault";
}

TEST_F(SceneChange, ALoadAskedWhileAnAsyncLoadIsInFlightAbandonsIt) {
    WriteScene("Big", 20);  // three frames of building
    ASSERT_TRUE(SceneManager::LoadScene("Old"));
    auto op = SceneManager::LoadSceneAsync("Big");
    Frames(2);
    // Guards the premise: if the load had already finished, there would be nothing left to
    // abandon.
    ASSERT_FALSE(op->isDone());
    Asker(AskFrom::Update, "Next");
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Next");
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    // The error names the scene that took the load's place.
    EXPECT_NE(op->error().find("'Next'"), std::string::npos) << op->error();
    // An abandoned load counts as done without reaching full progress, so code that waits on
    // isDone must also look at failed.
    EXPECT_LT(op->progress(), 1.0f);
    // More frames than the build needed, so a load that was still running would show itself.
    Frames(10);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Next") << "the abandoned load never lands";
    EXPECT_EQ(ObjectsNamed("Big-thing"), 0) << "what it had built is freed";
    EXPECT_EQ(Count(SceneMark::woke, "Big"), 0u);
    EXPECT_FALSE(Application::isQuitting()) << "an abandoned load is no fault";
}

TEST_F(SceneChange, AnAsyncLoadAskedAfterALoadReplacesIt) {
    ASSERT_TRUE(SceneManager::LoadScene("Old"));
    Asker(AskFrom::Update, "Next");
    std::shared_ptr<AsyncOperation> op;
    struct AsksAsync : Component {
        std::shared_ptr<AsyncOperation>* op = nullptr;
        void LateUpdate() override {
            // Asks once. LateUpdate follows every Update of the frame, so this request comes after
            // the one for Next and replaces it.
            if (!*op) *op = SceneManager::LoadSceneAsync("Third");
        }
    };
    GameObject::Create("AsksAsync")->AddComponent<AsksAsync>()->op = &op;
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Old") << "the built scene gave way; the async one is not done";
    ASSERT_TRUE(op);
    // The async load needs further frames; the bound keeps the test from hanging if it never
    // completes.
    for (int i = 0; i < 10 && !op->isDone(); ++i) Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed()) << op->error();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Third");
    // Next was built but never opened, so its mark did not wake.
    EXPECT_EQ(SceneMark::woke, (std::vector<std::string>{"Old", "Third"}));
    EXPECT_EQ(ObjectsNamed("Next-thing"), 0);
}

// The old scene's OnDestroy asks while the scene change runs: that load opens at the next frame's.
TEST_F(SceneChange, ALoadAskedDuringTheSceneChangeOpensAtTheNextOne) {
    ASSERT_TRUE(SceneManager::LoadScene("Old"));
    struct AsksWhenGone : Component {
        // Runs while Old is torn down for Next. The change in progress finishes with Next, and
        // Third waits its turn.
        void OnDestroy() override { SceneManager::LoadScene("Third"); }
    };
    GameObject::Create("AsksWhenGone")->AddComponent<AsksWhenGone>();
    Asker(AskFrom::Update, "Next");
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Next");
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Third");
    EXPECT_EQ(SceneMark::woke, (std::vector<std::string>{"Old", "Next", "Third"}));
}

}  // namespace rb::test
