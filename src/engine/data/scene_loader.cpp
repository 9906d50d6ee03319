/*
 * Turns JSON scene and prefab files into trees of sleeping objects, copies such trees, and swaps
 * finished scenes in. A file's entries are built top down while their references are only queued;
 * these are resolved once the whole file exists, since one may point at something further on. A
 * prefab is built once as a template, cached, and cloned where an entry names it. Scenes are built
 * in one go or a few entries per frame, and both ways end in Open, which swaps at once or leaves
 * the scene waiting. The cache, the prefabs under construction and the waiting load share one
 * state, reached through L().
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/app_state.h"
#include "engine/core/local_file.h"
#include "engine/core/runtime.h"
#include "engine/core/system.h"
#include "engine/data/scene_data.h"
#include "platform/application.h"
#include "platform/debug.h"
#include "platform/reflect.h"

namespace rb {

using json = nlohmann::json;

namespace {

// Objects may hang at most this many levels under their scene's top object, prefab copies counted
// through: far beyond any real scene (a fighter is six deep), and well inside the stack.
constexpr int kMaxDepth = 256;
// Prefabs naming prefabs (copies or references) in one chain; the game's own go three deep.
constexpr std::size_t kMaxPrefabChain = 64;
// Objects one file may build, its prefab copies counted: fifty times the game's largest scene
// (about 1,800), and a bound on what prefabs that copy prefabs many times each multiply to.
constexpr std::size_t kMaxObjects = 100'000;
// A fault's path through more children than twice this shows this many steps at each end.
constexpr std::size_t kShownLevels = 3;

// ---------------------------------------------------------------------------------------------
// Reading files
// ---------------------------------------------------------------------------------------------

// A path through many children, with its middle left out so the message stays readable.
std::string ShortPath(const std::string& path) {
    static const std::string step = ".children[";
    // With ten steps, the text before cuts[3] keeps the first three, the text from cuts[7] keeps
    // the last three, and "4 levels" stands between them. Six steps or fewer come back whole,
    // because the two ends would already cover them.
    std::vector<std::size_t> cuts;
    for (std::size_t at = path.find(step); at != std::string::npos; at = path.find(step, at + 1)) cuts.push_back(at);
    if (cuts.size() <= 2 * kShownLevels) return path;
    return path.substr(0, cuts[kShownLevels]) + " … " + std::to_string(cuts.size() - 2 * kShownLevels) +
           " levels … " + path.substr(cuts[cuts.size() - kShownLevels]);
}

// A place in a data file, such as "objects[3] (Hip).components[0] (Rigidbody).mass". Readers make
// a longer copy for whatever they descend into, so a fault deep down can name its exact spot
// without knowing its callers.
struct Where {
    std::string file;
    std::string path;
    std::string Say(const std::string& what) const {
        // A prefab's top object has no index: its path starts with its name, " (Crate)".
        std::string shown = path.empty() ? std::string("(top)") : ShortPath(path[0] == ' ' ? path.substr(1) : path);
        return file + ": " + shown + ": " + what;
    }
};

// Being noreturn, it may stand as the last statement of a function that returns a value, as in
// PickTyped.
[[noreturn]] void Fail(const Where& w, const std::string& what) { throw DataError(w.Say(what)); }

// Prefabs that name each other in a loop or too long a chain. The message names the chain, so the
// prefabs along it pass it on as it is and only the scene that names the first of them says where.
struct PrefabChainError : DataError {
    using DataError::DataError;
};

// The library keeps signed, unsigned and floating numbers as separate types; the default case
// gives them one name.
std::string Kind(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "a text";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        default: return "a number";
    }
}

// The largest generated prefab is about 50 KB. A file a hundred times that still parses within a
// small part of the memory budget; anything larger is not one of ours (nor a link to a device).
constexpr std::size_t kMaxDataFileBytes = 8u << 20;

// Reads a file whole, within the size limit, and parses it. File faults and syntax faults both
// leave as DataError with the path in front, so callers need to catch only one type.
json ReadJsonFile(const std::string& path, const std::string& what) {
    LocalFile file = ReadRegularFile(path, kMaxDataFileBytes);
    if (file.fault == LocalFile::Fault::Open) throw DataError(path + ": cannot open the " + what + " file (" + file.reason + ")");
    if (!file) throw DataError(path + ": cannot read the " + what + " file: " + file.Why(kMaxDataFileBytes));
    try {
        return json::parse(file.bytes.begin(), file.bytes.end());
    } catch (const json::exception& e) {  // a syntax fault, or a number beyond a double ("1e999")
        std::string msg = e.what();
        auto p = msg.find("parse error");
        if (p == std::string::npos && (p = msg.find("] ")) != std::string::npos) p += 2;
        throw DataError(path + ": not valid JSON: " + (p == std::string::npos ? msg : msg.substr(p)));
    }
}

// ---------------------------------------------------------------------------------------------
// Field values
// ---------------------------------------------------------------------------------------------

struct PendingRef {
    // Points straight at the field inside the component, or inside an array the component holds,
    // so that storage must not move between the reading of the value and ResolveRefs.
    ObjectId* target;
    TypeFn refType;
    json value;  // the reference as written
    Where where;
};

// The state of one file's build. Each prefab file gets its own, so the ids inside a prefab are not
// visible to the file that copies it; that file goes through the copy's id and child names
// instead, as in "p0/Hip".
struct BuildContext {
    std::string file;
    int scene = 0;
    int baseDepth = 0;  // how deep under its scene's top the file's top object will sit
    std::size_t objects = 0;  // built so far, copies' objects counted
    // Reference names of objects and components alike, filled by Register; one name can stand for
    // only one of them.
    std::unordered_map<std::string, Object*> ids;
    std::vector<PendingRef> refs;
};

// Passes on the fault of a prefab that the file of `ctx` names, saying where it names it.
[[noreturn]] void FailInPrefab(const BuildContext& ctx, const Where& w, const DataError& err) {
    // The callers catch by reference, so the fault still has its own type here. While a prefab is
    // being built, a chain fault goes on unchanged; otherwise each prefab along a chain of up to
    // 64 would add its own prefix to a message that already lists them.
    if (ctx.scene == kTemplateScene && dynamic_cast<const PrefabChainError*>(&err))
        throw PrefabChainError(err.what());
    // Fail throws a plain DataError, so from here on the fault counts as an ordinary one and
    // collects a place from each prefab that passes it on.
    Fail(w, std::string("in the prefab it names: ") + err.what());
}

// Values are read as doubles and checked before they are narrowed, because converting a double
// beyond the float range is undefined.
float Number(const json& v, const Where& w) {
    if (!v.is_number()) Fail(w, "expected a number, got " + Kind(v));
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) Fail(w, "number out of range");
    return static_cast<float>(d);
}

// Reads an array of `lo` to `hi` numbers. Callers index the result without looking at its size,
// which holds only because a wrong length fails here.
std::vector<float> Numbers(const json& v, std::size_t lo, std::size_t hi, const Where& w) {
    if (!v.is_array() || v.size() < lo || v.size() > hi)
        Fail(w, "expected an array of " + std::to_string(lo) + (lo == hi ? "" : "–" + std::to_string(hi)) +
                    " numbers, got " + Kind(v));
    std::vector<float> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // The element's index joins the path, so a bad second value in a position reads
        // "transform.position[1]".
        Where wi{w.file, w.path + "[" + std::to_string(i) + "]"};
        out.push_back(Number(v[i], wi));
    }
    return out;
}

// Takes a hex text, with or without '#', or an array of three or four numbers. Alpha is opaque
// when left out, in both forms.
Color ReadColor(const json& v, const Where& w) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (!s.empty() && s[0] == '#') s = s.substr(1);
        // The digits are checked before stoul sees them, since it would otherwise accept signs and
        // leading spaces and stop quietly at the first character it cannot use.
        if ((s.size() != 6 && s.size() != 8) || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            Fail(w, "a colour text is \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + v.get<std::string>() + "\"");
        unsigned long x = std::stoul(s, nullptr, 16);
        // Six digits are moved up to make room for a full alpha: FF8000 becomes FF8000FF, which is
        // then split into 255, 128, 0 and 255.
        if (s.size() == 6) x = (x << 8) | 0xff;
        return Color::Bytes(static_cast<int>((x >> 24) & 0xff), static_cast<int>((x >> 16) & 0xff),
                            static_cast<int>((x >> 8) & 0xff), static_cast<int>(x & 0xff));
    }
    auto n = Numbers(v, 3, 4, w);
    return {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
}

// JSON has no way to write infinity as a number, so infinite tangents come as texts. Any other
// text reaches Number and fails there.
float Tangent(const json& v, const Where& w) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s == "Infinity" || s == "inf") return Mathf::Infinity;
        if (s == "-Infinity" || s == "-inf") return -Mathf::Infinity;
    }
    return Number(v, w);
}

// Reads keys written as arrays or as objects. Whatever a key leaves out keeps the value a new
// Keyframe starts with.
AnimationCurve ReadCurve(const json& v, const Where& w) {
    if (!v.is_array()) Fail(w, "expected a curve (an array of keys), got " + Kind(v));
    AnimationCurve c;
    for (std::size_t i = 0; i < v.size(); ++i) {
        Where wi{w.file, w.path + "[" + std::to_string(i) + "]"};
        const json& k = v[i];
        Keyframe key;
        if (k.is_array()) {
            if (k.size() != 2 && k.size() != 4) Fail(wi, "a key is [time, value] or [time, value, in, out]");
            key.time = Number(k[0], wi);
            key.value = Number(k[1], wi);
            if (k.size() == 4) {
                key.inTangent = Tangent(k[2], wi);
                key.outTangent = Tangent(k[3], wi);
            }
        } else if (k.is_object()) {
            for (auto& [name, val] : k.items()) {
                Where wk{wi.file, wi.path + "." + name};
                if (name == "time") key.time = Number(val, wk);
                else if (name == "value") key.value = Number(val, wk);
                else if (name == "inTangent") key.inTangent = Tangent(val, wk);
                else if (name == "outTangent") key.outTangent = Tangent(val, wk);
                else Fail(wk, "unknown key field (time, value, inTangent, outTangent)");
            }
        } else {
            Fail(wi, "expected a key, got " + Kind(k));
        }
        c.keys.push_back(key);
    }
    // Keys may be written in any order. The sort is stable, so two keys at the same time stay in
    // the order of the file.
    std::stable_sort(c.keys.begin(), c.keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    return c;
}

// Declared ahead because values and records contain each other: a record's field may be an array
// whose elements are records again.
void ReadValue(void* dst, const FieldInfo& f, const json& v, BuildContext& ctx, const Where& w);

// Fills the record in place, so fields that the file does not mention keep the values they had.
// For an override on a prefab copy, these are the template's.
void ReadRecord(void* dst, const TypeInfo& type, const json& v, BuildContext& ctx, const Where& w) {
    if (!v.is_object()) Fail(w, "expected an object with the fields of " + type.name + ", got " + Kind(v));
    for (auto& [name, val] : v.items()) {
        Where wf{w.file, w.path + "." + name};
        if (name == "comment") continue;
        const FieldInfo* f = type.FindField(name);
        // An unknown name is a fault rather than being skipped, so a misspelt field cannot pass
        // unnoticed.
        if (!f) Fail(wf, type.name + " has no field '" + name + "'");
        ReadValue(f->address(dst), *f, val, ctx, wf);
    }
}

void ReadValue(void* dst, const FieldInfo& f, const json& v, BuildContext& ctx, const Where& w) {
    switch (f.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) Fail(w, "expected true or false, got " + Kind(v));
            *static_cast<bool*>(dst) = v.get<bool>();
            break;
        case FieldKind::Int: {
            if (!v.is_number()) Fail(w, "expected an integer, got " + Kind(v));
            double d = v.get<double>();
            // Whole numbers written with a fraction part are accepted, so 3.0 reads as 3 while 3.5
            // fails. The range is checked on the double, before the cast, where an overflow would
            // be undefined.
            if (d != std::floor(d) || d < std::numeric_limits<std::int32_t>::min() ||
                d > std::numeric_limits<std::int32_t>::max())
                Fail(w, "expected a 32-bit integer, got " + v.dump());
            *static_cast<int*>(dst) = static_cast<int>(d);
            break;
        }
        case FieldKind::Float: *static_cast<float*>(dst) = Number(v, w); break;
        case FieldKind::String:
            if (!v.is_string()) Fail(w, "expected a text, got " + Kind(v));
            *static_cast<std::string*>(dst) = v.get<std::string>();
            break;
        case FieldKind::Vector2: {
            auto n = Numbers(v, 2, 2, w);
            *static_cast<Vector2*>(dst) = {n[0], n[1]};
            break;
        }
        case FieldKind::Vector3: {
            auto n = Numbers(v, 3, 3, w);
            *static_cast<Vector3*>(dst) = {n[0], n[1], n[2]};
            break;
        }
        case FieldKind::Quaternion: {
            // Only an object with "euler" as its sole key is read as angles. Anything else must be
            // four numbers, which are normalized so that hand-rounded values still make a unit
            // rotation.
            if (v.is_object() && v.size() == 1 && v.contains("euler")) {
                auto n = Numbers(v["euler"], 3, 3, Where{w.file, w.path + ".euler"});
                *static_cast<Quaternion*>(dst) = Quaternion::Euler(n[0], n[1], n[2]);
            } else {
                auto n = Numbers(v, 4, 4, w);
                *static_cast<Quaternion*>(dst) = Quaternion{n[0], n[1], n[2], n[3]}.normalized();
            }
            break;
        }
        case FieldKind::Color: *static_cast<Color*>(dst) = ReadColor(v, w); break;
        case FieldKind::Rect: {
            auto n = Numbers(v, 4, 4, w);
            *static_cast<Rect*>(dst) = {n[0], n[1], n[2], n[3]};
            break;
        }
        case FieldKind::Enum: {
            int out = 0;
            if (v.is_string()) {
                // The fault lists every name the enumeration knows, so the data can be corrected
                // without opening the code.
                if (!f.enumInfo->ValueOf(v.get<std::string>(), out)) {
                    std::string names;
                    for (auto& [n, val] : f.enumInfo->values) names += (names.empty() ? "" : ", ") + n;
                    Fail(w, "\"" + v.get<std::string>() + "\" is not a " + f.enumInfo->name + " (" + names + ")");
                }
            } else if (v.is_number_integer()) {
                out = v.get<int>();
                // A number is accepted only if the enumeration has a name for it.
                if (!f.enumInfo->NameOf(out)) Fail(w, std::to_string(out) + " is not a " + f.enumInfo->name);
            } else {
                Fail(w, "expected a " + f.enumInfo->name + " name, got " + Kind(v));
            }
            *static_cast<int*>(dst) = out;
            break;
        }
        case FieldKind::Curve: *static_cast<AnimationCurve*>(dst) = ReadCurve(v, w); break;
        case FieldKind::Array: {
            if (!v.is_array()) Fail(w, "expected an array, got " + Kind(v));
            const ArrayInfo& a = *f.array;
            // The array gets its full size before any element is read. References in the elements
            // queue the addresses of their slots, and growing the array step by step could move
            // slots already queued.
            a.resize(dst, v.size());
            for (std::size_t i = 0; i < v.size(); ++i)
                ReadValue(a.at(dst, i), *a.element, v[i], ctx, Where{w.file, w.path + "[" + std::to_string(i) + "]"});
            break;
        }
        case FieldKind::Record: ReadRecord(dst, f.record(), v, ctx, w); break;
        case FieldKind::Ref: {
            auto* id = static_cast<ObjectId*>(dst);
            // Null is written at once. On a prefab copy this clears a reference that came from the
            // template.
            if (v.is_null()) { *id = {}; break; }
            if (!v.is_object() || (!v.contains("ref") && !v.contains("prefab")))
                Fail(w, "expected a reference: null, {\"ref\": \"id\"} or {\"prefab\": \"Name\"}, got " + Kind(v));
            for (auto& [k, val] : v.items())
                if (k != "ref" && k != "prefab" && k != "index" && k != "path")
                    Fail(Where{w.file, w.path + "." + k}, "unknown reference key (ref, prefab, path, index)");
            // Only the shape is checked here; the target may be an object further down the file
            // that does not exist yet.
            ctx.refs.push_back({id, f.refType, v, w});
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// References, resolved once every object of the file exists
// ---------------------------------------------------------------------------------------------

Object* PickTyped(Object* o, TypeFn refType, int index, const Where& w, const std::string& shown) {
    // A field without a component type wants the object itself, so a reference to a component
    // gives the object it sits on.
    if (!refType) {
        if (auto* go = dynamic_cast<GameObject*>(o)) return go;
        return static_cast<Component*>(o)->gameObject();
    }
    const TypeInfo& want = refType();
    if (auto* c = dynamic_cast<Component*>(o)) {
        if (want.isInstance(c)) return c;
        o = c->gameObject();
    }
    auto* go = static_cast<GameObject*>(o);
    int seen = 0;
    for (auto& c : go->components())
        if (want.isInstance(c.get()) && seen++ == index) return c.get();
    Fail(w, "'" + shown + "' has no " + want.name + (index ? " number " + std::to_string(index) : ""));
}

// Follows `rest`, a path of child names, down from `start`. An empty path gives back `start`
// itself, which may then be a component; with a path it must be an object.
Object* Walk(Object* start, const std::string& rest, const Where& w, const std::string& shown) {
    if (rest.empty()) return start;
    auto* go = dynamic_cast<GameObject*>(start);
    if (!go) Fail(w, "'" + shown + "' names a component; a path goes through objects");
    Transform* t = go->transform()->Find(rest);
    if (!t) Fail(w, "'" + shown + "': no child at '" + rest + "'");
    return t->gameObject();
}

// Must run after every object of the file is built and before its trees are used or copied: until
// then the queued fields do not hold their targets. A fault leaves through an exception, and the
// caller frees the trees.
void ResolveRefs(BuildContext& ctx) {
    for (PendingRef& r : ctx.refs) {
        int index = 0;
        // Each key is tested with contains before it is read, because operator[] on a const json
        // value is undefined for a missing key.
        if (r.value.contains("index")) {
            if (!r.value["index"].is_number_integer() || r.value["index"].get<int>() < 0)
                Fail(r.where, "a reference's index is a whole number from 0");
            index = r.value["index"].get<int>();
        }
        std::string path;
        if (r.value.contains("path")) {
            if (!r.value["path"].is_string()) Fail(r.where, "a reference's path is a text");
            path = r.value["path"].get<std::string>();
        }
        Object* target = nullptr;
        std::string shown;
        if (r.value.contains("ref")) {
            if (!r.value["ref"].is_string()) Fail(r.where, "a reference's \"ref\" is an id text");
            std::string full = r.value["ref"].get<std::string>();
            // The part before the first '/' is the id and the rest a path of children. {"ref":
            // "p0/Hip", "path": "Hand"} gives the id "p0" and the path "Hip/Hand".
            auto slash = full.find('/');
            std::string head = full.substr(0, slash);
            std::string rest = slash == std::string::npos ? "" : full.substr(slash + 1);
            if (!path.empty()) rest = rest.empty() ? path : rest + "/" + path;
            auto it = ctx.ids.find(head);
            if (it == ctx.ids.end()) Fail(r.where, "no object or component with id '" + head + "' in this file");
            shown = full;
            target = Walk(it->second, rest, r.where, shown);
        } else {
            if (!r.value["prefab"].is_string()) Fail(r.where, "a reference's \"prefab\" is a prefab name");
            std::string name = r.value["prefab"].get<std::string>();
            GameObject* tpl = nullptr;
            try {
                // No depth is passed, because the reference points at the template itself and
                // nothing is hung in this tree. The call may load further prefabs, but each has
                // its own context, so the list being walked here does not change.
                tpl = SceneLoader::Prefab(name);
            } catch (const DataError& e) {
                FailInPrefab(ctx, r.where, e);
            }
            shown = "prefab " + name;
            target = Walk(tpl, path, r.where, shown);
        }
        *r.target = PickTyped(target, r.refType, index, r.where, shown)->id();
    }
    ctx.refs.clear();
}

// ---------------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------------

void ReadTransform(Transform* t, const json& v, const Where& w) {
    if (!v.is_object()) Fail(w, "expected an object with position, rotation and scale, got " + Kind(v));
    for (auto& [k, val] : v.items()) {
        Where wk{w.file, w.path + "." + k};
        if (k == "position") { auto n = Numbers(val, 3, 3, wk); t->SetLocalPosition({n[0], n[1], n[2]}); }
        else if (k == "rotation") { auto n = Numbers(val, 3, 3, wk); t->SetLocalRotation(Quaternion::Euler(n[0], n[1], n[2])); }
        else if (k == "rotationQuat") { auto n = Numbers(val, 4, 4, wk); t->SetLocalRotation({n[0], n[1], n[2], n[3]}); }
        else if (k == "scale") { auto n = Numbers(val, 3, 3, wk); t->SetLocalScale({n[0], n[1], n[2]}); }
        else Fail(wk, "unknown transform key (position, rotation, rotationQuat, scale)");
    }
}

// Makes `o` known under the entry's "id" for ResolveRefs; entries without one cannot be named by a
// reference.
void Register(BuildContext& ctx, const json& entry, Object* o, const Where& w) {
    if (!entry.contains("id")) return;
    if (!entry["id"].is_string() || entry["id"].get<std::string>().empty()) Fail(w, "\"id\" must be a non-empty text");
    std::string id = entry["id"].get<std::string>();
    // References are split at their first '/', so an id holding one could never be found.
    if (id.find('/') != std::string::npos) Fail(w, "an id may not contain '/'");
    // emplace leaves an existing entry alone and says so, which is how a second use of the same id
    // is noticed.
    if (!ctx.ids.emplace(id, o).second) Fail(w, "the id '" + id + "' is used twice in this file");
}

// Creates a component on `go` or, for a prefab copy (`overriding`), changes one the copy already
// has. Fields not listed keep their values: the type's own for a new component, the template's for
// an override.
void ApplyComponent(GameObject* go, const json& c, bool overriding, BuildContext& ctx, const Where& w) {
    if (!c.is_object()) Fail(w, "expected a component object, got " + Kind(c));
    // "component" names the type where the component has a field called "type" of its own.
    const char* typeKey = c.contains("component") ? "component" : "type";
    if (!c.contains(typeKey) || !c[typeKey].is_string()) Fail(w, "a component needs a \"type\" text");
    std::string typeName = c[typeKey].get<std::string>();
    Where wt{w.file, w.path + " (" + typeName + ")"};
    const TypeInfo* type = FindType(typeName);
    if (!type) Fail(wt, "unknown component type '" + typeName + "'");
    GameObject* owner = go;
    if (c.contains("path")) {
        if (!overriding) Fail(wt, "\"path\" only applies to the components of a prefab copy");
        if (!c["path"].is_string()) Fail(wt, "\"path\" is a text");
        Transform* t = go->transform()->Find(c["path"].get<std::string>());
        if (!t) Fail(wt, "the copy has no child at '" + c["path"].get<std::string>() + "'");
        // From here on `owner` is the object that gets the component, which on a copy may be a
        // child instead of the top.
        owner = t->gameObject();
    }
    bool add = c.contains("add") && c["add"].is_boolean() && c["add"].get<bool>();
    Component* comp = nullptr;
    if (overriding && !add)
        for (auto& existing : owner->components())
            if (type->isInstance(existing.get())) { comp = existing.get(); break; }
    if (!comp) {
        if (overriding && !add) Fail(wt, "the copy has no " + typeName + " to override (use \"add\": true)");
        if (!type->create) Fail(wt, typeName + " cannot be created from data");
        comp = type->create();
        owner->AttachComponent(comp);
    }
    // "id" names the component for references; a number there sets the type's own integer field
    // "id" instead (a catalogue id, say), since a reference name is always a text.
    bool idIsField = c.contains("id") && c["id"].is_number() && type->FindField("id");
    for (auto& [name, val] : c.items()) {
        if (name == typeKey || (name == "id" && !idIsField) || name == "comment" || name == "path" || name == "add") continue;
        Where wf{wt.file, wt.path + "." + name};
        // Handled before the fields, because enabling goes through the component's setter and not
        // through a described field.
        if (name == "enabled") {
            if (!val.is_boolean()) Fail(wf, "expected true or false");
            comp->SetEnabled(val.get<bool>());
            continue;
        }
        const FieldInfo* f = nullptr;
        const TypeInfo* decl = nullptr;
        // Searches the type and then its bases, so the most derived field of a name wins. `decl`
        // remembers which type declared it: the address must be taken from that type's part of the
        // component, which may not start where the component does.
        for (const TypeInfo* t = type; t && !f; t = t->base ? &t->base() : nullptr)
            for (const FieldInfo& fi : t->fields)
                if (fi.name == name) { f = &fi; decl = t; break; }
        if (!f) Fail(wf, typeName + " has no field '" + name + "'");
        ReadValue(f->address(decl->self(comp)), *f, val, ctx, wf);
    }
    if (!idIsField) Register(ctx, c, comp, wt);
}

// How many levels of children hang below an object (0 for none).
int Height(const GameObject* go) {
    int h = 0;
    for (Transform* ch : go->transform()->children()) h = std::max(h, 1 + Height(ch->gameObject()));
    return h;
}

// How many objects a tree holds.
std::size_t Count(const GameObject* go) {
    std::size_t n = 1;
    for (Transform* ch : go->transform()->children()) n += Count(ch->gameObject());
    return n;
}

// Called before the objects are made, so a file over the limit stops without building the copy
// that would exceed it. With 60,000 objects built, a prefab of 50,000 is refused before it is
// cloned.
void Reserve(BuildContext& ctx, const Where& w, std::size_t objects) {
    if (ctx.objects + objects > kMaxObjects)
        Fail(w, "the file builds more than " + std::to_string(kMaxObjects) + " objects, its prefab copies counted");
    ctx.objects += objects;
}

void FillObject(GameObject* go, bool isCopy, const json& e, BuildContext& ctx, const Where& w, int depth);

// `depth` counts the levels above the object up to its scene's top (0 for a top object).
GameObject* BuildObject(const json& e, Transform* parent, BuildContext& ctx, const Where& w, int depth) {
    if (!e.is_object()) Fail(w, "expected an object entry, got " + Kind(e));
    // Checked on the way down, before the object is made, so the recursion itself is bounded. A
    // depth of 256 is still allowed.
    if (depth > kMaxDepth) {
        std::string start;
        if (ctx.baseDepth > 0) start = " (the prefab's copy starts " + std::to_string(ctx.baseDepth) + " levels down)";
        Fail(w, "objects nest more than " + std::to_string(kMaxDepth) + " levels deep" + start);
    }
    static const std::set<std::string> keys{"id", "name", "tag", "layer", "active", "transform",
                                            "components", "children", "prefab", "comment"};
    for (auto& [k, v] : e.items())
        if (!keys.count(k)) Fail(Where{w.file, w.path + "." + k}, "unknown object key");
    GameObject* go;
    bool isCopy = e.contains("prefab");
    if (isCopy) {
        if (!e["prefab"].is_string()) Fail(w, "\"prefab\" is a prefab name");
        const std::string name = e["prefab"].get<std::string>();
        GameObject* tpl;
        try {
            tpl = SceneLoader::Prefab(name, depth);
        } catch (const DataError& err) {
            FailInPrefab(ctx, w, err);
        }
        // A template loaded earlier was checked from its own top; here it hangs `depth` levels down.
        if (int h = Height(tpl); depth + h > kMaxDepth)
            Fail(w, "the copy of prefab '" + name + "' (" + std::to_string(h) +
                        " levels of children) would nest objects more than " + std::to_string(kMaxDepth) + " levels deep");
        // The whole template is counted, nested copies included, since cloning makes every one of
        // those objects again.
        Reserve(ctx, w, Count(tpl));
        go = SceneLoader::CloneTree(tpl, parent, ctx.scene);
    } else {
        Reserve(ctx, w, 1);
        go = Runtime::Get().NewObject("GameObject", parent, ctx.scene, true);
    }
    if (parent) {
        FillObject(go, isCopy, e, ctx, w, depth);  // a fault frees it with the tree it hangs in
        return go;
    }
    try {
        FillObject(go, isCopy, e, ctx, w, depth);
    } catch (...) {
        // The object has no parent and the caller has not received it yet, so nobody else could
        // free it. Faults from its children pass through here too.
        Runtime::Get().FreeDormant(go);
        throw;
    }
    return go;
}

// Applies an entry to its object. The name comes first because the paths of later faults show it,
// and components come before children.
void FillObject(GameObject* go, bool isCopy, const json& e, BuildContext& ctx, const Where& w, int depth) {
    if (e.contains("name")) {
        if (!e["name"].is_string()) Fail(w, "\"name\" is a text");
        go->name = e["name"].get<std::string>();
    } else if (!isCopy && e.contains("id") && e["id"].is_string()) {
        // A new object without a name takes its id as one. A copy keeps the name of its template.
        go->name = e["id"].get<std::string>();
    }
    Where wo{w.file, w.path + (go->name.empty() ? "" : " (" + go->name + ")")};
    if (e.contains("tag")) {
        if (!e["tag"].is_string()) Fail(wo, "\"tag\" is a text");
        go->tag = e["tag"].get<std::string>();
    }
    if (e.contains("layer")) {
        // Layers run from 0 to 31.
        if (!e["layer"].is_number_integer() || e["layer"].get<int>() < 0 || e["layer"].get<int>() > 31)
            Fail(wo, "\"layer\" is a whole number from 0 to 31");
        go->SetLayer(e["layer"].get<int>());
    }
    if (e.contains("transform")) ReadTransform(go->transform(), e["transform"], Where{wo.file, wo.path + ".transform"});
    // Read before the extra children are built, so a component's "path" reaches children that came
    // with the copy, not those this same entry adds.
    if (e.contains("components")) {
        const json& cs = e["components"];
        if (!cs.is_array()) Fail(wo, "\"components\" is an array");
        for (std::size_t i = 0; i < cs.size(); ++i)
            ApplyComponent(go, cs[i], isCopy, ctx, Where{wo.file, wo.path + ".components[" + std::to_string(i) + "]"});
    }
    if (e.contains("children")) {
        const json& ch = e["children"];
        if (!ch.is_array()) Fail(wo, "\"children\" is an array");
        for (std::size_t i = 0; i < ch.size(); ++i)
            BuildObject(ch[i], go->transform(), ctx, Where{wo.file, wo.path + ".children[" + std::to_string(i) + "]"},
                        depth + 1);
    }
    if (e.contains("active")) {
        if (!e["active"].is_boolean()) Fail(wo, "\"active\" is true or false");
        go->SetActive(e["active"].get<bool>());
    }
    Register(ctx, e, go, wo);
}

// Without the destruction phase: a load asked from a callback must not free what the frame holds.
void FreeDormant(const std::vector<GameObject*>& roots) {
    for (GameObject* r : roots) Runtime::Get().FreeDormant(r);
}

// ---------------------------------------------------------------------------------------------
// Copying trees
// ---------------------------------------------------------------------------------------------

using IdMap = std::unordered_map<std::uint64_t, ObjectId>;
// Packs both halves of an id into one number that the map can hash: index 5 with generation 2
// becomes 5 in the upper 32 bits and 2 in the lower.
std::uint64_t Key(ObjectId id) { return (static_cast<std::uint64_t>(id.index) << 32) | id.generation; }

void CopyValue(const FieldInfo& f, void* dst, const void* src, const IdMap& map);

void CopyRecord(const TypeInfo& type, void* dst, const void* src, const IdMap& map) {
    type.ForEachField([&](const TypeInfo&, const FieldInfo& f) {
        // address takes a pointer it may write through, hence the cast; the source is only read.
        CopyValue(f, f.address(dst), f.address(const_cast<void*>(src)), map);
    });
}

// Copies one field value. Arrays and records are copied part by part, not as a whole, so
// references buried in them are redirected as well.
void CopyValue(const FieldInfo& f, void* dst, const void* src, const IdMap& map) {
    switch (f.kind) {
        case FieldKind::Bool: *static_cast<bool*>(dst) = *static_cast<const bool*>(src); break;
        case FieldKind::Int:
        case FieldKind::Enum: *static_cast<int*>(dst) = *static_cast<const int*>(src); break;
        case FieldKind::Float: *static_cast<float*>(dst) = *static_cast<const float*>(src); break;
        case FieldKind::String: *static_cast<std::string*>(dst) = *static_cast<const std::string*>(src); break;
        case FieldKind::Vector2: *static_cast<Vector2*>(dst) = *static_cast<const Vector2*>(src); break;
        case FieldKind::Vector3: *static_cast<Vector3*>(dst) = *static_cast<const Vector3*>(src); break;
        case FieldKind::Quaternion: *static_cast<Quaternion*>(dst) = *static_cast<const Quaternion*>(src); break;
        case FieldKind::Color: *static_cast<Color*>(dst) = *static_cast<const Color*>(src); break;
        case FieldKind::Rect: *static_cast<Rect*>(dst) = *static_cast<const Rect*>(src); break;
        case FieldKind::Curve:
            *static_cast<AnimationCurve*>(dst) = *static_cast<const AnimationCurve*>(src);
            break;
        case FieldKind::Array: {
            const ArrayInfo& a = *f.array;
            std::size_t n = a.size(src);
            a.resize(dst, n);
            for (std::size_t i = 0; i < n; ++i) CopyValue(*a.element, a.at(dst, i), a.at(const_cast<void*>(src), i), map);
            break;
        }
        case FieldKind::Record: CopyRecord(f.record(), dst, src, map); break;
        case FieldKind::Ref: {
            ObjectId id = *static_cast<const ObjectId*>(src);
            // A reference to something inside the copied tree is turned to its copy; any other, to
            // a prefab template for instance, keeps its target. Copying a fighter whose field
            // points at its own hand gives a fighter that points at the new hand.
            auto it = map.find(Key(id));
            *static_cast<ObjectId*>(dst) = it == map.end() ? id : it->second;
            break;
        }
    }
}

// An original and its copy, noted by CreateCopies so that CloneTree can fill in the fields
// afterwards.
struct CopyPair {
    Component* from;
    Component* to;
};

// The first pass of a copy: makes the objects and components, records old and new ids in `map`,
// and leaves the component fields alone. Destroyed children and components are left out.
GameObject* CreateCopies(const GameObject* src, Transform* parent, int scene, IdMap& map, std::vector<CopyPair>& pairs) {
    GameObject* go = Runtime::Get().NewObject(src->name, parent, scene, true);
    go->tag = src->tag;
    go->SetLayer(src->layer());
    Transform* t = go->transform();
    t->SetLocalPosition(src->transform()->localPosition());
    t->SetLocalRotation(src->transform()->localRotation());
    t->SetLocalScale(src->transform()->localScale());
    map[Key(src->id())] = go->id();
    // The transform came with the new object and is not copied as a component, so its id is
    // entered by hand; without this, references to it would still lead to the original.
    map[Key(src->transform()->id())] = t->id();
    for (auto& c : src->components()) {
        if (c.get() == src->transform() || c->IsDestroyed()) continue;
        const TypeInfo& type = c->GetType();
        if (!type.create) {
            Debug::LogWarning("Instantiate: " + type.name + " on " + src->name + " cannot be copied");
            // A component skipped here has no entry in the map, so references to it in the copy
            // keep pointing at the original.
            continue;
        }
        Component* copy = type.create();
        go->AttachComponent(copy);
        copy->SetEnabled(c->enabled());
        map[Key(c->id())] = copy->id();
        pairs.push_back({c.get(), copy});
    }
    for (Transform* ch : src->transform()->children())
        if (!ch->IsDestroyed()) CreateCopies(ch->gameObject(), t, scene, map, pairs);
    if (!src->activeSelf()) go->SetActive(false);
    return go;
}

// ---------------------------------------------------------------------------------------------
// Asynchronous loads
// ---------------------------------------------------------------------------------------------

struct AsyncLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
    json doc;
    BuildContext ctx;
    // Plain pointers: destroying this record does not free the objects, so whoever drops a load
    // must pass them to FreeDormant first.
    std::vector<GameObject*> roots;
    // The next entry of "objects" to build; those before it are already in `roots`.
    std::size_t next = 0;
    bool parsed = false;
};

// A scene built in full that opens at the frame's scene change point.
struct WaitingScene {
    SceneLoader::Built built;
    std::shared_ptr<AsyncOperation> op;  // when an asynchronous load built it
};

// At most one load waits at any time, building or built: the newest request replaces it.
struct LoaderState {
    // Templates by name. Only prefabs that were built and resolved in full are entered.
    std::map<std::string, GameObject*> prefabs;
    std::vector<std::string> loading;  // the prefabs being built, outermost first
    std::unique_ptr<AsyncLoad> async;
    std::unique_ptr<WaitingScene> waiting;
};
LoaderState& L() {
    static LoaderState s;
    return s;
}

BuildContext NewContext(const std::string& file, int scene) {
    BuildContext ctx;
    ctx.file = file;
    ctx.scene = scene;
    return ctx;
}

// Checks the outer shape of a scene file and returns its entries. The result refers into `doc`,
// which must outlive it.
const json& ObjectsOf(const json& doc, const std::string& file) {
    if (!doc.is_object()) throw DataError(file + ": (top): a scene file is an object with \"objects\"");
    for (auto& [k, v] : doc.items())
        if (k != "objects" && k != "comment") throw DataError(file + ": " + k + ": unknown scene key");
    if (!doc.contains("objects") || !doc["objects"].is_array())
        throw DataError(file + ": objects: a scene needs an \"objects\" array");
    return doc["objects"];
}

// Names become part of a path below the asset folder; without separators and ".." they cannot lead
// out of it.
bool PlainName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

// "A → B → A"; a long chain with its middle left out.
std::string Chain(std::vector<std::string> names, const std::string& last) {
    names.push_back(last);
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names.size() > 2 * kShownLevels && i == kShownLevels) {
            out += " → … " + std::to_string(names.size() - 2 * kShownLevels) + " more";
            // Jumps over the middle. With ten names the first three are shown, i is set from 3 to
            // 6, and the loop's own step goes on at 7 for the last three.
            i = names.size() - kShownLevels - 1;
            continue;
        }
        out += (i ? " → " : "") + names[i];
    }
    return out;
}

// Builds this many top-level entries per frame, so big scenes spread over frames.
constexpr std::size_t kEntriesPerFrame = 8;
// An asynchronous load's progress once every entry is built; the rest is the swap of scenes.
constexpr float kBuiltProgress = 0.9f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// SceneLoader
// ---------------------------------------------------------------------------------------------

// Development scenes live in scenes/labs/ but open by their bare names, like the game's own.
std::string SceneLoader::ScenePath(const std::string& name) {
    // Without throwing: a name too long for the file system or a folder that cannot be entered is
    // said when the file is read.
    std::error_code ec;
    // The game's own folder wins when both have the name. If neither has it, this path is
    // returned, so the later read fault names the usual place.
    std::string path = AppState::Get().assetDir + "/scenes/" + name + ".json";
    if (std::filesystem::exists(path, ec)) return path;
    std::string lab = AppState::Get().assetDir + "/scenes/labs/" + name + ".json";
    return std::filesystem::exists(lab, ec) ? lab : path;
}
std::string SceneLoader::PrefabPath(const std::string& name) { return AppState::Get().assetDir + "/prefabs/" + name + ".json"; }

GameObject* SceneLoader::Prefab(const std::string& name, int depth) {
    LoaderState& s = L();
    // A template destroyed since it was cached is built again and its entry replaced.
    if (auto it = s.prefabs.find(name); it != s.prefabs.end() && !it->second->IsDestroyed()) return it->second;
    if (!PlainName(name)) throw DataError("prefab name '" + name + "' is not a plain name");
    std::string file = PrefabPath(name);
    // `loading` holds the prefabs whose build has not ended. Meeting one again means a loop, which
    // without this check would recurse until the chain limit.
    if (std::find(s.loading.begin(), s.loading.end(), name) != s.loading.end())
        throw PrefabChainError(file + ": the prefab contains or refers to itself: " + Chain(s.loading, name));
    if (s.loading.size() >= kMaxPrefabChain)
        throw PrefabChainError(file + ": prefabs name prefabs more than " + std::to_string(kMaxPrefabChain) + " deep: " +
                        Chain(s.loading, name));
    json doc = ReadJsonFile(file, "prefab");
    s.loading.push_back(name);
    BuildContext ctx = NewContext(file, kTemplateScene);
    ctx.baseDepth = depth;
    GameObject* root = nullptr;
    try {
        root = BuildObject(doc, nullptr, ctx, Where{file, ""}, depth);
        // Done while the name is still in `loading`, so a prefab that merely refers to itself is
        // caught as well as one that copies itself.
        ResolveRefs(ctx);
    } catch (...) {
        s.loading.pop_back();
        // `root` is set only if the build ended and the references failed; if BuildObject threw,
        // it has freed its object already.
        if (root) FreeDormant({root});
        throw;
    }
    s.loading.pop_back();
    // This is the name objects start with, so the file gave its top object neither a name nor an
    // id, and the prefab's own name serves better.
    if (root->name == "GameObject") root->name = name;
    s.prefabs[name] = root;
    return root;
}

// Builds a whole scene without touching the active one or a waiting load, so a fault leaves both
// as they were. The caller owns the sleeping roots until it hands them to Open.
SceneLoader::Built SceneLoader::Build(const std::string& name) {
    if (!PlainName(name)) throw DataError("scene name '" + name + "' is not a plain name");
    std::string file = ScenePath(name);
    json doc = ReadJsonFile(file, "scene");
    const json& objs = ObjectsOf(doc, file);
    Built b;
    b.scene = Runtime::Get().NewSceneHandle();
    b.name = name;
    BuildContext ctx = NewContext(file, b.scene);
    try {
        for (std::size_t i = 0; i < objs.size(); ++i)
            b.roots.push_back(BuildObject(objs[i], nullptr, ctx, Where{file, "objects[" + std::to_string(i) + "]"}, 0));
        ResolveRefs(ctx);
    } catch (...) {
        // Frees the entries finished before the fault; the one that failed has freed itself.
        FreeDormant(b.roots);
        throw;
    }
    return b;
}

// Works in two passes, because a field may refer to a component that is copied later: all the
// copies exist and are in the map before the first field is written. The tree stays asleep, so
// callers can still place it before waking it.
GameObject* SceneLoader::CloneTree(const GameObject* original, Transform* parent, int scene) {
    IdMap map;
    std::vector<CopyPair> pairs;
    GameObject* root = CreateCopies(original, parent, scene, map, pairs);
    for (const CopyPair& p : pairs) {
        p.from->GetType().ForEachField([&](const TypeInfo& decl, const FieldInfo& f) {
            // The field's declaring type finds its own part in both components, so inherited
            // fields are copied correctly too.
            CopyValue(f, f.address(decl.self(p.to)), f.address(decl.self(p.from)), map);
        });
    }
    return root;
}

void SceneLoader::DropWaiting(const std::string& by) {
    LoaderState& s = L();
    auto abandon = [&](const std::string& name, std::vector<GameObject*>& roots, AsyncOperation* op) {
        // Takes the list by reference and empties it, so the freed objects cannot be reached
        // through it again.
        FreeDormant(roots);
        roots.clear();
        std::string why = "the load of scene '" + name + "' gave way to scene '" + by + "', asked for after it";
        Debug::Log(why);
        if (op) {
            op->error_ = why;
            // Marked done although it failed, so that a caller waiting on the operation stops
            // waiting; the reason is in error_. A synchronous load has no operation to tell.
            op->done_ = true;
        }
    };
    if (s.async) {
        // The record is taken out of the shared state before its objects are freed, so the state
        // never holds a load that is half gone.
        std::unique_ptr<AsyncLoad> a = std::move(s.async);
        abandon(a->name, a->roots, a->op.get());
    }
    if (s.waiting) {
        std::unique_ptr<WaitingScene> w = std::move(s.waiting);
        abandon(w->built.name, w->built.roots, w->op.get());
    }
}

void SceneLoader::Open(Built built, std::shared_ptr<AsyncOperation> op) {
    Runtime& rt = Runtime::Get();
    // Comes first so that the newest request wins. `built` itself must not be in the shared state
    // at this point, or it would be freed here; Tick takes its load out beforehand.
    DropWaiting(built.name);
    if (!rt.InCallbacks()) {
        rt.ActivateScene(built.scene, built.name, built.roots);
        if (op) {
            op->progress_ = 1.0f;
            op->done_ = true;
        }
        return;
    }
    // Inside callbacks the objects of the current scene may still be in use further up the call
    // stack, so the swap waits for the runtime's scene change point.
    L().waiting = std::make_unique<WaitingScene>(WaitingScene{std::move(built), std::move(op)});
    rt.SetPendingActivation([] { SceneLoader::OpenWaiting(); });
}

void SceneLoader::OpenWaiting() {
    std::unique_ptr<WaitingScene> w = std::move(L().waiting);
    // A newer StartAsync may have dropped the scene after the activation was requested, and then
    // there is nothing to open.
    if (!w) return;
    Runtime::Get().ActivateScene(w->built.scene, w->built.name, w->built.roots);
    if (w->op) {
        w->op->progress_ = 1.0f;
        w->op->done_ = true;
    }
}

// Only notes the request; reading starts with the next Tick. Unlike LoadScene, this gives up an
// earlier waiting load at once, before it is known whether the new file is any good.
void SceneLoader::StartAsync(const std::string& name, std::shared_ptr<AsyncOperation> op) {
    DropWaiting(name);
    auto load = std::make_unique<AsyncLoad>();
    load->name = name;
    load->op = std::move(op);
    L().async = std::move(load);
}

// Moves the load one step. Twenty entries take four calls: one to read and parse, then progress
// 0.36 after eight entries, 0.72 after sixteen and 0.9 after twenty, with the references resolved
// and the scene opened in that last call.
void SceneLoader::Tick() {
    if (!L().async) return;
    AsyncLoad& a = *L().async;
    Runtime& rt = Runtime::Get();
    try {
        if (!a.parsed) {
            if (!PlainName(a.name)) throw DataError("scene name '" + a.name + "' is not a plain name");
            std::string file = ScenePath(a.name);
            a.doc = ReadJsonFile(file, "scene");
            // Called for its checks alone, so a malformed file fails before any object is built.
            ObjectsOf(a.doc, file);
            a.ctx = NewContext(file, rt.NewSceneHandle());
            a.parsed = true;
            // Parsing gets a frame to itself, since it cannot be split up.
            return;
        }
        const json& objs = a.doc["objects"];
        for (std::size_t n = 0; n < kEntriesPerFrame && a.next < objs.size(); ++n, ++a.next)
            a.roots.push_back(BuildObject(objs[a.next], nullptr, a.ctx,
                                          Where{a.ctx.file, "objects[" + std::to_string(a.next) + "]"}, 0));
        // A scene without entries is legal and counts as built at once; the separate case avoids
        // dividing by zero.
        a.op->progress_ = objs.empty() ? kBuiltProgress
                                       : kBuiltProgress * static_cast<float>(a.next) / static_cast<float>(objs.size());
        if (a.next < objs.size()) return;
        ResolveRefs(a.ctx);
    } catch (const DataError& e) {
        FreeDormant(a.roots);
        // The operation must be filled in before the reset below, because `a` refers to the record
        // that the reset destroys.
        a.op->error_ = e.what();
        a.op->done_ = true;
        Debug::LogError(e.what());
        // An asynchronous fault ends the program with code 2, while LoadScene leaves the decision
        // to its caller.
        Application::Quit(2);
        L().async.reset();
        return;
    }
    // Taken out of the shared state first: Open drops whatever load is waiting there and would
    // otherwise free the very objects it is given.
    std::unique_ptr<AsyncLoad> done = std::move(L().async);
    Open(Built{done->ctx.scene, done->name, std::move(done->roots)}, std::move(done->op));
}

// Only forgets the pointers and frees no object, so it belongs with a wipe of the world that does.
void SceneLoader::Reset() {
    L().prefabs.clear();
    L().loading.clear();
    L().async.reset();
    L().waiting.reset();
}

// ---------------------------------------------------------------------------------------------
// The platform face
// ---------------------------------------------------------------------------------------------

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    SceneLoader::StartAsync(std::string(name), op);
    return op;
}

// The caller that takes the message reports it; logging it here as well printed every fault twice.
bool SceneManager::LoadScene(std::string_view name, std::string* error) {
    SceneLoader::Built built;
    try {
        built = SceneLoader::Build(std::string(name));
    } catch (const DataError& e) {
        if (error) *error = e.what();
        else Debug::LogError(e.what());
        return false;
    }
    SceneLoader::Open(std::move(built), nullptr);
    return true;
}

Scene SceneManager::GetActiveScene() {
    Runtime& rt = Runtime::Get();
    return {rt.activeScene(), rt.activeSceneName()};
}

// For callers that can do without the prefab: a fault becomes a warning and null instead of an
// exception.
GameObject* LoadPrefab(std::string_view name) {
    try {
        return SceneLoader::Prefab(std::string(name));
    } catch (const DataError& e) {
        Debug::LogWarning(e.what());
        return nullptr;
    }
}

namespace {
GameObject* Place(GameObject* copy, Transform* parent) {
    if (parent) copy->transform()->SetParent(parent, false);
    return copy;
}
}  // namespace

// Null for an original that is null or destroyed. The copy goes into the active scene, whichever
// scene or template the original belongs to.
GameObject* Instantiate(const GameObject* original) {
    if (!original || original->IsDestroyed()) return nullptr;
    GameObject* copy = SceneLoader::CloneTree(original, nullptr, Runtime::Get().activeScene());
    Runtime::Get().Wake(copy);
    return copy;
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original || original->IsDestroyed()) return nullptr;
    // A destroyed parent counts as none, so the copy becomes a top object of the active scene.
    if (parent && parent->IsDestroyed()) parent = nullptr;
    GameObject* copy = Place(SceneLoader::CloneTree(original, nullptr, Runtime::Get().activeScene()), parent);
    Runtime::Get().Wake(copy);
    return copy;
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    if (!original || original->IsDestroyed()) return nullptr;
    if (parent && parent->IsDestroyed()) parent = nullptr;
    GameObject* copy = Place(SceneLoader::CloneTree(original, nullptr, Runtime::Get().activeScene()), parent);
    // The pose is set after the parent and before Wake, so code that runs on waking already finds
    // the copy in its final place.
    copy->transform()->SetPositionAndRotation(position, rotation);
    Runtime::Get().Wake(copy);
    return copy;
}

namespace detail {
// Finds in a copied tree the component that matches `original`, by position alone. `original` must
// lie under `originalRoot`, and the copy must still have its children and components in the same
// order.
Component* CounterpartInCopy(const Component* original, const GameObject* originalRoot, GameObject* copyRoot) {
    if (!copyRoot) return nullptr;
    // The path of child indices from the root to the original's object, followed in the copy.
    std::vector<int> path;
    for (const Transform* t = original->transform(); t && t != originalRoot->transform(); t = t->parent())
        path.push_back(t->GetSiblingIndex());
    const GameObject* o = copyRoot;
    // The path was gathered from the bottom up, so it is followed backwards: for child 0 of child
    // 2 it holds 0, 2 and is walked as 2, then 0.
    for (auto it = path.rbegin(); it != path.rend(); ++it) o = o->transform()->GetChild(*it)->gameObject();
    const auto& srcComps = original->gameObject()->components();
    int index = 0;
    for (auto& c : srcComps) {
        if (c.get() == original) break;
        // Counts the components of the same type ahead of the original, so the third of its type
        // gets index 2 and the loop below returns the third in the copy.
        if (c->GetType().name == original->GetType().name) ++index;
    }
    int seen = 0;
    for (auto& c : o->components())
        if (c->GetType().name == original->GetType().name && seen++ == index) return c.get();
    return nullptr;
}
}  // namespace detail

namespace {
// Builds pending loads a little every frame and forgets templates when the world is wiped.
class SceneSystem final : public EngineSystem {
public:
    const char* Name() const override { return "scenes"; }
    // Runs after every LateUpdate, so building does not mix with the update callbacks of the
    // frame.
    void AfterLateUpdate() override { SceneLoader::Tick(); }
    void OnReset() override { SceneLoader::Reset(); }
};
}  // namespace

EngineSystem& ScenesFacility() {
    // Made on the first call and kept for the whole run, so the reference stays valid wherever it
    // is registered.
    static SceneSystem system;
    return system;
}

}  // namespace rb
