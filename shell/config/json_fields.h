#pragma once
// Strict reads of record fields from JSON: a missing key keeps the field's value, a key of the wrong
// kind (or an integer out of range) throws, so that a bad text never turns into a quietly wrong number.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace Tablewise::Json {

class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline const nlohmann::json* Find(const nlohmann::json& json, const char* key) {
    if (!json.is_object()) throw FieldError(std::string("expected an object holding \"") + key + "\"");
    auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
}

inline void ReadValue(const nlohmann::json& value, const char* key, bool& out) {
    if (!value.is_boolean()) throw FieldError(std::string("\"") + key + "\" is not a boolean");
    out = value.get<bool>();
}

inline void ReadValue(const nlohmann::json& value, const char* key, std::int32_t& out) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto v = value.get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                out = static_cast<std::int32_t>(v);
                return;
            }
        } else {
            auto v = value.get<std::int64_t>();
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max()) {
                out = static_cast<std::int32_t>(v);
                return;
            }
        }
    }
    throw FieldError(std::string("\"") + key + "\" is not a 32-bit integer");
}

inline void ReadValue(const nlohmann::json& value, const char* key, float& out) {
    if (value.is_number()) {
        double v = value.get<double>();
        if (std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max()) {
            out = static_cast<float>(v);
            return;
        }
    }
    throw FieldError(std::string("\"") + key + "\" is not a number");
}

inline void ReadValue(const nlohmann::json& value, const char* key, std::string& out) {
    if (value.is_null()) {
        out.clear();  // an empty text, as a missing string reads
        return;
    }
    if (!value.is_string()) throw FieldError(std::string("\"") + key + "\" is not a text");
    out = value.get<std::string>();
}

// Enumerations are stored as their integer values.
template <class E>
requires std::is_enum_v<E>
void ReadValue(const nlohmann::json& value, const char* key, E& out) {
    std::int32_t raw = 0;
    ReadValue(value, key, raw);
    out = static_cast<E>(raw);
}

// Records with their own from_json; null reads as none for optional ones.
template <class T>
requires(!std::is_enum_v<T> && std::is_class_v<T> &&
         !std::is_same_v<T, std::string>) void ReadValue(const nlohmann::json& value, const char* key,
                                                         T& out) {
    if (!value.is_object()) throw FieldError(std::string("\"") + key + "\" is not an object");
    from_json(value, out);
}

template <class T>
void ReadValue(const nlohmann::json& value, const char* key, std::optional<T>& out) {
    if (value.is_null()) {
        out.reset();
        return;
    }
    T record{};
    ReadValue(value, key, record);
    out = std::move(record);
}

template <class T>
void Read(const nlohmann::json& json, const char* key, T& out) {
    if (const nlohmann::json* value = Find(json, key)) ReadValue(*value, key, out);
}

}  // namespace Tablewise::Json
