#include "engine/platform/player_prefs.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/atomic_file.h"

namespace Engine {

namespace {
using Value = std::variant<std::string, int, float>;
struct PrefsState {
    std::recursive_mutex mutex;
    std::map<std::string, Value> values;
    bool loaded = false;
    bool dirty = false;
    std::string text;  // the last text written, its room kept for the next (no fresh pages each save)
};
PrefsState& P() {
    static PrefsState* p = new PrefsState();
    return *p;
}

// Finishes staged saves on a thread of its own: a save costs the game only the write into the system,
// which a killed process cannot undo, and the flush to disk (milliseconds, far more on a busy disk)
// happens behind. One save is in hand at a time.
class Committer {
public:
    static Committer& Get() {
        static Committer* c = new Committer();  // never destroyed: its thread may outlive main
        return *c;
    }

    // Hands a staged save over; the one before must have been waited for.
    void Submit(AtomicFile::Staged staged) {
        std::lock_guard lock(_mutex);
        _job.emplace(std::move(staged));
        _pending = true;
        if (!_started) {
            _started = true;
            static const int registered = ::pthread_atfork(&Prepare, &Parent, &Child);
            (void)registered;
            std::thread([this] { Run(); }).detach();
        }
        _done.notify_all();
    }

    // Waits until the save in hand is on disk or has failed; its error, if it failed.
    std::optional<std::string> Wait() {
        std::unique_lock lock(_mutex);
        _done.wait(lock, [&] { return !_pending; });
        std::optional<std::string> error;
        if (_job && _failed) error = _job->Error();
        _job.reset();
        return error;
    }

private:
    void Run() {
        // Nothing here allocates: a fork from another thread must never find the allocator locked by
        // this one.
        std::unique_lock lock(_mutex);
        for (;;) {
            _done.wait(lock, [&] { return _pending; });
            AtomicFile::Staged& job = *_job;
            lock.unlock();
            const bool ok = job.Finish();
            lock.lock();
            _failed = !ok;
            _pending = false;
            _done.notify_all();
        }
    }

    static void Prepare() { Get()._mutex.lock(); }
    static void Parent() { Get()._mutex.unlock(); }
    // The thread is not copied into a forked child, and the save in hand is the parent's to finish.
    static void Child() {
        Committer& c = Get();
        c._mutex.unlock();
        new (&c._done) std::condition_variable();
        c._started = false;
        c._pending = false;
        c._failed = false;
        c._job.reset();
    }

    std::mutex _mutex;
    std::condition_variable _done;
    std::optional<AtomicFile::Staged> _job;
    bool _pending = false;
    bool _failed = false;
    bool _started = false;
};

// Waits for the last save to reach the disk; when it failed, says so and marks the values for the next.
bool FinishPending() {
    auto error = Committer::Get().Wait();
    if (!error) return true;
    Log::Error("Player preferences could not be saved: " + *error);
    P().dirty = true;
    return false;
}

bool IsPrefsObject(const std::string& text) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    return !json.is_discarded() && json.is_object();
}

void Load() {
    auto& p = P();
    if (p.loaded) return;
    p.loaded = true;
    p.values.clear();
    const std::string path = PlayerPrefs::FilePath();
    std::optional<std::string> text;
    // A whole staged file is the newest save, its flush cut short by the end of the process: it is
    // finished now. A partial one is a write cut short, and the file before it stands.
    const std::string staging = AtomicFile::StagingPath(path);
    if (auto staged = AtomicFile::Read(staging)) {
        if (IsPrefsObject(*staged)) {
            std::string error;
            if (!AtomicFile::Write(path, *staged, &error))
                Log::Error("Player preferences could not be saved: " + error);
            text = std::move(staged);
        } else {
            std::error_code ec;
            std::filesystem::remove(staging, ec);
        }
    }
    if (!text) text = AtomicFile::Read(path);
    if (!text) return;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Warning("Player preferences are damaged and were ignored: " + PlayerPrefs::FilePath());
        return;
    }
    for (auto& [key, entry] : json.items()) {
        if (!entry.is_object() || !entry.contains("t") || !entry.contains("v")) continue;
        const auto& t = entry["t"];
        const auto& v = entry["v"];
        if (t == "s" && v.is_string())
            p.values[key] = v.get<std::string>();
        else if (t == "i" && v.is_number_integer())
            p.values[key] = v.get<int>();
        else if (t == "f" && v.is_number())
            p.values[key] = v.get<float>();
    }
}

