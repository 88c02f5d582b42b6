#pragma once
// Text formatting with positional "{0}" placeholders and locale-free numbers.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

// Shortest text that reads back to the same value, always with "." as the decimal point.
std::string ToInvariant(double value);
std::string ToInvariant(float value);

template <class T>
std::string ToText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        return ToInvariant(value);
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else {
        return ToString(value);  // found by argument-dependent look-up
    }
}

namespace detail {
std::string FormatImpl(std::string_view pattern, const std::vector<std::string>& args);
}

// Format("[{0}] Key {1} not found.", pool, key). "{{" and "}}" stand for braces; a placeholder
// without an argument is kept as written.
template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    std::vector<std::string> texts;
    texts.reserve(sizeof...(Args));
    (texts.push_back(ToText(args)), ...);
    return detail::FormatImpl(pattern, texts);
}

}  // namespace Engine
