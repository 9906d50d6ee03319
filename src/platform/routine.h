// Routines: C++20 coroutines owned by the component that started them.
//
//   Routine Component::Blink() {
//       for (int i = 0; i < 3; ++i) { Flash(); co_await Wait(0.25f); }
//   }
//   coroBlink = StartRoutine(Blink(), "Blink");   // the first segment runs here
//
// Each wait names its clock:
//   Wait(s)          game time: stands still at time scale 0, runs at half speed at 0.5;
//   WaitRealtime(s)  unscaled time: unaffected by the time scale;
//   NextFixedStep()  right after the next physics step and its contact events;
//   NextFrame()      after the next frame's Update;
//   EndOfFrame()     after this frame is drawn;
//   co_await Other() runs another routine to its end, then continues.
// Resume order is the order routines were started. Stopping a routine (or deactivating or
// destroying its owner) destroys its frame, so its locals' destructors run; it never resumes.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "platform/coroutine.h"

namespace rb {

enum class WaitKind : std::uint8_t { None, GameTime, RealTime, FixedStep, Frame, EndOfFrame, Child, Done };

namespace detail {
struct RoutineSlot;  // the scheduler's record of one running routine
}

class Routine {
public:
    struct promise_type {
        detail::RoutineSlot* slot = nullptr;
        std::coroutine_handle<> parent;  // the routine awaiting this one, if any
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { if (h_) h_.destroy(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { if (h_) h_.destroy(); }

    Handle Release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

    // Awaiting a routine from inside another runs it as a child of the awaiting one; a child that
    // ends in its first segment lets the awaiting routine go straight on.
    bool await_ready() const noexcept { return !h_; }
    bool await_suspend(Handle awaiting);
    void await_resume() const noexcept {}

private:
    Handle h_;
};

// A handle to a started routine; null when zero. Stale handles are harmless.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool IsRunning() const;
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
void SetWait(Routine::promise_type& p, WaitKind kind, double seconds);
}

struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h.promise(), kind, seconds); }
    void await_resume() const noexcept {}
};

inline WaitAwaiter Wait(float seconds) { return {WaitKind::GameTime, seconds}; }
inline WaitAwaiter WaitRealtime(float seconds) { return {WaitKind::RealTime, seconds}; }
inline WaitAwaiter NextFixedStep() { return {WaitKind::FixedStep, 0}; }
inline WaitAwaiter NextFrame() { return {WaitKind::Frame, 0}; }
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0}; }

}  // namespace rb
