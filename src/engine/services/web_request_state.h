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

    // Takes the address and limits a request is asked with. False when they cannot start a
    // transfer (an address refused, a time-out that is no number of seconds): the answer is then
    // given at once, the fault, and the back-end starts nothing.
    bool Open(std::string address, const WebLimits& asked);
    // The answer, once; any thread.
    void Finish(WebResult r);
    // Blocks until Finish.
    const WebResult& Wait() const;
};

// A time-out past a day is a mistake, not a wish.
inline constexpr double kLongestWebTimeoutSeconds = 86400;

// Seconds as the fault texts show them ("10", "0.5").
std::string WebSecondsText(double s);
// What a request shows before its answer.
const WebResult& WebResultNotDone();

}  // namespace rb
