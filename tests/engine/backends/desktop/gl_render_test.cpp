// What the OpenGL backend draws, read back from the screen and from render textures.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/backends/desktop/gl_fixture.h"
#include "engine/backends/desktop/gl_scene.h"
#include "engine/render/canvas.h"
#include "engine/render/canvas_widgets.h"
#include "engine/render/freetype_font.h"
#include "engine/render/graphics.h"
#include "engine/render/label.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_mask.h"

namespace {

using namespace Engine;
using namespace Engine::Testing;
using GLRenderTest = Engine::Testing::GLWindowTest;

::testing::AssertionResult Near(Color32 actual, Color32 expected, int tolerance = 1) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a))
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
               << int(actual.a) << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
               << int(expected.b) << ", " << int(expected.a) << ")";
    return ::testing::AssertionSuccess();
}

const Color32 Background(20, 40, 80);
const Color32 Red(255, 0, 0), Green(0, 255, 0), Blue(0, 0, 255), White(255, 255, 255), Black(0, 0, 0);

TEST_F(GLRenderTest, AKnownSceneHasItsColoursWherePartsStand) {
    MakeCamera(Background.ToColor());
    auto sprite = Sprite::Create(SolidTexture(100, 100, White));
    MakeSprite("Sprite", sprite, Vector3(-1.5f, 3, 0), Color(1, 0.5f, 0, 1));
    MakeMesh("Mesh", QuadMesh(1.0f, {Green, Green, Green, Green}), Vector3(1.5f, -2, 0));
    world.RunFrame();

    EXPECT_TRUE(Near(Pixel(20, 20), Background));
    EXPECT_TRUE(Near(Pixel(270, 585), Background));
    Vector2Int spriteAt = PixelOf(-1.5f, 3), meshAt = PixelOf(1.5f, -2);
    EXPECT_TRUE(Near(Pixel(spriteAt.x, spriteAt.y), Color32(255, 127, 0)));
    EXPECT_TRUE(Near(Pixel(meshAt.x, meshAt.y), Green));
    // The sprite is one unit (100 pixels) wide: 45 pixels from its centre is inside, 55 outside.
    EXPECT_TRUE(Near(Pixel(spriteAt.x + 45, spriteAt.y), Color32(255, 127, 0)));
    EXPECT_TRUE(Near(Pixel(spriteAt.x + 55, spriteAt.y), Background));
    EXPECT_EQ(backend->LastFrameDrawCalls(), 2);
}

TEST_F(GLRenderTest, AFrameWithoutACameraIsBlackAndCamerasDrawByDepthIntoTheirViewports) {
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(270, 585), Color32(0, 0, 0, 255)));

    Camera* low = MakeCamera(Red.ToColor(), 0);
    Camera* high = MakeCamera(Blue.ToColor(), 1);
    high->SetViewport(Rect(0.5f, 0, 0.5f, 1));
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(100, 585), Red));
    EXPECT_TRUE(Near(Pixel(400, 585), Blue));

    // Drawn first now, the half-screen camera is covered by the whole-screen one.
    high->SetDepth(-1);
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(400, 585), Red));

    // What no camera covers is black, not what an earlier frame left there.
    low->GetGameObject()->SetActive(false);
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(100, 585), Color32(0, 0, 0, 255)));
    EXPECT_TRUE(Near(Pixel(400, 585), Blue));
}

