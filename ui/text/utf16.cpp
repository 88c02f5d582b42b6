/*
 * Converts text between UTF-8 and UTF-16 and measures characters inside a UTF-16 string. Malformed
 * input is replaced by U+FFFD rather than reported. CharLength and CodePointAt test for a
 * surrogate pair in the same way, so a step by one matches what the other decodes, and
 * TextElementLength relies on that. The functions that take an index read that unit unchecked, so
 * it must be below the text's size.
 */
#include "ui/text/utf16.h"

namespace Vorlane::UI {

namespace {
void AppendUnit(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // Twenty bits remain, split ten and ten. U+1F600 leaves 0xF600, which gives 0xD83D and
        // 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}
}  // namespace

std::u16string Utf16::FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        char32_t min;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms. min catches the
        // longer ones: E0 80 80 decodes to 0, below 0x800, and is rejected.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= n || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
        }
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // A broken sequence resumes at the byte that broke it: E2 82 41 gives one U+FFFD and
            // then 'A'. A complete one with a forbidden value, such as ED A0 80, is skipped whole.
            i = ok ? j : (j > i + 1 ? j : i + 1);
            continue;
        }
        AppendUnit(out, cp);
        i = j;
    }
    return out;
}

std::string Utf16::ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsSurrogate(text[i])) {
            // A lone surrogate has no valid UTF-8 form, so text holding one does not survive a
            // round trip.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

char32_t Utf16::CodePointAt(std::u16string_view text, std::size_t index) {
    const char16_t u = text[index];
    if (IsHighSurrogate(u) && index + 1 < text.size() && IsLowSurrogate(text[index + 1]))
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[index + 1] - 0xDC00);
    // Unlike in ToUtf8, an unpaired surrogate is returned as it is.
    return u;
}

std::size_t Utf16::CharLength(std::u16string_view text, std::size_t index) {
    return (IsHighSurrogate(text[index]) && index + 1 < text.size() && IsLowSurrogate(text[index + 1])) ? 2 : 1;
}

// The first character is taken without a test, so the result is at least 1 and a loop stepping by
// it moves on, even from a combining mark.
std::size_t Utf16::TextElementLength(std::u16string_view text, std::size_t index) {
    std::size_t end = index + CharLength(text, index);
    while (end < text.size() && IsCombiningMark(CodePointAt(text, end))) end += CharLength(text, end);
    return end - index;
}

bool Utf16::IsWhiteSpace(char16_t u) {
    switch (u) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            // The range stops just before the zero width space U+200B, which does not count as
            // white space.
            return u >= 0x2000 && u <= 0x200A;
    }
}

}  // namespace Vorlane::UI
