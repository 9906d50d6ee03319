// Scene objects, their transforms and components, and the checked handles that point at them.
//
// [SECTION] Object and ObjectId — every object and component has a slot with a generation.
// [SECTION] Ref<T>           — a non-owning handle that turns false once its target is destroyed.
// [SECTION] Component        — the base of everything attached to an object, with its lifecycle.
// [SECTION] Transform        — local pose, parent and children, world pose.
// [SECTION] GameObject       — name, tag, layer, activation, components.
//
// What a callback may do (the same for every lifecycle callback and contact event):
//  - destroy its own object or any other: the targets' Refs turn false at once, they receive no
//    further callbacks, engine components (colliders, bodies, renderers) leave their worlds at once,
//    and the memory is freed in the destruction phase at the end of the frame (OnDisable, then
//    OnDestroy run there);
//  - instantiate: the copy wakes at once (Awake, OnEnable) and joins the next step or frame (Start
//    runs before that);
//  - activate or deactivate objects; deactivation stops the routines of the object's components;
//  - load a scene (SceneManager::LoadScene or LoadSceneAsync): nothing is freed under the caller.
//    The scene opens at the frame's scene change point, after this frame's destructions, so the
//    caller and every later callback of the frame run on the old scene as if nothing had been
//    asked; the newest load asked wins (the rule in full is in scene.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "math.h"
#include "routine.h"

namespace rb {

struct Collision;
class Gui;
struct TypeInfo;
class GameObject;
class Transform;

// ---------------------------------------------------------------------------------------------
// [SECTION] Object and ObjectId
// ---------------------------------------------------------------------------------------------

// A value handle: null when zero; the generation makes stale handles fail their check.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    // True once Destroy was called on it (or on an ancestor); its Refs are already false.
    bool IsDestroyed() const { return destroyed_; }

    // The live object behind a handle, or null when it was destroyed.
    static Object* Resolve(ObjectId id);

private:
    friend class Runtime;
    ObjectId id_;
    bool destroyed_ = false;
};

