/*
 * Runs the engine's object lifecycle and the frame that drives it. Objects get a
 * generation-checked slot, stay dormant until Wake lists their components, and then receive Awake,
 * OnEnable, Start and the per-frame calls as their activation allows. Destruction has two halves:
 * MarkDestroyed invalidates ids at once, and ProcessDestruction later makes the final calls and
 * frees memory, so pointers held across a callback outlive the marking. Scheduled calls and
 * delayed destructions are timed on the scaled clock that Frame advances. Callbacks may re-enter
 * nearly any method here, which is why lists are copied or swapped out before game code runs.
 */
#include "engine/core/runtime.h"

#include <algorithm>
#include <unordered_set>

#include "platform/debug.h"
#include "platform/scene.h"

namespace rb {

namespace {
// A pass over the component list skips nulls cheaply; squeezing them out pays once there are this
// many of them, or once they are one entry in kCompactShare.
constexpr std::size_t kCompactAtNulls = 64;
constexpr std::size_t kCompactShare = 4;
// A longer frame (a debugger stop, a dragged window) counts as this long, so the fixed steps do
// not spiral trying to catch up with it.
constexpr double kMaxFrameSeconds = 1.0 / 3.0;
// Rounding in the accumulator must not cost a frame of exactly one step the step it owes.
constexpr double kStepSlack = 1e-7;
}  // namespace

Runtime& Runtime::Get() {
    // The static is fully built before registration starts, so the nested Get calls made by
    // registration do not re-enter its initialisation.
    static Runtime rt;
    // The frame's facilities join as the runtime is first reached (their registration reaches it
    // again, and finds the flag set).
    if (!rt.systemsRegistered_.exchange(true)) RegisterEngineSystems();
    return rt;
}

// ---------------------------------------------------------------------------------------------
// Object table
// ---------------------------------------------------------------------------------------------

ObjectId Runtime::Register(Object* o) {
    // slots_ starts with one entry, so index 0 is never handed out and Resolve can read it as no
    // object. Freed indices are reused last in, first out.
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].object = o;
    // The slot's current generation goes into the id, which tells this object from earlier holders
    // of the same index.
    return {index, slots_[index].generation};
}

void Runtime::Unregister(Object* o) {
    ObjectId id = o->id();
    if (id.index == 0 || id.index >= slots_.size()) return;
    Slot& s = slots_[id.index];
    // Only the pointer is compared, not the generation, because MarkDestroyed may already have
    // moved the generation past the one in the object's id.
    if (s.object != o) return;
    s.object = nullptr;
    // Ids still held elsewhere must stop resolving before the index is reused. A slot at
    // generation 1 that is marked and then unregistered reaches 3, so the next holder gets {index,
    // 3}.
    ++s.generation;
    freeSlots_.push_back(id.index);
}

GameObject* Runtime::NewObject(std::string name, Transform* parent, int scene, bool dormant) {
    auto* go = new GameObject();
    go->name = std::move(name);
    // A parent's scene overrides the argument, so a child made under a template is a template too.
    go->scene_ = parent ? parent->gameObject()->scene_ : scene;
    go->isTemplate_ = go->scene_ == kTemplateScene;
    auto* t = new Transform();
    t->gameObject_ = go;
    go->transform_ = t;
    // components_ owns the Transform; transform_ is only a shortcut to it.
    go->components_.emplace_back(t);
    if (parent) {
        t->parent_ = parent;
        parent->children_.push_back(t);
        go->layer_ = 0;
    }
    go->activeInHierarchy_ = go->activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
    // Under a parent that has not woken the new object stays dormant as well; WakeTree picks it up
    // when the whole tree joins.
    if (!dormant && !go->isTemplate_ && (!parent || parent->gameObject()->woken_)) Wake(go);
    return go;
}

// Objects marked destroyed but not yet freed are still in the table, so callers get them too and
// must check if it matters.
std::vector<GameObject*> Runtime::AllObjects() const {
    std::vector<GameObject*> out;
    for (const Slot& s : slots_)
        if (auto* go = dynamic_cast<GameObject*>(s.object)) out.push_back(go);
    return out;
}

