/*
 * Checks the glyph cache behind text drawing, first with real FreeType faces, then with a fake
 * font whose integer metrics can be worked out by hand. Callers request characters at a size and
 * style, then look each one up to get its metrics and its place in the atlas. When a request
 * doesn't fit, the atlas is rebuilt, an event shared by all fonts fires, and glyphs from earlier
 * requests may be gone. The last test covers the text conversions and needs no world.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/render/fake_font.h"
#include "engine/render/freetype_font.h"
#include "engine/render/texture.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {
// The 94 visible ASCII characters, 0x21 to 0x7E. Space is left out, since it has no ink to place
// in an atlas.
std::u32string Printable() {
    std::u32string s;
    for (char32_t c = 0x21; c < 0x7F; ++c) s.push_back(c);
    return s;
}

// Records which font raised each rebuild. The handler captures this, so the destructor must
// unsubscribe, or the static event would later call into a dead object. Don't copy it: a copy's
// handler entries would still go to the original, and both would unsubscribe the same token.
struct RebuildCounter {
    std::vector<Font*> fonts;
    EventToken token;
    RebuildCounter() {
        token = Font::AtlasRebuilt.Subscribe([this](Font* f) { fonts.push_back(f); });
    }
    ~RebuildCounter() { Font::AtlasRebuilt.Unsubscribe(token); }
};

// Pixel rectangle of a glyph in its atlas.
struct Box {
    // x1 and y1 are exclusive, so a width is x1 - x0.
    int x0, y0, x1, y1;
};
// Adding 0.5 before the cast rounds to the nearest pixel; a product of 6.9999 would otherwise be
// cut to 6. Pass the font's current atlas, as coordinates are fractions of its size.
Box AtlasBox(const GlyphInfo& g, const Texture2D& atlas) {
    return {static_cast<int>(g.uvBottomLeft.x * atlas.Width() + 0.5f),
            static_cast<int>(g.uvBottomLeft.y * atlas.Height() + 0.5f),
            static_cast<int>(g.uvTopRight.x * atlas.Width() + 0.5f),
            static_cast<int>(g.uvTopRight.y * atlas.Height() + 0.5f)};
}
}  // namespace

TEST(FreeTypeFont, DejaVuMetricsArePositiveAndConsistentAtTwoSizes) {
    Testing::TestWorld world;
    auto font = FreeTypeFont::Load(FreeTypeFont::DejaVuSans(), 32);
    ASSERT_NE(font, nullptr) << "fonts-dejavu-core must be installed";
    EXPECT_TRUE(font->Dynamic());
    EXPECT_EQ(font->Name(), "DejaVu Sans");
    EXPECT_GT(font->LineHeight(), font->Ascent());
    EXPECT_GT(font->Ascent(), font->FontSize() / 2);
    EXPECT_TRUE(font->HasCharacter(U'W'));
    EXPECT_FALSE(font->HasCharacter(0xE000));  // private use: no glyph

    GlyphInfo w16, i16, w48, i48, space;
    // A lookup doesn't load anything; it fails until the character has been requested.
    EXPECT_FALSE(font->GetCharacterInfo(U'W', w16, 16));  // not asked for yet
    font->RequestCharacters(U"Wi ", 16);
    font->RequestCharacters(U"Wi", 48);
    ASSERT_TRUE(font->GetCharacterInfo(U'W', w16, 16));
    ASSERT_TRUE(font->GetCharacterInfo(U'i', i16, 16));
    ASSERT_TRUE(font->GetCharacterInfo(U'W', w48, 48));
    ASSERT_TRUE(font->GetCharacterInfo(U'i', i48, 48));
    ASSERT_TRUE(font->GetCharacterInfo(U' ', space, 16));
    // Sizes match exactly: a glyph made at 16 doesn't answer for 17.
    EXPECT_FALSE(font->GetCharacterInfo(U'W', w16, 17));

    for (const GlyphInfo* g : {&w16, &i16, &w48, &i48}) {
        EXPECT_GT(g->advance, 0);
        EXPECT_GT(g->glyphWidth, 0);
        EXPECT_EQ(g->glyphWidth, g->maxX - g->minX);
        EXPECT_GT(g->maxY, 0);
        EXPECT_GE(g->minY, -1);  // sits on the baseline
        // Ink may overhang the advance a little, here by up to two pixels.
        EXPECT_LE(g->maxX, g->advance + 2);
    }
    EXPECT_GT(w16.advance, i16.advance);
    EXPECT_GT(w48.advance, i48.advance);
    EXPECT_EQ(w16.size, 16);
    EXPECT_EQ(w48.character, U'W');
    // Three times the size: three times the numbers, give or take the rounding of each.
    EXPECT_NEAR(w48.advance, 3 * w16.advance, 3);
    EXPECT_NEAR(i48.maxY, 3 * i16.maxY, 3);
    // A space has an entry with no ink, but still moves the pen.
    EXPECT_EQ(space.glyphWidth, 0);
    EXPECT_GT(space.advance, 0);

    // The atlas holds each glyph's coverage where its texture coordinates point.
    auto atlas = font->Atlas();
    Box b = AtlasBox(w48, *atlas);
    EXPECT_EQ(b.x1 - b.x0, w48.glyphWidth);
    EXPECT_EQ(b.y1 - b.y0, w48.glyphHeight);
    int covered = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) covered += atlas->GetPixel32(x, y).a > 128;
    // A fifth of the box must be mostly opaque, which catches texture coordinates that point at an
    // empty part of the atlas.
    EXPECT_GT(covered, w48.glyphWidth * w48.glyphHeight / 5);
    EXPECT_EQ(atlas->GetPixel32(atlas->Width() - 1, atlas->Height() - 1).a, 0);
}

TEST(FreeTypeFont, StylesHaveTheirOwnGlyphs) {
    Testing::TestWorld world;
    // No bold or italic files: both are made from the regular face.
    FontFaces faces = FreeTypeFont::DejaVuSans();
    // An empty path makes the font derive that style from the regular face.
    faces.bold.clear();
    faces.italic.clear();
    faces.boldItalic.clear();
    auto font = FreeTypeFont::Load(faces, 32);
    ASSERT_NE(font, nullptr);
    GlyphInfo regular, bold, italic, both;
    for (FontStyle s : {FontStyle::Normal, FontStyle::Bold, FontStyle::Italic, FontStyle::BoldAndItalic})
        font->RequestCharacters(U"l", 32, s);
    ASSERT_TRUE(font->GetCharacterInfo(U'l', regular, 32, FontStyle::Normal));
    ASSERT_TRUE(font->GetCharacterInfo(U'l', bold, 32, FontStyle::Bold));
    ASSERT_TRUE(font->GetCharacterInfo(U'l', italic, 32, FontStyle::Italic));
    ASSERT_TRUE(font->GetCharacterInfo(U'l', both, 32, FontStyle::BoldAndItalic));
    EXPECT_EQ(bold.style, FontStyle::Bold);
    EXPECT_GT(bold.glyphWidth, regular.glyphWidth);
    EXPECT_GT(bold.advance, regular.advance);
    EXPECT_GT(italic.glyphWidth, regular.glyphWidth);  // slanted, so wider
    EXPECT_GT(both.glyphWidth, italic.glyphWidth);
    // One letter in four styles makes four entries, so style is part of a glyph's key.
    EXPECT_EQ(font->GlyphCount(), 4);
}

TEST(FreeTypeFont, AFullAtlasGrowsAndIsRebuiltOnceWithEveryGlyphInPlace) {
    Testing::TestWorld world;
    RebuildCounter counter;
    // The last argument is the atlas's starting side, kept small so that the next large request
    // overflows it.
    auto font = FreeTypeFont::Load(FreeTypeFont::DejaVuSans(), 32, 64);
    ASSERT_NE(font, nullptr);
    font->RequestCharacters(U"ab", 24);  // fits the small atlas
    EXPECT_TRUE(counter.fonts.empty());
    EXPECT_EQ(font->Atlas()->Width(), 64);

    font->RequestCharacters(Printable(), 24);
    // However far the atlas has to grow, one request raises one event.
    ASSERT_EQ(counter.fonts.size(), 1u);
    EXPECT_EQ(counter.fonts[0], font.get());
    EXPECT_EQ(font->RebuildCount(), 1);
    // Fetched after the rebuild, because the glyphs' coordinates now refer to the grown atlas.
    auto atlas = font->Atlas();
    EXPECT_GT(atlas->Width() * atlas->Height(), 64 * 64);

    // Every glyph is there, inside the atlas, and no two overlap.
    std::vector<Box> boxes;
    for (char32_t c : Printable()) {
        GlyphInfo g;
        ASSERT_TRUE(font->GetCharacterInfo(c, g, 24)) << static_cast<int>(c);
        Box b = AtlasBox(g, *atlas);
        EXPECT_GE(b.x0, 0);
        EXPECT_LE(b.x1, atlas->Width());
        EXPECT_LE(b.y1, atlas->Height());
        // Boxes that only touch don't overlap: with x ranges 0 to 10 and 10 to 18, the test 10 <
        // 10 is false.
        for (auto& o : boxes) EXPECT_FALSE(b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1);
        boxes.push_back(b);
    }
    // Asking again for what is there changes nothing.
    font->RequestCharacters(Printable(), 24);
    EXPECT_EQ(counter.fonts.size(), 1u);
}

TEST(FreeTypeFont, AtItsLargestTheAtlasKeepsOnlyTheLatestRequest) {
    Testing::TestWorld world;
    RebuildCounter counter;
    // Starting side and largest side are both 128, so this atlas can't grow.
    auto font = FreeTypeFont::Load(FreeTypeFont::DejaVuSans(), 32, 128, 128);
    ASSERT_NE(font, nullptr);
    // About six capitals of 60 pixels fit 128 by 128.
    font->RequestCharacters(U"ABCD", 60);
    EXPECT_TRUE(counter.fonts.empty());
    font->RequestCharacters(U"EFGH", 60);
    ASSERT_EQ(counter.fonts.size(), 1u);
    GlyphInfo g;
    // The loop runs over a string object because looping over the literal itself would also visit
    // its terminating zero.
    for (char32_t c : std::u32string(U"EFGH")) EXPECT_TRUE(font->GetCharacterInfo(c, g, 60));
    // A rebuild at full size drops earlier glyphs, so text using them has to request them again.
    EXPECT_FALSE(font->GetCharacterInfo(U'A', g, 60));
    EXPECT_EQ(font->Atlas()->Width(), 128);
}

TEST(FreeTypeFont, AMissingFileIsAnError) {
    Testing::TestWorld world;
    // A failed load returns null and logs the path, so callers must check the result.
    EXPECT_EQ(FreeTypeFont::Load({"/nowhere/none.ttf"}), nullptr);
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "/nowhere/none.ttf"));
}

TEST(FakeFont, IntegerMetricsScaleWithTheSize) {
    Testing::TestWorld world;
    auto font = FakeFont::Create(10, 12, 8);
    font->SetGlyph(U'g', {0, 6, -3, 5, 7});
    font->RemoveGlyph(U'x');
    // The removed x and the line feed are passed over without spoiling the rest of the request.
    font->RequestCharacters(U"Ag x\n", 20);
    GlyphInfo a, g, space, none;
    ASSERT_TRUE(font->GetCharacterInfo(U'A', a, 20));
    ASSERT_TRUE(font->GetCharacterInfo(U'g', g, 20));
    ASSERT_TRUE(font->GetCharacterInfo(U' ', space, 20));
    EXPECT_FALSE(font->GetCharacterInfo(U'x', none, 20));
    EXPECT_FALSE(font->GetCharacterInfo(U'\n', none, 20));
    EXPECT_FALSE(font->GetCharacterInfo(U'A', none, 10));
    EXPECT_EQ(a.minX, 2);
    EXPECT_EQ(a.maxX, 14);
    EXPECT_EQ(a.maxY, 16);
    // Twice the base size of 10 doubles the metrics: an advance of 8 becomes 16, and g's lowest
    // point goes from -3 to -6.
    EXPECT_EQ(a.advance, 16);
    EXPECT_EQ(a.glyphWidth, 12);
    EXPECT_EQ(g.minY, -6);
    EXPECT_EQ(space.advance, 8);
    EXPECT_EQ(a.size, 20);
    // Line height and ascent stay at the font's own size of 10, whatever size was requested.
    EXPECT_EQ(font->LineHeight(), 12);
    EXPECT_EQ(font->Ascent(), 8);
    EXPECT_NE(a.uvTopLeft, g.uvTopLeft);
    // One sixteenth is exact in binary, so comparing floats for equality works here.
    EXPECT_EQ(a.uvTopRight.x - a.uvTopLeft.x, 1.0f / 16);

    // A fixed font has its glyphs at its own size only.
    auto fixed = FakeFont::Create(10, 12, 8, false);
    fixed->RequestCharacters(U"A", 64);
    ASSERT_TRUE(fixed->GetCharacterInfo(U'A', a, 64));
    // The lookup at 64 succeeds but returns the glyph made at 10. Its size field tells which size
    // the metrics belong to.
    EXPECT_EQ(a.size, 10);
    EXPECT_EQ(a.advance, 8);
}

TEST(FakeFont, OverCapacityRebuildsWithTheLatestRequest) {
    Testing::TestWorld world;
    RebuildCounter counter;
    auto font = FakeFont::Create();
    font->SetCapacity(4);
    font->RequestCharacters(U"abc");
    // Already present, so the count stays at 3. Adding xyz would make 6, over the capacity of 4,
    // so only those three are kept.
    font->RequestCharacters(U"a");
    EXPECT_TRUE(counter.fonts.empty());
    font->RequestCharacters(U"xyz");
    ASSERT_EQ(counter.fonts.size(), 1u);
    EXPECT_EQ(font->RebuildCount(), 1);
    GlyphInfo info;
    EXPECT_TRUE(font->GetCharacterInfo(U'z', info));
    EXPECT_FALSE(font->GetCharacterInfo(U'a', info));
    EXPECT_EQ(font->GlyphCount(), 3);
}

TEST(Font, Utf8AndUtf32) {
    // Covers sequences of one to four bytes. For C3 A9, the low bits 3 and 0x29 combine as 3 × 64
    // + 41 = 233, which is 0xE9.
    EXPECT_EQ(Utf8ToUtf32("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
              (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
    // A bad byte gives one replacement character and decoding goes on at the next byte; the
    // cut-off E2 82 gives one for both bytes. The literal is split because b is a hex digit and
    // would otherwise join the escape before it.
    EXPECT_EQ(Utf8ToUtf32("\xFF"
                          "b\xE2\x82"),
              (std::u32string{0xFFFD, U'b', 0xFFFD}));
    EXPECT_EQ(Utf32ToUtf8(U"a\u00E9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
}
