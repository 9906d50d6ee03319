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
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    friend class SceneLoader;
    float progress_ = 0;
    bool done_ = false;
    std::string error_;
};

class SceneManager {
public:
    // Builds the scene over several frames; when done it replaces every open scene, keeping the
    // objects marked to survive. A faulty file stops the game with the fault's message (exit 2).
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    // Builds and opens a scene now. False (message in *error and the log) when the file is faulty;
    // the open scenes are then left as they were.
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
}

// Components of type T on objects of the loaded scenes (active ones unless asked otherwise).
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Component* c : detail::LiveComponents()) {
        if (!c || c->IsDestroyed()) continue;
        if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (Component* c : detail::LiveComponents()) {
        if (!c || c->IsDestroyed()) continue;
        if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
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
