#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {
void ExpectNear(Vector2 a, Vector2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
}
}  // namespace

TEST(Sprite, QuadGeometryAroundThePivot) {
    Testing::TestWorld world;
    auto texture = Texture2D::Create(256, 128);
    auto sprite = Sprite::Create(texture, Rect(64, 32, 100, 50), {0.5f, 0}, 50);
    EXPECT_EQ(sprite->Size(), Vector2(2, 1));
    ASSERT_EQ(sprite->Vertices().size(), 4u);
    ExpectNear(sprite->Vertices()[0], {-1, 1});  // top left
    ExpectNear(sprite->Vertices()[2], {1, 0});   // bottom right
    ExpectNear(sprite->Uv()[0], {64 / 256.0f, 82 / 128.0f});
    ExpectNear(sprite->Uv()[2], {164 / 256.0f, 32 / 128.0f});
    EXPECT_EQ(sprite->Triangles(), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(sprite->GetBounds().center, Vector3(0, 0.5f, 0));
    EXPECT_EQ(sprite->GetBounds().Size(), Vector3(2, 1, 0));

    // A custom outline in rectangle pixels.
    EXPECT_TRUE(sprite->OverrideGeometry({{0, 0}, {100, 0}, {50, 50}}, {0, 2, 1}));
    ExpectNear(sprite->Vertices()[2], {0, 1});
    EXPECT_FALSE(sprite->OverrideGeometry({{0, 0}}, {0, 1, 2}));
}

TEST(SpriteRenderer, SlicedKeepsTheBorderAndStretchesTheCentre) {
    Testing::TestWorld world;
    auto texture = Texture2D::Create(30, 30);
    // 30 px sprite at 10 px per unit with a 10 px border on every side.
    auto sprite = Sprite::Create(texture, Rect(0, 0, 30, 30), {0.5f, 0.5f}, 10, {10, 10, 10, 10});
    auto* r = GameObject::Create("Panel")->AddComponent<SpriteRenderer>();
    r->SetSprite(sprite);
    EXPECT_EQ(r->Size(), Vector2(3, 3));
    r->SetDrawMode(SpriteDrawMode::Sliced);
    r->SetSize({8, 4});
    auto g = r->BuildGeometry();
    ASSERT_EQ(g.vertices.size(), 36u);  // nine quads
    EXPECT_EQ(g.triangles.size(), 54u);
    // Bottom-left part: one unit square in the corner with the corner's texture.
    EXPECT_EQ(g.vertices[3], Vector3(-4, -2, 0));
    EXPECT_EQ(g.vertices[1], Vector3(-3, -1, 0));
    ExpectNear(g.uvs[1], {1 / 3.0f, 1 / 3.0f});
    // Centre part: stretched over 6 by 2.
    EXPECT_EQ(g.vertices[4 * 4 + 3], Vector3(-3, -1, 0));
    EXPECT_EQ(g.vertices[4 * 4 + 1], Vector3(3, 1, 0));
    EXPECT_EQ(r->GetLocalBounds().Size(), Vector3(8, 4, 0));

    // Smaller than the two borders: they shrink together and the centre goes.
    r->SetSize({1, 4});
    g = r->BuildGeometry();
    EXPECT_EQ(g.vertices.size(), 24u);
    EXPECT_EQ(g.vertices[1].x, 0.0f);
}

TEST(SpriteRenderer, TiledRepeatsTheCentreAndCutsTheLastTile) {
    Testing::TestWorld world;
    auto texture = Texture2D::Create(10, 10);
    auto sprite = Sprite::Create(texture, Rect(0, 0, 10, 10), {0, 0}, 10);
    auto* r = GameObject::Create("Floor")->AddComponent<SpriteRenderer>();
    r->SetSprite(sprite);
    r->SetDrawMode(SpriteDrawMode::Tiled);
    r->SetSize({2.5f, 1});
    auto g = r->BuildGeometry();
    ASSERT_EQ(g.vertices.size(), 12u);  // tiles of 1, 1 and 0.5
    EXPECT_EQ(g.vertices[8 + 1], Vector3(2.5f, 1, 0));
    ExpectNear(g.uvs[8 + 1], {0.5f, 1});

    // Flipping mirrors about the pivot.
    r->SetDrawMode(SpriteDrawMode::Simple);
    r->SetFlipX(true);
    g = r->BuildGeometry();
    EXPECT_EQ(g.vertices[1], Vector3(-1, 1, 0));
    EXPECT_EQ(r->GetLocalBounds().center, Vector3(-0.5f, 0.5f, 0));
}
