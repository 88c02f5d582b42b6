/*
 * Turns floating-point numbers into text and fills numbered placeholders in a pattern. The Format
 * template in the header converts its arguments to strings first, so FormatImpl only splices
 * finished text. It walks the pattern once and does not scan inserted text again, so braces inside
 * an argument stay as they are.
 */
#include "engine/core/format.h"

#include <cmath>

namespace Engine {

namespace {
template <class F>
std::string Shortest(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
}  // namespace

std::string ToInvariant(double value) {
    return Shortest(value);
}
std::string ToInvariant(float value) {
    return Shortest(value);
}

namespace detail {
std::string FormatImpl(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}" and not as
        // the first argument.
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view inner = pattern.substr(i + 1, close - i - 1);
                size_t index = 0;
                auto [p, ec] = std::from_chars(inner.data(), inner.data() + inner.size(), index);
                // The whole inner text must be a number in range: with two arguments "{1}" is
                // replaced, while "{2}", "{-1}" and "{0:x}" fall through and are copied literally.
                if (ec == std::errc() && p == inner.data() + inner.size() && index < args.size()) {
                    out += args[index];
                    i = close;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}
}  // namespace detail

}  // namespace Engine
