/*
 * Exercises the Text component end to end over a fake font whose metrics are exact, so colours,
 * vertices and positions can be checked as plain numbers. The fixture installs a fresh TextData
 * for a test, adds an image and a preset to it, and the tests then build texts that look those
 * entries up by tag name. A typical test makes a text, changes it through a setter or by editing
 * shared data and calling Rebuild, and reads back the records, meshes and child objects. The last
 * test runs on its own with a real FreeType font, where only relations between glyph boxes can be
 * checked. Vertex indices follow one rule throughout: character i owns vertices 4i to 4i+3,
 * clockwise from the top left.
 */
#include <cmath>
#include <limits>
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/render/freetype_font.h"
#include "text_fixture.h"
#include "ui/text/testing/test_emoji_rasterizer.h"

using namespace Vorlane::UI;
using Engine::Color32;
using Engine::Vector3;
using TextTesting::ExpectVec;

namespace {
// Compares channel by channel so that a failure names the channel. The default tolerance of 0
// demands equality; pass 1 where the expected value falls between two bytes.
void ExpectColor32(Color32 actual, Color32 expected, int tolerance = 0) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}
}  // namespace

// Adds the named entries that the rich-text tags in these tests refer to: the image "coin" for q
// tags and the preset "shadowed" for p tags.
class TextComponent : public TextTesting::TextFixture {
protected:
    void SetUp() override {
        // Must run first: it installs the new TextData that the next line fetches. Entries pushed
        // before it would land in the previous instance and the tags would find nothing.
        TextFixture::SetUp();
        auto& data = TextData::Instance();
        auto texture = Engine::Texture2D::Create(50, 50);
        coin = std::make_shared<QuadData>();
        coin->Name = "coin";
        coin->Sprite = Engine::Sprite::Create(texture, {0.5f, 0.5f}, 50);
        // The list and the fixture share one object, so a test can change coin later and have the
        // next rebuild see it.
        data.Quads.push_back(coin);
        shadowed = std::make_shared<TextPreset>();
        shadowed->Name = "shadowed";
        shadowed->Color = {0, 1, 0, 1};
        shadowed->IsShadow = true;
        shadowed->Shadow = std::make_shared<ShadowData>();
        shadowed->Shadow->Color = {0, 0, 1, 1};
        // The colours and offsets of this preset differ on purpose from the component's own black
        // shadow at (0.04, -0.04) and black outline, so a test can tell which of the two was
        // applied.
        shadowed->Shadow->Offset = {0.1f, -0.2f};
        shadowed->IsOutline = true;
        shadowed->Outline = std::make_shared<OutlineData>();
        shadowed->Outline->Color = {1, 0, 1, 1};
        shadowed->Outline->Offset = 0.3f;
        // The z of 0.5 replaces the whole-text outline's depth of 0.02, which lets a test see that
        // the preset's position is used.
        shadowed->Outline->Position = {0, 0, 0.5f};
        data.Presets.push_back(shadowed);
    }
    // Settings leaves rich text as TextSettings has it, so tests that use tags go through here or
    // set richText themselves. Otherwise the tags are not sure to be parsed.
    Text* MakeRich(std::string value) {
        TextSettings s = Settings(std::move(value));
        s.richText = true;
        return Make(s);
    }
    std::shared_ptr<QuadData> coin;
    std::shared_ptr<TextPreset> shadowed;
};