TEST_F(GLRenderTest, MeshesDrawVertexColoursAndTexturesAndHideTheirBackFaces) {
    MakeCamera(Background.ToColor());
    // Corners: top left red, top right green, bottom right blue, bottom left white.
    MakeMesh("Corners", QuadMesh(2.0f, {Red, Green, Blue, White}), Vector3(0, 2, 0));

    auto checker = Texture2D::Create(2, 2);
    checker->SetFilterMode(FilterMode::Point);
    checker->SetPixel32(0, 0, Red);    // bottom left
    checker->SetPixel32(1, 0, Green);  // bottom right
    checker->SetPixel32(0, 1, Blue);   // top left
    checker->SetPixel32(1, 1, White);  // top right
    checker->Apply();
    auto textured = Material::Create(ShaderName::UnlitTexture);
    textured->SetMainTexture(checker);
    MakeMesh("Textured", QuadMesh(2.0f, {Black, Black, Black, Black}), Vector3(0, -2, 0), textured);

    // The same square wound the other way faces away from the camera.
    auto back = QuadMesh(1.0f, {Red, Red, Red, Red});
    back->SetTriangles({0, 2, 1, 0, 3, 2});
    MakeMesh("Back", back, Vector3(2, 4.5f, 0));
    // Blended, it shows from both sides (mirrored text, for one).
    auto blended = Material::Create(ShaderName::VertexColor);
    blended->SetRenderQueue(3000);
    auto backBlue = QuadMesh(1.0f, {Blue, Blue, Blue, Blue});
    backBlue->SetTriangles({0, 2, 1, 0, 3, 2});
    MakeMesh("BackBlended", backBlue, Vector3(-2, 4.5f, 0), blended);
    world.RunFrame();

    Vector2Int c = PixelOf(0, 2);
    EXPECT_TRUE(Near(Pixel(c.x - 97, c.y + 97), Red, 12));
    EXPECT_TRUE(Near(Pixel(c.x + 97, c.y + 97), Green, 12));
    EXPECT_TRUE(Near(Pixel(c.x + 97, c.y - 97), Blue, 12));
    EXPECT_TRUE(Near(Pixel(c.x - 97, c.y - 97), White, 12));

    // Unlit texture ignores the black vertex colours.
    Vector2Int t = PixelOf(0, -2);
    EXPECT_TRUE(Near(Pixel(t.x - 50, t.y - 50), Red));
    EXPECT_TRUE(Near(Pixel(t.x + 50, t.y - 50), Green));
    EXPECT_TRUE(Near(Pixel(t.x - 50, t.y + 50), Blue));
    EXPECT_TRUE(Near(Pixel(t.x + 50, t.y + 50), White));

    Vector2Int b = PixelOf(2, 4.5f), bb = PixelOf(-2, 4.5f);
    EXPECT_TRUE(Near(Pixel(b.x, b.y), Background));
    EXPECT_TRUE(Near(Pixel(bb.x, bb.y), Blue));

    // Texture offset moves the image: half a texture along u swaps the columns.
    textured->SetMainTextureOffset(Vector2(0.5f, 0));
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(t.x - 50, t.y - 50), Green));
    EXPECT_TRUE(Near(Pixel(t.x + 50, t.y - 50), Red));
}

TEST_F(GLRenderTest, TheLitShaderShadesByTheKeyLight) {
    MakeCamera(Background.ToColor());
    auto lit = Material::Create("Engine/Lit");
    lit->SetColor(Color(1, 1, 1, 1));
    auto quad = [&](const char* name, Vector3 at, float tilt) {
        MeshRenderer* r = MakeMesh(name, QuadMesh(1.0f, {White, White, White, White}), at, lit);
        r->GetTransform()->SetEulerAngles(Vector3(tilt, 0, 0));
        return PixelOf(at.x, at.y);
    };
    Vector2Int facing = quad("Facing", Vector3(0, 3, 0), 0);
    Vector2Int up = quad("Up", Vector3(-1.2f, 0, 0), 40);
    Vector2Int down = quad("Down", Vector3(1.2f, 0, 0), -40);
    auto flat = QuadMesh(1.0f, {White, White, White, White});
    flat->SetNormals({});
    MakeMesh("NoNormals", flat, Vector3(0, -3, 0), lit);
    world.RunFrame();

    // Light along (0.35, -0.6, 0.7); ambient 0.35. Facing the camera the normal is (0, 0, -1):
    // 0.35 + 0.65 * 0.7098 of full white.
    EXPECT_TRUE(Near(Pixel(facing.x, facing.y), Color32(207, 207, 207), 2));
    // Tilted 40 degrees about x one way or the other: towards the light (0.9349) and away (0.1526).
    int a = Pixel(up.x, up.y).r, b = Pixel(down.x, down.y).r;
    EXPECT_NEAR(std::max(a, b), 244, 2);
    EXPECT_NEAR(std::min(a, b), 115, 2);
    // Without normals there is nothing to shade.
    Vector2Int n = PixelOf(0, -3);
    EXPECT_TRUE(Near(Pixel(n.x, n.y), White));
}