std::vector<GameObject*> Runtime::Roots(int scene) const {
    std::vector<GameObject*> out;
    for (const Slot& s : slots_)
        if (auto* go = dynamic_cast<GameObject*>(s.object))
            if (!go->transform_->parent_ && go->scene_ == scene) out.push_back(go);
    // Slot order can differ from creation order once freed slots have been reused.
    std::sort(out.begin(), out.end(), [](GameObject* a, GameObject* b) { return a->id().index < b->id().index; });
    return out;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------------

bool Runtime::Ready(const Component* c) const {
    // Callers test this right before each call instead of once per pass, since an earlier callback
    // in the same pass may disable, deactivate or destroy the component.
    return !c->IsDestroyed() && c->enabled_ && c->awoken_ && c->gameObject_->activeInHierarchy_;
}

void Runtime::CallEnable(Component* c) {
    // enabledCalled_ pairs the callbacks: OnEnable cannot run twice without an OnDisable between.
    // It is set before the call, so a component that disables itself inside OnEnable still gets
    // its OnDisable.
    if (c->enabledCalled_ || !c->enabled_ || !c->awoken_ || c->IsDestroyed()) return;
    c->enabledCalled_ = true;
    c->OnEnable();
}

void Runtime::CallDisable(Component* c) {
    // Destroyed components are deliberately let through, because ProcessDestruction uses this to
    // give marked ones their last OnDisable.
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    c->OnDisable();
}

void Runtime::OnComponentAttached(Component* c) {
    GameObject* go = c->gameObject_;
    // Components on a dormant object are listed later by WakeTree; listing them here as well would
    // enter them twice.
    if (!go->woken_ || dynamic_cast<Transform*>(c)) return;
    List(c);
    pendingStart_.push_back(c);
    CallbackScope scope(*this);
    // On an inactive object Awake is put off until UpdateActivation first activates it. Start
    // waits for a later RunStarts in either case.
    if (go->activeInHierarchy_ && !c->IsDestroyed()) {
        c->awoken_ = true;
        c->Awake();
        CallEnable(c);
    }
}

void Runtime::List(Component* c) {
    c->listed_ = true;
    listed_.push_back(c);
    for (TypeList& t : typeLists_)
        if (t.test(c)) t.members.push_back(c);
}

int Runtime::RegisterTypeList(detail::TypeTest test) {
    // Back-fills from listed_ in its order, and List appends to both from then on, so the two
    // orders agree. Type lists are never removed, which keeps the returned index valid.
    TypeList t{test, {}};
    for (Component* c : listed_)
        if (c && test(c)) t.members.push_back(c);
    typeLists_.push_back(std::move(t));
    return static_cast<int>(typeLists_.size()) - 1;
}

void Runtime::WakeTree(GameObject* go) {
    // The woken_ test keeps a component from being listed twice, and templates never join.
    if (go->woken_ || go->isTemplate_) return;
    go->woken_ = true;
    for (auto& c : go->components_) {
        if (dynamic_cast<Transform*>(c.get())) continue;
        List(c.get());
        pendingStart_.push_back(c.get());
    }
    for (Transform* ch : go->transform_->children_) WakeTree(ch->gameObject());
}

void Runtime::Wake(GameObject* root) {
    CallbackScope scope(*this);
    // Join first, then call: Awake may reach anything in the tree.
    WakeTree(root);
    bool parentActive = !root->transform_->parent_ || root->transform_->parent_->gameObject()->activeInHierarchy_;
    // Everything starts inactive, so the walk below activates (and wakes) what is active.
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // A dormant active object already has this flag set by NewObject. Left true,
        // UpdateActivation would see no change and skip Awake and OnEnable for the object and
        // everything below it.
        g->activeInHierarchy_ = false;
        for (Transform* t : g->transform_->children_) stack.push_back(t->gameObject());
    }
    UpdateActivation(root, parentActive);
}