namespace {
// Everything a rebuild leaves behind, for comparing two texts.
void ExpectSameText(const Text& a, const Text& b) {
    // Both texts need a font: the meshes are dereferenced further down, and a text made without a
    // font has none.
    EXPECT_EQ(a.DisplayText(), b.DisplayText());
    EXPECT_EQ(a.LineBreakIndices(), b.LineBreakIndices());
    // The cast is there because TextSize cannot be called on a const Text.
    EXPECT_EQ(const_cast<Text&>(a).TextSize(), const_cast<Text&>(b).TextSize());
    // On a mismatch this leaves the helper, so the loop never indexes past the shorter list. The
    // calling test carries on with its next value.
    ASSERT_EQ(a.Info().size(), b.Info().size());
    for (std::size_t i = 0; i < a.Info().size(); ++i) {
        const TextInfo& x = a.Info()[i];
        const TextInfo& y = b.Info()[i];
        EXPECT_EQ(x.Position, y.Position) << "record " << i;
        EXPECT_EQ(x.Size(), y.Size()) << "record " << i;
        EXPECT_EQ(x.CharacterInfo.size, y.CharacterInfo.size) << "record " << i;
        EXPECT_EQ(x.CharacterInfo.uvTopLeft, y.CharacterInfo.uvTopLeft) << "record " << i;
        // Only the presence of tag data is compared, since two texts may hold separate objects
        // with equal contents. The resulting colours are compared through the meshes.
        EXPECT_EQ(static_cast<bool>(x.ColorData()), static_cast<bool>(y.ColorData())) << "record " << i;
        EXPECT_EQ(static_cast<bool>(x.ShadowData()), static_cast<bool>(y.ShadowData())) << "record " << i;
    }
    auto sameMesh = [](const Engine::Mesh& m, const Engine::Mesh& n) {
        EXPECT_EQ(m.Vertices(), n.Vertices());
        EXPECT_EQ(m.Uv(), n.Uv());
        EXPECT_EQ(m.Colors32(), n.Colors32());
        EXPECT_EQ(m.GetTriangles(0), n.GetTriangles(0));
    };
    sameMesh(*a.TextMesh(), *b.TextMesh());
    // Asserted before the mesh is touched: once both sides agree, checking a alone is enough to
    // know that b has a shadow mesh too.
    ASSERT_EQ(a.ShadowObject() != nullptr, b.ShadowObject() != nullptr);
    if (a.ShadowObject()) sameMesh(*a.ShadowMesh(), *b.ShadowMesh());
    ASSERT_EQ(a.OutlineObjects().size(), b.OutlineObjects().size());
    // A single mesh is shown by all the outline objects, so one comparison covers them. Their
    // transforms are not compared here.
    if (!a.OutlineObjects().empty()) sameMesh(*a.OutlineMesh(), *b.OutlineMesh());
    EXPECT_EQ(a.Quads.size(), b.Quads.size());
}
}  // namespace

TEST_F(TextComponent, ARebuiltTextIsTheTextMadeAfresh) {
    // A rebuild writes over the records and mesh lists the last one left; what comes out must be
    // what a new text with the same value makes, whatever came before.
    const std::vector<std::string> values = {
        "<c=red>a long coloured text</c> with <p=shadowed>a preset</p> and <q=coin> an image",
        "AB",
        "A B\n\n C<q=coin> D",
        "<p=shadowed>ab</p>",
        "plain words that wrap around the box more than once",
        "",
        "<c=#00ff0080>x</c>y <b>z</b><s=2>w",
        "AB",
    };
    for (bool wrap : {false, true}) {
        TextSettings s = Settings("");
        s.richText = true;
        s.lineBreaking = wrap;
        // Six units is far too narrow for the long values, which run to dozens of characters at up
        // to 0.8 each. They shrink when wrap is off and break into lines when it is on, so both
        // layout paths are reused.
        s.boundary = {6, 10};
        Text* reused = Make(s);
        for (const std::string& value : values) {
            SCOPED_TRACE((wrap ? "wrapped: " : "") + value);
            // The reused text carries its state from one value to the next, so the order of the
            // list matters: long before short, and tagged before plain, is what would expose
            // leftovers.
            reused->SetValue(value);
            s.text = value;
            Text* fresh = Make(s);
            ExpectSameText(*reused, *fresh);
            // Removes the comparison text at once, so that only the reused one lives through the
            // loop.
            Engine::DestroyImmediate(fresh->GetGameObject());
        }
    }
}

