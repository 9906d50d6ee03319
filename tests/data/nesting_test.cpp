// How deep scene and prefab files may nest objects, and prefabs that name themselves: each fault is
// one clear message with the file and the path, never a blown stack or an endless load.
#include "support/scenes.h"
#include "support/support.h"

#include "engine/data/scene_data.h"

namespace rb {

// Holds a reference to a prefab's template, as spawners do.
class PrefabHolder : public Component {
    RB_TYPE(PrefabHolder)
public:
    // The field to watch in Spawner.json: a prefab can reach itself through a component's
    // reference as well as through its children.
    Ref<GameObject> prefab;
};
// The string is the JSON key. In Spawner.json the outer "prefab" key selects this field, and the
// inner one names the template it refers to.
RB_REFLECT(PrefabHolder, Component) { t.Field("prefab", &PrefabHolder::prefab); }

}  // namespace rb

namespace rb::test {

namespace {

// An object entry whose deepest child hangs `levels` below it; `leaf` is the deepest entry's extra keys.
std::string Chain(int levels, const std::string& leaf = "") {
    // Both halves grow by one piece per level, so the brackets balance. Chain(2) gives L0, its
    // child L1 and its child Bottom: levels + 1 objects. Zero levels leaves Bottom alone.
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += R"({ "name": "L)" + std::to_string(i) + R"(", "children": [ )";
        close += " ] }";
    }
    // `leaf` is raw JSON without a leading comma; the separator is added here, and only when there
    // is something to separate.
    return open + R"({ "name": "Bottom")" + (leaf.empty() ? "" : ", " + leaf) + " }" + close;
}

// Takes a single entry, which is why the expected paths of scenes built here start at objects[0].
std::string SceneOf(const std::string& entry) { return R"({ "objects": [ )" + entry + " ] }"; }

}  // namespace

using DataNesting = World;

