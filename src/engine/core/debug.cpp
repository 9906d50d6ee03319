/*
 * Sends log lines to an optional sink and to stderr, and formats printf-style text into a string.
 * The log calls all go through Emit, which counts the line, takes the lock, calls the sink and
 * then prints. They share one LogState, built on first use.
 */
#include "platform/debug.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace rb {

namespace {
// Any thread may log (the services' continuations do): one line at a time reaches the sink and the
// console. Recursive, so a sink that logs does not lock itself out.
struct LogState {
    std::recursive_mutex mutex;
    Debug::Sink sink;
    bool quiet = false;
    std::atomic<int> warnings{0};
};
LogState& S() {
    static LogState s;
    return s;
}
void Emit(LogKind kind, std::string_view line) {
    LogState& s = S();
    // Errors are counted along with warnings; the counter is atomic, so it needs no lock.
    if (kind != LogKind::Line) s.warnings.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.sink) s.sink(kind, line);
    // Quiet holds back plain lines from the console only: the sink has had them by now, and
    // warnings and errors still print.
    if (kind == LogKind::Line && s.quiet) return;
    const char* prefix = kind == LogKind::Line ? "" : (kind == LogKind::Warning ? "warning: " : "error: ");
    // A string_view need not end in a zero byte, so its length goes in as the precision.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}
}  // namespace

void Debug::Log(std::string_view line) { Emit(LogKind::Line, line); }
void Debug::LogWarning(std::string_view line) { Emit(LogKind::Warning, line); }
void Debug::LogError(std::string_view line) { Emit(LogKind::Error, line); }
void Debug::SetSink(Sink sink) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    S().sink = std::move(sink);
}
void Debug::SetQuiet(bool quiet) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    S().quiet = quiet;
}
int Debug::warningCount() { return S().warnings.load(std::memory_order_relaxed); }

std::string Format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // A va_list can be walked only once, so ap measures and ap2 writes. For "%d" with 42 the first
    // pass returns 2; the second writes both digits and the terminator, hence size() + 1.
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, ap2);
    va_end(ap2);
    return out;
}

}  // namespace rb