TEST_F(TextComponent, ValueRebuildsOnlyOnChangeAndCleansTabsAndReturns) {
    Text* text = Make("AB");
    int raised = 0;
    std::string last;
    text->ValueChanged += [&](const std::string& v) {
        ++raised;
        last = v;
    };
    // The tab becomes four spaces and the carriage return is dropped, so "A    B\n" is what gets
    // stored. The second, identical call differs from that and rebuilds again, giving two events.
    // Passing the cleaned string afterwards matches and raises none.
    text->SetValue("A\tB\r\n");
    text->SetValue("A\tB\r\n");  // equal to the stored text only before the rebuild cleaned it
    EXPECT_EQ(text->Value(), "A    B\n");
    EXPECT_EQ(last, "A    B\n");
    EXPECT_EQ(raised, 2);
    text->SetValue("A    B\n");
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(text->DisplayText(), u"A    B\n");

    // Without a font nothing is rebuilt and nothing is raised; the old mesh stays.
    TextSettings s = Settings("AB");
    s.font = nullptr;
    Text* fontless = Make(s);
    fontless->ValueChanged += [&](const std::string&) { ++raised; };
    fontless->SetValue("CD");
    EXPECT_EQ(raised, 2);
    EXPECT_FALSE(fontless->TextMesh());
    // The value is stored even though nothing was built, so a font supplied later has the current
    // text to work on.
    EXPECT_EQ(fontless->Value(), "CD");
}

TEST_F(TextComponent, ColourIsStoredInEightBitsAndItsAlphaFadesEveryColour) {
    Text* text = MakeRich("A<c=0f0>B</c><p=shadowed>C");
    text->SetColor({1, 0, 0, 1});
    // Vertices 0, 4 and 8 are the top left corners of A, B and C: the component's red, the tag's
    // green and the preset's green.
    ExpectColor32(VertexColor(text, 0), {255, 0, 0, 255});
    ExpectColor32(VertexColor(text, 4), {0, 255, 0, 255});
    ExpectColor32(VertexColor(text, 8), {0, 255, 0, 255});

    text->SetColor({1, 0, 0, 0.5f});
    // 0.5 * 255 = 127.5 is cut to 127, so the colour reads back as 127 / 255, about 0.498, and not
    // as the 0.5 that was set.
    EXPECT_FLOAT_EQ(text->Color().a, 127 / 255.0f);
    for (int v = 0; v < 12; ++v) EXPECT_EQ(VertexColor(text, v).a, 127);
    ExpectColor32(VertexColor(text, 4), {0, 255, 0, 127});
    // The preset's shadow and outline copies fade with the text.
    for (const Color32& c : text->ShadowMesh()->Colors32()) ExpectColor32(c, {0, 0, 255, 127});
    for (const Color32& c : text->OutlineMesh()->Colors32()) ExpectColor32(c, {255, 0, 255, 127});

    // Writing back what was read changes nothing.
    const auto version = text->TextMesh()->Version();
    // 127 / 255 converts back to 127, so the stored bytes are equal and the mesh is left alone.
    // Comparing floats with the original input would miss this.
    text->SetColor(text->Color());
    EXPECT_EQ(text->TextMesh()->Version(), version);
}

TEST_F(TextComponent, GradientsColourByPositionAndFadeWithTheText) {
    auto gradient = std::make_shared<GradientData>();
    // Black at 0 to white at 1 with full alpha, so a channel is simply 255 * t and the expected
    // bytes can be worked out by hand.
    gradient->Gradient = Engine::Gradient({{{0, 0, 0, 1}, 0}, {{1, 1, 1, 1}, 1}}, {{1, 0}, {1, 1}});
    gradient->Direction = GradientData::GradientDirection::Vertical;
    TextSettings s = Settings("AB");
    s.isGradientColor = true;
    s.gradientData = gradient;
    s.color = {255, 255, 255, 51};
    Text* text = Make(s);
    // Baseline y 0, size 1: bottom at t = 0, top at t = 0.1; alpha 51 of 255.
    ExpectColor32(VertexColor(text, 0), {25, 25, 25, 51}, 1);
    // Vertices 0 and 1 are the top edge, 2 and 3 the bottom. The position is taken from the
    // record's baseline and size, not from the mesh, where the top is at 0.6: (0 + 1) / 10 = 0.1,
    // and 0.1 * 255 = 25.5, hence the tolerance of 1.
    ExpectColor32(VertexColor(text, 1), {25, 25, 25, 51}, 1);
    ExpectColor32(VertexColor(text, 2), {0, 0, 0, 51});
    ExpectColor32(VertexColor(text, 3), {0, 0, 0, 51});

    // Horizontal: one colour per character, from its top-left x in the mesh (A -0.7, B 0.1).
    gradient->Direction = GradientData::GradientDirection::Horizontal;
    // The pointer is the one the text already has; only the object behind it changed. Setting it
    // again must still recolour, so the setter cannot skip equal pointers.
    text->SetGradientData(gradient);
    // A: -0.7 / 10 = -0.07 wraps round to 0.93, and 0.93 * 255 is about 237. B: 0.1 / 10 = 0.01
    // gives about 2.
    for (int v = 0; v < 4; ++v) ExpectColor32(VertexColor(text, v), {237, 237, 237, 51}, 1);
    for (int v = 4; v < 8; ++v) ExpectColor32(VertexColor(text, v), {2, 2, 2, 51}, 1);
}

