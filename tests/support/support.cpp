/*
 * Shared ground for the tests, in two halves. Tests inside the process use the World fixture,
 * which changes global state (the runtime, the asset folder, the log sink) in SetUp and puts it
 * back in TearDown. Tests of the real binary use RunGame, which forks a child, waits for it with a
 * time limit and reads its output and report from a scratch folder.
 */
#include "support/support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/app_state.h"
#include "engine/render/render_system.h"
#include "engine/text/text_tables.h"
#include "platform/text.h"
#include "platform/debug.h"

extern char** environ;

namespace rb::test {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "ragbrawl-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards pattern holds the path of the folder it
    // made.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form does not throw when the file system refuses a removal, which matters in
    // a destructor.
    fs::remove_all(path, ec);
}

std::vector<std::string> TempDir::Starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(path))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
    // A directory is listed in no fixed order; sorting lets tests compare the result directly.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> TempDir::MovedStores() const {
    std::vector<std::string> out;
    for (const std::string& n : Starting("prefs.sqlite.damaged")) {
        // Of "prefs.sqlite.damaged" and "prefs.sqlite.damaged-wal" only the first is returned, so
        // one moved store counts once.
        bool companion = n.size() > 4 && (n.ends_with("-wal") || n.ends_with("-shm"));
        if (!companion) out.push_back(n);
    }
    return out;
}

// A file that cannot be opened reads as an empty string; RunGame relies on this when the game left
// no report.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

LogRecorder::LogRecorder() {
    Debug::SetQuiet(true);
    // The sink holds a pointer to this recorder, so the destructor has to take it out. Use one
    // recorder at a time: a second replaces the first's sink, and destroying either leaves none.
    Debug::SetSink([this](LogKind k, std::string_view line) {
        if (k == LogKind::Warning) warnings.emplace_back(line);
        if (k == LogKind::Error) errors.emplace_back(line);
        if (k != LogKind::Warning && k != LogKind::Error) lines.emplace_back(line);
    });
}

LogRecorder::~LogRecorder() {
    Debug::SetSink(nullptr);
    Debug::SetQuiet(false);
}

bool LogRecorder::Warned(const std::string& part) const {
    for (auto* list : {&warnings, &errors})
        for (auto& w : *list)
            if (w.find(part) != std::string::npos) return true;
    return false;
}

bool LogRecorder::Logged(const std::string& part) const {
    for (auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return Warned(part);
}

// One list for the whole process, emptied by World::SetUp before each test.
std::vector<std::string>& Trace() {
    static std::vector<std::string> t;
    return t;
}

void World::SetUp() {
    // Runs before the trace is cleared and the recorder made, so whatever an earlier test's
    // leftovers do on the way out does not count for this one.
    Runtime::Get().Reset();
    Trace().clear();
    log = std::make_unique<LogRecorder>();
    savedAssets_ = AppState::Get().assetDir;
    AppState::Get().assetDir = Source("assets");
    assets_ = AppState::Get().assetDir;
    // The game's texts, in the language the scenes are written in, whatever the machine's is.
    static const bool textsLoaded = (TextTables::Load(Source("assets/text")), true);
    (void)textsLoaded;
    // Set for each test, since an earlier one may have switched the language; the tables above
    // load once per process.
    Texts::SetLanguage(Texts::kChinese);
    TextTables::ResetMisses();
}

void World::TearDown() {
    // Objects going away here still find the recorder and the asset folder, which are dropped only
    // afterwards.
    Runtime::Get().Reset();
    log.reset();
    AppState::Get().assetDir = savedAssets_;
    ownAssets_.reset();
}

void World::Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) Runtime::Get().Frame(dt);
}

void World::OwnAssets() {
    // Returning early keeps the files earlier WriteAsset calls put in the folder.
    if (ownAssets_) return;
    ownAssets_ = std::make_unique<TempDir>();
    assets_ = ownAssets_->path;
    fs::create_directories(assets_ / "scenes");
    fs::create_directories(assets_ / "prefabs");
    AppState::Get().assetDir = assets_.string();
}

void World::WriteAsset(const std::string& relPath, const std::string& text) {
    // Moves the test to its own asset folder first, so the source tree is not written to. Only
    // scenes and prefabs exist there; a path in another folder needs that folder made beforehand.
    OwnAssets();
    std::ofstream(assets_ / relPath) << text;
}

void StartDrawing(int w, int h) {
    EngineOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    o.captureDir = (fs::temp_directory_path() / "ragbrawl-test-nocapture").string();
    o.captureEvery = 1e6f;  // never writes a file
    RenderSystem::Get().Init(o);
}

void StopDrawing() {
    RenderSystem::Get().Shutdown();
    EngineOptions o;
    RenderSystem::Get().Init(o);  // headless, not drawing, 1280 × 720
}

std::string Source(const std::string& relPath) { return std::string(RAGBRAWL_SOURCE_DIR) + "/" + relPath; }

namespace {

// `--option VALUE` or `--option=VALUE`.
bool Has(const std::vector<std::string>& args, const std::string& option) {
    // The "=" in the prefix keeps `--data-dirs=x` from passing for `--data-dir`.
    return std::any_of(args.begin(), args.end(),
                       [&](const std::string& a) { return a == option || a.rfind(option + "=", 0) == 0; });
}

}  // namespace

