/*
 * Checks conversion between UTF-8 and UTF-16, reading by code point and text element, cutting of
 * emoji sequences, and the rasterizers that draw them. Indices and lengths are in 16-bit units, so
 * an emoji above U+FFFF counts as two. The text checks work on plain strings, while the last one
 * replaces the shared current rasterizer and resets the engine to bring the desktop one back.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/testing/test_world.h"
#include "ui/text/emoji_helper.h"
#include "ui/text/emoji_rasterizer.h"
#include "ui/text/testing/test_emoji_rasterizer.h"
#include "ui/text/utf16.h"

using namespace Vorlane::UI;

TEST(Utf16, ConvertsBothWaysAndReplacesBrokenInput) {
    const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A é € 😀
    const std::u16string units = Utf16::FromUtf8(utf8);
    EXPECT_EQ(units, std::u16string(u"A\u00E9\u20AC\U0001F600"));
    // The input has 1 + 2 + 3 + 4 = 10 bytes; the first three characters take one unit each and
    // the emoji a surrogate pair, which makes 5.
    EXPECT_EQ(units.size(), 5u);
    EXPECT_EQ(Utf16::ToUtf8(units), utf8);

    // A stray continuation byte, a truncated sequence and an encoded surrogate each give one U+FFFD.
    EXPECT_EQ(Utf16::FromUtf8("a\x80" "b"), std::u16string(u"a\uFFFDb"));
    EXPECT_EQ(Utf16::FromUtf8("a\xE2\x82"), std::u16string(u"a\uFFFD"));
    // ED A0 80 would decode to U+D800, a surrogate. The three bytes together give one replacement,
    // and the z after them survives.
    EXPECT_EQ(Utf16::FromUtf8("\xED\xA0\x80z"), std::u16string(u"\uFFFDz"));
    const std::u16string lone = {u'x', char16_t(0xD83D)};
    EXPECT_EQ(Utf16::ToUtf8(lone), "x\xEF\xBF\xBD");
}

TEST(Utf16, CodePointsAndTextElements) {
    // Units: 0 is e, 1 the acute, 2 and 3 the surrogate pair, 4 the enclosing mark, 5 the
    // exclamation mark.
    const std::u16string text = u"e\u0301\U0001F600\u20DD!";
    EXPECT_EQ(Utf16::TextElementLength(text, 0), 2u);       // e + combining acute
    EXPECT_EQ(Utf16::CodePointAt(text, 2), U'\U0001F600');  // a pair reads as one code point
    EXPECT_EQ(Utf16::CharLength(text, 2), 2u);
    EXPECT_EQ(Utf16::TextElementLength(text, 2), 3u);  // the pair and an enclosing mark
    EXPECT_EQ(Utf16::TextElementLength(text, 5), 1u);
    // The second unit of a pair and a lone surrogate are read as their own unit value.
    EXPECT_EQ(Utf16::CodePointAt(text, 3), char32_t(0xDE00));
    EXPECT_EQ(Utf16::CharLength(text, 3), 1u);
    EXPECT_TRUE(Utf16::IsCombiningMark(0xFE0F));
    EXPECT_TRUE(Utf16::IsCombiningMark(0x20E3));
    // The zero width joiner and the skin tones are not combining marks, so this check alone cannot
    // hold an emoji sequence together; GetFirstEmoji has to join them itself.
    EXPECT_FALSE(Utf16::IsCombiningMark(0x200D));
    EXPECT_FALSE(Utf16::IsCombiningMark(0x1F3FB));
}

namespace {
// One table row. Detection starts at unit index of text; sequenceLength is read only when isEmoji
// is true, so the other rows leave it 0.
struct EmojiCase {
    const char* name;
    std::u16string text;
    std::size_t index;
    bool isEmoji;
    std::size_t sequenceLength;  // units cut by GetFirstEmoji when it is one
};
}  // namespace

TEST(EmojiHelper, DetectsAndCutsSequences) {
    // Lengths add up by units: the family is three pairs and two joiners, 3 * 2 + 2 = 8, and the
    // man with tone and sign is 2 + 2 + 1 + 1 + 1 = 7. The trailing characters show that the cut
    // stops in time.
    const EmojiCase cases[] = {
        {"keycap digit", u"1\uFE0F\u20E3x", 0, true, 3},
        {"keycap hash without the cap", u"#\uFE0Fx", 0, true, 2},
        {"digit alone is text", u"1x", 0, false, 0},
        {"digit at the end", u"7", 0, false, 0},
        {"thumbs up with skin tone, then a letter", u"\U0001F44D\U0001F3FBa", 0, true, 4},
        {"family of three", u"\U0001F468\u200D\U0001F469\u200D\U0001F467!", 0, true, 8},
        {"flag then a letter", u"\U0001F1EF\U0001F1F5b", 0, true, 4},
        {"three regional indicators: one flag", u"\U0001F1EF\U0001F1F5\U0001F1FA", 0, true, 4},
        {"heart with variation selector", u"\u2764\uFE0Fz", 0, true, 2},
        {"heart on fire", u"\u2764\uFE0F\u200D\U0001F525", 0, true, 5},
        {"man with skin tone and sign", u"\U0001F468\U0001F3FB\u200D\u2642\uFE0F.", 0, true, 7},
        {"emoji inside a text", u"ab\U0001F600c", 2, true, 2},
        {"arrow range", u"\u2190", 0, true, 1},
        {"supplemental symbols", u"\U0001F9C0", 0, true, 2},
        {"letter", u"A", 0, false, 0},
        {"outside the ranges", u"\U0001F780", 0, false, 0},
        {"ideograph outside the plane", u"\U00020000", 0, false, 0},
        {"second unit of a pair", u"\U00020000", 1, false, 0},
    };
    for (const EmojiCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EmojiHelper::IsEmoji(c.text, c.index), c.isEmoji);
        if (c.isEmoji) {
            EXPECT_EQ(EmojiHelper::GetFirstEmoji(c.text, c.index), c.text.substr(c.index, c.sequenceLength));
        }
    }
    EXPECT_TRUE(EmojiHelper::IsFlag(0x1F1E6));
    // U+1F200 lies just past U+1F1FF, the last regional indicator.
    EXPECT_FALSE(EmojiHelper::IsFlag(0x1F200));
}

TEST(EmojiRasterizer, DesktopWithoutAFontDrawsAPlaceholderBox) {
    DesktopEmojiRasterizer rasterizer("/nonexistent/emoji.ttf");
    EXPECT_FALSE(rasterizer.HasFont());
    // The buffer starts filled with 7, so an alpha of 255 below proves that Render wrote the
    // pixel.
    std::vector<std::uint8_t> pixels(16 * 8 * 4, 7);
    rasterizer.Render(u"\U0001F600", pixels, 16, 8, true);
    auto at = [&](int x, int y) { return &pixels[(y * 16 + x) * 4]; };
    EXPECT_EQ(at(0, 0)[3], 255);
    EXPECT_EQ(at(8, 4)[3], 255);
    EXPECT_NE(at(0, 0)[0], at(8, 4)[0]);  // border and inside differ
}

TEST(EmojiRasterizer, CurrentIsReplaceableAndResetsToTheDesktopOne) {
    Engine::Testing::TestWorld world;
    auto test = std::make_shared<Testing::TestEmojiRasterizer>();
    EmojiRasterizer::SetCurrent(test);
    EXPECT_EQ(&EmojiRasterizer::Current(), test.get());
    std::vector<std::uint8_t> pixels(4 * 4 * 4);
    EmojiRasterizer::Current().Render(u"\U0001F600", pixels, 4, 4, true);
    EXPECT_EQ(test->CallCount(u"\U0001F600"), 1);
    // Pixel (3, 2) of a 4 wide image starts at byte (2 * 4 + 3) * 4 = 44. Its x and y differ, so
    // swapped axes would show.
    EXPECT_EQ(pixels[(2 * 4 + 3) * 4 + 0], 3);  // R is x
    EXPECT_EQ(pixels[(2 * 4 + 3) * 4 + 1], 2);  // G is y
    // The reset drops the replacement, so it cannot leak into a later test.
    Engine::ResetEngine();
    EXPECT_NE(dynamic_cast<DesktopEmojiRasterizer*>(&EmojiRasterizer::Current()), nullptr);
}
