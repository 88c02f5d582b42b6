#pragma once
// Small shared types of analytics: level status, extra parameters, one event parameter.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Qez::Analytics {

namespace Events {
enum class LevelStatus { Fail = 0, Success = 1, Start = 2 };
}

// A caller's extra parameter: 32-bit and 64-bit integers, 32-bit and 64-bit floats, text, or a flag
// (written "True" or "False").
using ExtraValue = std::variant<std::int32_t, std::int64_t, float, double, std::string, bool>;
// In the caller's order.
using ExtraParams = std::vector<std::pair<std::string, ExtraValue>>;

// One parameter as text: integers in decimal, 64-bit integers and floats in the invariant general
// format (7 significant digits for float, 15 for double).
struct EventParameter {
    EventParameter(std::string key, std::string value) : Key(std::move(key)), Value(std::move(value)) {}
    EventParameter(std::string key, const char* value) : Key(std::move(key)), Value(value) {}
    EventParameter(std::string key, std::int32_t value);
    EventParameter(std::string key, std::int64_t value);
    EventParameter(std::string key, float value);
    EventParameter(std::string key, double value);
    EventParameter(std::string key, const ExtraValue& value);

    const std::string Key;
    const std::string Value;
};

}  // namespace Qez::Analytics
