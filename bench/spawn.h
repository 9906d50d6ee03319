// Running the game (or a yardstick program) as a child process, for the benchmarks that measure a
// whole program: its start, or its frames in a window.
#pragma once

#include <string>
#include <vector>

namespace rb {

// Runs `argv` to its end with standard output into `out` (standard error discarded), killing it
// after `limitSeconds`. The exit code, or -1 when it could not start, was killed by a signal or ran
// past the limit. *cpuSeconds, when given, gets the processor time (user and system) it used.
int Run(const std::vector<std::string>& argv, std::string& out, double* cpuSeconds = nullptr, double limitSeconds = 60);

// Whether a display (X11 or Wayland) is named for windows to open on.
bool HasDisplay();

}  // namespace rb
