// A small HTTP/1.1 server on 127.0.0.1 for tests: it listens on a port of the system's choosing and
// answers fixed routes the test registers (path → status, headers, body, delay). Each connection is
// answered on its own thread, one request per connection, so a slow route never holds the others.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rb::test {

struct HttpRoute {
    // In field order, so a route reads {200, body, "image/png"} or {200, body, type, {}, delay}.
    HttpRoute(int status = 200, std::string body = {}, std::string contentType = "application/octet-stream",
              std::vector<std::string> headers = {}, double delaySeconds = 0, bool announceLength = true,
              std::optional<std::size_t> announcedLength = std::nullopt)
        : status(status), body(std::move(body)), contentType(std::move(contentType)), headers(std::move(headers)),
          delaySeconds(delaySeconds), announceLength(announceLength), announcedLength(announcedLength) {}

    int status;
    std::string body;
    std::string contentType;
    std::vector<std::string> headers;  // extra "Name: value" lines (a redirect's Location, say)
    double delaySeconds;               // before anything is sent: a server that keeps the client waiting
    bool announceLength;               // false: no Content-Length; the body ends when the connection closes
    std::optional<std::size_t> announcedLength;  // a Content-Length other than the body's own
};

class HttpServer {
public:
    HttpServer();   // listening when constructed
    ~HttpServer();  // delayed answers still waiting are cut short
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Paths are matched without their query; an unknown path answers 404.
    void Route(const std::string& path, HttpRoute route);
    std::string Url(std::string_view path) const;  // http://127.0.0.1:<port><path>
    int port() const { return port_; }
    // Requests received for the path so far.
    int Hits(const std::string& path) const;

    // A port of 127.0.0.1 nobody listens on (bound, then closed again): connecting is refused.
    static int RefusedPort();

private:
    void Accept();
    void Answer(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::map<std::string, HttpRoute> routes_;
    std::map<std::string, int> hits_;
    std::thread acceptor_;
    std::vector<std::thread> answers_;
};

}  // namespace rb::test