TEST_F(TextComponent, AnAnimatedGradientRecoloursEveryFrame) {
    auto gradient = std::make_shared<GradientData>();
    gradient->Name = "pulse";
    gradient->Gradient = Engine::Gradient({{{0, 0, 0, 1}, 0}, {{1, 1, 1, 1}, 1}}, {{1, 0}, {1, 1}});
    gradient->Animated = true;
    gradient->AnimationSpeed = 0.25f;
    // The c tag finds a gradient by name in this list, so it has to be registered before the text
    // is made.
    TextData::Instance().Gradients.push_back(gradient);
    Text* text = MakeRich("<c=pulse>A");
    world.RunFrames(2);
    const Color32 before = VertexColor(text, 0);
    world.RunFrames(6);
    // The gradient is grey throughout, so the red channel alone shows the movement. No exact value
    // is expected, only that six more frames changed it.
    EXPECT_NE(VertexColor(text, 0).r, before.r);
}

TEST_F(TextComponent, PresetShadowsCoverTheirCharactersAndTheWholeTextShadowTheRest) {
    Text* text = MakeRich("A<p=shadowed>B");
    ASSERT_TRUE(text->ShadowObject());
    // Only B has a shadow: four vertices, B's moved by the preset's offset.
    const auto& verts = text->ShadowMesh()->Vertices();
    ASSERT_EQ(verts.size(), 4u);
    ExpectVec(verts[0], Vertex(text, 4) + Vector3(0.1f, -0.2f, 0));
    // The depth sits on the object and not in the vertices. Positive z lies behind the text;
    // inline images use a negative one to lie in front.
    ExpectVec(text->ShadowObject()->SceneObject()->GetTransform()->LocalPosition(), {0, 0, 0.01f});

    text->Shadow = true;
    // Shadow is a plain field, so assigning it changes nothing until a rebuild. Further down
    // SetValue brings the rebuild itself, because the value differs.
    text->Rebuild();
    ASSERT_EQ(text->ShadowMesh()->Vertices().size(), 8u);
    ExpectVec(text->ShadowMesh()->Vertices()[0], Vertex(text, 0) + Vector3(0.04f, -0.04f, 0));
    // With both in force, the preset's offset and colour win for B, while A takes the component's.
    ExpectVec(text->ShadowMesh()->Vertices()[4], Vertex(text, 4) + Vector3(0.1f, -0.2f, 0));
    ExpectColor32(text->ShadowMesh()->Colors32()[0], {0, 0, 0, 255});
    ExpectColor32(text->ShadowMesh()->Colors32()[4], {0, 0, 255, 255});

    // Without the tag and the switch, the copy goes.
    text->Shadow = false;
    text->SetValue("AB");
    EXPECT_FALSE(text->ShadowObject());
    // The preset had also brought outline objects, so a count of zero shows that both kinds of
    // copy were removed.
    EXPECT_EQ(text->GetTransform()->ChildCount(), 0);
}

