/*
 * Fetches configuration values on a pool thread from a file, an http(s) address or no source at
 * all, and reports the result to the base class. A fetch tries the cache first, then any throttle
 * period still running, and only then the source. Success replaces the cache in memory, writes it
 * to the cache file and stores the values for activation; failure leaves the cache as it was. The
 * fetch mutex is held for the whole of this, so overlapping fetches run one after another and a
 * later one may be answered by the cache an earlier one filled.
 */
#include "engine/platform/remote_config_desktop.h"

#include <curl/curl.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/atomic_file.h"
#include "engine/runtime/thread_pool.h"

namespace Engine {

namespace {

// The match is case-sensitive; whatever fails it is treated as a file path.
bool IsAddress(const std::string& source) {
    return source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0;
}

// An empty error means the transfer completed, whatever its status; after a failed transfer the
// status stays 0.
struct HttpAnswer {
    long status = 0;
    std::string body;
    std::optional<long> retryAfterSeconds;
    bool tooLarge = false;
    std::string error;
};

struct HttpSink {
    HttpAnswer* answer;
    std::size_t maxBytes;
};

// curl may deliver the body in many pieces, so the limit is checked against the total before each
// append. Returning fewer bytes than given makes curl fail the transfer, and the flag lets Get
// report the size as the cause.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<HttpSink*>(user);
    size_t bytes = size * count;
    if (sink->answer->body.size() + bytes > sink->maxBytes) {
        sink->answer->tooLarge = true;
        return 0;  // stops the transfer
    }
    sink->answer->body.append(data, bytes);
    return bytes;
}

// curl passes one header line per call, not null-terminated. Header names are case-insensitive, so
// the prefix is lowered before comparing.
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    auto* answer = static_cast<HttpAnswer*>(user);
    std::string_view line(data, size * count);
    constexpr std::string_view kName = "retry-after:";
    if (line.size() > kName.size()) {
        std::string lower(line.substr(0, kName.size()));
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == kName) {
            std::string value(line.substr(kName.size()));
            char* end = nullptr;
            // strtol skips the leading blank and stops at the line end: "Retry-After: 120" gives
            // 120. The date form of this header has no leading digits, so it leaves the value
            // unset.
            long seconds = std::strtol(value.c_str(), &end, 10);
            if (end != value.c_str() && seconds >= 0) answer->retryAfterSeconds = seconds;
        }
    }
    // Any other count would make curl abort the transfer.
    return size * count;
}

// Blocks until the transfer ends, so the pointers to the local sink and answer stay valid for the
// callbacks. Global setup runs once per process, before the first handle is made.
HttpAnswer Get(const std::string& address, std::chrono::seconds timeout, std::size_t maxBytes) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    HttpAnswer answer;
    CURL* curl = curl_easy_init();
    if (!curl) {
        answer.error = "could not start a request";
        return answer;
    }
    HttpSink sink{&answer, maxBytes};
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    // Keeps curl from using signals for timeouts, which is unsuitable when requests run on worker
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer);
    CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    } else {
        answer.error = answer.tooLarge ? "the answer is too large" : curl_easy_strerror(code);
    }
    curl_easy_cleanup(curl);
    return answer;
}

// Drops the part below a millisecond, so a present-day time read back from the cache file is never
// later than the one saved.
std::int64_t ToMillis(RemoteClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

// Loading here lets the first fetch be answered from an earlier run. The loaded values are not
// active until a fetch stores them and Activate is called.
DesktopRemoteConfig::DesktopRemoteConfig(Options options) : _options(std::move(options)) {
    LoadCache();
}

std::shared_ptr<DesktopRemoteConfig> DesktopRemoteConfig::FromSettings() {
    Options options;
    if (const char* source = std::getenv(kSourceSetting); source && *source) options.Source = source;
    options.CacheFile = Application::PersistentDataPath() + "/remote_config_cache.json";
    return std::make_shared<DesktopRemoteConfig>(std::move(options));
}

RemoteClock::time_point DesktopRemoteConfig::Now() const {
    return _options.Clock ? _options.Clock() : RemoteClock::now();
}

// Parsing reports bad text through a discarded value instead of an exception. The number 5 becomes
// "5" and true becomes "true", which the typed readings understand. The replace handler keeps dump
// from throwing on invalid UTF-8.
std::optional<RemoteValues> DesktopRemoteConfig::ParseValues(const std::string& text) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    RemoteValues values;
    for (auto& [key, value] : json.items())
        values[key] = value.is_string()
                          ? value.get<std::string>()
                          : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return values;
}

void DesktopRemoteConfig::CheckDependencies(DependencyCallback done) {
    ThreadPool::Submit([done = std::move(done)] {
        if (done) done(RemoteConfigDependencyStatus::Available);
    });
}

