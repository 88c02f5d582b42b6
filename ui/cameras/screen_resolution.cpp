/*
 * Turns a resolution into text and a hash and reads the text form back. Parse splits at each "x"
 * and leaves the number check to ParseInt, which reports failure as false for Parse to turn into
 * an exception.
 */
#include "ui/cameras/screen_resolution.h"

#include <charconv>
#include <vector>

#include "engine/core/format.h"
#include "ui/exceptions.h"

namespace Vorlane {

std::int32_t ScreenResolution::GetHashCode() const {
    // Unsigned arithmetic wraps, where signed overflow would be undefined. 1920x1080 gives 762240
    // ^ 1080 = 763320.
    auto w = static_cast<std::uint32_t>(_width);
    auto h = static_cast<std::uint32_t>(_height);
    return static_cast<std::int32_t>((w * 397u) ^ h);
}

std::string ScreenResolution::ToString() const {
    return Engine::Format("{0}x{1}", _width, _height);
}

namespace {
bool ParseInt(std::string_view part, int& out) {
    // Leading and trailing blanks are allowed, as integer parsing usually allows them.
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
    // std::from_chars does not accept a leading plus, so it is removed first.
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    if (part.empty()) return false;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    // The whole part must be consumed, so "12a" fails, as does a number too large for int.
    return ec == std::errc() && ptr == part.data() + part.size();
}
}  // namespace

ScreenResolution ScreenResolution::Parse(std::string_view text) {
    if (text.empty()) throw ArgumentNullException("s");
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The loop runs one step past the text to close the last part. "1x2x3" yields three parts and
    // is refused; "x" yields two empty ones, which ParseInt rejects.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == 'x') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    int width = 0, height = 0;
    if (parts.size() != 2 || !ParseInt(parts[0], width) || !ParseInt(parts[1], height))
        throw FormatException(Engine::Format("Input string '{0}' was not in a correct format.", text));
    return {width, height};
}

}  // namespace Vorlane