namespace detail {
[[noreturn]] void DeadRefAccess(const char* typeName);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Ref<T>
// ---------------------------------------------------------------------------------------------

// T is GameObject, Transform or any Component type. `if (ref)` asks "does it still exist".
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}

    T* get() const {
        if (!id_) return nullptr;
        return static_cast<T*>(Object::Resolve(id_));
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        if (!p) detail::DeadRefAccess(typeid(T).name());
        return p;
    }
    T& operator*() const { return *operator->(); }
    operator T*() const { return get(); }

    ObjectId id() const { return id_; }
    void Reset() { id_ = {}; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    ObjectId id_;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Component
// ---------------------------------------------------------------------------------------------

class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    // OnEnable / OnDisable run when the change takes effect on an active object.
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // --- lifecycle, in frame order ---------------------------------------------------------
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI(Gui&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // --- routines: owned by this component, stopped when its object is deactivated or destroyed.
    // The first segment runs inside StartRoutine.
    RoutineHandle StartRoutine(Routine routine, std::string_view name = {});
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // --- scheduled calls: a named operation of this component's table, once, after a game-time delay.
    void Invoke(std::string_view operation, float delay);
    void CancelInvoke(std::string_view operation = {});
    bool IsInvoking(std::string_view operation = {}) const;

    static const TypeInfo& StaticType();
    virtual const TypeInfo& GetType() const;

protected:
    // For engine components (bodies, colliders, renderers): called the moment the component is
    // destroyed or its object leaves the world, before any game callback, so it can leave its world.
    virtual void OnDetach() {}

private:
    friend class Runtime;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool listed_ = false;         // in the runtime's lifecycle list
};

// The component as a T, or null: dynamic_cast with its answer remembered per concrete class, in a
// small table per T shared by all threads (one word a slot, two slots a set: the class's type_info
// address, its low bit the answer). A dynamic_cast that misses walks the class tree comparing type names, and
// component look-ups run many times a frame.
template <class T>
T* ComponentAs(Component* c) {
    using Plain = std::remove_const_t<T>;
    if constexpr (!std::is_base_of_v<Component, Plain>) {
        return dynamic_cast<T*>(c);  // an interface beside Component: cast across
    } else {
        if (!c) return nullptr;
        static_assert(alignof(std::type_info) >= 2, "the answer lives in the address's low bit");
        // Two slots a set: the forty-odd classes a widget walk meets put two in one set often
        // enough that, one slot a set, they took turns to evict each other every frame.
        constexpr int kSetBits = 6;
        static std::atomic<std::uintptr_t> known[2 << kSetBits] = {};
        // Bound to a reference first: taken straight inside the cast, GCC 12 at -O2 gave one address
        // for objects of different classes.
        const std::type_info& dynamicType = typeid(*c);
        const auto type = reinterpret_cast<std::uintptr_t>(&dynamicType);
        std::atomic<std::uintptr_t>* set = &known[2 * ((type * 0x9E3779B97F4A7C15ull) >> (64 - kSetBits))];
        std::uintptr_t k = set[0].load(std::memory_order_relaxed);
        if ((k & ~std::uintptr_t{1}) != type) {
            k = set[1].load(std::memory_order_relaxed);
            if ((k & ~std::uintptr_t{1}) != type) {
                // The newest answer first, the one it displaces second; each slot is whole on its own.
                k = type | (dynamic_cast<Plain*>(c) ? 1u : 0u);
                set[1].store(set[0].load(std::memory_order_relaxed), std::memory_order_relaxed);
                set[0].store(k, std::memory_order_relaxed);
            }
        }
        return (k & 1u) ? static_cast<Plain*>(c) : nullptr;
    }
}
template <class T>
const T* ComponentAs(const Component* c) {
    return ComponentAs<const T>(const_cast<Component*>(c));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Transform
// ---------------------------------------------------------------------------------------------

class Transform final : public Component {
public:
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }

    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    void Translate(Vector3 d) { SetPosition(position() + d); }
    void Rotate(Vector3 eulerDegrees) { SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees)); }
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

    Transform* parent() const { return parent_; }
    // Keeps the world pose by default, as moving an object under another in an editor does.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<std::size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    Transform* Find(std::string_view pathOfNames) const;
    Transform* root() const;
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    // Set whenever this transform or an ancestor was moved; the physics facility clears it.
    bool hasChanged = true;

    static const TypeInfo& StaticType();
    const TypeInfo& GetType() const override;

private:
    friend class Runtime;
    friend class GameObject;
    void MarkChanged();
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] GameObject
// ---------------------------------------------------------------------------------------------

class GameObject final : public Object {
public:
    // A new, active, empty object in the active scene (under `parent` when given).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    std::string name;
    std::string tag = "Untagged";

    int layer() const { return layer_; }
    void SetLayer(int layer);
    void SetLayerRecursively(int layer);
    bool CompareTag(std::string_view t) const { return tag == t; }

    Transform* transform() const { return transform_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    // Templates (prefab assets) never wake and are never ticked or found.
    bool isTemplate() const { return isTemplate_; }
    int sceneHandle() const { return scene_; }

    template <class T> T* AddComponent() {
        auto* c = new T();
        AttachComponent(c);
        return c;
    }
    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get()); t && !t->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get()); t && !t->IsDestroyed()) out.push_back(t);
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Engine use: adds a component made elsewhere (by a factory) and wakes it if the object is awake.
    void AttachComponent(Component* c);

    ~GameObject() override;

private:
    friend class Runtime;
    GameObject();
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (IsDestroyed() || (!includeInactive && !activeInHierarchy_)) return;
        GetComponents<T>(out);
        for (Transform* ch : transform_->children()) ch->gameObject()->CollectInChildren<T>(out, includeInactive);
    }
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    int scene_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool isTemplate_ = false;
    bool woken_ = false;  // joined the runtime (Awake may still wait for first activation)
};

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (IsDestroyed() || (!includeInactive && !activeInHierarchy_)) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_->children())
        if (T* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <class T> T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return gameObject_->GetComponentInChildren<T>(inc); }
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return gameObject_->GetComponentsInChildren<T>(inc);
}

}  // namespace rb

template <class T>
struct std::hash<rb::Ref<T>> {
    std::size_t operator()(const rb::Ref<T>& r) const noexcept {
        return (static_cast<std::size_t>(r.id().index) << 32) ^ r.id().generation;
    }
};
