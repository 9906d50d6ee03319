// Scene and prefab files, and the copying of object trees.
//
// A scene file:   { "objects": [ ENTRY, ... ] }
// A prefab file:  ENTRY
// ENTRY:          { "name": "Hip", "id": "hip", "tag": "Player", "layer": 9, "active": true,
//                   "transform": { "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1] },
//                   "components": [ { "type": "Rigidbody", "id": "hipBody", "mass": 2 }, ... ],
//                   "children": [ ENTRY, ... ] }
//            or   { "prefab": "Stickman", "id": "p0", "name": ..., "transform": ...,
//                   "components": [ overrides of the copy's first component of each type,
//                                   or { "type": ..., "add": true, ... } for a new one,
//                                   or { "type": ..., "path": "Hip/Hand", ... } for one on a child ],
//                   "children": [ extra children ] }
// Field values:   numbers, booleans, texts; [x, y(, z(, w))] for vectors, quaternions ({"euler": [...]}
//                 also), colours ([r, g, b(, a)] in 0..1 or "#RRGGBB(AA)") and rects; enumeration names;
//                 curves as [[time, value(, inTangent, outTangent)], ...]; arrays; records as objects;
//                 references as null, {"ref": "id/Child/Grandchild"} (in the same file; "index": n picks
//                 the n-th component of the wanted type) or {"prefab": "Name"} (a template).
// A component whose type has a field named "type" names its type with "component" instead.
// A component's "id" is its reference name (a text); a number there sets the type's integer field
// "id" instead (the component then has no reference name; refer to its object).
// Any object may carry "comment". Anything else that is unknown is a fault.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

namespace rb {

// A fault in a data file: "file: path in the file: field: what is wrong".
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SceneLoader {
public:
    // Builds a scene's objects dormant; throws DataError.
    struct Built {
        int scene = 0;
        std::string name;
        std::vector<GameObject*> roots;
    };
    static Built Build(const std::string& name);
    // The template of a prefab, loading it on first use; throws DataError. `depth`: how many levels
    // under its scene's top the copy will hang, so nesting is limited through prefabs too.
    static GameObject* Prefab(const std::string& name, int depth = 0);
    static std::string ScenePath(const std::string& name);
    static std::string PrefabPath(const std::string& name);
    // Copies a tree without waking it.
    static GameObject* CloneTree(const GameObject* original, Transform* parent, int scene);
    // Per-frame work of the asynchronous load in flight.
    static void Tick();
    static void StartAsync(const std::string& name, std::shared_ptr<AsyncOperation> op);
    // Opens a built scene: at once outside frames and callbacks, else at the frame's scene change
    // point. Either way it replaces any load still waiting (`op`: the asynchronous load that built it).
    static void Open(Built built, std::shared_ptr<AsyncOperation> op);
    static void Reset();

private:
    // Frees the load still waiting (in flight or built), in favour of the scene `by`.
    static void DropWaiting(const std::string& by);
    static void OpenWaiting();
};

}  // namespace rb
