// What every way of carrying a web request shares: the address and limits it was asked with, and
// its answer, handed from the thread that ends the transfer to whichever thread reads or waits for
// it. Engine-internal: each back-end's WebRequest::State derives from it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/web.h"

namespace rb {

struct WebRequestAnswer {
    std::string url;
    WebLimits limits;
    std::atomic<bool> done{false};
    WebResult result;
    mutable std::mutex mutex;
    mutable std::condition_variable finished;

    // The answer, once; any thread.
    void Finish(WebResult r);
    // Blocks until Finish.
    const WebResult& Wait() const;
};

// A time-out past a day is a mistake, not a wish.
inline constexpr double kLongestWebTimeoutSeconds = 86400;

// Why a request for `url` within `limits` cannot start (its address, or a time-out that is not a
// number of seconds above 0); empty when it can.
std::string WebRequestFault(const std::string& url, const WebLimits& limits);
// Seconds as the fault texts show them ("10", "0.5").
std::string WebSecondsText(double s);
// What a request shows before its answer.
const WebResult& WebResultNotDone();

}  // namespace rb
