/*
 * Runs continuations one at a time on a worker thread started by the first job, while the caller
 * blocks until its job ends. queueMutex_ guards only the queue; mutex_ guards the job slot,
 * counters and thread handle. Neither is held while a continuation runs, so it can queue more work
 * without deadlock.
 */
#include "engine/services/service_thread.h"

#include <exception>
#include <string>

#include "platform/debug.h"

namespace rb {

ServiceThread& ServiceThread::Get() {
    static ServiceThread t;
    return t;
}

ServiceThread::~ServiceThread() { Stop(); }

void ServiceThread::Queue(Handover h) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(h));
}

std::size_t ServiceThread::waiting() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

void ServiceThread::HandOverDue() {
    std::deque<Handover> due;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Emptying the queue first means that whatever a continuation adds waits for the next
        // call.
        due.swap(queue_);
    }
    if (due.empty()) return;
    std::deque<Handover> later;
    for (Handover& h : due) {
        if (h.ready && !h.ready()) {
            later.push_back(std::move(h));
            continue;
        }
        if (h.run) RunAndWait(h.run);
    }
    // Those not ready go back in front of what the continuations just queued, keeping the order.
    std::lock_guard<std::mutex> lock(queueMutex_);
    // Walked backwards: with A, B not ready and C newly queued, B then A go in front, giving A, B,
    // C.
    for (auto it = later.rbegin(); it != later.rend(); ++it) queue_.push_front(std::move(*it));
}

void ServiceThread::CancelAll() {
    // A cancel may queue more (a continuation that fetches again); those are cancelled too.
    for (;;) {
        std::deque<Handover> all;
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            all.swap(queue_);
        }
        if (all.empty()) return;
        for (Handover& h : all)
            if (h.cancel) RunAndWait(h.cancel);
    }
}

void ServiceThread::RunAndWait(const std::function<void()>& fn) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) {
        lock.unlock();
        fn();
        return;
    }
    if (!thread_.joinable()) {
        stop_ = false;
        thread_ = std::thread([this] { Loop(); });
    }
    // One job at a time: RunAndWait from two threads at once takes turns.
    idle_.wait(lock, [&] { return job_ == nullptr; });
    job_ = &fn;
    const std::uint64_t ticket = ++started_;
    wake_.notify_all();
    // The ticket marks the end, not an empty slot: if another caller refills the slot before this
    // one wakes, finished_ is still at least this ticket.
    idle_.wait(lock, [&] { return finished_ >= ticket; });
}

void ServiceThread::Stop() {
    std::thread t;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!thread_.joinable()) return;
        idle_.wait(lock, [&] { return job_ == nullptr; });
        stop_ = true;
        wake_.notify_all();
        t = std::move(thread_);
    }
    // Joined with mutex_ released, since Loop must retake it to see stop_ and return.
    t.join();
}

void ServiceThread::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || job_ != nullptr; });
        if (job_ == nullptr) return;  // stop_, and nothing left to run
        const std::function<void()>* fn = job_;
        lock.unlock();
        // An exception leaving the thread would end the process; caught here, the job still counts
        // as finished and its caller wakes.
        try {
            (*fn)();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("a service continuation failed: ") + e.what());
        } catch (...) {
            Debug::LogError("a service continuation failed with an unknown exception");
        }
        lock.lock();
        job_ = nullptr;
        ++finished_;
        idle_.notify_all();
    }
}

}  // namespace rb