// Carries an activation change down the tree. An object is active when its own activeSelf_ and its
// parent's state are both true, so switching on a child of an inactive parent changes only
// activeSelf_ and calls nothing.
void Runtime::UpdateActivation(GameObject* go, bool parentActive) {
    if (go->IsDestroyed() || !go->woken_) return;
    bool now = go->activeSelf_ && parentActive;
    bool was = go->activeInHierarchy_;
    if (now == was) return;  // nothing changes here or below
    go->activeInHierarchy_ = now;
    // A snapshot: callbacks may add components or children.
    std::vector<Component*> comps;
    comps.reserve(go->components_.size());
    for (auto& c : go->components_) comps.push_back(c.get());
    if (now && !was) {
        for (Component* c : comps) {
            // Tested again for each component, because an earlier Awake or OnEnable may have
            // switched the object off or destroyed a sibling.
            if (dynamic_cast<Transform*>(c) || c->IsDestroyed() || !go->activeInHierarchy_) continue;
            // Awake runs once per component, on first activation, even when the component is
            // disabled; only OnEnable depends on enabled_.
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            if (go->activeInHierarchy_) CallEnable(c);
        }
    } else if (!now && was) {
        for (Component* c : comps) {
            if (dynamic_cast<Transform*>(c)) continue;
            CallDisable(c);
            // Deactivation ends the component's routines, but its scheduled calls stay queued.
            StopRoutines(c);
        }
    }
    std::vector<Transform*> kids = go->transform_->children_;
    // Passes the flag as it stands now instead of `now`, since a callback above may have toggled
    // this object again.
    for (Transform* ch : kids) UpdateActivation(ch->gameObject(), go->activeInHierarchy_);
}

void Runtime::SetActive(GameObject* go, bool on) {
    if (go->activeSelf_ == on || go->IsDestroyed()) return;
    CallbackScope scope(*this);
    go->activeSelf_ = on;
    Transform* p = go->transform_->parent_;
    bool parentActive = !p || p->gameObject()->activeInHierarchy_;
    // A dormant object only records the setting; Wake works out the activation of the whole tree
    // later.
    if (!go->woken_) {
        go->activeInHierarchy_ = on && parentActive;
        return;
    }
    UpdateActivation(go, parentActive);
}

void Runtime::SetEnabled(Component* c, bool on) {
    if (c->enabled_ == on || c->IsDestroyed()) return;
    CallbackScope scope(*this);
    // Stored even when no callback follows, so that a later activation finds the right value in
    // CallEnable.
    c->enabled_ = on;
    if (!c->gameObject_->woken_ || !c->gameObject_->activeInHierarchy_) return;
    // Unlike deactivation, disabling does not stop the component's routines here.
    if (on) CallEnable(c);
    else CallDisable(c);
}

void Runtime::RunStarts() {
    if (pendingStart_.empty()) return;
    // Start may add components; they start on the next pass.
    std::vector<Component*> batch;
    batch.swap(pendingStart_);
    std::vector<Component*> keep;
    for (Component* c : batch) {
        if (c->IsDestroyed() || c->started_) continue;
        // A component that is inactive or disabled keeps its place in the queue until it becomes
        // ready; destroyed and already started ones are dropped.
        if (!Ready(c)) { keep.push_back(c); continue; }
        c->started_ = true;
        c->Start();
    }
    // Those held back go ahead of newcomers. If A, B and C are queued, B is inactive and A's Start
    // adds D, the queue ends as B, D.
    pendingStart_.insert(pendingStart_.begin(), keep.begin(), keep.end());
}

// ---------------------------------------------------------------------------------------------
// Destruction
// ---------------------------------------------------------------------------------------------