TEST_F(GLRenderTest, SlicedSpritesKeepTheirBorderAndTiledSpritesRepeat) {
    MakeCamera(Background.ToColor());
    // 30 by 30 pixels: a red frame 10 pixels wide around a blue centre.
    auto framed = Texture2D::Create(30, 30);
    framed->SetFilterMode(FilterMode::Point);
    framed->Fill(Red);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) framed->SetPixel32(x, y, Blue);
    framed->Apply();
    auto sliced =
        MakeSprite("Sliced", Sprite::Create(framed, Rect(0, 0, 30, 30), {0.5f, 0.5f}, 100, {10, 10, 10, 10}),
                   Vector3(0, 3, 0));
    sliced->SetDrawMode(SpriteDrawMode::Sliced);
    sliced->SetSize(Vector2(2, 1));

    // 20 pixels: green left half, yellow right half, repeated across one unit.
    auto stripes = Texture2D::Create(20, 20);
    stripes->SetFilterMode(FilterMode::Point);
    stripes->Fill(Green);
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x) stripes->SetPixel32(x, y, Color32(255, 255, 0));
    stripes->Apply();
    auto tiled = MakeSprite("Tiled", Sprite::Create(stripes, {0.5f, 0.5f}, 100), Vector3(0, -3, 0));
    tiled->SetDrawMode(SpriteDrawMode::Tiled);
    tiled->SetSize(Vector2(1, 0.2f));
    world.RunFrame();

    Vector2Int s = PixelOf(0, 3);  // 200 by 100 pixels around this point
    EXPECT_TRUE(Near(Pixel(s.x, s.y), Blue));
    EXPECT_TRUE(Near(Pixel(s.x - 95, s.y), Red));   // inside the 10-pixel border
    EXPECT_TRUE(Near(Pixel(s.x - 85, s.y), Blue));  // stretched, this would still be border
    EXPECT_TRUE(Near(Pixel(s.x, s.y + 45), Red));
    EXPECT_TRUE(Near(Pixel(s.x, s.y + 35), Blue));

    Vector2Int t = PixelOf(-0.5f, -3);  // the tiled sprite's left edge
    for (int tile = 0; tile < 5; ++tile) {
        EXPECT_TRUE(Near(Pixel(t.x + tile * 20 + 5, t.y), Green)) << "tile " << tile;
        EXPECT_TRUE(Near(Pixel(t.x + tile * 20 + 15, t.y), Color32(255, 255, 0))) << "tile " << tile;
    }
}

TEST_F(GLRenderTest, TransparentSpritesBlendInSortingOrder) {
    MakeCamera(Blue.ToColor());
    auto square = Sprite::Create(SolidTexture(100, 100, White));
    auto* under = MakeSprite("Under", square, Vector3(0, 0, 0), Color(1, 0, 0, 1));
    auto* over = MakeSprite("Over", square, Vector3(0.5f, 0, 0), Color(0, 1, 0, 0.5f));
    under->SetSortingOrder(0);
    over->SetSortingOrder(1);
    world.RunFrame();
    Vector2Int overlap = PixelOf(0.25f, 0), overOnly = PixelOf(0.75f, 0);
    EXPECT_TRUE(Near(Pixel(overlap.x, overlap.y), Color32(128, 128, 0), 2));
    EXPECT_TRUE(Near(Pixel(overOnly.x, overOnly.y), Color32(0, 128, 128), 2));

    // A higher order draws later, whatever the order of creation.
    under->SetSortingOrder(2);
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(overlap.x, overlap.y), Red));
}

