// The runtime: the object table, the lifecycle lists, the clocks, the routine scheduler and the
// frame. Engine-internal; game code reaches it through src/platform/.
//
// One frame:
//  1. fixed steps while the accumulator allows: FixedUpdate of all → physics step and contact
//     events (EngineSystem::Simulate) → routines waiting for the next physics step;
//  2. input events (EngineSystem::PollInput);
//  3. Update of all → routines waiting for the next frame or a delay → scheduled calls;
//  4. LateUpdate of all → EngineSystem::AfterLateUpdate;
//  5. due delayed destructions and destruction of marked objects → the scene change (a load asked
//     during the frame opens here) → render → routines waiting for the end of the frame.
// A scene load asked from any callback waits for step 5 (SetPendingActivation), so nothing is
// freed under a callback that is still running; outside frames and callbacks it opens at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/system.h"
#include "platform/coroutine.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace rb {

namespace detail {
struct RoutineSlot {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    Routine::Handle handle;
    std::string name;
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::uint64_t suspendStamp = 0;
    RoutineSlot* parent = nullptr;  // awaiting this one
    RoutineSlot* child = nullptr;   // this one awaits it
    bool running = false;
    bool stopped = false;
};
}  // namespace detail

constexpr int kTemplateScene = -1;
constexpr int kSurvivorScene = -2;

// Due times are sums of float frame steps: a deadline missed by less than this counts as reached.
inline constexpr double kDueSlack = 1e-9;
// The standard generator's own default seed, so a run that never seeds matches a fresh generator.
inline constexpr std::uint32_t kDefaultSeed = 5489u;
// One fixed step per frame at 60 frames a second.
inline constexpr float kDefaultFixedStep = 1.0f / 60.0f;

class Runtime {
public:
    static Runtime& Get();

    // --- object table
    ObjectId Register(Object* o);
    void Unregister(Object* o);
    Object* Resolve(ObjectId id) const {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }

    // --- objects and lifecycle
    // A new object: dormant ones (templates, scenes being built) stay out of the lifecycle.
    GameObject* NewObject(std::string name, Transform* parent, int scene, bool dormant);
    // Joins a dormant tree to the runtime: Awake / OnEnable for what is active.
    void Wake(GameObject* root);
    void OnComponentAttached(Component* c);
    void SetActive(GameObject* go, bool on);
    void SetEnabled(Component* c, bool on);
    // A reparented object takes its new parent's activation.
    void SetActiveFromParent(GameObject* go, bool parentActive) {
        CallbackScope scope(*this);
        if (go->woken_) UpdateActivation(go, parentActive);
        else go->activeInHierarchy_ = go->activeSelf_ && parentActive;
    }
    void MarkDestroyed(Object* o);
    void DestroyLater(Object* o, float delay);
    // Frees a tree that never woke (a template, a scene built but never opened) at once: none of
    // its components ever ran, so no callback is owed. A woken tree is marked destroyed instead.
    void FreeDormant(GameObject* root);
    void ProcessDestruction();
    // Every object of a scene (or of no scene, with kTemplateScene) — roots only.
    std::vector<GameObject*> Roots(int scene) const;
    std::vector<GameObject*> AllObjects() const;

    // --- scenes
    int activeScene() const { return activeScene_; }
    const std::string& activeSceneName() const { return activeSceneName_; }
    int NewSceneHandle() { return nextSceneHandle_++; }
    // Replaces every open scene by `scene` (its objects still dormant), keeping survivors.
    void ActivateScene(int scene, const std::string& name, const std::vector<GameObject*>& roots);
    void MoveToScene(GameObject* root, int scene);
    // Runs `fn` at this frame's scene change point (or the next frame's, when asked during or after
    // it); a later call replaces an earlier one still waiting.
    void SetPendingActivation(std::function<void()> fn) { pendingActivation_ = std::move(fn); }
    // True while a frame runs or the runtime is inside game callbacks (Awake and OnEnable of new
    // objects, activation, destruction, a routine's first segment): work that frees objects must
    // then wait for the scene change point.
    bool InCallbacks() const { return callbackDepth_ > 0; }

    // --- routines
    RoutineHandle StartRoutine(Component* owner, Routine r, std::string_view name);
    // Null when the child ended within its first segment.
    detail::RoutineSlot* StartChild(detail::RoutineSlot* parent, Routine::Handle h);
    void StopRoutine(std::uint64_t id);
    void StopRoutines(Component* owner);
    bool IsRunning(std::uint64_t id) const;
    void SetWait(detail::RoutineSlot* slot, WaitKind kind, double seconds);
    std::size_t routineCount() const;

