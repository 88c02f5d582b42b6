/*
 * Checks that marked-up text turns into plain text plus records holding the style, size, colour,
 * effects and image for its characters. The fixture fills the options, which stand for the
 * component's own look, and the data, which holds the named colours, gradients, presets and
 * images; Parse hands both to the parser with a source. Records such as rainbow and title are
 * shared with the data, so a test that changes one changes what the next parse sees. Emoji images
 * are shared between parses, which the order of calls in the emoji test relies on. The style sums
 * and the number reader are tested directly, without the fixture.
 */
#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "engine/testing/test_world.h"
#include "ui/text/markup_parser.h"
#include "ui/text/testing/test_emoji_rasterizer.h"

using namespace Vorlane::UI;
using Engine::Color;

namespace {

// N normal, B bold, I italic, X both.
std::string Styles(const MarkupResult& r, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out.push_back("NBIX"[static_cast<int>(r.Info[i].CharacterInfo.style)]);
    return out;
}

// Alpha is not compared. The assertion leaves this helper on a missing record, before it is read,
// but the calling test goes on.
void ExpectColor(const std::shared_ptr<ColorData>& c, Color expected) {
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->Color.r, expected.r, 1e-6);
    EXPECT_NEAR(c->Color.g, expected.g, 1e-6);
    EXPECT_NEAR(c->Color.b, expected.b, 1e-6);
}

// Holds one asset record of each kind that a tag can name, and options with rich text on.
class MarkupParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        options.RichText = true;
        // Unlike any colour the tags name, so a fall back to the component's own colour can be
        // recognised.
        options.Color = Engine::Color32(10, 20, 30, 200);
        auto gold = std::make_shared<ColorData>();
        gold->Name = "gold";
        gold->Color = Color(1, 0.8f, 0, 0.3f);
        data.Colors.push_back(gold);
        rainbow = std::make_shared<GradientData>();
        rainbow->Name = "rainbow";
        rainbow->Animated = true;
        data.Gradients.push_back(rainbow);
        title = std::make_shared<TextPreset>();
        title->Name = "title";
        title->Scale = 1.5f;
        title->Color = Color(0, 0, 1, 1);
        title->IsShadow = true;
        title->Shadow = std::make_shared<ShadowData>();
        // A preset carries its effects next to switches for them, and the switch decides: this
        // outline must not reach the text.
        title->Outline = std::make_shared<OutlineData>();  // present but not switched on
        data.Presets.push_back(title);
        coin = std::make_shared<QuadData>();
        coin->Name = "coin";
        data.Quads.push_back(coin);
    }
    // Gives a new result for every call, so nothing of an earlier parse can show in it.
    MarkupResult Parse(std::u16string text) { return MarkupParser::Parse(std::move(text), options, data); }

    Engine::Testing::TestWorld world;
    MarkupOptions options;
    TextData data;
    std::shared_ptr<GradientData> rainbow;
    std::shared_ptr<TextPreset> title;
    std::shared_ptr<QuadData> coin;
};

// The styles hold one letter for each character of the parsed text, not of the source.
struct TextCase {
    const char* name;
    std::u16string source;
    std::u16string parsed;
    std::string styles;  // empty: not checked
};

}  // namespace

