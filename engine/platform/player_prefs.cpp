#include "engine/platform/player_prefs.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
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
#include "engine/platform/data_folder_lock.h"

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
    // False for the run when the files could not be read or the folder is another instance's.
    bool writable = true;
    bool saveFailed = false;  // the last save did not reach the system or the disk
    std::set<std::string> said;  // the failures logged since the values were last on disk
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

std::string FolderOf(const std::string& path) {
    const std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? "." : dir;
}

// The file's rewrite from the values: written beside, flushed, renamed over the old one, the folder
// flushed.
bool WriteFile(const Values& values, const std::string& path, std::string& text, std::string& error) {
    if (!Text(values, text)) {
        error = "a text that is not UTF-8";
        return false;
    }
    return AtomicFile::Write(path, text, &error);
}

// Drops the journal of values now in the file. Failing here loses nothing (the journal holds what the
// file holds, and is finished again at the next start), so it is not a failed save.
void DropJournal(const std::string& path) {
    if (AtomicFile::Remove(JournalPath(path))) AtomicFile::SyncFolder(FolderOf(path));
}

// Rewrites the file behind the game on a thread of its own: a save costs the game only its journal's
// write into the system, and the file's text, its flush to disk and the rename (milliseconds, far
// more on a busy disk) happen behind. Saves are coalesced: one rewrite runs at a time, the newest
// values handed over wait for it, and values that a newer save replaced before their turn are never
// written. Process-wide: the thread outlives any engine context.
class Writer {
public:
    static Writer& Get() {
        static Writer* w = new Writer();  // never destroyed: its thread may outlive main
        return *w;
    }

    // Writes the new journal beside the old one, puts it in place and hands its values over. All of
    // it is ordered against the thread's dropping of the journal, so that a journal newer than the
    // file is never dropped. False (the old journal stays) when the journal could not be written.
    bool Submit(std::string_view journal, const Values& values, const std::string& path, std::string& error) {
        std::lock_guard lock(_mutex);
        const std::string journalPath = JournalPath(path);
        if (!AtomicFile::WriteThroughSpare(journalPath, journal, AtomicFile::SpareName(journalPath), &error))
            return false;
        _journaled = ++_generation;
        _values = values;
        _path = path;
        _pending = true;
        if (!_started) {
            _started = true;
            static const int registered = ::pthread_atfork(&Prepare, &Parent, &Child);
            (void)registered;
            std::thread([this] { Run(); }).detach();
        }
        _work.notify_all();
        return true;
    }

    // Waits until nothing is left to write (with no bound when `within` is none); false when the
    // bound passed first.
    bool Wait(std::optional<std::chrono::milliseconds> within) {
        std::unique_lock lock(_mutex);
        auto idle = [&] { return !_pending && !_busy; };
        if (!within) {
            _done.wait(lock, idle);
            return true;
        }
        return _done.wait_for(lock, *within, idle);
    }

    // Whether the last rewrite failed: the values handed over last are then not in the file.
    bool Failed() {
        std::lock_guard lock(_mutex);
        return !_failure.empty();
    }
    // A new data folder, or the same one read again: a failure before it is no longer to be made good.
    void ForgetFailure() {
        std::lock_guard lock(_mutex);
        _failure.clear();
    }
    // The last rewrite's failure, once.
    std::optional<std::string> TakeFailure() {
        std::lock_guard lock(_mutex);
        if (_failure.empty() || _reported) return std::nullopt;
        _reported = true;
        return _failure;
    }

private:
    // The journal's file becomes the spare the next journal is written over, when there is none, so
    // that a save finds one ready rather than making a new file.
    static bool DropJournalToSpare(const std::string& path) {
        const std::string journal = JournalPath(path), spare = AtomicFile::SpareName(journal);
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(spare, ec)) &&
            AtomicFile::Rename(journal, spare))
            return true;
        return AtomicFile::Remove(journal);
    }

    void Run() {
        std::string text;  // kept between saves
        std::unique_lock lock(_mutex);
        for (;;) {
            _work.wait(lock, [&] { return _pending; });
            Values values = std::move(_values);
            _values.clear();
            const std::string path = _path;
            const std::uint64_t generation = _journaled;
            _pending = false;
            _busy = true;
            lock.unlock();
            std::string error;
            const bool ok = WriteFile(values, path, text, error);
            values.clear();
            lock.lock();
            // The journal goes only while no newer one is in place, and under the lock, so that a save
            // cannot put its journal in place in between.
            if (ok && _journaled == generation && DropJournalToSpare(path)) {
                lock.unlock();
                AtomicFile::SyncFolder(FolderOf(path));
                lock.lock();
            }
            _failure = ok ? std::string() : (error.empty() ? "unknown error" : error);
            _reported = false;
            _busy = false;
            _done.notify_all();
        }
    }

    // A fork copies only the forking thread: the child starts without this one, and the save in hand
    // is the parent's to finish. (Forking while a save is in hand may also copy the allocator's lock
    // held by this thread; the tests that fork wait for the save first.)
    static void Prepare() { Get()._mutex.lock(); }
    static void Parent() { Get()._mutex.unlock(); }
    static void Child() {
        Writer& w = Get();
        w._mutex.unlock();
        new (&w._work) std::condition_variable();
        new (&w._done) std::condition_variable();
        w._started = false;
        w._pending = false;
        w._busy = false;
        w._failure.clear();
        w._values.clear();
    }

    std::mutex _mutex;
    std::condition_variable _work, _done;
    Values _values;           // the newest values handed over, not yet taken by the thread
    std::string _path;
    std::uint64_t _generation = 0;
    std::uint64_t _journaled = 0;  // the save whose journal is in place
    std::string _failure;     // why the last rewrite failed, or empty
    bool _reported = false;
    bool _pending = false;
    bool _busy = false;
    bool _started = false;
};

