/*
 * Runs coroutines in step with the frame. Each has a slot in routines_ that holds its handle and
 * what it waits for, and ResumePass, called at three points of Runtime::Frame, resumes the slots
 * whose wait is over. A routine that awaits another gets a child slot and sleeps until Finish on
 * that child resumes it. Stopping destroys a suspended coroutine at once, while a running one is
 * only flagged and Resume finishes it when control comes back. Ended slots stay until
 * PruneRoutines, so slot pointers hold for the rest of the frame.
 */
#include <algorithm>

#include "engine/core/runtime.h"
#include "platform/debug.h"

namespace rb {

// Game code has no exceptions; one escaping a routine ends that routine with a warning.
void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        // Rethrown so that its type can be examined; anything not derived from std::exception
        // keeps the default text.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Debug::LogWarning("routine '" + (slot ? slot->name : std::string("?")) + "' ended by an exception: " + what);
}

bool Routine::await_suspend(Handle awaiting) {
    detail::RoutineSlot* parent = awaiting.promise().slot;
    // From here the handle must be destroyed by this function or by the slot that takes it over.
    Handle h = Release();
    // Without a slot Runtime does not drive the awaiting coroutine and could not wake it later, so
    // the child is dropped and false lets the awaiter go straight on.
    if (!parent) {
        h.destroy();
        return false;
    }
    // True leaves the awaiter suspended while the child waits; false means the child already ended
    // in its first segment.
    return Runtime::Get().StartChild(parent, h) != nullptr;
}

bool RoutineHandle::IsRunning() const { return id && Runtime::Get().IsRunning(id); }

namespace detail {
void SetWait(Routine::promise_type& p, WaitKind kind, double seconds) {
    if (p.slot) Runtime::Get().SetWait(p.slot, kind, seconds);
}
}  // namespace detail

RoutineHandle Runtime::StartRoutine(Component* owner, Routine r, std::string_view name) {
    Routine::Handle h = r.Release();
    if (!h) return {};
    if (!owner || owner->IsDestroyed() || !owner->gameObject()->activeInHierarchy()) {
        // As in the engines this follows: an inactive owner cannot run routines.
        Debug::LogWarning("StartRoutine '" + std::string(name) + "' refused: " +
                          (owner ? owner->name() : std::string("no owner")) + " is inactive or destroyed");
        // Release has handed the coroutine over, so a refusal has to destroy it here.
        h.destroy();
        return {};
    }
    auto slot = std::make_unique<detail::RoutineSlot>();
    slot->id = nextRoutineId_++;
    slot->owner = owner;
    slot->handle = h;
    slot->name = name.empty() ? owner->GetType().name + " routine" : std::string(name);
    h.promise().slot = slot.get();
    detail::RoutineSlot* s = slot.get();
    routines_.push_back(std::move(slot));
    // The routine may end within its first segment; the handle returned then names an ended
    // routine and IsRunning gives false.
    RoutineHandle out{s->id};
    CallbackScope scope(*this);
    Resume(s);  // the first segment runs now
    return out;
}

detail::RoutineSlot* Runtime::StartChild(detail::RoutineSlot* parent, Routine::Handle h) {
    auto slot = std::make_unique<detail::RoutineSlot>();
    slot->id = nextRoutineId_++;
    // Sharing the owner means StopRoutines on it reaches the child as well as the parent.
    slot->owner = parent->owner;
    slot->handle = h;
    slot->name = parent->name + " › child";
    slot->parent = parent;
    h.promise().slot = slot.get();
    detail::RoutineSlot* s = slot.get();
    routines_.push_back(std::move(slot));
    // Both links and the wait kind must be set before Resume, because the child may end inside it
    // and Finish reads them. Its attempt to resume the parent then does nothing, as the parent is
    // still running.
    parent->child = s;
    parent->wait = WaitKind::Child;
    Resume(s);
    if (s->stopped) {
        // It ended at once (the parent, running, could not be resumed by it): go straight on.
        parent->wait = WaitKind::None;
        return nullptr;
    }
    return s;
}