TEST_F(TextComponent, OutlinesAreEightCopiesAndTheWholeTextOutlineWins) {
    TextSettings s = Settings("AB");
    s.outline = true;
    s.richText = true;
    Text* text = Make(s);
    ASSERT_EQ(text->OutlineObjects().size(), 8u);
    const float e = 0.025f, d = e / 1.5f;
    // Starts at the left and goes clockwise. The diagonal copies move by 0.025 / 1.5, about
    // 0.0167, on both axes, which keeps them near the distance of the straight ones.
    const Vector3 expected[8] = {{-e, 0, 0}, {-d, d, 0}, {0, e, 0}, {d, d, 0}, {e, 0, 0}, {d, -d, 0}, {0, -e, 0}, {-d, -d, 0}};
    for (int k = 0; k < 8; ++k)
        ExpectVec(text->OutlineObjects()[k]->SceneObject()->GetTransform()->LocalPosition(),
                  expected[k] + Vector3(0, 0, 0.02f));
    for (const Color32& c : text->OutlineMesh()->Colors32()) ExpectColor32(c, {0, 0, 0, 255});

    // A preset outline under the whole-text outline takes the component's colour.
    text->SetValue("A<p=shadowed>B");
    for (const Color32& c : text->OutlineMesh()->Colors32()) ExpectColor32(c, {0, 0, 0, 255});

    // Preset outline only: its colour, and its offset and position for all eight copies.
    text->Outline = false;
    text->Rebuild();
    // Four vertices, not 32: the mesh holds B once, and the eight objects draw it at different
    // positions.
    ASSERT_EQ(text->OutlineMesh()->Vertices().size(), 4u);
    for (const Color32& c : text->OutlineMesh()->Colors32()) ExpectColor32(c, {255, 0, 255, 255});
    // Index 4 is the copy to the right, so it shows the preset's offset of 0.3 in x and its z of
    // 0.5.
    ExpectVec(text->OutlineObjects()[4]->SceneObject()->GetTransform()->LocalPosition(), {0.3f, 0, 0.5f});

    text->SetValue("AB");
    EXPECT_TRUE(text->OutlineObjects().empty());
    EXPECT_FALSE(text->ShadowObject());
    EXPECT_EQ(text->GetTransform()->ChildCount(), 0);
}

TEST_F(TextComponent, InlineImagesFillTheirEmAndAreWhiteUnlessColoured) {
    Text* text = MakeRich("A<q=coin>");
    text->SetColor({1, 0, 0, 0.5f});
    ASSERT_EQ(text->Quads.size(), 1u);
    Quad& quad = *text->Quads[0];
    EXPECT_EQ(quad.SceneObject()->Name(), "coin");
    // The image is 1 em wide: the line is A 0.8 + 1 = 1.8, and the image centres on the middle of the line.
    const TextInfo& record = text->Info()[1];
    EXPECT_NEAR(record.Position.y, (0.6f - 0.4f) - 0.5f, 1e-5);
    for (const Color32& c : quad.SceneObject()->GetComponent<Engine::MeshFilter>()->SharedMesh()->Colors32())
        ExpectColor32(c, {255, 255, 255, 127});
    // Its lower left corner lands on the pen, in front of the text.
    const Vector3 local = quad.SceneObject()->GetTransform()->LocalPosition();
    EXPECT_NEAR(local.z, -0.1f, 1e-6);
    // A's box starts 0.1 right of its pen, so taking 0.1 off its left edge gives the pen, and A's
    // advance of 0.8 leads to the image. Vertex 3 is the lower left corner.
    EXPECT_NEAR(local.x + quad.Vertices()[3].x, Vertex(text, 0).x - 0.1f + 0.8f, 1e-5);
    // One material per texture, shared.
    auto material = quad.MeshRenderer()->SharedMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->MainTexture(), coin->Sprite->GetTexture());
    EXPECT_EQ(material->ShaderName(), "Vorlane/Unlit");
    EXPECT_EQ(MakeRich("<q=coin>")->Quads[0]->MeshRenderer()->SharedMaterial(), material);

    coin->IsColored = true;
    // Changing the shared image data does not notify the text. After the rebuild the image is
    // fetched from Quads again, so the check does not rely on the earlier reference.
    text->Rebuild();
    for (const Color32& c : text->Quads[0]->SceneObject()->GetComponent<Engine::MeshFilter>()->SharedMesh()->Colors32())
        ExpectColor32(c, {255, 0, 0, 127});

    text->SetValue("A");
    EXPECT_TRUE(text->Quads.empty());
}

