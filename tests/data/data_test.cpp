// Scene and prefab files: every field kind, references, faults, asynchronous loading.
#include "support/support.h"

#include "engine/data/scene_data.h"

namespace rb {

// Declares reflected test types, writes scene and prefab files that use them into a temporary
// asset folder, and loads these through the scene manager. The reflection blocks tie each JSON key
// to a member, so the loader can fill a component from text, and the tests compare the members
// with what the file said. Faulty files must fail with a message that leads to the exact field.
// The last two tests cover loading over several frames and the real game binary started on a
// broken scene.
enum class Mood { Calm, Angry, Sleepy };
// The names stand in the enumerators' order, since a file may give either: "Angry" is value 1, and
// the number 2 is Sleepy.
RB_ENUM_NAMES(Mood, "Calm", "Angry", "Sleepy")

struct Tally {
    // A record is not a component: it has no game object and appears in files only as a value
    // inside another field, here as an element of a list.
    RB_RECORD(Tally)
    Ref<GameObject> who;
    float total = 0;
};
// The strings are the keys a file uses. References inside a record are resolved as well, so "who"
// may name an object that stands later in the file.
RB_REFLECT_RECORD(Tally) {
    t.Field("who", &Tally::who);
    t.Field("total", &Tally::total);
}

// Holds a field for each kind of value the loader is tested with. A new one needs both a member
// here and a line in the reflection block below, or the file's key is refused as unknown.
class Everything : public Component {
    RB_TYPE(Everything)
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vector2 size;
    Vector3 offset;
    Quaternion turn;
    Color tint;
    Mood mood = Mood::Calm;
    AnimationCurve lift;
    std::vector<int> numbers;
    std::vector<Tally> tallies;
    Ref<GameObject> target;
    Ref<Everything> sibling;
    // The same C++ type as target; the file decides what it points to, an object of the scene with
    // "ref" or a prefab's template with "prefab".
    Ref<GameObject> prefab;
    // Counted across the whole process and not set back by a test, so an exact check relies on no
    // Everything having started earlier in the same run.
    static inline int started = 0;
    void Start() override { ++started; }
};
// A key that is missing from this list makes the load fail, as the "colour" case below shows.
RB_REFLECT(Everything, Component) {
    t.Field("flag", &Everything::flag);
    t.Field("count", &Everything::count);
    t.Field("speed", &Everything::speed);
    t.Field("label", &Everything::label);
    t.Field("size", &Everything::size);
    t.Field("offset", &Everything::offset);
    t.Field("turn", &Everything::turn);
    t.Field("tint", &Everything::tint);
    t.Field("mood", &Everything::mood);
    t.Field("lift", &Everything::lift);
    t.Field("numbers", &Everything::numbers);
    t.Field("tallies", &Everything::tallies);
    t.Field("target", &Everything::target);
    t.Field("sibling", &Everything::sibling);
    t.Field("prefab", &Everything::prefab);
}

class Survivor : public Component {
    RB_TYPE(Survivor)
public:
    int kept = 0;
    // Takes its object out of the scene's lifetime as soon as it wakes, so replacing the scene
    // does not destroy it.
    void Awake() override { DontDestroyOnLoad(gameObject()); }
};
RB_REFLECT(Survivor, Component) { t.Field("kept", &Survivor::kept); }

using Data = test::World;

TEST_F(Data, SceneSetsEveryFieldKindAndResolvesReferences) {
    WriteAsset("prefabs/Crate.json", R"({ "name": "Crate", "children": [ { "name": "Lid" } ],
        "components": [ { "type": "Everything", "count": 3 } ] })");
    // A refers to b before b appears, so references can only be settled once the objects exist.
    // "b/Hand" is an id followed by a child's name, while "b" alone in a component field means the
    // Everything on that object. Values differ from the members' defaults, so a field the loader
    // skipped would be noticed.
    WriteAsset("scenes/All.json", R"({ "objects": [
      { "id": "a", "name": "A", "tag": "Player", "layer": 9,
        "transform": { "position": [0, 1, 2], "rotation": [0, 90, 0], "scale": [2, 2, 2] },
        "components": [ { "type": "Everything", "id": "aComp", "flag": true, "count": -4, "speed": 2.5,
          "label": "你好", "size": [1, 2], "offset": [1, 2, 3], "turn": { "euler": [0, 0, 90] },
          "tint": "#FF000080", "mood": "Angry", "lift": [[0, 6000], [1.2, 4500], [2.4, 0]],
          "numbers": [1, 2, 3], "tallies": [ { "who": { "ref": "b/Hand" }, "total": 12.5 } ],
          "target": { "ref": "b/Hand" }, "sibling": { "ref": "b" }, "prefab": { "prefab": "Crate" } } ] },
      { "id": "b", "name": "B", "children": [ { "name": "Hand" } ],
        "components": [ { "type": "Everything", "mood": 2, "tint": [0, 1, 0] } ] },
      { "name": "Typed", "components": [ { "component": "Everything", "label": "typed" } ] },
      { "prefab": "Crate", "id": "crate", "name": "Crate 1",
        "components": [ { "type": "Everything", "speed": 9 } ] }
    ] })");
    std::string err;
    ASSERT_TRUE(SceneManager::LoadScene("All", &err)) << err;
    EXPECT_EQ(SceneManager::GetActiveScene().name, "All");
    auto all = FindObjectsOfType<Everything>();
    // A, B, Typed and the crate make four; the Crate template also carries an Everything but is
    // not found.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2]->label, "typed") << "\"component\" names the type too";
    Everything* a = all[0]->gameObject()->name == "A" ? all[0] : all[1];
    GameObject* A = a->gameObject();
    EXPECT_EQ(A->tag, "Player");
    EXPECT_EQ(A->layer(), 9);
    EXPECT_NEAR(A->transform()->eulerAngles().y, 90, 1e-3);
    EXPECT_TRUE(a->flag);
    EXPECT_EQ(a->count, -4);
    EXPECT_EQ(a->speed, 2.5f);
    EXPECT_EQ(a->label, "你好");
    EXPECT_EQ(a->size, Vector2(1, 2));
    EXPECT_EQ(a->offset, Vector3(1, 2, 3));
    EXPECT_NEAR(a->turn.eulerAngles().z, 90, 1e-3);
    // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(a->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(a->mood, Mood::Angry);
    // 0.6 lies halfway between the keys at 0 and 1.2, where a straight line gives (6000 + 4500) /
    // 2 = 5250. The tolerance leaves room for the curve's bend.
    EXPECT_NEAR(a->lift.Evaluate(0.6f), 5250, 200);
    EXPECT_EQ(a->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(a->tallies.size(), 1u);
    EXPECT_EQ(a->tallies[0].total, 12.5f);
    ASSERT_TRUE(a->target);
    EXPECT_EQ(a->target->name, "Hand");
    // Two references with the same path must lead to the very same object, not merely to one of
    // the same name.
    EXPECT_EQ(a->tallies[0].who.get(), a->target.get());
    ASSERT_TRUE(a->sibling);
    EXPECT_EQ(a->sibling->mood, Mood::Sleepy);
    ASSERT_TRUE(a->prefab);
    EXPECT_TRUE(a->prefab->isTemplate());
    // The template keeps the count from its own file and is untouched by the copy placed in the
    // scene.
    EXPECT_EQ(a->prefab->GetComponent<Everything>()->count, 3);
    // The prefab copy in the scene took its override, kept the rest, and has the template's child.
    Everything* crate = nullptr;
    for (auto* e : all)
        if (e->gameObject()->name == "Crate 1") crate = e;
    ASSERT_NE(crate, nullptr);
    // The scene's component entry is merged into the one the prefab already has: speed 9 comes
    // from the scene, count 3 from the prefab. A second component instead would have made the
    // total five.
    EXPECT_EQ(crate->speed, 9);
    EXPECT_EQ(crate->count, 3);
    EXPECT_NE(crate->transform()->Find("Lid"), nullptr);
    // Templates are never awake or found.
    Frames(1);
    // Start has not run when the load returns, so a frame has to pass first. Four starts are the
    // scene's own components, with none for the template.
    EXPECT_EQ(Everything::started, 4);
}