// The file's text: {"key":{"t":"s","v":...},...} in key order, the same text as the document's dump
// without building a copy of every value first (one value may be a megabyte of parked events).
// False when a string is not UTF-8: the document writer then reports it.
bool Text(const std::map<std::string, Value>& values, std::string& out) {
    std::size_t size = 2;
    for (auto& [key, value] : values) {
        size += key.size() + 24;
        if (auto* s = std::get_if<std::string>(&value)) size += s->size() + s->size() / 8;
    }
    out.clear();
    out.reserve(size);
    out += '{';
    bool first = true;
    for (auto& [key, value] : values) {
        if (!first) out += ',';
        first = false;
        if (!JsonText::AppendString(out, key)) return false;
        if (auto* s = std::get_if<std::string>(&value)) {
            out += ":{\"t\":\"s\",\"v\":";
            if (!JsonText::AppendString(out, *s)) return false;
        } else if (auto* i = std::get_if<int>(&value)) {
            out += ":{\"t\":\"i\",\"v\":";
            out += std::to_string(*i);
        } else {
            out += ":{\"t\":\"f\",\"v\":";
            out += nlohmann::json(std::get<float>(value)).dump();
        }
        out += '}';
    }
    out += '}';
    return true;
}

void MarkDirty() {
    P().dirty = true;
}

template <class T>
void Set(const std::string& key, T value) {
    std::lock_guard lock(P().mutex);
    Load();
    P().values[key] = std::move(value);
    MarkDirty();
}

template <class T>
T Get(const std::string& key, T fallback) {
    std::lock_guard lock(P().mutex);
    Load();
    auto it = P().values.find(key);
    if (it == P().values.end()) return fallback;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
}
}  // namespace

std::string PlayerPrefs::FilePath() {
    return Application::PersistentDataPath() + "/prefs.json";
}

void PlayerPrefs::SetString(const std::string& key, std::string value) {
    Set(key, std::move(value));
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& fallback) {
    return Get<std::string>(key, fallback);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
    Set(key, value);
}
int PlayerPrefs::GetInt(const std::string& key, int fallback) {
    return Get<int>(key, fallback);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Set(key, value);
}
float PlayerPrefs::GetFloat(const std::string& key, float fallback) {
    return Get<float>(key, fallback);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    std::lock_guard lock(P().mutex);
    Load();
    return P().values.count(key) > 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    std::lock_guard lock(P().mutex);
    Load();
    if (P().values.erase(key)) MarkDirty();
}

void PlayerPrefs::DeleteAll() {
    std::lock_guard lock(P().mutex);
    Load();
    P().values.clear();
    MarkDirty();
}

bool PlayerPrefs::IsDirty() {
    std::lock_guard lock(P().mutex);
    return P().dirty;
}

bool PlayerPrefs::Save() {
    std::lock_guard lock(P().mutex);
    auto& p = P();
    FinishPending();
    if (!p.dirty) return true;
    std::string& text = p.text;
    if (!Text(p.values, text)) {
        nlohmann::json json = nlohmann::json::object();
        for (auto& [key, value] : p.values) {
            if (auto* s = std::get_if<std::string>(&value))
                json[key] = {{"t", "s"}, {"v", *s}};
            else if (auto* i = std::get_if<int>(&value))
                json[key] = {{"t", "i"}, {"v", *i}};
            else
                json[key] = {{"t", "f"}, {"v", std::get<float>(value)}};
        }
        text = json.dump();
    }
    std::string error;
    auto staged = AtomicFile::Stage(FilePath(), text, &error);
    if (!staged) {
        Log::Error("Player preferences could not be saved: " + error);
        return false;
    }
    p.dirty = false;
    Committer::Get().Submit(std::move(*staged));
    return true;
}

bool PlayerPrefs::Flush() {
    std::lock_guard lock(P().mutex);
    return FinishPending();
}

void PlayerPrefs::Reload() {
    std::lock_guard lock(P().mutex);
    FinishPending();
    P().loaded = false;
    P().dirty = false;
    P().values.clear();
}

}  // namespace Engine