TEST_F(TextComponent, EmojiAreRenderedOnceAndDrawnAsImages) {
    auto rasterizer = std::make_shared<Testing::TestEmojiRasterizer>();
    // The rasterizer is set globally and has to be in place before Make, which builds the text
    // straight away.
    EmojiRasterizer::SetCurrent(rasterizer);
    TextSettings s = Settings("");
    s.allowEmoji = true;
    s.quality = 10;
    const std::string thumbs = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // thumbs up, skin tone
    s.text = "A" + thumbs + "b";
    Text* first = Make(s);
    s.text = thumbs;
    Text* second = Make(s);
    EXPECT_EQ(first->CountEmojis(), 1);
    EXPECT_FALSE(first->OnlyOneEmoji());
    EXPECT_TRUE(second->OnlyOneEmoji());
    // Two code points, eight bytes in UTF-8, collapse into one placeholder character, so the emoji
    // has a single record like a letter.
    EXPECT_EQ(first->DisplayText(), u"A`b");
    ASSERT_EQ(first->Quads.size(), 1u);
    ASSERT_EQ(second->Quads.size(), 1u);
    // The second text draws the same emoji at the same quality, so it takes the texture already
    // made.
    EXPECT_EQ(rasterizer->CallCount(), 1);
    auto texture = first->Quads[0]->MeshRenderer()->SharedMaterial()->MainTexture();
    EXPECT_EQ(texture, second->Quads[0]->MeshRenderer()->SharedMaterial()->MainTexture());
    EXPECT_EQ(texture->Width(), 10);
    // The placeholder draws no glyph of its own.
    EXPECT_EQ(first->TextMesh()->Triangles().size(), 12u);
}

TEST_F(TextComponent, VisibleSwitchesEveryPartAndSortingReachesThem) {
    TextSettings s = Settings("A<q=coin>B");
    s.richText = true;
    s.shadow = true;
    s.outline = true;
    Text* text = Make(s);
    text->SetVisible(false);
    EXPECT_FALSE(text->Renderer()->Enabled());
    EXPECT_FALSE(text->Quads[0]->MeshRenderer()->Enabled());
    EXPECT_FALSE(text->ShadowObject()->MeshRenderer()->Enabled());
    for (const auto& o : text->OutlineObjects()) EXPECT_FALSE(o->MeshRenderer()->Enabled());
    // A rebuild while hidden keeps everything off.
    text->SetValue("A<q=coin><q=coin>B");
    EXPECT_FALSE(text->Renderer()->Enabled());
    // The second image did not exist when the text was hidden, so the rebuild has to pass the
    // hidden state on to new parts.
    EXPECT_FALSE(text->Quads[1]->MeshRenderer()->Enabled());
    text->SetVisible(true);
    EXPECT_TRUE(text->Quads[1]->MeshRenderer()->Enabled());

    text->SetSortingOrder(7);
    text->SetSortingLayerName("UI");
    EXPECT_EQ(text->Renderer()->SortingOrder(), 7);
    EXPECT_EQ(text->Quads[0]->MeshRenderer()->SortingOrder(), 7);
    EXPECT_EQ(text->OutlineObjects()[3]->MeshRenderer()->SortingLayerName(), "UI");
    text->SetSortingLayerName("");
    EXPECT_EQ(text->ShadowObject()->MeshRenderer()->SortingLayerName(), "UI");
}

TEST_F(TextComponent, FontAndMaterialComeOnlyFromTheAsset) {
    auto other = Engine::FakeFont::Create(20, 24, 16);
    auto material = Engine::Material::Create("Engine/Text");
    Text* text = Make("AB");
    text->SetFont(other);  // not in the asset
    EXPECT_EQ(text->Font(), font);
    TextData::Instance().Fonts.push_back(other);
    text->SetFont(other);  // in the asset, but without a material: taken, nothing more
    EXPECT_EQ(text->Font(), other);
    // A material belongs to a font through this pairing. Setting the font then brings its material
    // along, and SetMaterial accepts no material outside the pairing.
    TextData::Instance().Materials.push_back(std::make_shared<MaterialData>(font, material));
    text->SetFont(font);
    EXPECT_EQ(text->Material(), material);
    EXPECT_EQ(text->Renderer()->SharedMaterial(), material);
    text->SetMaterial(Engine::Material::Create("Engine/Text"));  // not the font's
    EXPECT_EQ(text->Material(), material);
    EXPECT_EQ(Text::AvailableFonts().size(), 2u);
}