TEST_F(GLRenderTest, RenderTexturesReadBackAndCanBeDrawnFrom) {
    auto target = RenderTexture::Create(64, 32);
    Camera* offscreen = MakeCamera(Green.ToColor(), -1, 0.16f);
    offscreen->SetTargetTexture(target);
    // Only the off-screen camera sees layer 8.
    offscreen->SetCullingMask(1u << 8);
    auto* dot = MakeSprite("Dot", Sprite::Create(SolidTexture(10, 10, Red)), Vector3(0, 0, 0));
    dot->GetGameObject()->SetLayer(8);

    Camera* main = MakeCamera(Background.ToColor(), 0);
    main->SetCullingMask(~(1u << 8));
    auto shows = Material::Create(ShaderName::UnlitTexture);
    shows->SetMainTexture(target);
    MakeMesh("Screen", QuadMesh(2.0f, {White, White, White, White}), Vector3(0, 0, 0), shows);
    world.RunFrame();

    Texture2D copy(64, 32);
    RenderTexture::SetActive(target.get());
    copy.ReadPixels(Rect(0, 0, 64, 32), 0, 0);
    RenderTexture::SetActive(nullptr);
    EXPECT_TRUE(Near(copy.GetPixel32(2, 2), Green));
    EXPECT_TRUE(Near(copy.GetPixel32(32, 16), Red));  // 10 pixels of 0.1 units at 100 per unit
    EXPECT_TRUE(Near(copy.GetPixel32(40, 16), Green));

    // The screen shows the render texture on the quad; the dot is not on the screen itself.
    EXPECT_TRUE(Near(Pixel(270 - 80, 585 - 80), Green));
    EXPECT_TRUE(Near(Pixel(270, 585), Red));
    EXPECT_TRUE(Near(Pixel(20, 20), Background));

    // The screen reads back through the same call.
    Texture2D screen(4, 4);
    screen.ReadPixels(Rect(268, 583, 4, 4), 0, 0);
    EXPECT_TRUE(Near(screen.GetPixel32(2, 2), Red));
}

TEST_F(GLRenderTest, ChangesAreUploadedAgainAndWhatIsGoneIsDropped) {
    MakeCamera(Background.ToColor());
    auto texture = SolidTexture(8, 8, Red);
    auto* sprite = MakeSprite("Sprite", Sprite::Create(texture, {0.5f, 0.5f}, 8), Vector3(-1, 0, 0));
    auto mesh = QuadMesh(1.0f, {Green, Green, Green, Green});
    MeshRenderer* quad = MakeMesh("Mesh", mesh, Vector3(1, 0, 0));
    world.RunFrame();
    Vector2Int s = PixelOf(-1, 0), m = PixelOf(1, 0);
    EXPECT_TRUE(Near(Pixel(s.x, s.y), Red));
    EXPECT_TRUE(Near(Pixel(m.x, m.y), Green));
    EXPECT_EQ(backend->CachedMeshCount(), 1);

    // Writes show after Apply, not before.
    texture->Fill(Blue);
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(s.x, s.y), Red));
    texture->Apply();
    mesh->SetColors32({White, White, White, White});
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(s.x, s.y), Blue));
    EXPECT_TRUE(Near(Pixel(m.x, m.y), White));

    int textures = backend->CachedTextureCount();
    DestroyImmediate(quad->GetGameObject());
    DestroyImmediate(sprite->GetGameObject());
    mesh.reset();
    texture.reset();
    world.RunFrame();
    EXPECT_EQ(backend->CachedMeshCount(), 0);
    EXPECT_EQ(backend->CachedTextureCount(), textures - 1);
    EXPECT_TRUE(Near(Pixel(m.x, m.y), Background));
}

TEST_F(GLRenderTest, PropertyBlocksOverrideAndUnknownShadersFallBackWithAWarning) {
    MakeCamera(Background.ToColor());
    auto material = Material::Create(ShaderName::Unlit);
    material->SetColor(Red.ToColor());
    MeshRenderer* a =
        MakeMesh("A", QuadMesh(1.0f, {White, White, White, White}), Vector3(-1, 0, 0), material);
    MakeMesh("B", QuadMesh(1.0f, {White, White, White, White}), Vector3(1, 0, 0), material);
    MaterialPropertyBlock block;
    block.SetColor(ShaderProperty::Color(), Blue.ToColor());
    a->SetPropertyBlock(block);

    // A shader of the game's own: drawn textured and vertex-coloured, blended by its alpha.
    auto odd = Material::Create("Custom/Glow");
    odd->SetColor(Color(1, 1, 1, 0.5f));
    MakeMesh("C", QuadMesh(1.0f, {Green, Green, Green, Green}), Vector3(0, 2, 0), odd);
    world.RunFrames(2);

    Vector2Int pa = PixelOf(-1, 0), pb = PixelOf(1, 0), pc = PixelOf(0, 2);
    EXPECT_TRUE(Near(Pixel(pa.x, pa.y), Blue));
    EXPECT_TRUE(Near(Pixel(pb.x, pb.y), Red));
    EXPECT_TRUE(Near(Pixel(pc.x, pc.y), Color32(10, 148, 40), 2));
    EXPECT_EQ(world.Log().Count("no shader \"Custom/Glow\""), 1u);
}

