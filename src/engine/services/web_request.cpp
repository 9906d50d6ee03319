/*
 * Carries web requests over libcurl on one background thread that starts with the first accepted
 * request. WebRequest::Get checks the address and limits, then queues a shared State; the worker
 * swaps the queue out, drives its transfers through one multi handle and publishes each answer
 * with Finish, which readers on other threads see through isDone, result or Wait. Destroying an
 * unfinished request marks its State abandoned and wakes the worker to drop it. Shutdown cancels
 * whatever is queued or running and joins the thread.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/services/curl_library.h"
#include "engine/services/web_request_state.h"
#include "engine/services/web_service.h"
#include "platform/web.h"

namespace rb {

// Shared by the request object and the worker, so it outlives a request destroyed in mid-transfer:
// libcurl holds raw pointers into it until Done cleans up the easy handle.
struct WebRequest::State : WebRequestAnswer {
    std::atomic<bool> abandoned{false};  // the request object is gone: nobody reads the answer

    // The worker's own, while the transfer runs.
    CURL* easy = nullptr;
    // Starts empty, so Complete can tell whether libcurl wrote a message here or easy_strerror
    // must supply one.
    char curlError[CURL_ERROR_SIZE] = {};
    bool overCap = false;
};

namespace {

using State = WebRequest::State;

// The worker's longest sleep without news; libcurl wakes it sooner for its own time-outs, and a new
// request or the shutdown wakes it at once.
constexpr int kIdlePollMs = 1000;
// Redirects followed before the request fails: enough for http → https → a CDN, short of a loop.
constexpr long kMaxRedirects = 5;

// Runs on the worker inside multi_perform, once per chunk. With a cap of 1000 and 900 bytes held,
// a chunk of 200 makes 1100 and is refused whole; a chunk of 100 just fits. This catches bodies
// whose size was not announced.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* s = static_cast<State*>(user);
    const std::size_t n = size * count;
    if (s->result.body.size() + n > s->limits.maxBytes) {
        s->overCap = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    s->result.body.insert(s->result.body.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + n);
    return n;
}

// The mutex guards the queue, the counter and the stop flag. The transfers themselves belong to
// the worker's thread; other threads reach its multi handle only through multi_wakeup while it
// runs.
class WebWorker {
public:
    static WebWorker& Get() {
        static WebWorker worker;
        return worker;
    }
    // A std::thread destroyed while joinable ends the process, so the worker is joined first.
    ~WebWorker() { Shutdown(); }

    void Submit(const std::shared_ptr<State>& s) {
        std::string unavailable;
        const CurlLibrary* lib = CurlLibrary::Get(&unavailable);
        std::unique_lock<std::mutex> lock(mutex_);
        // Refused requests still get an answer, so Wait cannot block on them; they are neither
        // queued nor counted.
        if (stopping_ || !lib) {
            lock.unlock();
            WebResult r;
            r.error = lib ? "cancelled: the game is closing" : unavailable;
            s->Finish(std::move(r));
            return;
        }
        curl_ = lib;
        if (!thread_.joinable()) Start();
        incoming_.push_back(s);
        ++running_;
        // A wake-up sent while the worker is outside multi_poll makes its next poll return at
        // once, so a request queued just after the swap does not wait out the idle sleep.
        curl_->multi_wakeup(multi_);
    }

    void Shutdown() {
        std::thread worker;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!thread_.joinable()) return;
            stopping_ = true;
            curl_->multi_wakeup(multi_);
            // Moving the thread out under the lock makes a repeated Shutdown find nothing joinable
            // and return.
            worker = std::move(thread_);
        }
        // Joined without the mutex, which the worker needs to finish its last transfers; holding
        // it here would deadlock.
        worker.join();
        std::lock_guard<std::mutex> lock(mutex_);
        curl_->multi_cleanup(multi_);
        multi_ = nullptr;
        // Cleared only after the old multi handle is gone, so a later request can start a fresh
        // worker.
        stopping_ = false;
    }

    // A request object is gone: the worker lets its transfer go at once, not at its next wake-up.
    void Wake() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (multi_) curl_->multi_wakeup(multi_);
    }

    std::size_t running() {
        std::lock_guard<std::mutex> lock(mutex_);
        return running_;
    }

private:
    void Start() {
        multi_ = curl_->multi_init();  // CurlLibrary::Get ran curl_global_init
        // Submit holds the mutex here, so the new thread's first pass waits until the first
        // request is queued.
        thread_ = std::thread([this] { Loop(); });
    }

    void Loop() {
        std::vector<std::shared_ptr<State>> active;
        for (;;) {
            std::deque<std::shared_ptr<State>> fresh;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) break;
                fresh.swap(incoming_);
            }
            // A request that Begin turns down already has its answer and is not kept.
            for (auto& s : fresh)
                if (Begin(*s)) active.push_back(std::move(s));
            for (auto it = active.begin(); it != active.end();) {
                // Checked before multi_perform, so a request destroyed while still queued is ended
                // without any transfer work.
                if ((*it)->abandoned.load()) {
                    End(**it, "abandoned: the request object was destroyed");
                    it = active.erase(it);
                } else {
                    ++it;
                }
            }
            int stillRunning = 0;
            curl_->multi_perform(multi_, &stillRunning);
            int queued = 0;
            while (CURLMsg* msg = curl_->multi_info_read(multi_, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = std::find_if(active.begin(), active.end(), [&](auto& s) { return s->easy == msg->easy_handle; });
                if (it == active.end()) continue;
                // The result code is passed by value because Done removes the handle, after which
                // libcurl's message is no longer valid.
                Complete(**it, msg->data.result);
                it = active.erase(it);
            }
            curl_->multi_poll(multi_, nullptr, 0, kIdlePollMs, nullptr);
        }
        // Must come before the lock below: End reaches Done, which takes the same non-recursive
        // mutex.
        for (auto& s : active) End(*s, "cancelled: the game is closing");
        std::lock_guard<std::mutex> lock(mutex_);
        // These never got a libcurl handle, so they are finished directly and counted down under
        // the lock already held.
        for (auto& s : incoming_) {
            WebResult r;
            r.error = "cancelled: the game is closing";
            s->Finish(std::move(r));
            --running_;
        }
        incoming_.clear();
    }

    bool Begin(State& s) {
        s.easy = curl_->easy_init();
        if (!s.easy) {
            WebResult r;
            r.error = "cannot start the transfer: out of memory";
            Done(s, std::move(r));
            return false;
        }
        // A day at most, which also keeps the milliseconds in a long.
        const long ms = static_cast<long>(std::lround(std::min(s.limits.timeoutSeconds, kLongestWebTimeoutSeconds) * 1000));
        CURL* e = s.easy;
        curl_->easy_setopt(e, CURLOPT_URL, s.url.c_str());
        curl_->easy_setopt(e, CURLOPT_PRIVATE, &s);
        // Never a signal from another thread, and never another protocol after a redirect either.
        curl_->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_->easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
        // Zero would mean no time-out to libcurl: 0.0004 s rounds to 0 ms and is raised to 1,
        // while 0.5 s gives 500.
        curl_->easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, ms));
        curl_->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, ms));
        // A server that announces more than the cap is refused before its body arrives.
        if (s.limits.maxBytes > 0)
            curl_->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min<std::size_t>(s.limits.maxBytes, INT64_MAX)));
        curl_->easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_->easy_setopt(e, CURLOPT_WRITEDATA, &s);
        curl_->easy_setopt(e, CURLOPT_ERRORBUFFER, s.curlError);
        curl_->easy_setopt(e, CURLOPT_USERAGENT, "Ragbrawl");
        curl_->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        if (curl_->multi_add_handle(multi_, e) != CURLM_OK) {
            WebResult r;
            r.error = "cannot start the transfer";
            Done(s, std::move(r));
            return false;
        }
        return true;
    }

    // Turns libcurl's outcome into a result. An HTTP error such as 404 is still CURLE_OK: it keeps
    // its body and status, but ok is false. Other failures carry no body, and status stays 0 if no
    // response came.
    void Complete(State& s, CURLcode code) {
        WebResult r;
        long status = 0;
        curl_->easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = static_cast<int>(status);
        if (code == CURLE_OK) {
            r.body = std::move(s.result.body);
            r.ok = status >= 200 && status < 300;
            if (!r.ok) r.error = "the server answered with HTTP status " + std::to_string(status);
        } else if (s.overCap || code == CURLE_FILESIZE_EXCEEDED) {
            r.error = "the body is larger than the cap of " + std::to_string(s.limits.maxBytes) + " bytes";
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            r.error = "no complete answer within the time-out of " + WebSecondsText(s.limits.timeoutSeconds) + " s";
        } else {
            r.error = s.curlError[0] ? s.curlError : curl_->easy_strerror(code);
            // libcurl's text leaves out the system's reason ("Connection refused"), the useful part.
            long osError = 0;
            if (curl_->easy_getinfo(s.easy, CURLINFO_OS_ERRNO, &osError) == CURLE_OK && osError != 0)
                r.error += std::string(" (") + std::strerror(static_cast<int>(osError)) + ")";
        }
        Done(s, std::move(r));
    }

    void End(State& s, const char* why) {
        WebResult r;
        r.error = why;
        Done(s, std::move(r));
    }

    // Releases the transfer's libcurl handle and publishes the result.
    void Done(State& s, WebResult r) {
        if (s.easy) {
            curl_->multi_remove_handle(multi_, s.easy);
            curl_->easy_cleanup(s.easy);
            s.easy = nullptr;
        }
        // Drops a partial body left by a failed or cancelled transfer.
        s.result.body.clear();
        s.Finish(std::move(r));
        // Counted down after the answer is published, so running() may briefly include a request
        // that is already done.
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
    }

    std::mutex mutex_;
    std::deque<std::shared_ptr<State>> incoming_;
    // Requests queued or in transfer: raised in Submit, lowered in Done or at the end of Loop.
    std::size_t running_ = 0;
    bool stopping_ = false;
    // Changed only while no worker runs, before the thread starts or after it is joined, so the
    // worker reads it without the mutex.
    CURLM* multi_ = nullptr;
    const CurlLibrary* curl_ = nullptr;  // set by the first request, before the worker starts
    std::thread thread_;
};

// The answer of a request asked for before its end.
}  // namespace

// A refused address or time-out is answered inside Open, so the returned request is already done
// and the worker never sees it.
std::shared_ptr<WebRequest> WebRequest::Get(std::string url, WebLimits limits) {
    auto state = std::make_shared<State>();
    std::shared_ptr<WebRequest> request(new WebRequest(url, state));
    if (state->Open(std::move(url), limits)) WebWorker::Get().Submit(state);
    return request;
}

// The flag is set before the wake-up so that the pass it triggers finds it. Does not wait for the
// transfer to end.
WebRequest::~WebRequest() {
    if (state_->done.load(std::memory_order_acquire)) return;
    state_->abandoned.store(true);
    WebWorker::Get().Wake();
}

bool WebRequest::isDone() const { return state_->done.load(std::memory_order_acquire); }

// Seeing done set also makes the finished result visible, so it is read without the lock.
const WebResult& WebRequest::result() const { return isDone() ? state_->result : WebResultNotDone(); }

const WebResult& WebRequest::Wait() const { return state_->Wait(); }

void WebService::Shutdown() { WebWorker::Get().Shutdown(); }
std::size_t WebService::running() { return WebWorker::Get().running(); }

}  // namespace rb
