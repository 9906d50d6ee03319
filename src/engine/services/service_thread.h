// The analytics and remote-configuration service's own thread, and the hand-over of its
// continuations. A continuation waits in a queue until the first frame point (the services system's
// input step) at which it is ready; there the main thread runs it on this thread and waits for its
// end. So a run that reads the bundled configuration, or uses no network, sees every continuation
// in the same frame each time, and the game still meets them on another thread. Engine-internal.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace rb {

class ServiceThread {
public:
    static ServiceThread& Get();
    ~ServiceThread();

    struct Handover {
        std::function<bool()> ready;   // main thread, at frame points; empty: ready at the next one
        std::function<void()> run;     // the service thread, once ready
        std::function<void()> cancel;  // the service thread, in place of `run` when the queue is cancelled; may be empty
    };
    // Any thread, continuations included; it joins the queue for the next frame point.
    void Queue(Handover h);
    // Main thread: hands over, in queue order, every one queued before this call that is ready now.
    void HandOverDue();
    // Main thread: every waiting one runs its `cancel` (the world is wiped, or the game ends).
    void CancelAll();
    std::size_t waiting();

    // Runs `fn` on the service thread and waits for its end (inline when already there).
    void RunAndWait(const std::function<void()>& fn);
    // Ends the thread once it is idle; the next RunAndWait starts a new one.
    void Stop();

private:
    void Loop();

    std::mutex queueMutex_;
    std::deque<Handover> queue_;

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    const std::function<void()>* job_ = nullptr;  // what the thread runs next
    std::uint64_t started_ = 0, finished_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace rb
