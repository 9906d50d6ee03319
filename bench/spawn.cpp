/*
 * Starts a child program with its standard output on a pipe, then polls in one thread, draining
 * the pipe and checking for exit in turn until the child ends or its time runs out. Output is
 * appended to the caller's string, so a caller reusing one clears it first. A separate check reads
 * the environment for a display.
 */
#include "spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace rb {

int Run(const std::vector<std::string>& argv, std::string& out, double* cpuSeconds, double limitSeconds) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return -1;
    }
    // A blocking read would wait on a silent child and the time limit would never be checked.
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    int status = 0;
    struct rusage usage {};
    bool ended = false;
    char buf[4096];
    while (!ended) {
        // Draining every round keeps a talkative child from stalling on a full pipe.
        for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
        // With WNOHANG this gives 0 while the child runs; the call that reaps it also fills in its
        // usage.
        ended = wait4(pid, &status, WNOHANG, &usage) == pid;
        if (!ended && std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(pipeFds[0]);
            return -1;
        }
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Picks up what the child wrote between the last drain and its exit.
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    // User 1 s 250000 µs plus system 0 s 900000 µs gives 1 + 1.15 = 2.15 s.
    if (cpuSeconds)
        *cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable set to an empty text counts as unset.
    return (display && *display) || (wayland && *wayland);
}

}  // namespace rb
