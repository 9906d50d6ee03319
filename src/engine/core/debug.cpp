#include "platform/debug.h"

#include <cstdio>
#include <vector>

namespace rb {

namespace {
struct LogState {
    Debug::Sink sink;
    bool quiet = false;
    int warnings = 0;
};
LogState& S() {
    static LogState s;
    return s;
}
void Emit(LogKind kind, std::string_view line) {
    LogState& s = S();
    if (kind != LogKind::Line) ++s.warnings;
    if (s.sink) s.sink(kind, line);
    if (kind == LogKind::Line && s.quiet) return;
    const char* prefix = kind == LogKind::Line ? "" : (kind == LogKind::Warning ? "warning: " : "error: ");
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}
}  // namespace

void Debug::Log(std::string_view line) { Emit(LogKind::Line, line); }
void Debug::LogWarning(std::string_view line) { Emit(LogKind::Warning, line); }
void Debug::LogError(std::string_view line) { Emit(LogKind::Error, line); }
void Debug::SetSink(Sink sink) { S().sink = std::move(sink); }
void Debug::SetQuiet(bool quiet) { S().quiet = quiet; }
int Debug::warningCount() { return S().warnings; }

std::string Format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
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
