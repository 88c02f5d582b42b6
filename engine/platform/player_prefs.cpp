#include "engine/platform/player_prefs.h"

#include <map>
#include <mutex>
#include <variant>

#include <nlohmann/json.hpp>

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
};
PrefsState& P() {
    static PrefsState* p = new PrefsState();
    return *p;
}

void Load() {
    auto& p = P();
    if (p.loaded) return;
    p.loaded = true;
    p.values.clear();
    auto text = AtomicFile::Read(PlayerPrefs::FilePath());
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

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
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
    if (!p.dirty) return true;
    nlohmann::json json = nlohmann::json::object();
    for (auto& [key, value] : p.values) {
        if (auto* s = std::get_if<std::string>(&value))
            json[key] = {{"t", "s"}, {"v", *s}};
        else if (auto* i = std::get_if<int>(&value))
            json[key] = {{"t", "i"}, {"v", *i}};
        else
            json[key] = {{"t", "f"}, {"v", std::get<float>(value)}};
    }
    std::string error;
    if (!AtomicFile::Write(FilePath(), json.dump(), &error)) {
        Log::Error("Player preferences could not be saved: " + error);
        return false;
    }
    p.dirty = false;
    return true;
}

void PlayerPrefs::Reload() {
    std::lock_guard lock(P().mutex);
    P().loaded = false;
    P().dirty = false;
    P().values.clear();
}

}  // namespace Engine
