/*
 * Fetches a configuration of keys and values, checks it, and serves it in two steps. FetchAsync
 * picks the kind of fetch under the lock, counts it as in flight and queues a handover; on the
 * service thread Finish or Cancel then stores the outcome and calls the continuation. New values
 * wait in fetched until ActivateFetched copies them to active, the one set GetValue reads. All of
 * this shares one ConfigState behind its mutex, which is released before a continuation runs
 * because the continuation may call back in.
 */
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/app_state.h"
#include "engine/prefs/data_sync.h"
#include "engine/services/addresses.h"
#include "engine/core/local_file.h"
#include "engine/services/remote_config_service.h"
#include "engine/services/service_thread.h"
#include "platform/analytics.h"
#include "platform/date.h"
#include "platform/debug.h"

namespace fs = std::filesystem;

namespace rb {

namespace {

using Values = std::map<std::string, std::string, std::less<>>;

// Wall-clock seconds, since the throttle times on disk must still compare after a restart; a
// steady clock's zero point may differ between runs.
double WallNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct ConfigState {
    std::mutex mutex;
    std::string address;  // empty: the bundled configuration
    std::string dataDir;  // the throttle record's folder; empty: memory only
    WebLimits limits{RemoteConfigService::kTimeoutSeconds, RemoteConfigService::kMaxBytes};
    Values active, fetched;
    bool fresh = false;  // fetched holds values not activated yet
    ConfigInfo info;
    // FetchAsync raises it and Finish or Cancel lowers it once per fetch; an outcome stored while
    // others remain is reported as Pending.
    int inFlight = 0;
    // On the steady clock, so setting the system time neither ages nor renews the fetched values.
    std::optional<std::chrono::steady_clock::time_point> lastSuccess;
    std::map<std::string, std::vector<double>> fetchTimes;  // the throttle record without a data folder
};

ConfigState& S() {
    static ConfigState s;
    return s;
}

// The caller holds the state's mutex.
std::string CurrentAddress(const ConfigState& s) {
    return s.address.empty() ? RemoteConfigService::BundledAddress(AppState::Get().assetDir) : s.address;
}

// ---------------------------------------------------------------------------------------------
// The body
// ---------------------------------------------------------------------------------------------

const char* KindName(const nlohmann::json& v) {
    // Parse asks only after text, true/false and numbers are ruled out, which leaves the three
    // named kinds.
    switch (v.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::array: return "a list";
        case nlohmann::json::value_t::object: return "an object";
        default: return "not a value";
    }
}

// The configuration's values as text; none, with the reason in *fault, when the body is not a JSON
// object of text, numbers and true/false.
std::optional<Values> Parse(const std::vector<std::uint8_t>& body, std::string* fault) {
    if (body.empty()) {
        *fault = "the body is empty";
        return std::nullopt;
    }
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(body.begin(), body.end());
    } catch (const nlohmann::json::exception& e) {  // a syntax fault, or a number beyond a double ("1e999")
        *fault = std::string("the body is not JSON: ") + e.what();
        return std::nullopt;
    }
    if (!j.is_object()) {
        *fault = std::string("the body is ") + (j.is_array() ? "a list" : "a single value") +
                 ", not an object of keys and values";
        return std::nullopt;
    }
    Values out;
    for (auto& [key, v] : j.items()) {
        if (v.is_string()) out[key] = v.get<std::string>();
        else if (v.is_boolean()) out[key] = v.get<bool>() ? "true" : "false";
        else if (v.is_number()) out[key] = v.dump();
        else {
            *fault = "the value of \"" + key + "\" is " + KindName(v) + "; values must be text, numbers or true/false";
            // One bad value refuses the whole body, so a fetch never yields part of a
            // configuration.
            return std::nullopt;
        }
    }
    return out;
}

// The bytes of a local configuration file, or the reason in *fault. Only a regular file is read:
// a pipe or a device named by the address would block the frame that waits for it.
std::optional<std::vector<std::uint8_t>> ReadLocal(const std::string& path, std::size_t maxBytes, std::string* fault) {
    LocalFile f = ReadRegularFile(path, maxBytes);
    switch (f.fault) {
        // The move is needed: a member of a local is not moved on return by itself, and the body
        // would be copied.
        case LocalFile::Fault::None: return std::move(f.bytes);
        case LocalFile::Fault::Open: *fault = "cannot open " + path + ": " + f.reason; break;
        case LocalFile::Fault::NotRegular: *fault = path + " is not a regular file"; break;
        case LocalFile::Fault::TooLarge: *fault = "the body is larger than the cap of " + std::to_string(maxBytes) + " bytes"; break;
        case LocalFile::Fault::Read: *fault = "cannot read " + path + ": " + f.reason; break;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The throttle record: fetch times per web address, within the last window
// ---------------------------------------------------------------------------------------------

// The record holds a few fetch times per address; anything near this size is not one.
constexpr std::size_t kMaxRecordBytes = 1u << 20;

std::map<std::string, std::vector<double>> LoadRecord(const std::string& path) {
    std::map<std::string, std::vector<double>> out;
    std::error_code ec;
    // No file is the normal first run, so it gives an empty record without the warning below.
    if (!fs::exists(path, ec)) return out;
    LocalFile file = ReadRegularFile(path, kMaxRecordBytes);
    // With exceptions off, broken text parses to a discarded value, which is no object and so
    // counts as damaged.
    nlohmann::json j = file ? nlohmann::json::parse(file.bytes.begin(), file.bytes.end(), nullptr, false) : nlohmann::json();
    bool good = j.is_object();
    if (good) {
        for (auto& [address, times] : j.items()) {
            if (!times.is_array()) {
                good = false;
                break;
            }
            for (auto& t : times)
                if (t.is_number()) out[address].push_back(t.get<double>());
        }
    }
    // Lists read before the bad entry are dropped too. An entry inside a list that is not a number
    // is merely skipped and does not count as damage.
    if (!good) {
        Debug::LogWarning("remote configuration: the fetch record " + path + " is damaged; it starts again empty");
        out.clear();
    }
    return out;
}

void SaveRecord(const std::string& path, const std::map<std::string, std::vector<double>>& record) {
    nlohmann::json j = nlohmann::json::object();
    // Addresses whose times have all left the window are dropped here, so the file does not grow
    // with every address ever used.
    for (auto& [address, times] : record)
        if (!times.empty()) j[address] = times;
    // Written beside the record and then renamed over it, so a run that ends in mid-write leaves
    // the old record whole. The inner block closes the stream before the rename.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        // Pushes the text out now, so a full disk shows in the stream's state before the check
        // below.
        out.flush();
        if (!out) {
            Debug::LogWarning("remote configuration: cannot write the fetch record " + tmp);
            return;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) Debug::LogWarning("remote configuration: cannot write the fetch record " + path + ": " + ec.message());
    DataFolderWritten();
}

// Counts one fetch of `address` now; the end of the throttle (seconds since the epoch) when the
// window is full, in which case nothing is counted.
std::optional<double> CountFetch(ConfigState& s, const std::string& address) {
    // Runs with the state's mutex held, which also keeps two fetches in this process from reading
    // the record file at once and losing one another's count.
    const double now = WallNow();
    const std::string path = s.dataDir.empty() ? std::string() : (fs::path(s.dataDir) / RemoteConfigService::kThrottleFileName).string();
    auto record = path.empty() ? s.fetchTimes : LoadRecord(path);
    // Drops times that have left the window, and times later than now, such as a clock set back
    // leaves behind. With now at 10000, a time of 6400 or less goes.
    for (auto& [a, times] : record)
        times.erase(std::remove_if(times.begin(), times.end(),
                                   [&](double t) { return t <= now - RemoteConfigService::kThrottleWindowSeconds || t > now; }),
                    times.end());
    std::vector<double>& times = record[address];
    std::sort(times.begin(), times.end());
    // With times 7000, 7100, 7200, 7300 and 7400 at 10000, the fifth from the end is 7000, so the
    // throttle ends at 10600, the moment that time leaves the window.
    if (static_cast<int>(times.size()) >= RemoteConfigService::kThrottleFetches)
        return times[times.size() - RemoteConfigService::kThrottleFetches] + RemoteConfigService::kThrottleWindowSeconds;
    // Counted before the transfer starts, so a fetch that fails uses up quota as well.
    times.push_back(now);
    if (path.empty()) s.fetchTimes = record;
    else SaveRecord(path, record);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// One fetch
// ---------------------------------------------------------------------------------------------

struct Fetch {
    // Refused is the default and stays when the address has a fault; Finish then finds no values
    // and reports the fault as a failed fetch.
    enum class Kind { Local, Web, Cached, Throttled, Refused } kind = Kind::Refused;
    std::string address;
    WebLimits limits;
    // Set for Kind::Web only.
    std::shared_ptr<WebRequest> request;
    double throttledEnd = 0;
    std::string fault;
    std::function<void(FetchTaskStatus)> done;
};

void Deliver(Fetch& f, FetchTaskStatus status) {
    if (!f.done) return;
    // Moved out first, so whatever the continuation captured is released when this returns, even
    // if the queue still holds the fetch.
    auto done = std::move(f.done);
    done(status);
}

// The service thread: reads or takes the body, stores the outcome, runs the continuation.
void Finish(const std::shared_ptr<Fetch>& f) {
    // The body is read and parsed before the lock is taken, so a slow disk does not hold up
    // GetValue.
    ConfigState& s = S();
    std::optional<Values> values;
    std::string fault = f->fault;
    if (f->kind == Fetch::Kind::Local) {
        // Kind::Local is chosen only for an address that passed the address check and has the
        // scheme "file"; the dereference relies on that.
        auto bytes = ReadLocal(*FilePathOf(f->address), f->limits.maxBytes, &fault);
        if (bytes) values = Parse(*bytes, &fault);
    } else if (f->kind == Fetch::Kind::Web) {
        const WebResult& r = f->request->result();
        if (r.ok) values = Parse(r.body, &fault);
        else fault = r.error;
    }
    FetchTaskStatus status = FetchTaskStatus::Completed;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        --s.inFlight;
        if (f->kind == Fetch::Kind::Cached) {
            // The fetched values and fresh stay as they are, so values already activated are not
            // offered again.
            s.info = {LastFetchStatus::Success, FetchFailureReason::Invalid, 0};
        } else if (f->kind == Fetch::Kind::Throttled) {
            s.info = {LastFetchStatus::Failure, FetchFailureReason::Throttled, f->throttledEnd};
            status = FetchTaskStatus::Faulted;
        } else if (values) {
            // Replaces the whole set rather than merging, so a key the new body lacks is gone
            // after the next activation.
            s.fetched = std::move(*values);
            s.fresh = true;
            s.lastSuccess = std::chrono::steady_clock::now();
            s.info = {LastFetchStatus::Success, FetchFailureReason::Invalid, 0};
        } else {
            // Values from an earlier fetch stay in place, active or waiting, and lastSuccess still
            // dates them.
            s.info = {LastFetchStatus::Failure, FetchFailureReason::Error, 0};
            status = FetchTaskStatus::Faulted;
        }
        // A fetch started after this one still runs.
        if (s.inFlight > 0) s.info.lastFetchStatus = LastFetchStatus::Pending;
    }
    switch (f->kind) {
        case Fetch::Kind::Cached: Debug::Log("remote configuration: the values fetched recently are still fresh"); break;
        case Fetch::Kind::Throttled:
            Debug::Log(Format("remote configuration: %d fetches of %s within an hour; throttled until %s", RemoteConfigService::kThrottleFetches,
                              f->address.c_str(), LocalTimeText(f->throttledEnd).c_str()));
            break;
        default:
            if (status == FetchTaskStatus::Completed) Debug::Log("remote configuration: fetched " + f->address);
            else Debug::LogWarning("remote configuration: cannot fetch " + f->address + ": " + fault);
    }
    Deliver(*f, status);
}

void Cancel(const std::shared_ptr<Fetch>& f) {
    ConfigState& s = S();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        --s.inFlight;
        // With two fetches waiting, the first cancel leaves one in flight and reports Pending; the
        // second leaves none and reports Failure.
        s.info = {s.inFlight > 0 ? LastFetchStatus::Pending : LastFetchStatus::Failure, FetchFailureReason::Error, 0};
    }
    Debug::Log("remote configuration: the fetch of " + f->address + " was cancelled");
    Deliver(*f, FetchTaskStatus::Canceled);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RemoteConfig
// ---------------------------------------------------------------------------------------------

std::optional<std::int64_t> ConfigValue::AsInt64() const {
    // An absent key reads as 0, whereas text that is no integer gives none.
    if (!present) return 0;
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be the number: "12" gives 12, while "12px", "2.0", empty text and a
    // value beyond 64 bits give none.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

void RemoteConfig::FetchAsync(double cacheExpirationSeconds, std::function<void(FetchTaskStatus)> done) {
    ConfigState& s = S();
    auto f = std::make_shared<Fetch>();
    f->done = std::move(done);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        f->address = CurrentAddress(s);
        f->limits = s.limits;
        // An expiration of 3600 with the last success 600 seconds ago counts as fresh; zero, a
        // negative or a non-finite expiration always fetches anew.
        const bool freshEnough =
            s.lastSuccess && std::isfinite(cacheExpirationSeconds) && cacheExpirationSeconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - *s.lastSuccess).count() < cacheExpirationSeconds;
        // The order matters: CountFetch uses up quota when it returns no end, so it is asked last,
        // after refused, cached and local fetches are ruled out.
        if (std::string fault = RemoteConfigAddressFault(f->address); !fault.empty()) {
            f->fault = fault;
        } else if (freshEnough) {
            f->kind = Fetch::Kind::Cached;
        } else if (SchemeOf(f->address) == "file") {
            f->kind = Fetch::Kind::Local;
        } else if (auto end = CountFetch(s, f->address)) {
            f->kind = Fetch::Kind::Throttled;
            f->throttledEnd = *end;
        } else {
            f->kind = Fetch::Kind::Web;
        }
        // Counted before the handover is queued, because Finish or Cancel lowers the count on
        // another thread.
        ++s.inFlight;
        s.info.lastFetchStatus = LastFetchStatus::Pending;
    }
    // Started outside the lock but before queueing, since ready and Finish both use the request.
    if (f->kind == Fetch::Kind::Web) f->request = WebRequest::Get(f->address, f->limits);
    ServiceThread::Handover h;
    // The other kinds leave ready empty and so finish at the next frame point.
    if (f->kind == Fetch::Kind::Web) h.ready = [f] { return f->request->isDone(); };
    h.run = [f] { Finish(f); };
    h.cancel = [f] { Cancel(f); };
    ServiceThread::Get().Queue(std::move(h));
}

ConfigInfo RemoteConfig::info() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().info;
}

bool RemoteConfig::ActivateFetched() {
    ConfigState& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    // True is returned once per new set of values; a second call without another successful fetch
    // changes nothing.
    if (!s.fresh) return false;
    s.active = s.fetched;
    s.fresh = false;
    return true;
}

ConfigValue RemoteConfig::GetValue(std::string_view key) {
    ConfigState& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The map's transparent comparison looks up the view directly, without building a string for
    // each call.
    auto it = s.active.find(key);
    if (it == s.active.end()) return {};
    return {true, it->second};
}

// ---------------------------------------------------------------------------------------------
// The engine side
// ---------------------------------------------------------------------------------------------

void RemoteConfigService::Configure(std::string address, std::string dataDir) {
    std::lock_guard<std::mutex> lock(S().mutex);
    // Fetches already started keep the address and limits they copied in FetchAsync.
    S().address = std::move(address);
    S().dataDir = std::move(dataDir);
    S().fetchTimes.clear();
}

void RemoteConfigService::SetLimits(WebLimits limits) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().limits = limits;
}

std::string RemoteConfigService::address() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return CurrentAddress(S());
}

std::string RemoteConfigService::BundledAddress(const std::string& assetDir) {
    std::error_code ec;
    // If the absolute path cannot be formed, the path as given is used instead. Normalizing works
    // on the text alone, so the file need not exist.
    fs::path path = fs::absolute(fs::path(assetDir) / "config" / "remote_config.json", ec);
    return FileUrlOf((ec ? fs::path(assetDir) / "config" / "remote_config.json" : path).lexically_normal().string());
}

std::optional<RemoteConfigService::Values> RemoteConfigService::ParseBody(const std::vector<std::uint8_t>& body, std::string* fault) {
    return Parse(body, fault);
}

void RemoteConfigService::Forget() {
    // Leaves inFlight alone, since fetches still waiting will lower it themselves. The record file
    // in the data folder stays too, so forgetting does not lift a throttle counted there.
    ConfigState& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.active.clear();
    s.fetched.clear();
    s.fresh = false;
    s.info = ConfigInfo{};
    s.lastSuccess.reset();
    s.fetchTimes.clear();
}

}  // namespace rb