TEST_F(GLRenderTest, RadialFillShowsItsShareOfATurnClockwiseFromTheStartAngle) {
    MakeCamera(Background.ToColor());
    // A 2 by 2 unit white square; a quarter from twelve o'clock shows the upper-right quadrant.
    auto* radial = MakeSprite("Radial", Sprite::Create(SolidTexture(200, 200, White)), Vector3(0, 0, 0));
    auto fill = Material::Create(ShaderName::RadialFill);
    radial->SetSharedMaterial(fill);
    fill->SetFloat("_StartAngle", 90.0f);
    fill->SetFloat("_Value", 0.25f);
    world.RunFrame();
    Vector2Int upperRight = PixelOf(0.5f, 0.5f), upperLeft = PixelOf(-0.5f, 0.5f),
               lowerRight = PixelOf(0.5f, -0.5f), lowerLeft = PixelOf(-0.5f, -0.5f);
    EXPECT_TRUE(Near(Pixel(upperRight.x, upperRight.y), White));
    EXPECT_TRUE(Near(Pixel(upperLeft.x, upperLeft.y), Background));
    EXPECT_TRUE(Near(Pixel(lowerRight.x, lowerRight.y), Background));

    fill->SetFloat("_Value", 0.75f);
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(lowerRight.x, lowerRight.y), White));
    EXPECT_TRUE(Near(Pixel(lowerLeft.x, lowerLeft.y), White));
    EXPECT_TRUE(Near(Pixel(upperLeft.x, upperLeft.y), Background));

    fill->SetFloat("_Value", 0.0f);
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(upperRight.x, upperRight.y), Background));
    fill->SetFloat("_Value", 1.0f);
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(upperLeft.x, upperLeft.y), White));
    EXPECT_EQ(world.Log().Count("no shader"), 0u);
}

}  // namespace

namespace {

using namespace Engine;
using namespace Engine::Testing;
using GLDrawTest = Engine::Testing::GLWindowTest;

TEST_F(GLDrawTest, SpriteMasksShowSpritesInsideOrOutsideThem) {
    MakeCamera(Background.ToColor());
    // A mask over the left half of two overlapping two-unit squares.
    GameObject* maskObject = GameObject::Create("Mask");
    maskObject->GetTransform()->SetPosition(Vector3(-0.5f, 0, 0));
    auto* mask = maskObject->AddComponent<SpriteMask>();
    mask->SetSprite(Sprite::Create(SolidTexture(100, 200, White)));
    auto square = Sprite::Create(SolidTexture(200, 200, White));
    auto* inside = MakeSprite("Inside", square, Vector3(0, 0, 0), Red.ToColor());
    auto* outside = MakeSprite("Outside", square, Vector3(0, 0, 1), Green.ToColor());
    inside->SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
    outside->SetMaskInteraction(SpriteMaskInteraction::VisibleOutsideMask);
    MakeSprite("Plain", Sprite::Create(SolidTexture(50, 50, White)), Vector3(-1.8f, 4.5f, 0), Blue.ToColor());
    world.RunFrame();

    Vector2Int left = PixelOf(-0.5f, 0), right = PixelOf(0.5f, 0), p = PixelOf(-1.8f, 4.5f);
    // Left: under the mask the inside sprite shows; right: only the outside sprite shows.
    EXPECT_TRUE(Near(Pixel(left.x, left.y), Red));
    EXPECT_TRUE(Near(Pixel(right.x, right.y), Green));
    // Sprites that ignore masks are drawn as they are, and the mask itself is never seen.
    EXPECT_TRUE(Near(Pixel(p.x, p.y), Blue));
    EXPECT_TRUE(Near(Pixel(PixelOf(-0.5f, 1.5f).x, PixelOf(-0.5f, 1.5f).y), Background));

    // A mask with a custom range acts only on sorting orders after its back, up to its front.
    mask->SetIsCustomRange(true);
    mask->SetBackSortingOrder(0);
    mask->SetFrontSortingOrder(5);
    inside->SetSortingOrder(6);
    world.RunFrame();
    // Order 6 is past the front: no mask acts on either sprite, so only the outside one shows.
    EXPECT_TRUE(Near(Pixel(left.x, left.y), Green));
    inside->SetSortingOrder(3);
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(left.x, left.y), Red));
}