TEST_F(MarkupParserTest, TagsBecomeRecordsAndLeaveTheirText) {
    // A known tag is taken out even if the name it gives is in no list, as with q=nope. A tag the
    // parser doesn't know, or one that isn't finished, stays in the text and gets a record for
    // each of its characters. An image leaves one backquote as its placeholder.
    const TextCase cases[] = {
        {"bold", u"a<b>b</b>c", u"abc", "NBN"},
        {"bold and italic nest", u"<b>a<i>b</b>c</i>d", u"abcd", "BXIN"},
        {"line break", u"a<br>b", u"a\nb", "NNN"},
        {"unknown tag is text", u"<u>a</u>", u"<u>a</u>", "NNNNNNNN"},
        {"unclosed tag is text", u"a<b", u"a<b", "NNN"},
        {"a name without = is unknown", u"<size>a", u"<size>a", ""},
        {"brackets around words are text", u"a < b > c", u"a < b > c", ""},
        {"image with an unknown name leaves nothing", u"x<q=nope>y", u"xy", "NN"},
        {"preset with an unknown name leaves nothing", u"<p=nope>A", u"A", "N"},
        {"image placeholder", u"x<q=coin>y", u"x`y", "NNN"},
        {"names are case-sensitive", u"<B>a", u"<B>a", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MarkupResult r = Parse(c.source);
        EXPECT_EQ(r.Text, c.parsed);
        // At least as many and not equal, since a tag at the very end leaves one more. It has to
        // hold before the styles are read by index.
        ASSERT_GE(r.Info.size(), r.Text.size());
        if (!c.styles.empty()) {
            EXPECT_EQ(Styles(r, r.Text.size()), c.styles);
        }
    }

    // With rich text off even known tags are plain characters, eight of them here.
    options.RichText = false;
    const MarkupResult plain = Parse(u"<b>a</b>");
    EXPECT_EQ(plain.Text, u"<b>a</b>");
    EXPECT_EQ(Styles(plain, plain.Text.size()), "NNNNNNNN");
}

TEST_F(MarkupParserTest, ClosingTagsKeepTheComponentsOwnStyle) {
    options.Style = FontStyle::Bold;
    // Taking bold away from bold would give normal, but here the bold belongs to the component, so
    // b stays bold after the closing tag. The italic is added to it for c and is gone again at d.
    MarkupResult r = Parse(u"<b>a</b>b<i>c</i>d");
    EXPECT_EQ(Styles(r, 4), "BBXB");
    // On a font that is not dynamic every style change gives Normal.
    options.Style = FontStyle::Normal;
    options.DynamicFont = false;
    r = Parse(u"a<b>b</b>c");
    EXPECT_EQ(Styles(r, 3), "NNN");
}

TEST_F(MarkupParserTest, SizesScaleWithTheComponentsScale) {
    // The short and long names of the tag do the same. The last one has no readable number: it
    // vanishes from the text, and D keeps the component's size.
    MarkupResult r = Parse(u"<size=2>A</size>B<s=1.5>C</s><size=abc>D");
    ASSERT_EQ(r.Text, u"ABCD");
    EXPECT_FLOAT_EQ(r.Info[0].FontSize, 2);
    EXPECT_FLOAT_EQ(r.Info[1].FontSize, 1);
    EXPECT_FLOAT_EQ(r.Info[2].FontSize, 1.5f);
    EXPECT_FLOAT_EQ(r.Info[3].FontSize, 1);
    options.Scale = 0.5f;
    // Spaces around the number are allowed. The size is multiplied by the scale, 3 * 0.5 = 1.5,
    // and closing the tag goes back to the scale itself, 0.5.
    r = Parse(u"<size= 3 >A</size>B");
    EXPECT_FLOAT_EQ(r.Info[0].FontSize, 1.5f);
    EXPECT_FLOAT_EQ(r.Info[1].FontSize, 0.5f);
    EXPECT_FLOAT_EQ(r.Info[0].Quality, 64);
}

TEST_F(MarkupParserTest, ColoursFromHexNamesAndTheAsset) {
    const Color own = options.Color.ToColor();
    // Codes of 3 and 4 digits double each digit, so 8 becomes 0x88 = 136. The digits after the
    // first three channels are alpha, which is not compared here. Five digits fit no form, so
    // 12345 counts as an unknown name.
    const struct {
        std::u16string source;
        Color expected;
    } cases[] = {
        {u"<c=f00>A", {1, 0, 0}},
        {u"<c=8888>A", {136 / 255.0f, 136 / 255.0f, 136 / 255.0f}},
        {u"<c=11223344>A", {0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f}},
        {u"<c=#ff0000>A", own},  // a leading # makes it no hex code
        {u"<c=clear>A", {0, 0, 0}},
        {u"<c=yellow>A", {1, 0.92156863f, 0.015686275f}},
        {u"<c=grey>A", {0.5f, 0.5f, 0.5f}},
        {u"<c=Red>A", own},  // built-in names are lower case
        {u"<c=gold>A", {1, 0.8f, 0}},
        {u"<c=12345>A", own},
    };
    for (const auto& c : cases) {
        // Narrows each unit to a char for the trace, which works because the sources are plain
        // ASCII.
        SCOPED_TRACE(std::string(c.source.begin(), c.source.end()));
        const MarkupResult r = Parse(c.source);
        ASSERT_EQ(r.Text, u"A");
        EXPECT_FALSE(r.Info[0].GradientData());
        // An unknown colour still gives a record, filled with the component's own colour, so the
        // tag is not the same as no tag.
        ExpectColor(r.Info[0].ColorData(), c.expected);
    }
    const MarkupResult closed = Parse(u"<c=red>A</c>B");
    EXPECT_TRUE(closed.Info[0].ColorData());
    // After the closing tag there is no record at all, rather than one holding the component's
    // colour.
    EXPECT_FALSE(closed.Info[1].ColorData());
    // Characters of one tag share one record.
    const MarkupResult shared = Parse(u"<c=red>AB");
    // Compares the pointers, not the colours.
    EXPECT_EQ(shared.Info[0].ColorData(), shared.Info[1].ColorData());
}

TEST_F(MarkupParserTest, GradientTagsUseTheAssetRecordAndMayAnimate) {
    MarkupResult r = Parse(u"A<c=rainbow>B</c>C");
    EXPECT_FALSE(r.Info[0].GradientData());
    // The record is the asset's own object and not a copy. It takes the place of a colour, so that
    // one is empty.
    EXPECT_EQ(r.Info[1].GradientData(), rainbow);
    EXPECT_FALSE(r.Info[1].ColorData());
    EXPECT_FALSE(r.Info[2].GradientData());
    EXPECT_TRUE(r.AnimateText);

    // The flag follows the gradients that are used, so the same tag no longer asks for animation
    // once its record stands still.
    rainbow->Animated = false;
    r = Parse(u"<c=rainbow>B");
    EXPECT_FALSE(r.AnimateText);
    // The whole-text gradient animates from the start.
    options.IsGradientColor = true;
    options.GradientData = std::make_shared<GradientData>();
    options.GradientData->Animated = true;
    // No tag is needed: the gradient of the options covers the text and sets the flag.
    EXPECT_TRUE(Parse(u"B").AnimateText);
}

TEST_F(MarkupParserTest, PresetsSetSizeColourAndEffectsUntilClosed) {
    // The bold is opened outside the preset, to show what closing the preset undoes: the size, the
    // colour and the shadow go, the bold stays.
    const MarkupResult r = Parse(u"<b><p=title>A</p>B");
    ASSERT_EQ(r.Text, u"AB");
    EXPECT_FLOAT_EQ(r.Info[0].FontSize, 1.5f);
    ExpectColor(r.Info[0].ColorData(), {0, 0, 1});
    EXPECT_EQ(r.Info[0].ShadowData(), title->Shadow);
    EXPECT_FALSE(r.Info[0].OutlineData());  // the preset's outline is off
    EXPECT_FLOAT_EQ(r.Info[1].FontSize, 1);
    EXPECT_FALSE(r.Info[1].ColorData());
    EXPECT_FALSE(r.Info[1].ShadowData());
    EXPECT_EQ(Styles(r, 2), "BB");  // closing a preset keeps the style

    // Switching the gradient on puts it before the preset's plain colour, which is still set, and
    // an animated one makes the text animate as it would through a colour tag.
    title->IsGradient = true;
    title->GradientData = rainbow;
    const MarkupResult g = Parse(u"<preset=title>A");
    EXPECT_EQ(g.Info[0].GradientData(), rainbow);
    EXPECT_TRUE(g.AnimateText);
}

TEST_F(MarkupParserTest, OnlyThePlaceholderCarriesTheImage) {
    const MarkupResult r = Parse(u"<quad=coin><q=coin>z");
    ASSERT_EQ(r.Text, u"``z");
    EXPECT_EQ(r.Info[0].QuadData, coin);
    EXPECT_EQ(r.Info[1].QuadData, coin);
    // Unlike a colour or a size, an image does not carry on to the characters after its tag.
    EXPECT_FALSE(r.Info[2].QuadData);
}

TEST_F(MarkupParserTest, ATagAtTheEndLeavesOneMoreRecord) {
    // The tag changes the record of the next character, and that record exists although no
    // character follows. Code that walks the records by their own count must not use the same
    // index on the text.
    const MarkupResult r = Parse(u"a<b>");
    EXPECT_EQ(r.Text, u"a");
    ASSERT_EQ(r.Info.size(), 2u);
    EXPECT_EQ(r.Info[1].CharacterInfo.style, FontStyle::Bold);
}

TEST_F(MarkupParserTest, AResultParsedIntoAgainHoldsOnlyTheNewRecords) {
    // The component parses into the same result every rebuild; the records are written over.
    MarkupResult reused;
    for (const std::u16string& source : {std::u16string(u"<c=gold>long</c> <p=title>text</p> here<b>"),
                                         std::u16string(u"a<b>"), std::u16string(u"xy"), std::u16string()}) {
        SCOPED_TRACE(std::string(source.begin(), source.end()));
        // This form writes into the result it is given. A fresh parse of the same source sets the
        // standard it is held to.
        MarkupParser::Parse(source, options, data, reused);
        const MarkupResult fresh = Parse(source);
        EXPECT_EQ(reused.Text, fresh.Text);
        ASSERT_EQ(reused.Info.size(), fresh.Info.size());
        EXPECT_EQ(Styles(reused, reused.Info.size()), Styles(fresh, fresh.Info.size()));
        for (std::size_t i = 0; i < fresh.Info.size(); ++i) {
            // Compares whether a record is there, not which one, so a colour left over from an
            // earlier source is found without asking for the same object.
            EXPECT_EQ(static_cast<bool>(reused.Info[i].ColorData()),
                      static_cast<bool>(fresh.Info[i].ColorData()));
            EXPECT_EQ(static_cast<bool>(reused.Info[i].ShadowData()),
                      static_cast<bool>(fresh.Info[i].ShadowData()));
            EXPECT_EQ(reused.Info[i].FontSize, fresh.Info[i].FontSize);
        }
        // These flags have to be cleared as well: the first source sets them, and the plain text
        // of the third must not inherit them.
        EXPECT_EQ(reused.AnyColor, fresh.AnyColor);
        EXPECT_EQ(reused.AnyEffect, fresh.AnyEffect);
    }
}

TEST_F(MarkupParserTest, EmojiBecomePlaceholdersWithImagesRenderedOncePerSequence) {
    auto rasterizer = std::make_shared<Testing::TestEmojiRasterizer>();
    EmojiRasterizer::SetCurrent(rasterizer);
    options.AllowEmoji = true;
    options.EmojiData.Size = {1.2f, 1.2f};
    options.Quality = 32;

    // Three people joined by two zero-width joiners: eight UTF-16 units that show as one picture,
    // and so become one placeholder. The flag after b is two regional letters, four units, and
    // also becomes one.
    const std::u16string family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";
    MarkupResult r = Parse(u"a" + family + u"b\U0001F1EF\U0001F1F5");
    EXPECT_EQ(r.Text, u"a`b`");
    EXPECT_EQ(r.CountEmojis, 2);
    EXPECT_FALSE(r.OnlyOneEmoji);
    // The index is that of the parsed text, where the family has shrunk to one character.
    ASSERT_TRUE(r.Info[1].QuadData);
    EXPECT_FALSE(r.Info[2].QuadData);
    EXPECT_FLOAT_EQ(r.Info[1].QuadData->Size.x, 1.2f);
    const auto texture = r.Info[1].QuadData->Texture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 32);
    // In the test pattern red depends on x and green on y, so with different coordinates swapped
    // or mirrored axes would show.
    EXPECT_EQ(texture->GetPixel32(5, 7).r, Testing::TestEmojiRasterizer::PatternR(5));
    EXPECT_EQ(texture->GetPixel32(5, 7).g, Testing::TestEmojiRasterizer::PatternG(7));
    EXPECT_EQ(rasterizer->CallCount(family), 1);

    // The same sequence again, in another parse: the image is shared, not rendered again.
    r = Parse(family);
    EXPECT_EQ(r.CountEmojis, 1);
    EXPECT_TRUE(r.OnlyOneEmoji);
    EXPECT_EQ(r.Info[0].QuadData->Texture(), texture);
    // Still one call, and the texture is the same object. Rendering again would give an equal
    // picture but fail here.
    EXPECT_EQ(rasterizer->CallCount(family), 1);
    // The family and the flag: an entry for each sequence, not for each use.
    EXPECT_EQ(MarkupParser::QuadEmojis().size(), 2u);

    // A space is enough to end it: the text must be the one emoji and nothing else.
    EXPECT_FALSE(Parse(family + u" ").OnlyOneEmoji);
    // Without emoji allowed the sequence stays text.
    options.AllowEmoji = false;
    EXPECT_EQ(Parse(family).Text, family);
}

