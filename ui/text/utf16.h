#pragma once
// UTF-16 helpers for the text component, which counts code units the way its markup and layout rules do.
#include <cstddef>
#include <string>
#include <string_view>

namespace Vorlane::UI {

struct Utf16 {
    static constexpr bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
    static constexpr bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
    static constexpr bool IsSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }

    // Invalid UTF-8 becomes U+FFFD, one per bad sequence.
    static std::u16string FromUtf8(std::string_view text);
    // A lone surrogate becomes U+FFFD.
    static std::string ToUtf8(std::u16string_view text);

    // The code point at `index`: a surrogate pair read as one; a lone surrogate is its own unit value.
    static char32_t CodePointAt(std::u16string_view text, std::size_t index);
    // Code units of the character at `index`: 2 for a surrogate pair, else 1.
    static std::size_t CharLength(std::u16string_view text, std::size_t index);
    // Code units of the text element at `index`: one character with the combining marks that follow it.
    static std::size_t TextElementLength(std::u16string_view text, std::size_t index);

    // General categories Mn, Mc and Me.
    static bool IsCombiningMark(char32_t cp);
    // Space, tab, line feed and the other white space code points.
    static bool IsWhiteSpace(char16_t unit);
};

}  // namespace Vorlane::UI
