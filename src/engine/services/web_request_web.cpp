// Web requests in the browser: the page's own fetch() (web/ragbrawl_library.js) in place of
// libcurl, behind the same interface, with the same address rule, time-out, size cap and texts. The
// transfers run on the page's thread, which owns the network; a request asked from a worker is
// handed to it, and its answer is published here for any thread to read.
#include <emscripten.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "engine/services/web_request_state.h"
#include "engine/services/web_service.h"
#include "platform/web.h"

// The page's side, on the page's thread whatever thread calls them.
extern "C" {
void rb_web_fetch_start(int id, char* url, double timeoutMs, double maxBytes);  // frees `url`
void rb_web_fetch_cancel(int id);
}

namespace rb {

struct WebRequest::State : WebRequestAnswer {
    int id = 0;  // the page's name for the transfer
};

namespace {

using State = WebRequest::State;

// How a transfer ended, as the page reports it (the same numbers in web/ragbrawl_library.js).
enum class Outcome { Answered = 0, OverCap = 1, TimedOut = 2, Failed = 3, Cancelled = 4 };

// The transfers the page is running, by id: each holds its state (and so its address, which the
// page reads) until its answer arrives or it is cancelled.
class Transfers {
public:
    static Transfers& Get() {
        static Transfers t;
        return t;
    }

    int Add(const std::shared_ptr<State>& s) {
        std::lock_guard<std::mutex> lock(mutex_);
        s->id = ++lastId_;
        running_[s->id] = s;
        return s->id;
    }

    // The state of a transfer still running, taken out of the table; null when it ended already.
    std::shared_ptr<State> Take(int id) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = running_.find(id);
        if (it == running_.end()) return nullptr;
        std::shared_ptr<State> s = std::move(it->second);
        running_.erase(it);
        return s;
    }

    std::vector<std::shared_ptr<State>> TakeAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::shared_ptr<State>> all;
        for (auto& [id, s] : running_) all.push_back(std::move(s));
        running_.clear();
        return all;
    }

    std::size_t size() {
        std::lock_guard<std::mutex> lock(mutex_);
        return running_.size();
    }

private:
    std::mutex mutex_;
    std::map<int, std::shared_ptr<State>> running_;
    int lastId_ = 0;
};

void Cancel(int id, const char* why) {
    std::shared_ptr<State> s = Transfers::Get().Take(id);
    if (!s) return;
    rb_web_fetch_cancel(id);
    WebResult r;
    r.error = why;
    s->Finish(std::move(r));
}

}  // namespace

}  // namespace rb

// The page's answer to transfer `id`: `body` (malloc'ed by the page, freed here) when it arrived in
// full, or the browser's own words in `message`.
extern "C" EMSCRIPTEN_KEEPALIVE void rb_web_fetch_done(int id, int outcome, int status, std::uint8_t* body, int length,
                                                       const char* message) {
    using namespace rb;
    std::shared_ptr<State> s = Transfers::Get().Take(id);
    WebResult r;
    r.status = status;
    if (s) {
        switch (static_cast<Outcome>(outcome)) {
            case Outcome::Answered:
                r.ok = status >= 200 && status < 300;
                if (r.ok && body && length > 0) r.body.assign(body, body + length);
                if (!r.ok) r.error = "the server answered with HTTP status " + std::to_string(status);
                break;
            case Outcome::OverCap:
                r.error = "the body is larger than the cap of " + std::to_string(s->limits.maxBytes) + " bytes";
                break;
            case Outcome::TimedOut:
                r.error = "no complete answer within the time-out of " + WebSecondsText(s->limits.timeoutSeconds) + " s";
                break;
            case Outcome::Failed:
                // The browser tells a page nothing more: a refused connection, an unknown host and
                // an answer the page's origin may not read all look alike.
                r.error = std::string("the browser could not fetch it (") + (message && *message ? message : "network error") +
                          "): no server, or one that does not let this page read its answer";
                break;
            case Outcome::Cancelled:
                r.error = "cancelled: the game is closing";
                break;
        }
        s->Finish(std::move(r));
    }
    std::free(body);
}

namespace rb {

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, WebLimits limits) {
    auto state = std::make_shared<State>();
    std::shared_ptr<WebRequest> request(new WebRequest(url, state));
    if (!state->Open(std::move(url), limits)) return request;
    const int id = Transfers::Get().Add(state);
    const double ms = std::max(1.0, std::round(std::min(limits.timeoutSeconds, kLongestWebTimeoutSeconds) * 1000));
    // The page may read the address after this request is gone: it gets a copy of its own to free.
    char* address = strdup(state->url.c_str());
    if (!address) {
        Cancel(id, "cannot start the transfer: out of memory");
        return request;
    }
    rb_web_fetch_start(id, address, ms, static_cast<double>(limits.maxBytes));
    return request;
}

WebRequest::~WebRequest() {
    if (state_->done.load(std::memory_order_acquire)) return;
    Cancel(state_->id, "abandoned: the request object was destroyed");
}

bool WebRequest::isDone() const { return state_->done.load(std::memory_order_acquire); }

const WebResult& WebRequest::result() const { return isDone() ? state_->result : WebResultNotDone(); }

const WebResult& WebRequest::Wait() const { return state_->Wait(); }

void WebService::Shutdown() {
    for (auto& s : Transfers::Get().TakeAll()) {
        rb_web_fetch_cancel(s->id);
        WebResult r;
        r.error = "cancelled: the game is closing";
        s->Finish(std::move(r));
    }
}

std::size_t WebService::running() { return Transfers::Get().size(); }

}  // namespace rb
