// Scenes, templates (prefabs), copying and destroying objects, finding components.
//
// Scenes and prefabs are JSON files under assets/scenes/ and assets/prefabs/. Loading reports the
// file, the path inside it and the field of any fault and stops; it never guesses.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "object.h"

namespace rb {

struct Scene {
    int handle = 0;
    std::string name;
    bool IsValid() const { return handle != 0; }
};

class AsyncOperation {
public:
    // 0 → 0.9 while the scene is built, 1 once it has replaced the open scenes.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // Done without opening: the file was faulty, or a load asked for after it took its place.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    friend class SceneLoader;
    float progress_ = 0;
    bool done_ = false;
    std::string error_;
};

// When a load takes effect. Opening a scene replaces every open scene (keeping the objects marked
// to survive), at one of two moments:
//  - asked outside any frame and any callback (main before the first frame, a test between
//    frames): at once, inside the call;
//  - asked from a callback (Awake, FixedUpdate, a contact, a widget's click, Update, a routine, a
//    scheduled call, LateUpdate, OnDestroy, OnGUI, ...): at the frame's scene change point, right
//    after the destruction of the objects destroyed during the frame. Until then nothing changes:
//    the caller runs to its end, every later callback and routine of the old scene in that frame
//    runs as usual, its Refs stay good, and GetActiveScene() still names the old scene. A load
//    asked during the scene change itself (the old scene's OnDisable and OnDestroy, the new one's
//    Awake and OnEnable) or after it (OnGUI, routines waiting for the end of the frame), or from
//    an Awake outside any frame, opens at the next frame's scene change point.
// One load waits at a time, and the newest request wins: a LoadScene or LoadSceneAsync asked while
// another load waits (built and waiting for the scene change point, or an asynchronous load still
// building) frees the waiting one, whose scene never wakes; an abandoned asynchronous load ends
// done and failed, its error naming the scene that replaced it. A LoadScene of a faulty file
// replaces nothing.
class SceneManager {
public:
    // Builds the scene over several frames, then opens it at that frame's scene change point.
    // A faulty file stops the game with the fault's message (exit 2).
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    // Builds the scene now and opens it as described above; false when the file is faulty (the
    // open scenes and any waiting load stay as they were). The fault's message goes to *error
    // when given, for the caller to report, and to the log when not.
    static bool LoadScene(std::string_view name, std::string* error = nullptr);
    static Scene GetActiveScene();
};

// The template loaded from assets/prefabs/NAME.json (cached; null with a warning when faulty).
GameObject* LoadPrefab(std::string_view name);

// Copies an object tree: declared fields are copied, references that point inside the copied tree
// are redirected to the copy, the rest keep pointing where they did; then the copy wakes.
GameObject* Instantiate(const GameObject* original);
GameObject* Instantiate(const GameObject* original, Transform* parent);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* original);

// Destroys at the end of this frame (Refs turn false at once), or once `delay` seconds of game
// time have passed. Destroying a Transform is refused with a warning.
void Destroy(Object* obj, float delay = 0);
// Moves the object's root into the set of objects kept across scene changes.
void DontDestroyOnLoad(GameObject* obj);

namespace detail {
const std::vector<Component*>& LiveComponents();  // may hold nulls
Component* CounterpartInCopy(const Component* original, const GameObject* originalRoot, GameObject* copyRoot);
// Whether a component is of one type (or derives from it).
using TypeTest = bool (*)(const Component*);
// The runtime keeps, for every type asked for, its live components in the order of LiveComponents:
// a type's list is filled by one pass over the components the first time it is asked for, then kept
// as components join and are freed, so a look-up costs the components of that type, not all of them.
// RegisterTypeList returns the list's index.
int RegisterTypeList(TypeTest test);
const std::vector<Component*>& LiveComponentsOfType(int index);  // no nulls; may hold destroyed ones
template <class T>
const std::vector<Component*>& LiveComponentsOf() {
    static const int index = RegisterTypeList([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
    return LiveComponentsOfType(index);
}
}  // namespace detail

// Components of type T on objects of the loaded scenes (active ones unless asked otherwise), in the
// order they joined the runtime.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Component* c : detail::LiveComponentsOf<T>()) {
        if (c->IsDestroyed()) continue;
        if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
        out.push_back(static_cast<T*>(c));
    }
    return out;
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (Component* c : detail::LiveComponentsOf<T>()) {
        if (c->IsDestroyed()) continue;
        if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
        return static_cast<T*>(c);
    }
    return nullptr;
}

template <class T>
T* Instantiate(const T* original, Vector3 position, Quaternion rotation, Transform* parent) {
    if (!original) return nullptr;
    const GameObject* root = original->gameObject();
    GameObject* copy = Instantiate(root, position, rotation, parent);
    return static_cast<T*>(detail::CounterpartInCopy(original, root, copy));
}
template <class T>
T* Instantiate(const T* original) {
    if (!original) return nullptr;
    const GameObject* root = original->gameObject();
    GameObject* copy = Instantiate(root);
    return static_cast<T*>(detail::CounterpartInCopy(original, root, copy));
}

}  // namespace rb