// Pending is recorded before the work is queued; afterwards it could overwrite the outcome of a
// worker that had already finished. The captured pointer keeps the client alive until the callback
// returns, so the object must be owned by a shared_ptr. The outcome is stored before the callback
// runs, so the callback can call Activate.
void DesktopRemoteConfig::Fetch(std::chrono::seconds cacheAge, FetchCallback done) {
    StorePending();
    auto self = std::static_pointer_cast<DesktopRemoteConfig>(shared_from_this());
    ThreadPool::Submit([self, cacheAge, done = std::move(done)] {
        RemoteRequestOutcome outcome = self->FetchNow(cacheAge);
        if (done) done(outcome);
    });
}

RemoteRequestOutcome DesktopRemoteConfig::FetchNow(std::chrono::seconds cacheAge) {
    std::lock_guard lock(_fetchMutex);
    const auto now = Now();
    // With an age of 60 seconds, values fetched 59 seconds ago are served and those 60 seconds old
    // are not; an age of 0 always passes the cache by. A fetch time in the future, as after the
    // clock is set back, does not count as fresh.
    if (_cache && now >= _cache->fetchTime && now - _cache->fetchTime < cacheAge) {
        StoreFetched(_cache->values, _cache->fetchTime);
        return RemoteRequestOutcome::Completed;
    }
    // Checked after the cache, so fresh values still succeed during a throttle. The end time lives
    // in memory only and does not outlast the run.
    if (now < _throttledUntil) {
        StoreFailure(RemoteFetchFailureReason::Throttled, _throttledUntil);
        return RemoteRequestOutcome::Faulted;
    }

    std::optional<RemoteValues> values;
    if (_options.Source.empty()) {
        // No source counts as a successful fetch of an empty set.
        values = RemoteValues{};
    } else if (IsAddress(_options.Source)) {
        HttpAnswer answer = Get(_options.Source, _options.Timeout, _options.MaxBytes);
        if (answer.status == 429) {
            // The wait counts from the start of this fetch: the seconds the server named, or 60
            // when it gave no usable number.
            _throttledUntil = now + std::chrono::seconds(answer.retryAfterSeconds.value_or(60));
            StoreFailure(RemoteFetchFailureReason::Throttled, _throttledUntil);
            return RemoteRequestOutcome::Faulted;
        }
        if (!answer.error.empty())
            Log::Warning("[RemoteConfig] Request failed: " + answer.error);
        else if (answer.status != 200)
            Log::Warning("[RemoteConfig] Request answered " + std::to_string(answer.status));
        else
            values = ParseValues(answer.body);
    } else {
        std::error_code ec;
        auto size = std::filesystem::file_size(_options.Source, ec);
        // The size is checked before the file is read, so an oversized one is never loaded.
        if (!ec && size <= _options.MaxBytes) {
            if (auto text = AtomicFile::Read(_options.Source)) values = ParseValues(*text);
        } else {
            Log::Warning("[RemoteConfig] Cannot read " + _options.Source);
        }
    }
    if (!values) {
        StoreFailure(RemoteFetchFailureReason::Error);
        return RemoteRequestOutcome::Faulted;
    }
    // The cache takes a copy first because the last step moves the values out, and SaveCache
    // writes what the cache holds.
    _cache = Cached{*values, now};
    SaveCache();
    StoreFetched(std::move(*values), now);
    return RemoteRequestOutcome::Completed;
}

// Runs only from the constructor, before another thread can hold the object, so it takes no lock.
// The result is built aside and assigned at the end: one bad field or non-text value rejects the
// whole file.
void DesktopRemoteConfig::LoadCache() {
    if (_options.CacheFile.empty()) return;
    auto text = AtomicFile::Read(_options.CacheFile);
    if (!text) return;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    // A cache of another source, or a damaged one, is simply not used.
    if (json.is_discarded() || !json.is_object()) return;
    auto source = json.find("source");
    auto time = json.find("fetchTime");
    auto values = json.find("values");
    if (source == json.end() || !source->is_string() || *source != _options.Source) return;
    if (time == json.end() || !time->is_number_integer()) return;
    if (values == json.end() || !values->is_object()) return;
    Cached cached;
    cached.fetchTime = RemoteClock::time_point(std::chrono::milliseconds(time->get<std::int64_t>()));
    for (auto& [key, value] : values->items()) {
        if (!value.is_string()) return;
        cached.values[key] = value.get<std::string>();
    }
    _cache = std::move(cached);
}

// Called with the fetch mutex held. A failed write is only logged, since the values remain in
// memory and the fetch still succeeds.
void DesktopRemoteConfig::SaveCache() {
    if (_options.CacheFile.empty() || !_cache) return;
    nlohmann::json json = {{"source", _options.Source},
                           {"fetchTime", ToMillis(_cache->fetchTime)},
                           {"values", nlohmann::json::object()}};
    for (const auto& [key, value] : _cache->values) json["values"][key] = value;
    std::string error;
    if (!AtomicFile::Write(_options.CacheFile,
                           json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), &error))
        Log::Warning("[RemoteConfig] Could not keep the fetched values: " + error);
}

}  // namespace Engine
