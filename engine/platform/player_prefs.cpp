#include "engine/platform/player_prefs.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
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
    std::string text;  // the last text written, its room kept for the next (no fresh pages each save)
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

// The length of the well-formed UTF-8 sequence at s[i] (no overlong forms, no surrogates, nothing
// past U+10FFFF), or 0.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t more = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() - i <= more) return 0;
    for (std::size_t k = 1; k <= more; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
    }
    return more + 1;
}

// What the document writer puts for each byte of a string: the byte itself, a two-character escape
// ("\\n"), a "\\u00XX" escape (other control characters), or, from 0x80, UTF-8 passed through once
// checked.
struct EscapeTable {
    unsigned char width[256] = {};  // bytes written
    char second[256] = {};          // the letter after the backslash of a two-character escape
    constexpr EscapeTable() {
        for (int c = 0; c < 256; ++c) width[c] = c < 0x20 ? 6 : 1;
        const char* pairs = "\"\"\\\\b\bf\fn\nr\rt\t";
        for (int i = 0; pairs[i]; i += 2) {
            width[static_cast<unsigned char>(pairs[i + 1])] = 2;
            second[static_cast<unsigned char>(pairs[i + 1])] = pairs[i];
        }
    }
};
constexpr EscapeTable kEscapes;

// A JSON string as the document writer gives it, straight into `out`; false (nothing written) at
// malformed UTF-8, which the document writer refuses. The first pass measures, the second writes
// into room made once; neither branches on the quotes that fill a text of JSON.
bool AppendString(std::string& out, std::string_view s) {
    // Eight bytes at a time while they hold no control character and nothing from 0x80: then only
    // the quotes and backslashes among them grow.
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL, ones = 0x0101010101010101ULL;
    auto zeroBytes = [](std::uint64_t x) { return ~(((x & low7) + low7) | x | low7); };  // 0x80 per zero byte
    std::size_t size = 2;
    unsigned high = 0;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t x;
        std::memcpy(&x, s.data() + i, 8);
        if ((~((x & low7) + 0x60 * ones) | x) & ~low7) break;  // a byte below 0x20 or from 0x80
        const std::uint64_t grown = (zeroBytes(x ^ ('"' * ones)) | zeroBytes(x ^ ('\\' * ones))) >> 7;
        size += 8 + static_cast<std::size_t>((grown * ones) >> 56);  // the sum of the bytes
    }
    for (; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        size += kEscapes.width[c];
        high |= c;
    }
    if (high & 0x80) {
        for (std::size_t i = 0; i < s.size();) {
            if (static_cast<unsigned char>(s[i]) < 0x80) {
                ++i;
                continue;
            }
            const std::size_t n = Utf8Length(s, i);
            if (n == 0) return false;
            i += n;
        }
    }
    const std::size_t start = out.size();
    out.resize(start + size + 1);  // one spare byte: every step below writes two
    char* w = out.data() + start;
    *w++ = '"';
    if (size == s.size() + 2) {
        std::memcpy(w, s.data(), s.size());
        w += s.size();
    } else {
        static constexpr char hex[] = "0123456789abcdef";
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            const unsigned width = kEscapes.width[c];
            if (width == 6) {
                std::memcpy(w, "\\u00", 4);
                w[4] = hex[c >> 4];
                w[5] = hex[c & 0xF];
                w += 6;
                continue;
            }
            const bool pair = width == 2;
            w[0] = pair ? '\\' : ch;
            w[1] = kEscapes.second[c];
            w += width;
        }
    }
    *w = '"';
    out.resize(start + size);
    return true;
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
        if (!AppendString(out, key)) return false;
        if (auto* s = std::get_if<std::string>(&value)) {
            out += ":{\"t\":\"s\",\"v\":";
            if (!AppendString(out, *s)) return false;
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
    if (!AtomicFile::Write(FilePath(), text, &error)) {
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