// The root object is level 0, so Chain(256) puts Bottom exactly on the limit and Chain(257) one
// past it.
TEST_F(DataNesting, ObjectsNestAtMost256LevelsCountedThroughPrefabCopies) {
    WriteAsset("prefabs/Tall.json", Chain(200));
    WriteAsset("scenes/Shallow.json", SceneOf(R"({ "prefab": "Tall" })"));
    struct Case {
        const char* name;
        std::string scene;
        bool loadTallFirst;  // the template is then cached, checked where its copy lands
        const char* expect;  // empty: it loads
    };
    // In the tall-prefab cases L0 to L99 and Bottom fill levels 0 to 100, so the copy's root lands
    // on level 101. Tall's own L155 is then at 101 + 155 = 256, the last level allowed, and its
    // child is the one refused. With Tall cached there is no file path to report, only the sum:
    // 101 + 200 is over 256.
    const std::vector<Case> cases = {
        {"256 levels", SceneOf(Chain(256)), false, ""},
        {"257 levels", SceneOf(Chain(257)), false, "objects nest more than 256 levels deep"},
        {"6800 levels", SceneOf(Chain(6800)), false, "objects nest more than 256 levels deep"},
        {"a copy of a tall prefab, deep down", SceneOf(Chain(100, R"("children": [ { "prefab": "Tall" } ])")), false,
         "prefabs/Tall.json: (L0).children[0] (L1).children[0] (L2).children[0] (L3) … 150 levels … "
         ".children[0] (L154).children[0] (L155).children[0]: objects nest more than 256 levels deep "
         "(the prefab's copy starts 101 levels down)"},
        {"a cached tall prefab, deep down", SceneOf(Chain(100, R"("children": [ { "prefab": "Tall" } ])")), true,
         "the copy of prefab 'Tall' (200 levels of children) would nest objects more than 256 levels deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Get().Reset();
        // Shallow copies Tall at the top of a scene, where its 200 levels fit, so the template
        // loads without a fault. This case comes last; no earlier one has loaded Tall
        // successfully.
        if (c.loadTallFirst) {
            ASSERT_TRUE(SceneManager::LoadScene("Shallow"));
        }
        WriteAsset("scenes/Deep.json", c.scene);
        // Taken after Shallow may have been loaded, so its objects belong to the baseline and only
        // what Deep leaves behind would change the count.
        const std::size_t before = Runtime::Get().AllObjects().size();
        std::string err;
        bool opened = SceneManager::LoadScene("Deep", &err);
        // An empty string starts with its terminating zero, which marks the cases that must load.
        if (!*c.expect) {
            ASSERT_TRUE(opened) << err;
            EXPECT_EQ(ObjectsNamed("Bottom"), 1);
            // Stepping one frame checks that a tree at the full depth can also be run, not only
            // built.
            Frames(1);
            continue;
        }
        EXPECT_FALSE(opened);
        EXPECT_NE(err.find("scenes/Deep.json: objects[0] (L0).children[0] (L1)"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
        // Written out whole, the path of the 6800-level scene would take well over 100,000
        // characters.
        EXPECT_LT(err.size(), 600u) << "the path's middle is left out: " << err;
        EXPECT_EQ(Runtime::Get().AllObjects().size(), before) << "the refused scene left objects behind";
    }
}

TEST_F(DataNesting, AFileBuildsAtMostAHundredThousandObjectsCountingItsPrefabCopies) {
    // A thousand objects; a hundred of them fill a file, and prefabs that copy it multiply it.
    std::string row = R"({ "name": "Row", "children": [ {})";
    // The string already holds one child, so 998 more make 999, and with Row itself the prefab is
    // 1000 objects.
    for (int i = 1; i < 999; ++i) row += ", {}";
    WriteAsset("prefabs/Row.json", row + " ] }");
    // Joins n entries with commas. `more` is appended as it stands, so it must bring its own
    // leading comma.
    auto copies = [](const char* prefab, int n, const std::string& more = "") {
        std::string entries;
        for (int i = 0; i < n; ++i) entries += std::string(i ? ", " : "") + R"({ "prefab": ")" + prefab + R"(" })";
        return entries + more;
    };
    WriteAsset("prefabs/Rows.json", R"({ "children": [ )" + copies("Row", 3) + " ] }");
    // Rows is 1 + 3 * 1000 = 3001 objects. Here 33 copies and the root make 99,034, and the 34th,
    // children[33], would bring 102,035, past the limit.
    WriteAsset("prefabs/RowsOfRows.json", R"({ "children": [ )" + copies("Rows", 34) + " ] }");
    struct Case {
        const char* name;
        std::string objects;
        std::string expect;  // empty: it loads
    };
    // A prefab entry counts as its copy's root and not as an extra object, so 100 Rows are exactly
    // 100,000 and Extra, at objects[100], is the first too many.
    const Case cases[] = {
        {"a hundred thousand", copies("Row", 100), ""},
        {"one more", copies("Row", 100, R"(, { "name": "Extra" })"),
         "scenes/Many.json: objects[100]: the file builds more than 100000 objects, its prefab copies counted"},
        {"copies of copies", R"({ "prefab": "RowsOfRows" })",
         "scenes/Many.json: objects[0]: in the prefab it names: " + (assets_ / "prefabs/RowsOfRows.json").string() +
             ": (GameObject).children[33]: the file builds more than 100000 objects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAsset("scenes/Many.json", R"({ "objects": [ )" + c.objects + " ] }");
        std::string err;
        EXPECT_EQ(SceneManager::LoadScene("Many", &err), c.expect.empty()) << err;
        // Searching for an empty string succeeds at position 0, so this check passes by itself for
        // the case that loads.
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
        Runtime::Get().Reset();
        EXPECT_EQ(Runtime::Get().AllObjects().size(), 0u);
    }
}

// Covers loops through a child, through a second file and through a component's reference, then a
// long chain without any loop.
TEST_F(DataNesting, APrefabThatNamesItselfIsRefused) {
    WriteAsset("prefabs/Self.json", R"({ "children": [ { "prefab": "Self" } ] })");
    WriteAsset("prefabs/Ping.json", R"({ "children": [ { "prefab": "Pong" } ] })");
    WriteAsset("prefabs/Pong.json", R"({ "children": [ { "name": "Paddle", "children": [ { "prefab": "Ping" } ] } ] })");
    WriteAsset("prefabs/Spawner.json",
               R"({ "components": [ { "type": "PrefabHolder", "prefab": { "prefab": "Spawner" } } ] })");
    // Prefabs copying the next, 70 files deep: shallow in levels, but a chain past any real one.
    for (int i = 0; i < 70; ++i) {
        std::string next = R"({ "children": [ { "prefab": "Link)" + std::to_string(i + 1) + R"(" } ] })";
        // Link69 ends the chain and names nothing; the `next` text naming Link70 is built for it
        // but not written.
        WriteAsset("prefabs/Link" + std::to_string(i) + ".json", i == 69 ? R"({ "name": "Last" })" : next);
    }
    struct Case {
        const char* prefab;
        const char* expect;
    };
    // Link64 is the 65th name in its chain, the first past 64. The message shows three names at
    // each end and counts Link3 to Link61 as 59 more. At one level per file the chain stays far
    // below the 256-level limit, so only the chain rule can refuse it.
    const Case cases[] = {
        {"Self", "prefabs/Self.json: the prefab contains or refers to itself: Self → Self"},
        {"Ping", "prefabs/Ping.json: the prefab contains or refers to itself: Ping → Pong → Ping"},
        {"Spawner", "prefabs/Spawner.json: the prefab contains or refers to itself: Spawner → Spawner"},
        {"Link0", "prefabs/Link64.json: prefabs name prefabs more than 64 deep: Link0 → Link1 → Link2 → … 59 more → "
                  "Link62 → Link63 → Link64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        WriteAsset("scenes/Uses.json", SceneOf(R"({ "name": "User", "prefab": ")" + std::string(c.prefab) + R"(" })"));
        std::string err;
        EXPECT_FALSE(SceneManager::LoadScene("Uses", &err));
        EXPECT_NE(err.find("scenes/Uses.json: objects[0]: in the prefab it names: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
        EXPECT_EQ(ObjectsNamed("User"), 0);
        // Asking again directly must fail too: a template left in the cache by the refused load
        // would be returned here.
        EXPECT_EQ(LoadPrefab(c.prefab), nullptr) << "the faulty prefab is not kept";
    }
    EXPECT_EQ(Runtime::Get().AllObjects().size(), 0u) << "nothing of the refused prefabs stays";
    // The same prefabs are fine once the loop is gone.
    WriteAsset("prefabs/Pong.json", R"({ "children": [ { "name": "Paddle" } ] })");
    // There is no Reset after the refusals, so this load also shows that an earlier failure of
    // Ping does not stick once Pong.json has changed.
    WriteAsset("scenes/Uses.json", SceneOf(R"({ "name": "User", "prefab": "Ping" })"));
    std::string err;
    EXPECT_TRUE(SceneManager::LoadScene("Uses", &err)) << err;
}

}  // namespace rb::test
