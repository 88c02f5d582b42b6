#pragma once
// Type-checked reads of asset fields. A missing key leaves the field as it is and counts as read; a
// key of another kind leaves it too and gives false, so the caller can log it and go on with the
// default.
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace Vorlane::UI::Internal {

inline bool ReadField(const nlohmann::json& object, const char* key, bool& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

inline bool ReadField(const nlohmann::json& object, const char* key, int& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_number_integer()) return false;
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v);
        return true;
    }
    const auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

inline bool ReadField(const nlohmann::json& object, const char* key, std::string& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace Vorlane::UI::Internal