// The scratch folder is deleted on return, so output and report are read into the result before
// that.
GameRun RunGame(const GameArgs& how) {
    TempDir scratch;
    const std::string reportPath = scratch / "report.json", outPath = scratch / "output.txt";
    std::vector<std::string> args = {how.binary.empty() ? std::string(RAGBRAWL_BINARY) : how.binary};
    if (how.headless) args.push_back("--headless");
    args.insert(args.end(), how.args.begin(), how.args.end());
    // The source assets are added only for the default binary; a test that names another binary
    // passes its own.
    if (!Has(how.args, "--assets") && how.binary.empty()) {
        args.push_back("--assets");
        args.push_back(Source("assets"));
    }
    if (!Has(how.args, "--data-dir")) {
        args.push_back("--data-dir");
        args.push_back(scratch / "data");
    }
    if (how.report) {
        args.push_back("--report");
        args.push_back(reportPath);
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& kv : how.env) {
        // "NAME=1" replaces an inherited value, while "NAME=" or a bare "NAME" removes the
        // variable from the child's environment.
        std::string name = kv.substr(0, kv.find('='));
        env.erase(std::remove_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; }),
                  env.end());
        if (kv.size() > name.size() + 1) env.push_back(kv);
    }
    // Built before the fork: the child of a threaded program may only make async-signal-safe calls.
    std::vector<char*> argv, envp;
    // These pointers reach into args and env, so neither vector may change from here until the
    // exec.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    GameRun r;
    pid_t pid = fork();
    if (pid < 0) {
        r.output = std::string("cannot start the game: fork failed: ") + std::strerror(errno);
        return r;
    }
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit ends the child without running the exit handlers or flushing the stream buffers it
        // inherited from the test program.
        if (in < 0 || fd < 0) _exit(127);
        if (!how.workDir.empty() && chdir(how.workDir.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(fd, 1);
        // Both streams share one open file and its offset, so they land in the output in the order
        // written instead of overwriting each other.
        dup2(fd, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // Polled, so that a run that hangs is killed at the limit instead of holding the test forever.
    constexpr auto kPoll = std::chrono::milliseconds(5);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(how.timeLimit);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Waits for the killed child to be reaped, so no zombie stays behind; its SIGKILL then
            // shows up in r.signal beside timedOut.
            done = waitpid(pid, &status, 0);
            r.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    if (done == pid && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    if (done == pid && WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.output = ReadFile(outPath);
    // Exit code 127 with no output is how the child reports a failed setup or exec; a program that
    // printed something keeps its own text.
    if (r.exitCode == 127 && r.output.empty()) r.output = std::string("cannot run ") + argv[0];
    if (r.timedOut) r.output += Format("\n[killed: still running after %g s]\n", how.timeLimit);
    // With exceptions off, a missing or broken report becomes a discarded value, which callers
    // test with is_discarded().
    r.report = nlohmann::json::parse(ReadFile(reportPath), nullptr, false);
    return r;
}

namespace {

// Every test program ends with an empty world and no drawing surface, so nothing of the game
// outlives main (and the leak checker sees only real leaks).
struct EmptyWorldAtExit : ::testing::Environment {
    void TearDown() override {
        Runtime::Get().Reset();
        RenderSystem::Get().Shutdown();
    }
};
// The static initialiser registers this before main runs the tests; GoogleTest takes ownership and
// deletes it.
[[maybe_unused]] ::testing::Environment* const g_emptyWorldAtExit =
    ::testing::AddGlobalTestEnvironment(new EmptyWorldAtExit);

}  // namespace

namespace {
std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        // 0 - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
        // mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}
// Most significant byte first, as PNG stores its integers: 1280 (0x500) becomes 00 00 05 00.
std::string Big32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
// The length counts the data alone, while the CRC covers type and data; swapping the two would
// make the chunk invalid.
std::string Chunk(const std::string& type, const std::string& data) {
    return Big32(static_cast<std::uint32_t>(data.size())) + type + data + Big32(Crc32(type + data));
}
}  // namespace

// The header states w and h, but the pixel data stays the same 16 bytes for any size, so a tiny
// file can declare a huge picture. The explicit string lengths are needed because the literals
// contain zero bytes.
std::string PngDeclaring(std::uint32_t w, std::uint32_t h) {
    // 8-bit RGBA, no interlacing.
    const std::string ihdr = Big32(w) + Big32(h) + std::string("\x08\x06\x00\x00\x00", 5);
    // A zlib stream of one stored block of 16 zero bytes (Adler-32 of them: 0x00100001).
    std::string zlib("\x78\x01\x01\x10\x00\xef\xff", 7);
    // Over 16 zero bytes Adler-32's low sum stays 1 and its high sum grows by 1 each time to 16,
    // which gives 0x0010 and 0x0001.
    zlib += std::string(16, '\0') + Big32(0x00100001u);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", zlib) + Chunk("IEND", "");
}

}  // namespace rb::test