    // --- scheduled calls
    void Invoke(Component* owner, std::string_view op, float delay);
    void CancelInvoke(Component* owner, std::string_view op);
    bool IsInvoking(const Component* owner, std::string_view op) const;

    // --- time
    struct Clock {
        float deltaTime = 0, unscaledDeltaTime = 0, fixedDeltaTime = kDefaultFixedStep, timeScale = 1;
        double time = 0, fixedTime = 0, unscaledTime = 0, realtime = 0, accumulator = 0;
        long frameCount = 0;
        bool inFixedStep = false;
    };
    Clock& clock() { return clock_; }

    // --- random
    std::mt19937& rng() { return rng_; }

    // --- the frame
    void Frame(double realSeconds);
    void AddSystem(EngineSystem* s, FrameSlot slot);
    void InitSystems(const EngineOptions& o);
    void ShutdownSystems();
    bool SystemsWantQuit();
    // The registered facilities' names, in the order the frame runs them.
    std::vector<std::string> SystemNames() const;
    // Components listed during the walk join the next one; compaction waits until no walk runs,
    // so the walk's index stays valid whatever a callback frees.
    template <class Fn> void ForEachListed(Fn&& fn) {
        ++walking_;
        for (std::size_t i = 0, n = listed_.size(); i < n && i < listed_.size(); ++i)
            if (Component* c = listed_[i]) fn(c);
        --walking_;
    }
    const std::vector<Component*>& listed() const { return listed_; }
    // Per-type lists of the listed components (see detail::RegisterTypeList).
    int RegisterTypeList(detail::TypeTest test);
    const std::vector<Component*>& typeList(int index) const { return typeLists_[static_cast<std::size_t>(index)].members; }

    // Wipes every object, routine, call and clock (tests and restarts).
    void Reset();

    // --- application state
    int exitCode = 0;
    bool quitRequested = false;

private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    struct Scheduled {
        Component* owner;
        ObjectId ownerId;
        std::string op;
        double due;
        std::uint64_t seq;
    };
    struct Delayed {
        ObjectId target;
        double due;
    };

    // Held while the runtime calls into game code (see InCallbacks).
    struct CallbackScope {
        explicit CallbackScope(Runtime& rt) : rt_(rt) { ++rt_.callbackDepth_; }
        ~CallbackScope() { --rt_.callbackDepth_; }
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;
        Runtime& rt_;
    };

    struct TypeList {
        detail::TypeTest test;
        std::vector<Component*> members;  // in the order of listed_, without nulls
    };

    bool Ready(const Component* c) const;
    // Joins a component to the lifecycle list and to the type lists it belongs to.
    void List(Component* c);
    void RunStarts();
    void UpdateActivation(GameObject* go, bool parentActive);
    void WakeTree(GameObject* go);
    void CallEnable(Component* c);
    void CallDisable(Component* c);
    void ResumePass(WaitKind pass);
    void Resume(detail::RoutineSlot* s);
    void Finish(detail::RoutineSlot* s);
    void PruneRoutines();
    void RunInvokes();
    // Deletes a tree at once, without callbacks.
    void FreeTree(GameObject* root);
    void Compact();

    std::vector<Slot> slots_{1};
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Component*> listed_;
    std::vector<TypeList> typeLists_;
    std::vector<Component*> pendingStart_;
    std::vector<GameObject*> markedObjects_;
    std::vector<Component*> markedComponents_;
    std::vector<Delayed> delayed_;
    std::vector<std::unique_ptr<detail::RoutineSlot>> routines_;
    std::uint64_t nextRoutineId_ = 1;
    std::uint64_t updateStamp_ = 1;
    std::vector<Scheduled> scheduled_;
    std::uint64_t nextSeq_ = 1;
    std::size_t nullListed_ = 0;
    Clock clock_;
    std::mt19937 rng_{kDefaultSeed};
    std::vector<std::pair<FrameSlot, EngineSystem*>> systems_;
    std::atomic<bool> systemsRegistered_{false};  // RegisterEngineSystems ran
    int activeScene_ = 1;
    std::string activeSceneName_ = "Untitled";
    int nextSceneHandle_ = 2;
    std::function<void()> pendingActivation_;
    int destroyDepth_ = 0;
    int walking_ = 0;
    int callbackDepth_ = 0;
};

}  // namespace rb
