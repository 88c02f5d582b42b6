/*
 * Tests for an emoji by code point range and cuts a whole sequence by extending it element by
 * element. Positions and lengths count UTF-16 units, so a character outside the basic plane takes
 * two.
 */
#include "ui/text/emoji_helper.h"

#include "ui/text/utf16.h"

namespace Vorlane::UI {

bool EmojiHelper::IsEmoji(std::u16string_view text, std::size_t index) {
    if (index >= text.size()) return false;
    const char32_t c = Utf16::CodePointAt(text, index);
    // Digits, * and # are ordinary text unless Vs16 follows, so a plain "1" is not an emoji.
    if ((c >= U'0' && c <= U'9') || c == U'*' || c == U'#')
        return index + 1 < text.size() && Utf16::CodePointAt(text, index + 1) == Vs16;
    return (c >= 0x2190 && c <= 0x21AA) || (c >= 0x2310 && c <= 0x2CBF) || (c >= 0x3297 && c <= 0x3299) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1D000 && c <= 0x1F77F) || (c >= 0x1F900 && c <= 0x1F9FF);
}

std::u16string EmojiHelper::GetFirstEmoji(std::u16string_view text, std::size_t index) {
    if (index >= text.size()) return {};
    std::size_t length = 0;
    bool joinOnly = false;
    while (index + length < text.size()) {
        const std::size_t at = index + length;
        const char32_t b = Utf16::CodePointAt(text, at);
        // After Vs16 or a skin tone only a joiner or keycap may continue. A thumbs-up with a skin
        // tone followed by a smiley therefore ends after four units.
        if (joinOnly && b != Zwj && b != KeyCap) break;
        length += Utf16::TextElementLength(text, at);

        const std::size_t next = index + length;
        if (next < text.size()) {
            const char32_t c = Utf16::CodePointAt(text, next);
            if (c == Vs16 || IsSkinTone(c)) {
                length += Utf16::TextElementLength(text, next);
                joinOnly = true;
                continue;
            }
            if (c == Zwj) {
                length += Utf16::TextElementLength(text, next);
                joinOnly = false;
                continue;
            }
            // The second half of a flag.
            if (IsFlag(c)) length += Utf16::TextElementLength(text, next);
        }
        // A joiner read as the current element, as in heart, Vs16, Zwj, fire, keeps the loop going
        // so that the fire is included.
        if (b != Zwj && b != KeyCap) break;
        joinOnly = false;
    }
    return std::u16string(text.substr(index, length));
}

}  // namespace Vorlane::UI