TEST_F(MarkupParserTest, EmojiImageSidesAreClamped) {
    auto rasterizer = std::make_shared<Testing::TestEmojiRasterizer>();
    EmojiRasterizer::SetCurrent(rasterizer);
    options.AllowEmoji = true;
    options.Quality = 512;
    // The side of the image follows the quality but is kept between 8 and 256, so 512 becomes 256
    // and 4 becomes 8. A new sequence is used each time, so that there is no shared image to take
    // and the rasterizer has to be asked.
    EXPECT_EQ(Parse(u"\U0001F600").Info[0].QuadData->Texture()->Width(), 256);
    options.Quality = 4;
    EXPECT_EQ(Parse(u"\U0001F601").Info[0].QuadData->Texture()->Height(), 8);
    ASSERT_EQ(rasterizer->CallCount(), 2);
    // The rasterizer is asked for the clamped size, so the limit is applied before rendering and
    // not by resizing its picture.
    EXPECT_EQ(rasterizer->Calls()[1].width, 8);
}

// Adding works like a union, so adding bold to bold changes nothing. Subtracting removes a part if
// it is there: bold less italic stays bold, and both less bold leaves italic.
TEST(MarkupStyles, AddAndSubtract) {
    using F = FontStyle;
    const struct {
        F style, other, added, subtracted;
    } cases[] = {
        {F::Normal, F::Bold, F::Bold, F::Normal},
        {F::Bold, F::Italic, F::BoldAndItalic, F::Bold},
        {F::Italic, F::Bold, F::BoldAndItalic, F::Italic},
        {F::Bold, F::Bold, F::Bold, F::Normal},
        {F::BoldAndItalic, F::Bold, F::BoldAndItalic, F::Italic},
        {F::BoldAndItalic, F::Italic, F::BoldAndItalic, F::Bold},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarkupParser::AddStyle(c.style, c.other, true), c.added);
        EXPECT_EQ(MarkupParser::SubtractStyle(c.style, c.other, true), c.subtracted);
        // The last argument tells whether the font is dynamic. If not, the result is normal even
        // when both styles are bold.
        EXPECT_EQ(MarkupParser::AddStyle(c.style, c.other, false), F::Normal);
    }
}

