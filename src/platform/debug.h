// The debug log: plain lines and warnings (errors are warnings that also mark the run as faulty).
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

namespace rb {

enum class LogKind { Line, Warning, Error };

class Debug {
public:
    static void Log(std::string_view line);
    static void LogWarning(std::string_view line);
    static void LogError(std::string_view line);
    // Tests listen to the log; the sink sees every line before it is printed.
    using Sink = std::function<void(LogKind, std::string_view)>;
    static void SetSink(Sink sink);
    static void SetQuiet(bool quiet);  // stop printing plain lines (warnings still print)
    static int warningCount();
};

// printf-style formatting into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace rb