void Runtime::MarkDestroyed(Object* o) {
    // The first half of destruction. Repeat calls return here, so an object enters the marked
    // lists once.
    if (!o || o->destroyed_) return;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        go->destroyed_ = true;
        // Refs die now; the memory lives until the destruction phase.
        Slot& s = slots_[go->id_.index];
        // With the generation moved on, Resolve returns null for ids already handed out while the
        // pointer itself stays usable.
        ++s.generation;
        markedObjects_.push_back(go);
        std::vector<Component*> comps;
        for (auto& c : go->components_) comps.push_back(c.get());
        for (Component* c : comps) {
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            ++slots_[c->id_.index].generation;
            StopRoutines(c);
            // An empty operation name cancels all of the component's scheduled calls.
            CancelInvoke(c, {});
            if (c->enabledCalled_) c->OnDetach();
        }
        std::vector<Transform*> kids = go->transform_->children_;
        // Each child is appended after its parent, an order the freeing loop in ProcessDestruction
        // relies on.
        for (Transform* ch : kids) MarkDestroyed(ch->gameObject());
        return;
    }
    auto* c = static_cast<Component*>(o);
    // The rest of the runtime reads transform_ without a null check, so it has to live as long as
    // its object.
    if (dynamic_cast<Transform*>(c)) {
        Debug::LogWarning("Destroying a Transform is not allowed; destroy its object instead (" + c->name() + ")");
        return;
    }
    c->destroyed_ = true;
    ++slots_[c->id_.index].generation;
    StopRoutines(c);
    CancelInvoke(c, {});
    if (c->enabledCalled_) c->OnDetach();
    markedComponents_.push_back(c);
}

void Runtime::DestroyLater(Object* o, float delay) {
    if (!o || o->destroyed_) return;
    if (delay <= 0) { MarkDestroyed(o); return; }
    // Holding an id, not a pointer, makes an earlier destruction harmless: the entry simply fails
    // to resolve. The due time is on the scaled clock, so a delay of 2 asked at time 10 is due at
    // 12 and stands still while timeScale is 0.
    delayed_.push_back({o->id(), clock_.time + delay});
}

void Runtime::FreeDormant(GameObject* root) {
    if (!root) return;
    if (root->woken_) MarkDestroyed(root);
    else FreeTree(root);
}

void Runtime::FreeTree(GameObject* root) {
    if (Transform* p = root->transform_->parent_) {
        auto& ch = p->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), root->transform_), ch.end());
    }
    // Without recursion: a tree deep enough to be refused by the loader is freed here too.
    std::vector<GameObject*> stack{root}, order;
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // Parents land in `order` before their children, so the reverse walk below deletes
        // children first.
        order.push_back(g);
        for (Transform* t : g->transform_->children_) stack.push_back(t->gameObject());
    }
    // A template someone destroyed waits in the marked lists: it must not be freed twice.
    if (!markedObjects_.empty() || !markedComponents_.empty()) {
        std::unordered_set<const GameObject*> tree(order.begin(), order.end());
        markedObjects_.erase(std::remove_if(markedObjects_.begin(), markedObjects_.end(),
                                            [&](GameObject* g) { return tree.count(g) > 0; }),
                             markedObjects_.end());
        markedComponents_.erase(std::remove_if(markedComponents_.begin(), markedComponents_.end(),
                                               [&](Component* c) { return tree.count(c->gameObject_) > 0; }),
                                markedComponents_.end());
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        (*it)->transform_->children_.clear();
        // The children are already deleted at this point, so the list cleared just above held only
        // dangling pointers.
        delete *it;
    }
}