TEST_F(TextComponent, InitTakesTheFirstFontOrLogs) {
    TextSettings s = Settings("AB");
    s.font = nullptr;
    Text* text = Make(s);
    // Making the text without a font built nothing; Init takes the first font in TextData and does
    // the build.
    text->Init();
    EXPECT_EQ(text->Font(), font);
    EXPECT_EQ(text->DisplayText(), u"AB");

    TextData::SetInstance(std::make_shared<TextData>());
    Text* lonely = Make(s);
    lonely->Init();
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "Font not found! Create new font."));
}

TEST_F(TextComponent, AnAtlasRebuildRefreshesTheGlyphs) {
    // Room for three glyphs: A and B fit, but three more do not.
    font->SetCapacity(3);
    Text* text = Make("AB");
    const int rebuilds = font->RebuildCount();
    // Another request overflows the atlas: the font rebuilds it without A and B and tells every text,
    // which asks for its glyphs again and reads their new places.
    font->RequestCharacters(U"XYZ", 10);
    // Not an exact count: when the text asks for A and B again, that request can overflow the
    // small atlas once more.
    EXPECT_GT(font->RebuildCount(), rebuilds);
    Engine::GlyphInfo a;
    // The 10 is the quality that Settings gives the text. Glyphs are requested by size, so another
    // number would not ask for the glyph the text uses.
    ASSERT_TRUE(font->GetCharacterInfo(U'A', a, 10));
    EXPECT_EQ(text->TextMesh()->Uv()[0], a.uvTopLeft);
    EXPECT_EQ(text->Info()[0].CharacterInfo.uvTopLeft, a.uvTopLeft);
}

TEST_F(TextComponent, NonFiniteLayoutValuesAndSizesAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto finiteMesh = [](const Text* text) {
        for (const Engine::Vector3& v : text->TextMesh()->Vertices())
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
        // An empty mesh counts as a failure; otherwise a text that lost its glyphs would pass with
        // nothing to check.
        return !text->TextMesh()->Vertices().empty();
    };
    Text* text = MakeRich("AB");
    text->SetScale(4);
    text->SetBoundary({8, 8});
    text->SetLineSpacing(1.5f);
    text->SetCharacterSpacing(1);
    for (float bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        text->SetScale(bad);
        text->SetLineSpacing(bad);
        text->SetCharacterSpacing(bad);
        text->SetBoundary({bad, 1});
        // A boundary is refused as a whole: the finite 1 beside the bad value must not be taken
        // over either, so (8, 8) stays.
        text->SetBoundary({1, bad});
        EXPECT_EQ(text->Scale(), 4);
        EXPECT_EQ(text->LineSpacing(), 1.5f);
        EXPECT_EQ(text->CharacterSpacing(), 1);
        EXPECT_EQ(text->Boundary(), Engine::Vector2(8, 8));
        EXPECT_TRUE(finiteMesh(text));
    }
    // A size tag or a preset scale whose size overflows leaves the size as it was.
    auto huge = std::make_shared<TextPreset>();
    huge->Name = "huge";
    huge->Scale = 3e38f;
    TextData::Instance().Presets.push_back(huge);
    // The text's scale of 4 multiplies these: 4 * 1e38 = 4e38 is already past the largest float,
    // about 3.4e38, and the negative size and the preset overflow likewise. B then keeps the size
    // of A.
    for (const char* value : {"A<size=1e38>B", "A<s=-3e38>B", "A<p=huge>B"}) {
        SCOPED_TRACE(value);
        text->SetValue(value);
        ASSERT_EQ(text->Info().size(), 2u);
        EXPECT_EQ(text->Info()[1].FontSize, text->Info()[0].FontSize);
        EXPECT_TRUE(finiteMesh(text));
    }
    // A size that is huge but finite is kept, and the text shrinks to nothing without NaN.
    text->SetValue("AAAA<size=5e37>BBBB");
    // 4 * 5e37 = 2e38 still fits in a float. Four such letters side by side come to more than
    // 6e38, which does not, so the width can overflow even though the size is finite.
    EXPECT_FLOAT_EQ(text->Info()[4].FontSize, 2e38f);
    EXPECT_TRUE(finiteMesh(text));
}

