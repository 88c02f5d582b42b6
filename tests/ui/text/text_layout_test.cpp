#include <cmath>

#include "engine/render/mesh_renderer.h"
#include "text_fixture.h"

using namespace Vorlane::UI;
using Engine::Vector3;
using TextTesting::ExpectVec;

class TextLayout : public TextTesting::TextFixture {};

// "AB" in a 10 by 10 box: widest line 0.7 + 0.7 = 1.4, height 0.8 + 0.4 = 1.2, factor 1. A's pen at
// 0, B's at 0.8; B's right edge at 1.5 becomes x = 0, so A sits at -1.5 and B at -0.7. The mesh moves by
// (0.7, 0.6 - 0.8): the block spans x -0.7..0.7 and its top is at 0.6.
TEST_F(TextLayout, OneLinePositionsVerticesAndEndFollowTheMetrics) {
    Text* text = Make("AB");
    EXPECT_FLOAT_EQ(text->FactorSize(), 1);
    ASSERT_EQ(text->Info().size(), 2u);
    ExpectVec(text->Info()[0].Position, {-1.5f, 0, 0});
    ExpectVec(text->Info()[1].Position, {-0.7f, 0, 0});
    EXPECT_EQ(text->LineBreakIndices(), std::vector<int>{1});
    const Engine::Vector2 size = text->TextSize();
    EXPECT_NEAR(size.x, 1.4f, 1e-5);
    EXPECT_NEAR(size.y, 1.2f, 1e-5);
    EXPECT_NEAR(text->MaxTopPoint(), 0.8f, 1e-6);
    EXPECT_NEAR(text->MinBottomPoint(), -0.4f, 1e-6);

    ExpectVec(Vertex(text, 0), {-0.7f, 0.6f, 0});   // A top left
    ExpectVec(Vertex(text, 1), {-0.1f, 0.6f, 0});   // A top right
    ExpectVec(Vertex(text, 2), {-0.1f, -0.2f, 0});  // A bottom right
    ExpectVec(Vertex(text, 3), {-0.7f, -0.2f, 0});  // A bottom left
    ExpectVec(Vertex(text, 5), {0.7f, 0.6f, 0});    // B top right
    EXPECT_EQ(text->TextMesh()->Triangles(), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    ExpectVec(text->GetTextEndPosition(), {0.7f, -0.2f + 0.4f, 0});
    ExpectVec(text->TextMesh()->GetBounds().Min(), {-0.7f, -0.2f, 0});
    ExpectVec(text->TextMesh()->GetBounds().Max(), {0.7f, 0.6f, 0});
}

TEST_F(TextLayout, AnchorsPutTheBlockAgainstTheBoxEdges) {
    const struct {
        TextAnchor anchor;
        float left, top;  // of A's glyph box in mesh coordinates
    } cases[] = {
        {TextAnchor::UpperLeft, -2.0f, 2.0f},    {TextAnchor::UpperCenter, -0.7f, 2.0f},
        {TextAnchor::UpperRight, 0.6f, 2.0f},    {TextAnchor::MiddleLeft, -2.0f, 0.6f},
        {TextAnchor::MiddleRight, 0.6f, 0.6f},   {TextAnchor::LowerLeft, -2.0f, -0.8f},
        {TextAnchor::LowerCenter, -0.7f, -0.8f}, {TextAnchor::LowerRight, 0.6f, -0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        TextSettings s = Settings("AB");
        s.boundary = {4, 4};
        s.textAnchor = c.anchor;
        Text* text = Make(s);
        // Box edges at +-2; the block is 1.4 wide and 1.2 high, its top the ascent above the baseline.
        EXPECT_NEAR(Vertex(text, 0).x, c.left, 1e-5);
        EXPECT_NEAR(Vertex(text, 0).y, c.top, 1e-5);
    }
    // Moving the anchor afterwards moves the block at once.
    Text* text = Make("AB");
    text->SetBoundary({4, 4});
    text->SetTextAnchor(TextAnchor::LowerRight);
    EXPECT_NEAR(Vertex(text, 5).x, 2.0f, 1e-5);        // B's right edge on the box's right edge
    EXPECT_NEAR(Vertex(text, 6).y, -2.0f + 0.4f, 1e-5);  // the baseline a descent above the bottom
}

TEST_F(TextLayout, ShrinksToFitButNeverEnlarges) {
    // "ABCD" is 0.7 + 0.8 + 0.8 + 0.7 = 3 wide: a box 1.5 wide halves it.
    TextSettings s = Settings("ABCD");
    s.boundary = {1.5f, 10};
    Text* text = Make(s);
    EXPECT_FLOAT_EQ(text->FactorSize(), 0.5f);
    for (const TextInfo& r : text->Info()) EXPECT_FLOAT_EQ(r.Size(), 0.5f);
    EXPECT_NEAR(text->TextSize().x, 1.5f, 1e-5);
    EXPECT_NEAR(text->TextSize().y, 0.6f, 1e-5);

    // Too tall: height 1.2 in a box 0.3 high gives a quarter.
    s = Settings("AB");
    s.boundary = {10, 0.3f};
    EXPECT_FLOAT_EQ(Make(s)->FactorSize(), 0.25f);

    s = Settings("AB");
    s.boundary = {100, 100};
    s.scale = 2;
    Text* big = Make(s);
    EXPECT_FLOAT_EQ(big->FactorSize(), 1);
    EXPECT_FLOAT_EQ(big->Info()[0].Size(), 2);
}

TEST_F(TextLayout, LinesAlignWithinTheBlockAndStepByLineSpacing) {
    // Line 0 "AB" ends at 1.5, line 1 "A" at 0.7: centred, line 1 moves right by 0.4, then all left by 1.5.
    const struct {
        TextAnchor anchor;
        float secondLineA;
    } cases[] = {{TextAnchor::MiddleLeft, -1.5f}, {TextAnchor::MiddleCenter, -1.1f}, {TextAnchor::MiddleRight, -0.7f}};
    for (const auto& c : cases) {
        TextSettings s = Settings("AB\nA");
        s.textAnchor = c.anchor;
        Text* text = Make(s);
        EXPECT_EQ(text->LineBreakIndices(), (std::vector<int>{1, 3}));
        ExpectVec(text->Info()[0].Position, {-1.5f, 0, 0});
        ExpectVec(text->Info()[3].Position, {c.secondLineA, -1.2f, 0});
        EXPECT_NEAR(text->TextSize().y, 2.4f, 1e-5);
    }
    {
        // Leading feeds give one line end twice; each line keeps its own right edge all the same.
        TextSettings s = Settings("\n\nAB\nA");
        s.textAnchor = TextAnchor::MiddleCenter;
        Text* text = Make(s);
        EXPECT_EQ(text->LineBreakIndices(), (std::vector<int>{0, 3, 5}));
        EXPECT_NEAR(text->Info()[2].Position.x, -1.5f, 1e-5);
        EXPECT_NEAR(text->Info()[5].Position.x, -1.1f, 1e-5);
    }
    // Line spacing 1.5 adds half an em between baselines.
    TextSettings s = Settings("A\nB");
    s.lineSpacing = 1.5f;
    Text* text = Make(s);
    EXPECT_NEAR(text->Info()[2].Position.y, -1.7f, 1e-5);
    EXPECT_NEAR(text->TextSize().y, 2.9f, 1e-5);
    text->SetLineSpacing(1);
    EXPECT_NEAR(text->Info()[2].Position.y, -1.2f, 1e-5);
}

TEST_F(TextLayout, TheHeightCountsEveryLineWhereverItsFeedFalls) {
    // Every line holds text, so L lines are 0.8 + 1.2 (L - 1) + 0.4 = 1.2 L high. The feeds fall at
    // every place of a text read some characters at a time, one or two of them.
    Text* text = Make("A");
    const std::string letters = "ABCDEFGHIJKL";
    for (std::size_t first = 1; first < letters.size(); ++first) {
        for (std::size_t second = first + 2; second <= letters.size(); ++second) {
            std::string value = letters;
            value.insert(first, "\n");
            int lines = 2;
            if (second < letters.size()) {
                value.insert(second + 1, "\n");
                lines = 3;
            }
            SCOPED_TRACE(value);
            text->SetValue(value);
            EXPECT_FLOAT_EQ(text->FactorSize(), 1);
            EXPECT_NEAR(text->TextSize().y, 1.2f * static_cast<float>(lines), 1e-5);
            EXPECT_NEAR(text->MinBottomPoint(), -1.2f * static_cast<float>(lines - 1) - 0.4f, 1e-5);
        }
    }
}

TEST_F(TextLayout, CharacterSpacingIsInGlyphPixels) {
    TextSettings s = Settings("AB");
    s.characterSpacing = 2;
    Text* text = Make(s);
    // Pen: A's advance 8 + 2 pixels. Widest line: A at the line start 0.7 without spacing, B last 0.9.
    EXPECT_NEAR(text->Info()[1].Position.x - text->Info()[0].Position.x, 1.0f, 1e-5);
    EXPECT_NEAR(text->TextSize().x, 1.6f, 1e-5);
}

TEST_F(TextLayout, ATrailingLineFeedAddsNoLineAndAnEmptyTextNoMesh) {
    Text* text = Make("AB\n");
    EXPECT_NEAR(text->TextSize().y, 1.2f, 1e-5);
    EXPECT_NEAR(text->GetTextEndPosition().y, Make("AB")->GetTextEndPosition().y, 1e-5);

    Text* empty = Make("");
    EXPECT_EQ(empty->TextSize(), Engine::Vector2(0, 0));
    EXPECT_TRUE(empty->TextMesh()->Triangles().empty());
    EXPECT_FALSE(empty->Renderer()->Enabled());
    ExpectVec(empty->GetTextEndPosition(), {0, -0.4f, 0});
}

TEST_F(TextLayout, WrapsAtSpacesAndShrinksAWordLongerThanTheBox) {
    TextSettings s = Settings("AB CD");
    s.lineBreaking = true;
    s.boundary = {1.6f, 10};
    Text* text = Make(s);
    EXPECT_EQ(text->DisplayText(), u"AB\nCD");
    EXPECT_FLOAT_EQ(text->FactorSize(), 1);
    ExpectVec(text->Info()[3].Position, {-1.5f, -1.2f, 0});  // C starts line 1
    EXPECT_FALSE(text->Info()[2].HasGlyph());                 // the new feed has the font's feed glyph: none

    // "ABCD" does not fit in 1.6 and is not split: the whole text shrinks to make the word fit.
    s.text = "ABCD EF";
    text = Make(s);
    EXPECT_EQ(text->DisplayText(), u"ABCD\nEF");
    EXPECT_NEAR(text->FactorSize(), 1.6f / 3.1f, 1e-5);

    // Two words that fit stay on one line.
    s.text = "AB C";
    s.boundary = {10, 10};
    EXPECT_EQ(Make(s)->DisplayText(), u"AB C");
}

TEST_F(TextLayout, TheBreakSearchStaysInsideTheCurrentLine) {
    // Line 0 "A B" fits; line 1 "CDEFG" does not and has no space. Breaking at line 0's space would
    // break a line that fits; nothing is broken.
    TextSettings s = Settings("A B\nCDEFG");
    s.lineBreaking = true;
    s.boundary = {2.0f, 10};
    Text* text = Make(s);
    EXPECT_EQ(text->DisplayText(), u"A B\nCDEFG");
    EXPECT_LT(text->FactorSize(), 1);
}

TEST_F(TextLayout, LineBreakingTrimsTheTextAndKeepsRecordsOnTheirCharacters) {
    TextSettings s = Settings("  <size=2>A</size>B ");
    s.lineBreaking = true;
    s.richText = true;
    Text* text = Make(s);
    EXPECT_EQ(text->DisplayText(), u"AB");
    ASSERT_EQ(text->Info().size(), 2u);
    EXPECT_FLOAT_EQ(text->Info()[0].FontSize, 2);
    EXPECT_FLOAT_EQ(text->Info()[1].FontSize, 1);

    // A layout-only rebuild keeps every record on its character and keeps the tag sizes.
    int changed = 0;
    text->ValueChanged += [&](const std::string&) { ++changed; };
    text->SetScale(1.5f);
    EXPECT_EQ(text->DisplayText(), u"AB");
    ASSERT_EQ(text->Info().size(), 2u);
    EXPECT_FLOAT_EQ(text->Info()[0].FontSize, 3);
    EXPECT_FLOAT_EQ(text->Info()[1].FontSize, 1.5f);
    text->SetBoundary({3, 3});
    text->SetCharacterSpacing(1);
    EXPECT_EQ(text->DisplayText(), u"AB");
    EXPECT_FLOAT_EQ(text->Info()[0].FontSize, 3);
    EXPECT_EQ(changed, 0);
}

TEST_F(TextLayout, SizeTagsRaiseTheirLineAndTheEndFollowsTheLastCharacter) {
    TextSettings s = Settings("A<s=2>B</s>\nC");
    s.richText = true;
    Text* text = Make(s);
    // Line 0's largest size is 2: the next baseline is 0.4 * 2 + 0.8 * 1 = 1.6 lower.
    EXPECT_NEAR(text->Info()[3].Position.y, -1.6f, 1e-5);
    // Height: top 0.8 * 2, bottom -1.6 - 0.4.
    EXPECT_NEAR(text->TextSize().y, 3.6f, 1e-5);
    const Vector3 end = text->GetTextEndPosition();
    const Vector3 cTopRight = text->Info()[3].TopRightVert();
    EXPECT_NEAR(end.x, text->TextOffset().x + text->TextSize().x / 2 + cTopRight.x, 1e-5);
}

TEST_F(TextLayout, AGlyphlessCharacterTakesNoRoom) {
    font->RemoveGlyph(U'B');
    Text* text = Make("ABA");
    EXPECT_FALSE(text->Info()[1].HasGlyph());
    for (const Vector3& v : text->TextMesh()->Vertices()) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    // A 0.7 (line start) + B nothing + A 0.7 (last).
    EXPECT_NEAR(text->TextSize().x, 1.4f, 1e-5);
}

TEST_F(TextLayout, ShrinkingWhileWrappingEnds) {
    // A very low box forces restart after restart; the passes are bounded.
    TextSettings s = Settings("AA BB CC DD EE FF GG HH II JJ KK LL MM NN OO PP QQ RR SS TT UU VV WW XX");
    s.lineBreaking = true;
    s.boundary = {2.0f, 0.05f};
    Text* text = Make(s);
    EXPECT_GT(text->FactorSize(), 0);
    EXPECT_LE(text->TextSize().y, 0.05f + 1e-4f);
}

TEST_F(TextLayout, SixteenThousandCharactersAndMoreUseThirtyTwoBitIndices) {
    // Four vertices a character: from 16,384 characters on, 16-bit indices no longer reach them.
    for (const auto& [count, format] :
         {std::pair{16383, Engine::IndexFormat::UInt16}, std::pair{16384, Engine::IndexFormat::UInt32},
          std::pair{16400, Engine::IndexFormat::UInt32}}) {
        SCOPED_TRACE(count);
        TextSettings s = Settings(std::string(static_cast<std::size_t>(count), 'A'));
        s.shadow = true;
        Text* text = Make(s);
        EXPECT_EQ(text->TextMesh()->IndexFormat(), format);
        EXPECT_EQ(text->TextMesh()->Vertices().size(), 4u * count);
        EXPECT_EQ(text->TextMesh()->Triangles().size(), 6u * count);
        ASSERT_TRUE(text->ShadowMesh());
        EXPECT_EQ(text->ShadowMesh()->IndexFormat(), format);
        EXPECT_EQ(text->ShadowMesh()->Vertices().size(), 4u * count);
        EXPECT_EQ(text->ShadowMesh()->Triangles().size(), 6u * count);
        Engine::DestroyImmediate(text->GetGameObject());
    }
}

TEST_F(TextLayout, ShrinkingAndStartingOverStopsAfterSixteenPasses) {
    // Tightly spaced short words in a low box: each pass finds the text still too tall at a slightly
    // smaller factor. This one would take 18 passes; the wrapping stops after 16 with the lines it has.
    std::string value;
    for (int w = 0; w < 50; ++w) value += std::string(static_cast<std::size_t>(1 + w % 6), 'A') + " ";
    TextSettings s = Settings(value);
    s.lineBreaking = true;
    s.lineSpacing = 0.2f;
    s.boundary = {1.5f, 0.95f};
    Text* text = Make(s);
    EXPECT_EQ(text->ShrinkPasses(), 16);
    EXPECT_GT(text->FactorSize(), 0);
    EXPECT_GT(text->LineBreakIndices().size(), 2u);
    // A text that fits at once never starts over.
    text->SetBoundary({10, 10});
    text->SetValue("AA BB");
    EXPECT_EQ(text->ShrinkPasses(), 0);
}
