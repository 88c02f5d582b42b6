#pragma once
// Finding emoji in UTF-16 text and cutting one emoji sequence (joiners, modifiers, keycaps, flags).
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace Vorlane::UI {

struct EmojiHelper {
    static constexpr char32_t Zwj = 8205;
    static constexpr char32_t Vs16 = 65039;
    static constexpr char32_t KeyCap = 8419;
    static constexpr std::array<char32_t, 5> SkinTones = {127995, 127996, 127997, 127998, 127999};

    // Whether an emoji starts at `index`.
    static bool IsEmoji(std::u16string_view text, std::size_t index);
    // The emoji sequence that starts at `index` (at least one code unit).
    static std::u16string GetFirstEmoji(std::u16string_view text, std::size_t index);
    // A regional indicator, one half of a flag.
    static constexpr bool IsFlag(char32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }
    static constexpr bool IsSkinTone(char32_t cp) { return cp >= 0x1F3FB && cp <= 0x1F3FF; }
};

}  // namespace Vorlane::UI