TEST(MarkupNumbers, SizeArgumentsReadLikeAnyNumberStyle) {
    EXPECT_EQ(MarkupParser::ParseNumber("2"), 2.0f);
    EXPECT_EQ(MarkupParser::ParseNumber(" 1.25 "), 1.25f);
    EXPECT_EQ(MarkupParser::ParseNumber("-3"), -3.0f);
    // A minus may follow the number, and brackets around it also make it negative, as in
    // bookkeeping.
    EXPECT_EQ(MarkupParser::ParseNumber("3-"), -3.0f);
    EXPECT_EQ(MarkupParser::ParseNumber("(2)"), -2.0f);
    // Commas group thousands and are skipped, so the point is the one decimal sign.
    EXPECT_EQ(MarkupParser::ParseNumber("1,000.5"), 1000.5f);
    EXPECT_EQ(MarkupParser::ParseNumber("2e1"), 20.0f);
    EXPECT_EQ(MarkupParser::ParseNumber(".5"), 0.5f);
    // What can't be read gives no value at all, not 0, so a caller can tell a bad argument from a
    // size of zero.
    EXPECT_FALSE(MarkupParser::ParseNumber("abc"));
    EXPECT_FALSE(MarkupParser::ParseNumber(""));
    EXPECT_FALSE(MarkupParser::ParseNumber("1.2.3"));
    EXPECT_FALSE(MarkupParser::ParseNumber("NaN"));
    // Well formed, but beyond the largest float, about 3.4e38. It is refused and not turned into
    // infinity.
    EXPECT_FALSE(MarkupParser::ParseNumber("1e99"));
}