TEST_F(TextComponent, ALookupThatMakesTheFontRebuildItsAtlasReadsEveryGlyphAgain) {
    // The atlas is full of other glyphs: asking for A and B rebuilds it, which moves every glyph while
    // the lookup runs. The lookup then reads all of them again.
    font->SetCapacity(4);
    // Fills all four places, so the request for A and B in Make cannot be met without a rebuild.
    font->RequestCharacters(U"WXYZ", 10);
    const int rebuilds = font->RebuildCount();
    Text* text = Make("AB");
    EXPECT_GT(font->RebuildCount(), rebuilds);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Engine::GlyphInfo glyph;
        ASSERT_TRUE(font->GetCharacterInfo(i == 0 ? U'A' : U'B', glyph, 10));
        EXPECT_TRUE(text->Info()[i].HasGlyph());
        EXPECT_EQ(text->Info()[i].CharacterInfo.uvTopLeft, glyph.uvTopLeft);
        EXPECT_EQ(text->TextMesh()->Uv()[4 * i], glyph.uvTopLeft);
    }
    // Both letters are drawn: neither lost its glyph when the atlas changed during the lookup.
    EXPECT_EQ(text->TextMesh()->Triangles().size(), 12u);
}

TEST(TextDejaVu, AParagraphLaysOutWithoutOverlap) {
    // No fixture here, so the test sets up its own world and TextData. The world is declared first
    // and is therefore destroyed last.
    Engine::Testing::TestWorld world;
    auto font = Engine::FreeTypeFont::Load(Engine::FreeTypeFont::DejaVuSans(), 32);
    ASSERT_TRUE(font) << "DejaVu fonts are not installed";
    auto data = std::make_shared<TextData>();
    data->Fonts.push_back(font);
    TextData::SetInstance(data);
    TextSettings s;
    s.font = font;
    s.quality = 32;
    s.lineBreaking = true;
    s.boundary = {6, 6};
    s.text = "The quick brown fox jumps over the lazy dog while the cook flips pancakes for every waiting guest.";
    Text* text = Engine::GameObject::Create("Paragraph")->AddComponent<Text>(s);
    // At least three lines, so the comparison between neighbouring lines really takes place.
    ASSERT_GT(text->LineBreakIndices().size(), 2u);
    const auto& verts = text->TextMesh()->Vertices();
    const std::u16string& shown = text->DisplayText();
    // Within a line the pens advance and neighbouring glyph boxes meet at most by a bearing's overlap
    // (an "r" before a "y"); lines do not overlap each other; everything stays in the box.
    float previousLineBottom = std::numeric_limits<float>::infinity();
    std::size_t lineStart = 0;
    // A break index is the last character of its line, inclusive, which is why the inner loop uses
    // <= and the next line starts one further on.
    for (int breakIndex : text->LineBreakIndices()) {
        float right = -std::numeric_limits<float>::infinity();
        float top = -std::numeric_limits<float>::infinity();
        float bottom = std::numeric_limits<float>::infinity();
        for (std::size_t i = lineStart; i <= static_cast<std::size_t>(breakIndex); ++i) {
            // Blanks have no box worth comparing, but they still own four vertices, so 4 * i stays
            // right for the characters after them.
            if (shown[i] == u' ' || shown[i] == u'\n') continue;
            const Vector3 tl = verts[4 * i], br = verts[4 * i + 2];
            // The allowance is a tenth of the size after shrinking, so it scales with the text.
            // The first glyph of a line always passes, because right starts at minus infinity.
            EXPECT_GE(tl.x, right - 0.1f * text->Info()[i].Size()) << "character " << i;
            if (i > lineStart) {
                EXPECT_GT(text->Info()[i].Position.x, text->Info()[i - 1].Position.x);
            }
            right = br.x;
            top = std::max(top, tl.y);
            bottom = std::min(bottom, br.y);
            // The box is 6 wide and centred on 0, so its edges are at -3 and 3.
            EXPECT_GE(tl.x, -3.0f - 1e-4f);
            EXPECT_LE(br.x, 3.0f + 1e-4f);
        }
        // Uses the real glyph boxes, descenders included, and not the nominal line height. The
        // first line is compared with infinity and passes.
        EXPECT_LE(top, previousLineBottom + 1e-4f);
        previousLineBottom = bottom;
        lineStart = static_cast<std::size_t>(breakIndex) + 1;
        while (lineStart < shown.size() && shown[lineStart] == u'\n') ++lineStart;
    }
    EXPECT_LE(text->TextSize().y, 6.0f + 1e-4f);
}
