/*
 * Accepts loopback connections on one background thread and hands each to a thread of its own,
 * which reads a request head, looks up the route and writes the reply. Routes, hit counts and the
 * list of answer threads share one mutex. An atomic flag ends the loops, and a condition variable
 * wakes answers that are sitting out a delay, so the destructor can join every thread before the
 * members go.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace rb::test {

namespace {

// How often the acceptor looks at the stop flag while nobody connects.
constexpr int kAcceptPollMs = 20;
// A request head longer than this is not one of ours.
constexpr std::size_t kMaxRequestHead = 64 * 1024;
// A client that sends nothing for this long has gone.
constexpr int kReadPollMs = 5000;

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// send may take only part of the bytes, so the rest is offered again until none is left; false
// means the client can't be written to.
bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL: a client that hung up must not kill the test program with SIGPIPE.
        ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int BoundPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

}  // namespace

HttpServer::HttpServer() {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listenFd_, 64) != 0)
        throw std::runtime_error("the test HTTP server cannot listen on 127.0.0.1");
    // Binding to port 0 let the system choose, so the real number is read back here, before the
    // acceptor starts.
    port_ = BoundPort(listenFd_);
    acceptor_ = std::thread([this] { Accept(); });
}

HttpServer::~HttpServer() {
    {
        // Set under the mutex so that a delayed answer can't find the flag false and then miss the
        // notify before it sleeps.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    // Joined first: only the acceptor adds to answers_, so after this the list can be walked
    // without the lock.
    acceptor_.join();
    for (std::thread& t : answers_) t.join();
    close(listenFd_);
}

void HttpServer::Route(const std::string& path, HttpRoute route) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(route);
}

std::string HttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

int HttpServer::Hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

int HttpServer::RefusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("cannot bind a port");
    int port = BoundPort(fd);
    close(fd);  // bound but never listened on, and now free: nothing answers there
    return port;
}

void HttpServer::Accept() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (poll(&p, 1, kAcceptPollMs) <= 0) continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.emplace_back([this, fd] { Answer(fd); });
    }
}

void HttpServer::Answer(int fd) {
    std::string head;
    char buf[4096];
    // The head may arrive in pieces, so reading goes on until its blank line, the size cap, a
    // stop, a timeout or a hang-up.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead && !stop_) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kReadPollMs) <= 0) break;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<std::size_t>(n));
    }
    // "GET /path?query HTTP/1.1"
    std::size_t sp1 = head.find(' '), sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) {
        close(fd);
        return;
    }
    std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1);
    // "/a?x=1" becomes "/a"; with no '?' find gives npos and the whole path stays.
    path = path.substr(0, path.find('?'));
    HttpRoute route;
    {
        // wait_for releases this lock while it sleeps, so other requests carry on during a delay.
        // The route is a copy, so sending needs no lock.
        std::unique_lock<std::mutex> lock(mutex_);
        ++hits_[path];
        auto it = routes_.find(path);
        if (it != routes_.end()) route = it->second;
        else route = {404, "no such page: " + path, "text/plain"};
        if (route.delaySeconds > 0)
            stopped_.wait_for(lock, std::chrono::duration<double>(route.delaySeconds), [&] { return stop_.load(); });
        if (stop_) {
            close(fd);
            return;
        }
    }
    std::string out = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) + "\r\n";
    out += "Content-Type: " + route.contentType + "\r\n";
    // A 10-byte body announced as 100 leaves the client 90 bytes short when the connection closes.
    if (route.announceLength) out += "Content-Length: " + std::to_string(route.announcedLength.value_or(route.body.size())) + "\r\n";
    for (const std::string& h : route.headers) out += h + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (SendAll(fd, out)) SendAll(fd, route.body);
    shutdown(fd, SHUT_WR);
    close(fd);
}

}  // namespace rb::test