void Runtime::ProcessDestruction() {
    CallbackScope scope(*this);
    // Due delayed destructions join this frame's.
    if (!delayed_.empty()) {
        std::vector<Delayed> keep;
        std::vector<Delayed> due;
        for (const Delayed& d : delayed_) (clock_.time + kDueSlack >= d.due ? due : keep).push_back(d);
        // The waiting entries are put back before anything is marked, so a DestroyLater made from
        // a callback during marking is kept.
        delayed_.swap(keep);
        for (const Delayed& d : due)
            if (Object* o = Resolve(d.target)) MarkDestroyed(o);
    }
    if (destroyDepth_ > 0) return;  // an OnDestroy destroyed more: the outer loop takes it
    ++destroyDepth_;
    // OnDisable / OnDestroy may destroy more: loop until nothing is left.
    while (!markedObjects_.empty() || !markedComponents_.empty()) {
        std::vector<Component*> comps;
        // Taking the lists by swap leaves the members empty for whatever the callbacks mark next;
        // the outer loop handles that in another round.
        comps.swap(markedComponents_);
        std::vector<GameObject*> objs;
        objs.swap(markedObjects_);
        auto finalCalls = [this](Component* c) {
            CallDisable(c);
            // A component can be reached both on its own and through its object. Clearing awoken_
            // first makes OnDestroy run once, and one that never awoke gets none.
            if (c->awoken_) {
                c->awoken_ = false;
                c->OnDestroy();
            }
        };
        for (Component* c : comps) finalCalls(c);
        for (GameObject* go : objs)
            for (std::size_t i = 0; i < go->components_.size(); ++i) {
                Component* c = go->components_[i].get();
                if (!dynamic_cast<Transform*>(c)) finalCalls(c);
            }
        // Nothing may point at what is freed below.
        for (Component*& c : listed_)
            if (c && c->destroyed_) { c = nullptr; ++nullListed_; }
        // listed_ only has entries nulled, because ForEachListed may be walking it by index. Type
        // lists promise no nulls, so their entries are erased outright.
        for (TypeList& t : typeLists_)
            t.members.erase(std::remove_if(t.members.begin(), t.members.end(),
                                           [](Component* c) { return c->destroyed_; }),
                            t.members.end());
        pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                           [](Component* c) { return c->destroyed_; }),
                            pendingStart_.end());
        for (Component* c : comps) {
            GameObject* go = c->gameObject_;
            if (go->destroyed_) continue;  // freed with its object below
            auto& v = go->components_;
            // components_ owns its entries, so this erase is what frees the component.
            v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
        }
        for (GameObject* go : objs) {
            Transform* p = go->transform_->parent_;
            // Only a surviving parent needs its child list corrected; a destroyed parent has its
            // whole list cleared before it is deleted.
            if (p && !p->gameObject()->destroyed_) {
                auto& ch = p->children_;
                ch.erase(std::remove(ch.begin(), ch.end(), go->transform_), ch.end());
            }
        }
        // Marking walks parents before children, so freeing in reverse frees children first.
        for (auto it = objs.rbegin(); it != objs.rend(); ++it) {
            (*it)->transform_->children_.clear();
            delete *it;
        }
    }
    --destroyDepth_;
    Compact();
}

void Runtime::Compact() {
    // Squeezing entries out would shift positions under a running ForEachListed and make it skip
    // components.
    if (walking_ > 0) return;
    // Either threshold is enough. 10 nulls among 41 entries wait (40 < 41), 10 among 40 are
    // squeezed out, and 64 are squeezed out at any length.
    if (nullListed_ < kCompactAtNulls && nullListed_ * kCompactShare < listed_.size()) return;
    listed_.erase(std::remove(listed_.begin(), listed_.end(), nullptr), listed_.end());
    nullListed_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Scenes
// ---------------------------------------------------------------------------------------------

void Runtime::ActivateScene(int scene, const std::string& name, const std::vector<GameObject*>& roots) {
    CallbackScope scope(*this);
    for (const Slot& s : slots_) {
        auto* go = dynamic_cast<GameObject*>(s.object);
        if (!go || go->transform_->parent_ || go->destroyed_) continue;
        if (go->scene_ == kTemplateScene || go->scene_ == kSurvivorScene || go->scene_ == scene) continue;
        // A dormant object is spared unless it belongs to the scene being closed.
        if (!go->woken_ && go->scene_ != activeScene_) continue;  // another scene still being built
        MarkDestroyed(go);
    }
    // The old scene's OnDestroy calls run here, while activeScene_ still names that scene and
    // before any Awake of the new one.
    ProcessDestruction();
    activeScene_ = scene;
    activeSceneName_ = name;
    // The Awake of one root may destroy a later root, hence the check before each wake.
    for (GameObject* r : roots)
        if (!r->destroyed_) Wake(r);
}

void Runtime::MoveToScene(GameObject* root, int scene) {
    // Each object stores its own scene, so the whole subtree has to be rewritten.
    root->scene_ = scene;
    for (Transform* t : root->transform_->children_) MoveToScene(t->gameObject(), scene);
}

// ---------------------------------------------------------------------------------------------
// Scheduled calls
// ---------------------------------------------------------------------------------------------

void Runtime::Invoke(Component* owner, std::string_view op, float delay) {
    if (!owner || owner->IsDestroyed()) return;
    // Checked when scheduling, so a misspelt name is reported at the call that made it and not
    // when it falls due.
    if (!owner->GetType().FindOp(op)) {
        Debug::LogWarning("Invoke: " + owner->GetType().name + " has no operation '" + std::string(op) + "'");
        return;
    }
    // A negative delay counts as 0, and even 0 waits for the next RunInvokes. The sequence number
    // settles ties between equal due times.
    scheduled_.push_back({owner, owner->id(), std::string(op), clock_.time + std::max(0.0f, delay), nextSeq_++});
}

void Runtime::CancelInvoke(Component* owner, std::string_view op) {
    scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(),
                                    [&](const Scheduled& s) { return s.owner == owner && (op.empty() || s.op == op); }),
                     scheduled_.end());
}