TEST_F(GLDrawTest, LinesAndTrailsDrawTheirStripWithTheirColours) {
    MakeCamera(Background.ToColor());
    GameObject* lineObject = GameObject::Create("Line");
    auto* line = lineObject->AddComponent<LineRenderer>();
    line->SetPositions({Vector3(-2, 3, 0), Vector3(2, 3, 0)});
    line->SetStartWidth(0.4f);
    line->SetEndWidth(0.4f);
    line->SetStartColor(Red.ToColor());
    line->SetEndColor(Blue.ToColor());

    GameObject* mover = GameObject::Create("Mover");
    mover->GetTransform()->SetPosition(Vector3(-2, -3, 0));
    auto* trail = mover->AddComponent<TrailRenderer>();
    trail->SetStartWidth(0.3f);
    trail->SetEndWidth(0.3f);
    trail->SetStartColor(Green.ToColor());
    trail->SetEndColor(Green.ToColor());
    trail->SetMinVertexDistance(0.05f);
    for (int i = 0; i <= 20; ++i) {
        mover->GetTransform()->SetPosition(Vector3(-2 + i * 0.2f, -3, 0));
        world.RunFrame();
    }

    Vector2Int start = PixelOf(-1.9f, 3), end = PixelOf(1.9f, 3), mid = PixelOf(0, 3);
    EXPECT_TRUE(Near(Pixel(start.x, start.y), Red, 8));
    EXPECT_TRUE(Near(Pixel(end.x, end.y), Blue, 8));
    EXPECT_TRUE(Near(Pixel(mid.x, mid.y), Color32(128, 0, 128), 3));
    EXPECT_TRUE(Near(Pixel(mid.x, mid.y + 15), Color32(128, 0, 128), 3));  // 0.4 wide: 20 pixels each side
    EXPECT_TRUE(Near(Pixel(mid.x, mid.y + 25), Background));

    Vector2Int along = PixelOf(0, -3);
    EXPECT_TRUE(Near(Pixel(along.x, along.y), Green));
    EXPECT_TRUE(Near(Pixel(along.x, along.y + 25), Background));
}

TEST_F(GLDrawTest, TextGlyphsCoverWhereTheTextStands) {
    auto font = FreeTypeFont::Default();
    if (!font) GTEST_SKIP() << "DejaVu Sans is not installed (Debian package fonts-dejavu-core).";
    MakeCamera(Background.ToColor());
    Rect box = MakeTextLine(*font, "Tablewise", 64, Vector3(-1.5f, 0, 0), Color(1, 1, 0, 1));
    world.RunFrame();
    ASSERT_GT(box.width, 150);
    ASSERT_GT(box.height, 30);

    auto pixels = backend->ReadScreen(static_cast<int>(box.x), static_cast<int>(box.y),
                                      static_cast<int>(box.width), static_cast<int>(box.height));
    int inked = 0, full = 0;
    for (Color32 p : pixels) {
        if (!(p == Background)) ++inked;
        if (Near(p, Color32(255, 255, 0), 2)) ++full;
        // Glyph edges blend towards the background; nothing else appears.
        EXPECT_LE(p.b, Background.b + 1);
    }
    // Letters fill part of their box, never all of it.
    EXPECT_GT(inked, static_cast<int>(pixels.size() / 6)) << inked << " of " << pixels.size();
    EXPECT_LT(inked, static_cast<int>(pixels.size() * 5 / 6));
    EXPECT_GT(full, static_cast<int>(pixels.size() / 10));
    // Nothing outside the glyphs' box.
    EXPECT_TRUE(Near(Pixel(static_cast<int>(box.x) - 6, static_cast<int>(box.Center().y)), Background));
    EXPECT_TRUE(Near(Pixel(static_cast<int>(box.Center().x), static_cast<int>(box.YMax()) + 6), Background));
}

}  // namespace

