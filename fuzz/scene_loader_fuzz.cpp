// Data files through the scene and prefab loader. The input is up to four files, split at lines
// that hold only "---": the first is read as the scene "Fuzz" and as the prefab "Fuzz", the others
// are the prefabs "Fuzz1" to "Fuzz3", in an asset folder that also holds the game's own prefabs, so
// files may copy each other and the game's prefabs, override their components and refer to them.
// What builds is copied the way Instantiate copies it. Besides no memory or undefined-behaviour
// fault, the loader may only throw its own DataError (anything else would end the game), and its
// message names a file. With RAGBRAWL_FUZZ_SAY set it prints what each input built or why not, for
// checking new seeds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/app_state.h"
#include "engine/core/runtime.h"
#include "engine/data/scene_data.h"
#include "platform/debug.h"
#include "platform/reflect.h"

namespace rb {

// Every field kind a component can declare, so the loader's readers are all reachable from data.
enum class FuzzMood { Calm, Angry };
RB_ENUM_NAMES(FuzzMood, "Calm", "Angry")

struct FuzzTally {
    RB_RECORD(FuzzTally)
    Ref<GameObject> who;
    float total = 0;
    std::vector<Vector2> marks;
};
RB_REFLECT_RECORD(FuzzTally) {
    t.Field("who", &FuzzTally::who);
    t.Field("total", &FuzzTally::total);
    t.Field("marks", &FuzzTally::marks);
}

class FuzzEverything : public Component {
    RB_TYPE(FuzzEverything)
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vector2 size;
    Vector3 offset;
    Quaternion turn;
    Color tint;
    Rect area;
    FuzzMood mood = FuzzMood::Calm;
    AnimationCurve lift;
    std::vector<int> numbers;
    std::vector<std::vector<float>> grid;
    std::vector<FuzzTally> tallies;
    FuzzTally best;
    Ref<GameObject> target;
    Ref<FuzzEverything> sibling;
    Ref<Transform> anchor;
};
RB_REFLECT(FuzzEverything, Component) {
    t.Field("flag", &FuzzEverything::flag);
    t.Field("count", &FuzzEverything::count);
    t.Field("speed", &FuzzEverything::speed);
    t.Field("label", &FuzzEverything::label);
    t.Field("size", &FuzzEverything::size);
    t.Field("offset", &FuzzEverything::offset);
    t.Field("turn", &FuzzEverything::turn);
    t.Field("tint", &FuzzEverything::tint);
    t.Field("area", &FuzzEverything::area);
    t.Field("mood", &FuzzEverything::mood);
    t.Field("lift", &FuzzEverything::lift);
    t.Field("numbers", &FuzzEverything::numbers);
    t.Field("grid", &FuzzEverything::grid);
    t.Field("tallies", &FuzzEverything::tallies);
    t.Field("best", &FuzzEverything::best);
    t.Field("target", &FuzzEverything::target);
    t.Field("sibling", &FuzzEverything::sibling);
    t.Field("anchor", &FuzzEverything::anchor);
}

// A type with fields of its own called "type" and "id": data names it with "component".
class FuzzCatalogued : public FuzzEverything {
    RB_TYPE(FuzzCatalogued)
public:
    std::string type;
    int id = 0;
};
RB_REFLECT(FuzzCatalogued, FuzzEverything) {
    t.Field("type", &FuzzCatalogued::type);
    t.Field("id", &FuzzCatalogued::id);
}

}  // namespace rb

namespace {

namespace fs = std::filesystem;

fs::path assets;  // the fuzzer's own asset folder

// JSON has no line of its own that is "---" (a text may not hold a line break).
constexpr std::string_view kFileBreak = "\n---\n";
constexpr std::size_t kMaxFiles = 4;

void Check(bool ok) {
    if (!ok) std::abort();
}

void Write(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Check(static_cast<bool>(out.flush()));
}

bool say = false;

void Say(const char* as, const std::string& what) {
    if (say) std::fprintf(stderr, "%s: %s\n", as, what.c_str());
}

bool NamesAFile(const rb::DataError& e) {
    std::string_view what = e.what();
    return what.find(assets.string()) != std::string_view::npos && what.find(".json") != std::string_view::npos;
}

void RemoveAssets() {
    std::error_code ec;
    fs::remove_all(assets, ec);
}

// Copies every root the way Instantiate does, without waking the copies.
void CopyAll(const std::vector<rb::GameObject*>& roots, int scene) {
    for (rb::GameObject* root : roots) rb::SceneLoader::CloneTree(root, nullptr, scene);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // In memory where there is room: on a disk, rewriting the files for every input waits for it.
    std::error_code ec;
    fs::path under = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string dir = (under / "ragbrawl-fuzz-XXXXXX").string();
    Check(mkdtemp(dir.data()) != nullptr);
    assets = dir;
    std::atexit(RemoveAssets);
    fs::create_directories(assets / "scenes");
    fs::create_directories(assets / "prefabs");
    for (const auto& entry : fs::directory_iterator(fs::path(RAGBRAWL_SOURCE_ASSETS) / "prefabs"))
        fs::create_symlink(entry.path(), assets / "prefabs" / entry.path().filename());
    rb::AppState::Get().assetDir = assets.string();
    rb::Debug::SetQuiet(true);
    say = std::getenv("RAGBRAWL_FUZZ_SAY") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> files;
    for (std::size_t cut; files.size() + 1 < kMaxFiles && (cut = input.find(kFileBreak)) != std::string_view::npos;) {
        files.push_back(input.substr(0, cut));
        input.remove_prefix(cut + kFileBreak.size());
    }
    files.push_back(input);
    Write(assets / "scenes" / "Fuzz.json", files[0]);
    for (std::size_t i = 0; i < kMaxFiles; ++i) {
        fs::path prefab = assets / "prefabs" / (i ? "Fuzz" + std::to_string(i) + ".json" : std::string("Fuzz.json"));
        if (i < files.size()) Write(prefab, files[i]);
        else fs::remove(prefab);
    }
    rb::Runtime& rt = rb::Runtime::Get();

    try {
        rb::SceneLoader::Built built = rb::SceneLoader::Build("Fuzz");
        CopyAll(built.roots, built.scene);
        Say("scene", std::to_string(built.roots.size()) + " top objects");
    } catch (const rb::DataError& e) {
        Say("scene", e.what());
        Check(NamesAFile(e));
    }
    try {
        rb::GameObject* tpl = rb::SceneLoader::Prefab("Fuzz");
        CopyAll({tpl}, rt.activeScene());
        Say("prefab", tpl->name);
    } catch (const rb::DataError& e) {
        Say("prefab", e.what());
        Check(NamesAFile(e));
    }
    // Frees every object and forgets every template, the fuzzed prefabs' too.
    rt.Reset();
    return 0;
}