bool Runtime::IsInvoking(const Component* owner, std::string_view op) const {
    return std::any_of(scheduled_.begin(), scheduled_.end(),
                       [&](const Scheduled& s) { return s.owner == owner && (op.empty() || s.op == op); });
}

void Runtime::RunInvokes() {
    if (scheduled_.empty()) return;
    std::vector<Scheduled> due;
    std::vector<Scheduled> keep;
    for (Scheduled& s : scheduled_) (clock_.time + kDueSlack >= s.due ? due : keep).push_back(std::move(s));
    // Swapped before any call runs, so an operation that schedules itself again with delay 0 runs
    // once per pass and cannot loop here.
    scheduled_.swap(keep);
    std::stable_sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) {
        // Earliest due first, then in the order asked: due 2.0 (seq 5), 1.5 (seq 6) and 2.0 (seq
        // 3) run as 6, 3, 5.
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (const Scheduled& s : due) {
        // An earlier call in this batch may have destroyed the owner, so the raw pointer is used
        // only after its id resolves.
        Object* o = Resolve(s.ownerId);
        if (!o) continue;
        s.owner->GetType().Call(s.owner, s.op);
    }
}

// ---------------------------------------------------------------------------------------------
// Systems and the frame
// ---------------------------------------------------------------------------------------------