namespace {

using namespace Engine;
using namespace Engine::Testing;
using GLParticleTest = Engine::Testing::GLWindowTest;

ParticleSystem* MakeStillParticles(Vector3 at, Color color, float size) {
    GameObject* go = GameObject::Create("Particles");
    go->GetTransform()->SetPosition(at);
    auto* system = go->AddComponent<ParticleSystem>();
    system->Main().playOnEnable = false;
    system->Main().startSpeed = MinMaxCurve(0.0f);
    system->Main().startSize = MinMaxCurve(size);
    system->Main().startColor = MinMaxGradient(color);
    system->Main().simulationSpace = ParticleSimulationSpace::World;
    system->Shape().shapeType = ParticleShapeType::Point;
    system->SetRandomSeed(7);
    return system;
}

TEST_F(GLParticleTest, ParticlesAreBillboardsFacingTheCamera) {
    MakeCamera(Background.ToColor());
    ParticleSystem* system = MakeStillParticles(Vector3(1, 1, 0), Color(1, 0.5f, 0, 1), 0.5f);
    system->Emit(1);
    world.RunFrame();
    ASSERT_EQ(system->ParticleCount(), 1);
    Vector2Int p = PixelOf(1, 1);
    EXPECT_TRUE(Near(Pixel(p.x, p.y), Color32(255, 127, 0), 2));
    EXPECT_TRUE(Near(Pixel(p.x + 20, p.y + 20), Color32(255, 127, 0), 2));  // half of 0.5 units is 25 pixels
    EXPECT_TRUE(Near(Pixel(p.x + 30, p.y), Background));

    // Seen from the side, a quad in the x-y plane would be edge-on; a billboard still faces the view.
    Camera* side = Camera::Main();
    side->GetTransform()->SetPosition(Vector3(11, 1, 0));
    side->GetTransform()->SetEulerAngles(Vector3(0, -90, 0));
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(270, 585), Color32(255, 127, 0), 2));
    EXPECT_TRUE(Near(Pixel(270 + 20, 585 - 20), Color32(255, 127, 0), 2));
}

}  // namespace

namespace {

using namespace Engine;
using namespace Engine::Testing;
using GLPerspectiveTest = Engine::Testing::GLWindowTest;

TEST_F(GLPerspectiveTest, PerspectiveCamerasShrinkWithDistanceAndTheNearestOpaqueSurfaceWins) {
    Camera* camera = MakeCamera(Background.ToColor());
    camera->SetOrthographic(false);
    camera->SetFieldOfView(60);
    // 10 units away, 60 degrees show 11.547 units over 1170 pixels: 101.3 pixels a unit.
    MakeMesh("Far", QuadMesh(1.0f, {Green, Green, Green, Green}), Vector3(0, 0, 0));
    // Half the size at half the distance covers the far quad exactly. Opaque draws go front to back, so
    // only the depth test keeps the far quad, drawn second, from covering the near one.
    MakeMesh("Near", QuadMesh(0.5f, {Red, Red, Red, Red}), Vector3(0, 0, -5));
    MakeMesh("Behind", QuadMesh(1.0f, {Blue, Blue, Blue, Blue}), Vector3(0, 3, 10));
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(270, 585), Red));
    // Both are about 101 pixels wide.
    EXPECT_TRUE(Near(Pixel(270 + 45, 585), Red));
    EXPECT_TRUE(Near(Pixel(270 + 56, 585), Background));
    // Twice as far away, the same size looks half as large: 3 units up at 20 away is 152 pixels up.
    EXPECT_TRUE(Near(Pixel(270, 585 + 152), Blue));
    EXPECT_TRUE(Near(Pixel(270 + 20, 585 + 152), Blue));
    EXPECT_TRUE(Near(Pixel(270 + 30, 585 + 152), Background));
}

}  // namespace

