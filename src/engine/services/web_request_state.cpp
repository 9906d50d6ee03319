#include "engine/services/web_request_state.h"

#include <cmath>
#include <cstdio>

#include "engine/services/addresses.h"

namespace rb {

namespace {
// Why a request for `url` within `limits` cannot start (its address, or a time-out that is not a
// number of seconds above 0); empty when it can.
std::string WebRequestFault(const std::string& url, const WebLimits& limits) {
    std::string fault = WebAddressFault(url);
    if (fault.empty() && !(limits.timeoutSeconds > 0 && std::isfinite(limits.timeoutSeconds)))
        fault = "the time-out must be a number of seconds above 0";
    return fault;
}
}  // namespace

bool WebRequestAnswer::Open(std::string address, const WebLimits& asked) {
    url = std::move(address);
    limits = asked;
    std::string fault = WebRequestFault(url, limits);
    if (fault.empty()) return true;
    WebResult r;
    r.error = std::move(fault);
    Finish(std::move(r));
    return false;
}

void WebRequestAnswer::Finish(WebResult r) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        result = std::move(r);
        // Stored after result, so a reader who sees done may read result without the lock; stored
        // under the mutex, so Wait cannot miss the notification.
        done.store(true, std::memory_order_release);
    }
    finished.notify_all();
}

const WebResult& WebRequestAnswer::Wait() const {
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [&] { return done.load(std::memory_order_acquire); });
    return result;
}

std::string WebSecondsText(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

const WebResult& WebResultNotDone() {
    static const WebResult r{false, 0, "not finished yet", {}};
    return r;
}

}  // namespace rb