void Runtime::AddSystem(EngineSystem* s, FrameSlot slot) {
    systems_.emplace_back(slot, s);
    // The stable sort keeps systems that share a slot in registration order.
    std::stable_sort(systems_.begin(), systems_.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

void Runtime::InitSystems(const EngineOptions& o) {
    for (auto& [order, s] : systems_) s->Init(o);
}

void Runtime::ShutdownSystems() {
    // Reverse of the Init order, so a system shuts down before those initialised ahead of it.
    for (auto it = systems_.rbegin(); it != systems_.rend(); ++it) it->second->Shutdown();
}

std::vector<std::string> Runtime::SystemNames() const {
    std::vector<std::string> names;
    for (const auto& [slot, s] : systems_) names.emplace_back(s->Name());
    return names;
}

bool Runtime::SystemsWantQuit() {
    for (auto& [order, s] : systems_)
        if (s->WantsQuit()) return true;
    return false;
}

void Runtime::Frame(double realSeconds) {
    CallbackScope scope(*this);
    Clock& k = clock_;
    ++k.frameCount;
    // Game time takes the capped value while realtime below takes the full one: a 2 second stall
    // adds 1/3 to unscaledTime and 2 to realtime.
    float unscaled = static_cast<float>(std::min(realSeconds, kMaxFrameSeconds));
    k.unscaledDeltaTime = unscaled;
    k.deltaTime = unscaled * k.timeScale;
    k.unscaledTime += unscaled;
    k.realtime += realSeconds;
    k.time += k.deltaTime;
    // Fed with scaled time, so slow motion yields fewer fixed steps. At timeScale 0 none run, yet
    // input, Update and rendering go on.
    k.accumulator += k.deltaTime;

    // 1. fixed steps
    while (k.timeScale > 0 && k.accumulator + kStepSlack >= k.fixedDeltaTime) {
        k.accumulator -= k.fixedDeltaTime;
        // The slack lets a step begin slightly short of its full time, which would leave a tiny
        // negative remainder. From an empty accumulator, a capped frame at timeScale 1 and the
        // default step gives 20 steps.
        if (k.accumulator < 0) k.accumulator = 0;
        k.fixedTime += k.fixedDeltaTime;
        k.inFixedStep = true;
        RunStarts();
        ForEachListed([this](Component* c) { if (Ready(c)) c->FixedUpdate(); });
        for (auto& [order, s] : systems_) s->Simulate(k.fixedDeltaTime);
        ResumePass(WaitKind::FixedStep);
        k.inFixedStep = false;
    }
    // 2. input
    for (auto& [order, s] : systems_) s->PollInput();
    // 3. Update, routines, scheduled calls
    RunStarts();
    ++updateStamp_;
    // A component added by a Start just above is already listed but has not had its own Start, so
    // started_ keeps Update from coming first.
    ForEachListed([this](Component* c) { if (Ready(c) && c->started_) c->Update(); });
    ResumePass(WaitKind::Frame);
    RunInvokes();
    // 4. LateUpdate
    ForEachListed([this](Component* c) { if (Ready(c) && c->started_) c->LateUpdate(); });
    for (auto& [order, s] : systems_) s->AfterLateUpdate();
    // 5. destruction, scene change, render, end of frame. Destruction goes first, so a load asked
    // by an OnDestroy there still opens in this frame; one asked during the change itself (the old
    // scene's OnDestroy, the new one's Awake) stays pending for the next frame.
    ProcessDestruction();
    if (pendingActivation_) {
        auto fn = std::move(pendingActivation_);
        // Cleared before the call; clearing afterwards would discard a load requested while this
        // one opens.
        pendingActivation_ = nullptr;
        fn();
        // Takes what the new scene's first callbacks destroyed, so it is gone before rendering.
        ProcessDestruction();
    }
    for (auto& [order, s] : systems_) s->Render();
    ResumePass(WaitKind::EndOfFrame);
    PruneRoutines();
}

void Runtime::Reset() {
    for (GameObject* go : AllObjects())
        if (!go->transform_->parent_) MarkDestroyed(go);
    // Dropped first, since every root and its children are already marked and no delayed entry
    // needs to run.
    delayed_.clear();
    ProcessDestruction();
    // Templates never woke, and what an OnDestroy above spawned is wiped too: free them directly.
    for (GameObject* go : AllObjects())
        if (!go->transform_->parent_) FreeTree(go);
    // Destroying the handles releases coroutine frames that are still suspended. It comes after
    // the destruction callbacks, which may themselves stop routines.
    for (auto& r : routines_)
        if (r && r->handle) r->handle.destroy();
    routines_.clear();
    scheduled_.clear();
    listed_.clear();
    for (TypeList& t : typeLists_) t.members.clear();  // the types stay asked for
    pendingStart_.clear();
    nullListed_ = 0;
    clock_ = Clock{};
    // The slot table and the scene handle counter are not rewound, so generations and handles
    // carry on from before the wipe.
    activeScene_ = 1;
    activeSceneName_ = "Untitled";
    pendingActivation_ = nullptr;
    quitRequested = false;
    exitCode = 0;
    rng_.seed(kDefaultSeed);
    // Last, so each system sees the runtime already back at its defaults.
    for (auto& [order, s] : systems_) s->OnReset();
}

// The runtime keeps the raw pointer, so the system must outlive its use in frames and shutdown.
void RegisterSystem(EngineSystem* system, FrameSlot slot) { Runtime::Get().AddSystem(system, slot); }

namespace detail {
// This list may contain nulls between a destruction and the next compaction, so callers must skip
// them; the per-type lists have none.
const std::vector<Component*>& LiveComponents() { return Runtime::Get().listed(); }
int RegisterTypeList(TypeTest test) { return Runtime::Get().RegisterTypeList(test); }
// The index must be one returned by RegisterTypeList, as no range check is made.
const std::vector<Component*>& LiveComponentsOfType(int index) { return Runtime::Get().typeList(index); }
}  // namespace detail

}  // namespace rb