namespace {

using namespace Engine;
using namespace Engine::Testing;
using GLCanvasTest = Engine::Testing::GLWindowTest;

Canvas* MakeCanvas(int order, CanvasRenderMode mode = CanvasRenderMode::ScreenSpaceOverlay) {
    GameObject* go = GameObject::Create("Canvas");
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->SetRenderMode(mode);
    canvas->SetSortingOrder(order);
    return canvas;
}

Image* MakeImage(Canvas* canvas, Vector2 at, Vector2 size, Color color) {
    GameObject* go = GameObject::Create("Image", canvas->GetTransform());
    auto* rect = go->AddComponent<RectTransform>();
    rect->SetAnchors(Vector2(0, 0), Vector2(0, 0));
    rect->SetPivot(Vector2(0, 0));
    rect->SetAnchoredPosition(at);
    rect->SetSizeDelta(size);
    auto* image = go->AddComponent<Image>();
    image->SetColor(color);
    return image;
}

TEST_F(GLCanvasTest, CanvasesDrawOverTheCamerasInTheirOrder) {
    MakeCamera(Background.ToColor());
    MakeSprite("Under", Sprite::Create(SolidTexture(100, 100, White)), Vector3(0, 0, 0), Green.ToColor());
    Canvas* low = MakeCanvas(0);
    Canvas* high = MakeCanvas(5);
    // Made first, drawn last: the higher order is on top.
    MakeImage(high, Vector2(250, 560), Vector2(40, 40), Blue.ToColor());
    MakeImage(low, Vector2(200, 500), Vector2(140, 140), Color(1, 0, 0, 0.5f));
    // A sliced image keeps its border: 10 sprite pixels are 10 canvas units.
    auto framed = Texture2D::Create(30, 30);
    framed->SetFilterMode(FilterMode::Point);
    framed->Fill(White);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) framed->SetPixel32(x, y, Black);
    framed->Apply();
    Image* sliced = MakeImage(low, Vector2(20, 1000), Vector2(200, 100), Color(1, 1, 1, 1));
    sliced->SetSprite(Sprite::Create(framed, Rect(0, 0, 30, 30), {0.5f, 0.5f}, 100, {10, 10, 10, 10}));
    sliced->SetType(ImageType::Sliced);
    world.RunFrame();

    EXPECT_TRUE(Near(Pixel(270, 585), Blue));
    // Half-transparent red over the green sprite, and over the background beside it.
    EXPECT_TRUE(Near(Pixel(230, 585), Color32(128, 128, 0), 2));
    EXPECT_TRUE(Near(Pixel(210, 510), Color32(138, 20, 40), 2));
    EXPECT_TRUE(Near(Pixel(100, 100), Background));
    EXPECT_TRUE(Near(Pixel(25, 1050), White));
    EXPECT_TRUE(Near(Pixel(35, 1050), Black));
    EXPECT_TRUE(Near(Pixel(120, 1095), White));
    EXPECT_TRUE(Near(Pixel(120, 1085), Black));

    // A canvas with no camera still shows on a black screen.
    Camera::Main()->GetGameObject()->SetActive(false);
    world.RunFrame();
    EXPECT_TRUE(Near(Pixel(270, 585), Blue));
    EXPECT_TRUE(Near(Pixel(100, 100), Color32(0, 0, 0)));
}

TEST_F(GLCanvasTest, ACameraCanvasStaysInsideItsCameraAndLabelsShowTheirGlyphs) {
    Camera* left = MakeCamera(Background.ToColor());
    left->SetViewport(Rect(0, 0, 0.5f, 1));
    Canvas* canvas = MakeCanvas(0, CanvasRenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(left);
    MakeImage(canvas, Vector2(0, 0), Vector2(540, 100), Red.ToColor());

    Canvas* overlay = MakeCanvas(0);
    GameObject* text = GameObject::Create("Label", overlay->GetTransform());
    auto* rect = text->AddComponent<RectTransform>();
    rect->SetAnchors(Vector2(0, 0), Vector2(0, 0));
    rect->SetPivot(Vector2(0, 0));
    rect->SetAnchoredPosition(Vector2(40, 600));
    rect->SetSizeDelta(Vector2(460, 80));
    auto* label = text->AddComponent<Label>();
    if (!label->GetFont()) GTEST_SKIP() << "DejaVu Sans is not installed (Debian package fonts-dejavu-core).";
    label->SetText("Hello <color=#00FF00>green</color>");
    label->SetFontSize(48);
    label->SetColor(Color(1, 1, 0, 1));
    world.RunFrame();

    EXPECT_TRUE(Near(Pixel(100, 50), Red));
    EXPECT_TRUE(Near(Pixel(400, 50), Color32(0, 0, 0)));  // right of the camera's viewport

    int yellow = 0, green = 0, other = 0;
    for (Color32 p : backend->ReadScreen(40, 600, 460, 80)) {
        if (p.r > 200 && p.g > 200 && p.b < 60)
            ++yellow;
        else if (p.g > 200 && p.r < 60 && p.b < 60)
            ++green;
        else if (!(Near(p, Background, 3) || Near(p, Color32(0, 0, 0), 3)))
            ++other;
    }
    EXPECT_GT(yellow, 300);
    EXPECT_GT(green, 300);
    EXPECT_LT(other, yellow + green);  // glyph edges only
}

}  // namespace
