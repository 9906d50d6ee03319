// HTTP(S) downloads on a worker thread, with a time-out and a size cap. Only http:// and https://
// addresses are fetched: anything else (file://, ftp://, ...) fails at once, so an address that comes
// from outside can never make the game read its own disk. (The remote configuration reads its
// bundled file:// address itself.) Poll isDone() from the main thread, for example from a routine:
//     auto request = WebRequest::Get(url);
//     while (!request->isDone()) co_await NextFrame();
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rb {

class Texture2D;

struct WebLimits {
    double timeoutSeconds = 10;            // the whole transfer, connection included
    std::size_t maxBytes = 4 * 1024 * 1024;  // a longer body fails the request
};

struct WebResult {
    bool ok = false;          // a complete body with a 2xx status
    int status = 0;           // the HTTP status; 0 when there was none
    std::string error;        // why it failed, for the log; empty when ok
    std::vector<std::uint8_t> body;
};

class WebRequest {
public:
    static std::shared_ptr<WebRequest> Get(std::string url, WebLimits limits = {});
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    const std::string& url() const { return url_; }
    bool isDone() const;
    // Valid once isDone().
    const WebResult& result() const;
    // Waits for the end on the calling thread (services' own threads only; never the main thread).
    const WebResult& Wait() const;

    struct State;
private:
    WebRequest(std::string url, std::shared_ptr<State> state) : url_(std::move(url)), state_(std::move(state)) {}
    std::string url_;
    std::shared_ptr<State> state_;
};

}  // namespace rb