void Runtime::SetWait(detail::RoutineSlot* s, WaitKind kind, double seconds) {
    s->wait = kind;
    // The Frame pass wants an older stamp than the current one. A routine that suspends in Update
    // at stamp 7 is passed over at 7 and goes on at 8.
    s->suspendStamp = updateStamp_;
    if (kind == WaitKind::GameTime) s->until = clock_.time + seconds;
    else if (kind == WaitKind::RealTime) s->until = clock_.unscaledTime + seconds;
}

void Runtime::Resume(detail::RoutineSlot* s) {
    // Resuming a coroutine that is not suspended is undefined, so one already on the call stack is
    // left alone.
    if (s->stopped || !s->handle || s->running) return;
    // Cleared before resuming, because the body sets its next wait through SetWait while it runs.
    s->wait = WaitKind::None;
    s->running = true;
    s->handle.resume();
    s->running = false;
    // A routine that stopped itself is destroyed only here, once it is no longer executing.
    if (s->stopped || s->handle.done()) Finish(s);
}

void Runtime::Finish(detail::RoutineSlot* s) {
    if (s->handle) {
        s->handle.destroy();
        s->handle = {};
    }
    // Read before stopped is set below: this is what tells a natural end from a stop.
    bool completed = !s->stopped;
    s->wait = WaitKind::Done;
    s->stopped = true;
    if (s->child) {
        detail::RoutineSlot* c = s->child;
        s->child = nullptr;
        // Cut first, so the child's own Finish does not come back to this slot.
        c->parent = nullptr;
        if (!c->running) Finish(c);
        else c->stopped = true;
    }
    if (detail::RoutineSlot* p = s->parent) {
        // Unlinked before the parent resumes, since it may start another child straight away.
        s->parent = nullptr;
        p->child = nullptr;
        // A child that ran to its end lets the routine awaiting it go on.
        if (completed && !p->stopped && p->wait == WaitKind::Child) Resume(p);
    }
}

void Runtime::StopRoutine(std::uint64_t id) {
    for (auto& s : routines_)
        if (s && s->id == id && !s->stopped) {
            s->stopped = true;
            if (!s->running) Finish(s.get());
            return;
        }
}

void Runtime::StopRoutines(Component* owner) {
    // An index, because destroying a coroutine runs the destructors of its locals, which may start
    // routines and move the vector's storage. The slots themselves stay put.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        detail::RoutineSlot* s = routines_[i].get();
        if (s && s->owner == owner && !s->stopped) {
            s->stopped = true;
            if (!s->running) Finish(s);
        }
    }
}

bool Runtime::IsRunning(std::uint64_t id) const {
    for (auto& s : routines_)
        if (s && s->id == id) return !s->stopped;
    return false;
}

std::size_t Runtime::routineCount() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                  [](auto& s) { return s && !s->stopped; }));
}

void Runtime::ResumePass(WaitKind pass) {
    // Routines started or re-suspended during this pass wait for the next one.
    std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        detail::RoutineSlot* s = routines_[i].get();
        if (!s || s->stopped || s->running) continue;
        bool ready = false;
        switch (s->wait) {
            case WaitKind::FixedStep: ready = pass == WaitKind::FixedStep; break;
            case WaitKind::EndOfFrame: ready = pass == WaitKind::EndOfFrame; break;
            case WaitKind::Frame: ready = pass == WaitKind::Frame && s->suspendStamp < updateStamp_; break;
            case WaitKind::GameTime:
                // Game time stands still at time scale 0 and so does this wait; RealTime goes on.
                ready = pass == WaitKind::Frame && s->suspendStamp < updateStamp_ && clock_.time + kDueSlack >= s->until;
                break;
            case WaitKind::RealTime:
                ready = pass == WaitKind::Frame && s->suspendStamp < updateStamp_ &&
                        clock_.unscaledTime + kDueSlack >= s->until;
                break;
            // A routine waiting on a child is woken by Finish, not by a pass.
            default: break;
        }
        if (ready) Resume(s);
    }
}

void Runtime::PruneRoutines() {
    // A stopped routine that is still running, or still has a handle, keeps its slot until Finish
    // has destroyed the coroutine.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](auto& s) { return !s || (s->stopped && !s->running && !s->handle); }),
                    routines_.end());
}

}  // namespace rb
