#include "engine/platform/player_prefs.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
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
// Strings are shared, so that a save in hand reads them while the game goes on changing the values.
using SharedText = std::shared_ptr<const std::string>;
using Value = std::variant<SharedText, int, float>;
using Values = std::map<std::string, Value>;

struct PrefsState {
    std::recursive_mutex mutex;
    Values values;
    bool loaded = false;
    bool dirty = false;
    std::string journal;  // the last journal written, its room kept for the next (no fresh pages)
};
PrefsState& P() {
    static PrefsState* p = new PrefsState();
    return *p;
}

// The file's text: {"key":{"t":"s","v":...},...} in key order, the same text as the document's dump
// without building a copy of every value first (one value may be a megabyte of parked events).
// False when a string is not UTF-8: the document writer then reports it.
bool Text(const Values& values, std::string& out) {
    std::size_t size = 2;
    for (auto& [key, value] : values) {
        size += key.size() + 24;
        if (auto* s = std::get_if<SharedText>(&value)) size += (*s)->size() + (*s)->size() / 8;
    }
    out.clear();
    out.reserve(size);
    out += '{';
    bool first = true;
    for (auto& [key, value] : values) {
        if (!first) out += ',';
        first = false;
        if (!JsonText::AppendString(out, key)) return false;
        if (auto* s = std::get_if<SharedText>(&value)) {
            out += ":{\"t\":\"s\",\"v\":";
            if (!JsonText::AppendString(out, **s)) return false;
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

// The document writer's own refusal of a string that is not UTF-8 (it throws).
void RefuseAsTheDocumentWriter(const Values& values) {
    nlohmann::json json = nlohmann::json::object();
    for (auto& [key, value] : values) {
        if (auto* s = std::get_if<SharedText>(&value))
            json[key] = {{"t", "s"}, {"v", **s}};
        else if (auto* i = std::get_if<int>(&value))
            json[key] = {{"t", "i"}, {"v", *i}};
        else
            json[key] = {{"t", "f"}, {"v", std::get<float>(value)}};
    }
    (void)json.dump();
}

// The journal: every value as it stands, written at each save before the file itself is rewritten
// behind the game. It outlives a killed process; its length and checksum tell a whole one from a
// write cut short or from blocks a power cut never wrote.
//   "TWPREFS1", body length (8 bytes), body, checksum of the body (8 bytes), little-endian; the body
//   holds per value its type letter, key length (4), key, then a string's length (8) and bytes, or
//   an integer's or a float's four bytes.
constexpr std::string_view kJournalMagic = "TWPREFS1";

std::string JournalPath(const std::string& path) {
    return path + ".journal";
}

void PutLE(std::string& out, std::uint64_t v, int bytes) {
    char b[8];
    for (int i = 0; i < bytes; ++i) b[i] = static_cast<char>(v >> (8 * i));
    out.append(b, static_cast<std::size_t>(bytes));
}
std::uint64_t GetLE(const char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

// Two interleaved multiply-mix lanes over the words: quick over a megabyte, and any changed, lost or
// zeroed block changes it.
std::uint64_t Checksum(std::string_view s) {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ULL;
    std::uint64_t a = 0x243F6A8885A308D3ULL ^ s.size(), b = 0x13198A2E03707344ULL;
    auto mix = [&](std::uint64_t h, std::uint64_t w) {
        h = (h ^ w) * k;
        return h ^ (h >> 29);
    };
    std::size_t i = 0;
    for (; i + 16 <= s.size(); i += 16) {
        a = mix(a, GetLE(s.data() + i, 8));
        b = mix(b, GetLE(s.data() + i + 8, 8));
    }
    for (; i < s.size(); ++i) a = mix(a, static_cast<unsigned char>(s[i]) + 0x100 * i);
    return mix(a, b * k);
}

void Encode(const Values& values, std::string& out) {
    out.clear();
    out += kJournalMagic;
    PutLE(out, 0, 8);  // the body's length, once known
    for (auto& [key, value] : values) {
        const char type = std::holds_alternative<SharedText>(value) ? 's'
                          : std::holds_alternative<int>(value)      ? 'i'
                                                                    : 'f';
        out += type;
        PutLE(out, key.size(), 4);
        out += key;
        if (auto* s = std::get_if<SharedText>(&value)) {
            PutLE(out, (*s)->size(), 8);
            out += **s;
        } else if (auto* i = std::get_if<int>(&value)) {
            PutLE(out, static_cast<std::uint32_t>(*i), 4);
        } else {
            PutLE(out, std::bit_cast<std::uint32_t>(std::get<float>(value)), 4);
        }
    }
    const std::size_t body = out.size() - 16;
    for (int i = 0; i < 8; ++i) out[8 + i] = static_cast<char>(static_cast<std::uint64_t>(body) >> (8 * i));
    PutLE(out, Checksum(std::string_view(out).substr(16)), 8);
}

std::optional<Values> Decode(std::string_view text) {
    if (text.size() < 24 || text.substr(0, 8) != kJournalMagic) return std::nullopt;
    const std::uint64_t body = GetLE(text.data() + 8, 8);
    if (body != text.size() - 24) return std::nullopt;
    const std::string_view in = text.substr(16, body);
    if (GetLE(text.data() + 16 + body, 8) != Checksum(in)) return std::nullopt;
    Values values;
    std::size_t at = 0;
    auto take = [&](std::size_t n) -> std::optional<std::string_view> {
        if (in.size() - at < n) return std::nullopt;
        at += n;
        return in.substr(at - n, n);
    };
    while (at < in.size()) {
        const char type = in[at++];
        auto keyLength = take(4);
        if (!keyLength) return std::nullopt;
        auto key = take(GetLE(keyLength->data(), 4));
        if (!key || !JsonText::IsUtf8(*key)) return std::nullopt;  // never saved so
        if (type == 's') {
            auto length = take(8);
            if (!length) return std::nullopt;
            auto bytes = take(GetLE(length->data(), 8));
            if (!bytes) return std::nullopt;
            if (!JsonText::IsUtf8(*bytes)) return std::nullopt;
            values[std::string(*key)] = std::make_shared<const std::string>(*bytes);
        } else if (type == 'i' || type == 'f') {
            auto bytes = take(4);
            if (!bytes) return std::nullopt;
            const auto bits = static_cast<std::uint32_t>(GetLE(bytes->data(), 4));
            if (type == 'i')
                values[std::string(*key)] = static_cast<int>(bits);
            else
                values[std::string(*key)] = std::bit_cast<float>(bits);
        } else {
            return std::nullopt;
        }
    }
    return values;
}

// Into the system, not yet to the disk: enough to outlive a killed process.
bool WriteUnsynced(const std::string& path, std::string_view bytes, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "open " + path + ": " + std::strerror(errno);
        return false;
    }
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "write " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        error = "close " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Rewrites the file from the values and then drops the journal, flushing the folder so that a
// journal dropped cannot come back after a power cut to stand for older values than the file's.
bool WriteFileAndDropJournal(const Values& values, const std::string& path, std::string& text,
                             std::string& error) {
    if (!Text(values, text)) {
        error = "a text that is not UTF-8";
        return false;
    }
    if (!AtomicFile::Write(path, text, &error)) return false;
    const std::string journal = JournalPath(path);
    ::unlink(journal.c_str());
    const std::string dir = std::filesystem::path(path).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Rewrites the file behind the game on a thread of its own: a save costs the game only its journal's
// write into the system, and the file's text, its flush to disk and the rename (milliseconds, far
// more on a busy disk) happen behind. One save is in hand at a time.
class Committer {
public:
    static Committer& Get() {
        static Committer* c = new Committer();  // never destroyed: its thread may outlive main
        return *c;
    }

    // Hands a save over; the one before must have been waited for.
    void Submit(Values values, std::string path) {
        std::lock_guard lock(_mutex);
        _values = std::move(values);
        _path = std::move(path);
        _error.clear();
        _pending = true;
        if (!_started) {
            _started = true;
            static const int registered = ::pthread_atfork(&Prepare, &Parent, &Child);
            (void)registered;
            std::thread([this] { Run(); }).detach();
        }
        _work.notify_all();
    }

    // Waits until the save in hand is on disk or has failed; its error, if it failed.
    std::optional<std::string> Wait() {
        std::unique_lock lock(_mutex);
        _done.wait(lock, [&] { return !_pending; });
        std::optional<std::string> error;
        if (!_error.empty()) error = std::move(_error);
        _error.clear();
        _values.clear();
        return error;
    }

private:
    void Run() {
        std::string text;  // kept between saves
        std::unique_lock lock(_mutex);
        for (;;) {
            _work.wait(lock, [&] { return _pending; });
            lock.unlock();
            // Only this thread touches the save in hand until it says it is done.
            std::string error;
            const bool ok = WriteFileAndDropJournal(_values, _path, text, error);
            lock.lock();
            if (!ok) _error = error.empty() ? "unknown error" : error;
            _pending = false;
            _done.notify_all();
        }
    }

    // A fork copies only the forking thread: the child starts without this one, and the save in hand
    // is the parent's to finish. (Forking while a save is in hand may also copy the allocator's lock
    // held by this thread; the tests that fork wait for the save first.)
    static void Prepare() { Get()._mutex.lock(); }
    static void Parent() { Get()._mutex.unlock(); }
    static void Child() {
        Committer& c = Get();
        c._mutex.unlock();
        new (&c._work) std::condition_variable();
        new (&c._done) std::condition_variable();
        c._started = false;
        c._pending = false;
        c._error.clear();
        c._values.clear();
    }

    std::mutex _mutex;
    std::condition_variable _work, _done;
    Values _values;
    std::string _path;
    std::string _error;
    bool _pending = false;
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

void Load() {
    auto& p = P();
    if (p.loaded) return;
    p.loaded = true;
    p.values.clear();
    const std::string path = PlayerPrefs::FilePath();
    // A whole journal is the newest save, the process ended before the file was rewritten from it:
    // that is done now. One cut short is dropped, and the file stands.
    const std::string journal = JournalPath(path);
    if (auto bytes = AtomicFile::Read(journal)) {
        if (auto values = Decode(*bytes)) {
            p.values = std::move(*values);
            std::string text, error;
            if (!WriteFileAndDropJournal(p.values, path, text, error))
                Log::Error("Player preferences could not be saved: " + error);
            return;
        }
        ::unlink(journal.c_str());
    }
    auto text = AtomicFile::Read(path);
    if (!text) return;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Warning("Player preferences are damaged and were ignored: " + path);
        return;
    }
    for (auto& [key, entry] : json.items()) {
        if (!entry.is_object() || !entry.contains("t") || !entry.contains("v")) continue;
        const auto& t = entry["t"];
        const auto& v = entry["v"];
        if (t == "s" && v.is_string())
            p.values[key] = std::make_shared<const std::string>(v.get<std::string>());
        else if (t == "i" && v.is_number_integer())
            p.values[key] = v.get<int>();
        else if (t == "f" && v.is_number())
            p.values[key] = v.get<float>();
    }
}

void Set(const std::string& key, Value value) {
    std::lock_guard lock(P().mutex);
    Load();
    P().values[key] = std::move(value);
    P().dirty = true;
}

template <class T>
T Get(const std::string& key, T fallback) {
    std::lock_guard lock(P().mutex);
    Load();
    auto it = P().values.find(key);
    if (it == P().values.end()) return fallback;
    if constexpr (std::is_same_v<T, std::string>) {
        if (auto* v = std::get_if<SharedText>(&it->second)) return **v;
    } else {
        if (auto* v = std::get_if<T>(&it->second)) return *v;
    }
    return fallback;
}
}  // namespace

std::string PlayerPrefs::FilePath() {
    return Application::PersistentDataPath() + "/prefs.json";
}

void PlayerPrefs::SetString(const std::string& key, std::string value) {
    Set(key, std::make_shared<const std::string>(std::move(value)));
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& fallback) {
    return Get<std::string>(key, fallback);
}
std::shared_ptr<const std::string> PlayerPrefs::GetSharedString(const std::string& key,
                                                                const std::string& fallback) {
    SharedText text = Get<SharedText>(key, nullptr);
    return text ? text : std::make_shared<const std::string>(fallback);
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
    if (P().values.erase(key)) P().dirty = true;
}

void PlayerPrefs::DeleteAll() {
    std::lock_guard lock(P().mutex);
    Load();
    P().values.clear();
    P().dirty = true;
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
    for (auto& [key, value] : p.values) {
        auto* s = std::get_if<SharedText>(&value);
        if (!JsonText::IsUtf8(key) || (s && !JsonText::IsUtf8(**s))) {
            RefuseAsTheDocumentWriter(p.values);
            return false;
        }
    }
    Encode(p.values, p.journal);
    std::string error;
    if (!WriteUnsynced(JournalPath(FilePath()), p.journal, error)) {
        Log::Error("Player preferences could not be saved: " + error);
        return false;
    }
    p.dirty = false;
    Committer::Get().Submit(p.values, FilePath());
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
