/*
 * Connects objects, components and game objects to Runtime, which does most of their work.
 * Constructing an Object takes a slot in Runtime's table and destroying it gives the slot back, so
 * code can hold an id and resolve it later. A GameObject owns its components, the Transform
 * included.
 */
#include <cstdio>
#include <cstdlib>

#include "engine/core/runtime.h"
#include "platform/debug.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace rb {

// --- Object ----------------------------------------------------------------------------------

Object::Object() : id_(Runtime::Get().Register(this)) {}
Object::~Object() { Runtime::Get().Unregister(this); }
Object* Object::Resolve(ObjectId id) { return Runtime::Get().Resolve(id); }

namespace detail {
void DeadRefAccess(const char* typeName) {
    std::fprintf(stderr, "fatal: a Ref<%s> was used after its target was destroyed (check it with `if (ref)` first)\n",
                 typeName);
    // The caller has no valid target to go on with, so control does not return to it.
    std::abort();
}
}  // namespace detail

// --- Component ---------------------------------------------------------------------------------

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
    // Static because a reference is returned; a local string would be gone by the time the caller
    // read it.
    static const std::string none = "(detached)";
    return gameObject_ ? gameObject_->name : none;
}

void Component::SetEnabled(bool on) { Runtime::Get().SetEnabled(this, on); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !IsDestroyed() && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine, std::string_view name) {
    return Runtime::Get().StartRoutine(this, std::move(routine), name);
}
void Component::StopRoutine(RoutineHandle& handle) {
    Runtime::Get().StopRoutine(handle.id);
    // Cleared so the caller's handle no longer names the stopped routine.
    handle = {};
}
void Component::StopAllRoutines() { Runtime::Get().StopRoutines(this); }

void Component::Invoke(std::string_view operation, float delay) { Runtime::Get().Invoke(this, operation, delay); }
void Component::CancelInvoke(std::string_view operation) { Runtime::Get().CancelInvoke(this, operation); }
bool Component::IsInvoking(std::string_view operation) const { return Runtime::Get().IsInvoking(this, operation); }

// --- GameObject --------------------------------------------------------------------------------

GameObject::GameObject() = default;

GameObject::~GameObject() {
    // Components go first (newest first), the transform last.
    while (components_.size() > 1) components_.pop_back();
    // Only the transform is left here, because NewObject puts it in first.
    components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Runtime& rt = Runtime::Get();
    // Marking a parent also marks the children it has at that time, and one added afterwards could
    // be missed. The new object becomes a root of the active scene instead.
    if (parent && parent->IsDestroyed()) parent = nullptr;
    return rt.NewObject(std::move(name), parent, rt.activeScene(), false);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Debug::LogWarning(Format("layer %d is outside 0..31 (object %s)", layer, name.c_str()));
        // The old layer stays in place when the number is refused.
        return;
    }
    layer_ = layer;
}

void GameObject::SetLayerRecursively(int layer) {
    SetLayer(layer);
    for (Transform* ch : transform_->children()) ch->gameObject()->SetLayerRecursively(layer);
}

void GameObject::SetActive(bool on) { Runtime::Get().SetActive(this, on); }

void GameObject::AttachComponent(Component* c) {
    // Set before Runtime is told, since OnComponentAttached reads it and may call Awake, which can
    // use the object.
    c->gameObject_ = this;
    // From here the object owns the component.
    components_.emplace_back(c);
    Runtime::Get().OnComponentAttached(c);
}

// --- Destroy / survivors -------------------------------------------------------------------------

void Destroy(Object* obj, float delay) { Runtime::Get().DestroyLater(obj, delay); }

void DontDestroyOnLoad(GameObject* obj) {
    if (!obj || obj->IsDestroyed()) return;
    // Survival is decided per root in ActivateScene, so the whole tree moves: asking for a
    // grandchild also keeps its parent, its siblings and the root.
    Runtime::Get().MoveToScene(obj->transform()->root()->gameObject(), kSurvivorScene);
}

}  // namespace rb