TEST_F(Data, FaultsNameTheFileThePathAndTheField) {
    // The first text is the whole scene file, the second a part of the message it must produce.
    struct Case { const char* text; const char* expect; };
    // The cases go through wrong value types, unknown names, broken references, bad object keys
    // and invalid JSON. A fraction is refused for a whole number rather than rounded, and an
    // existing object without the wanted component gets a message other than a missing id does.
    const Case cases[] = {
        {R"({ "objects": [ { "components": [ { "type": "Everything", "count": 1.5 } ] } ] })",
         "objects[0] (GameObject).components[0] (Everything).count: expected a 32-bit integer"},
        {R"({ "objects": [ { "components": [ { "type": "Everything", "speed": "fast" } ] } ] })",
         ".speed: expected a number, got a text"},
        {R"({ "objects": [ { "components": [ { "type": "Everything", "colour": 1 } ] } ] })",
         "Everything has no field 'colour'"},
        {R"({ "objects": [ { "components": [ { "type": "Nothing" } ] } ] })", "unknown component type 'Nothing'"},
        {R"({ "objects": [ { "components": [ { "type": "Everything", "mood": "Happy" } ] } ] })",
         "\"Happy\" is not a Mood (Calm, Angry, Sleepy)"},
        {R"({ "objects": [ { "components": [ { "type": "Everything", "target": { "ref": "ghost" } } ] } ] })",
         "no object or component with id 'ghost'"},
        {R"({ "objects": [ { "id": "x", "components": [ { "type": "Everything", "sibling": { "ref": "y" } } ] },
                           { "id": "y" } ] })",
         "'y' has no Everything"},
        {R"({ "objects": [ { "prefab": "Missing" } ] })", "cannot open the prefab file"},
        {R"({ "objects": [ { "id": "x" }, { "id": "x" } ] })", "the id 'x' is used twice"},
        {R"({ "objects": [ { "layer": 40 } ] })", "\"layer\" is a whole number from 0 to 31"},
        {R"({ "objects": [ { "nmae": "typo" } ] })", "objects[0].nmae: unknown object key"},
        {R"({ "objects": [ )", "not valid JSON: parse error at line 1"},
        {R"({ "objects": [ { "components": [ { "type": "Everything", "speed": 1e999 } ] } ] })",
         "not valid JSON: number overflow parsing '1e999'"},
        {R"({ "things": [] })", "things: unknown scene key"},
    };
    // Each round overwrites the same file, so a load has to read it afresh.
    for (const Case& c : cases) {
        WriteAsset("scenes/Bad.json", c.text);
        std::string err;
        EXPECT_FALSE(SceneManager::LoadScene("Bad", &err));
        EXPECT_NE(err.find("scenes/Bad.json: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << "got: " << err << "\nwanted: " << c.expect;
        EXPECT_TRUE(FindObjectsOfType<Everything>(true).empty()) << "a faulty file leaves nothing behind";
    }
    std::string err;
    // A scene is asked for by name and not by path. This one is refused for its form, whereas the
    // plain but absent name below gets as far as opening a file.
    EXPECT_FALSE(SceneManager::LoadScene("../etc/passwd", &err));
    EXPECT_NE(err.find("not a plain name"), std::string::npos);
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere", &err));
    EXPECT_NE(err.find("cannot open the scene file"), std::string::npos);
}

TEST_F(Data, AsyncLoadReportsProgressReplacesScenesAndKeepsSurvivors) {
    std::string objects;
    // The comma goes before every object but the first, which keeps the list valid JSON.
    for (int i = 0; i < 20; ++i) objects += std::string(i ? "," : "") + R"({ "name": "N", "components": [ { "type": "Everything" } ] })";
    WriteAsset("scenes/Big.json", "{ \"objects\": [" + objects + "] }");
    WriteAsset("scenes/First.json", R"({ "objects": [ { "name": "Old", "components": [ { "type": "Everything" } ] },
        { "name": "Keeper", "components": [ { "type": "Survivor", "kept": 5 } ] } ] })");
    ASSERT_TRUE(SceneManager::LoadScene("First"));
    Ref<Survivor> keeper = FindObjectOfType<Survivor>();
    ASSERT_TRUE(keeper);
    auto op = SceneManager::LoadSceneAsync("Big");
    std::vector<float> progress;
    int frames = 0;
    // The limit of 100 frames turns a load that never finishes into a failed assertion.
    while (!op->isDone() && frames < 100) {
        Frames(1);
        ++frames;
        progress.push_back(op->progress());
        if (!op->isDone()) {
            // The old scene stays active until the very frame that reports the load as done, so
            // game code never sees a half-built scene as the active one.
            EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
        }
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_GE(frames, 3) << "the scene is built over several frames";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0f);
    // Only the finishing frame may report 1; the sample before it must still be lower.
    EXPECT_LT(progress[progress.size() - 2], 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Big");
    // One more than 20 would mean that Old was left over. The keeper does not count here, as it
    // carries no Everything.
    EXPECT_EQ(FindObjectsOfType<Everything>().size(), 20u) << "the old scene's object is gone";
    ASSERT_TRUE(keeper);
    EXPECT_EQ(keeper->kept, 5);
}

TEST_F(Data, MalformedStartSceneStopsTheGameWithExitCodeTwo) {
    // Spinner is used because the game runs as a separate program, which does not know the
    // component types declared in this test.
    WriteAsset("scenes/Broken.json", R"({ "objects": [ { "components": [ { "type": "Spinner", "degreesPerSecond": "x" } ] } ] })");
    test::GameArgs how;
    how.args = {"--seconds", "1", "--scene", "Broken", "--assets", assets_.string()};
    how.report = false;
    test::GameRun r = test::RunGame(how);
    // A negative code stands for a run that did not end by itself, so this is told apart from an
    // ordinary exit with the wrong code.
    ASSERT_GE(r.exitCode, 0) << "it did not exit by itself\n" << r.output;
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("scenes/Broken.json: objects[0] (GameObject).components[0] (Spinner).degreesPerSecond: expected a number"),
              std::string::npos)
        << r.output;
}

}  // namespace rb