// Logs a save's failure once until the values are on disk again (a full disk fails every frame's save
// alike).
void SaveFailed(const std::string& error) {
    auto& p = P();
    p.saveFailed = true;
    if (!p.said.insert(error).second) return;
    Log::Error("Player preferences could not be saved: " + error);
}

// Picks up a rewrite that failed behind the game: said once, and the values are saved again next time.
void TakeWriterFailure() {
    if (auto error = Writer::Get().TakeFailure()) SaveFailed(*error);
    if (Writer::Get().Failed())
        P().dirty = true;
    else if (!P().saveFailed)
        P().said.clear();  // on disk again: the next failure is news
}

// Nothing is written over a file that is there but could not be read: the player's values may still
// be in it. It is left as it is for the run, and read again at the next start.
void KeepUntouched(const std::string& why) {
    P().writable = false;
    Log::Error("Player preferences are left as they are and nothing is saved over them until the next "
               "start: " + why);
}

// Moves a damaged file to the first free "<path>.bad" name; false when it cannot be moved.
bool MoveAside(const std::string& path, std::string& aside, std::string& error) {
    for (int n = 0; n < 100; ++n) {
        aside = path + ".bad" + (n == 0 ? std::string() : "." + std::to_string(n));
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
        return AtomicFile::Rename(path, aside, &error);
    }
    error = "no free name beside " + path;
    return false;
}

void Load() {
    auto& p = P();
    if (p.loaded) return;
    p.loaded = true;
    p.values.clear();
    p.writable = true;
    const std::string path = PlayerPrefs::FilePath();
    const std::string folder = Application::PersistentDataPath();
    std::string lockError;
    switch (DataFolderLock::Acquire(folder, &lockError)) {
        case DataFolderLock::Result::Held:
            break;
        case DataFolderLock::Result::InUse:
            p.writable = false;
            Log::Error("Player preferences: the data folder " + folder +
                       " is in use by another instance of the program; nothing is saved in this run");
            break;
        case DataFolderLock::Result::Failed:
            Log::Warning("Player preferences: the data folder could not be locked: " + lockError);
            break;
    }
    // A whole journal is the newest save, the process ended before the file was rewritten from it:
    // that is done now. One cut short (a power cut; a killed process leaves the old or the new one
    // whole) is dropped, and the file stands.
    const std::string journal = JournalPath(path);
    AtomicFile::Contents bytes = AtomicFile::Read(journal);
    if (bytes.status == AtomicFile::Status::Unreadable) {
        KeepUntouched(bytes.error);
    } else if (bytes) {
        if (auto values = Decode(*bytes)) {
            p.values = std::move(*values);
            if (!p.writable) return;
            std::string text, error;
            if (WriteFile(p.values, path, text, error)) {
                DropJournal(path);
            } else {
                SaveFailed(error);
                p.dirty = true;  // the journal stays; the next save tries again
            }
            return;
        }
        if (p.writable) {
            AtomicFile::Remove(journal);
            Log::Warning("Player preferences: a save cut short was dropped: " + journal);
        }
    }
    AtomicFile::Contents text = AtomicFile::Read(path);
    if (text.status == AtomicFile::Status::Missing) return;
    if (text.status == AtomicFile::Status::Unreadable) {
        KeepUntouched(text.error);
        return;
    }
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        if (!p.writable) {
            Log::Warning("Player preferences are damaged and were ignored: " + path);
            return;
        }
        std::string aside, error;
        if (MoveAside(path, aside, error))
            Log::Warning("Player preferences are damaged and were ignored: " + path + " (kept as " + aside + ")");
        else
            KeepUntouched(path + " is damaged and could not be moved aside: " + error);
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

bool FlushWithin(std::optional<std::chrono::milliseconds> within) {
    std::lock_guard lock(P().mutex);
    if (!Writer::Get().Wait(within)) {
        Log::Warning("Player preferences were not on disk within " + std::to_string(within->count()) +
                     " ms; they are still being written");
        return false;
    }
    TakeWriterFailure();
    return !Writer::Get().Failed() && !P().saveFailed;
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
    TakeWriterFailure();
    if (!p.dirty) return true;
    if (!p.writable) {
        p.saveFailed = true;  // said once, when the files were read
        return false;
    }
    for (auto& [key, value] : p.values) {
        auto* s = std::get_if<SharedText>(&value);
        if (!JsonText::IsUtf8(key) || (s && !JsonText::IsUtf8(**s))) {
            RefuseAsTheDocumentWriter(p.values);
            return false;
        }
    }
    // The new journal goes beside the old one and is renamed over it: the old one, which a save
    // returned true for, stays whole until the new one is.
    Encode(p.values, p.journal);
    const std::string path = FilePath();
    std::string error;
    if (!Writer::Get().Submit(p.journal, p.values, path, error)) {
        SaveFailed(error);
        return false;
    }
    p.dirty = false;
    p.saveFailed = false;
    return true;
}

bool PlayerPrefs::Flush() {
    return FlushWithin(std::nullopt);
}

bool PlayerPrefs::Flush(std::chrono::milliseconds within) {
    return FlushWithin(within);
}

void PlayerPrefs::Reload() {
    std::lock_guard lock(P().mutex);
    auto& p = P();
    Writer::Get().Wait(std::nullopt);
    if (auto error = Writer::Get().TakeFailure()) SaveFailed(*error);
    Writer::Get().ForgetFailure();
    p.loaded = false;
    p.dirty = false;
    p.values.clear();
    p.writable = true;
    p.saveFailed = false;
    p.said.clear();
}

}  // namespace Engine
