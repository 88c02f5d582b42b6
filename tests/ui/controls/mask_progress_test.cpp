// The mask's quad and blocking collider, its material, and the clipped progress bar.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/physics2d.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "ui/controls/mask.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/toolkit_sprites.h"

using namespace Vorlane::UI;
using ::testing::ElementsAre;

namespace {

// Builds a mask on layer 8 and returns the pointer captured inside the Build callback. The anchor
// and depth are assigned within that callback, so they are in place before the created callbacks
// run; setting them afterwards would leave the first mesh built from the defaults.
Mask* MakeMask(Vorlane::Anchor anchor, Engine::Vector2 size, float depth, bool useCollider = true) {
    Mask* mask = nullptr;
    Engine::Resources::Build([&](Engine::Transform*) {
        auto* go = Engine::GameObject::Create("mask");
        go->SetLayer(8);
        go->AddComponent<Engine::MeshFilter>();
        go->AddComponent<Engine::MeshRenderer>();
        mask = go->AddComponent<Mask>(size, useCollider);
        mask->Anchor = anchor;
        mask->Depth = depth;
        return go;
    });
    return mask;
}

// Each case works out the quad's corners from its lower left one and compares the mesh and the
// collider with them.
TEST(MaskTest, VerticesAndBlockingColliderFollowAnchorSizeAndDepth) {
    using A = Vorlane::Anchor;
    struct Case {
        A anchor;
        Engine::Vector2 size;
        float depth;
        Engine::Vector3 lowerLeft;
    };
    // The anchor is the point of the quad that lies on the object's origin, and z is minus the
    // depth. For UpperRight with size 2 by 4 the quad runs 2 to the left and 4 down, so its lower
    // left corner is (-2, -4) at z -0.5.
    const Case cases[] = {{A::LowerLeft, {2, 1}, 1, {0, 0, -1}},
                          {A::MiddleCenter, {1, 1}, 1, {-0.5f, -0.5f, -1}},
                          {A::UpperRight, {2, 4}, 0.5f, {-2, -4, -0.5f}},
                          {A::MiddleLeft, {3, 2}, 2, {0, -1, -2}}};
    for (const Case& c : cases) {
        Engine::Testing::TestWorld world;
        Mask* mask = MakeMask(c.anchor, c.size, c.depth);
        const auto* mesh = mask->GetGameObject()->GetComponent<Engine::MeshFilter>()->SharedMesh().get();
        ASSERT_NE(mesh, nullptr);
        Engine::Vector3 o = c.lowerLeft;
        float w = c.size.x, h = c.size.y;
        // The vertices go row by row: lower left, lower right, upper left, upper right. The
        // triangle indices below depend on this order.
        EXPECT_THAT(mesh->Vertices(), ElementsAre(o, o + Engine::Vector3(w, 0, 0), o + Engine::Vector3(0, h, 0),
                                                  o + Engine::Vector3(w, h, 0)));
        // Both triangles share the diagonal from vertex 0 to vertex 3 and run clockwise with x to
        // the right and y up. Reversing one of them would turn its face the other way.
        EXPECT_THAT(mesh->GetTriangles(0), ElementsAre(0, 3, 1, 2, 3, 0));
        auto* collider = mask->BlockingCollider();
        ASSERT_NE(collider, nullptr);
        EXPECT_EQ(collider->GetGameObject()->Name(), "Collider");
        EXPECT_EQ(collider->GetGameObject()->Layer(), 8);
        // The depth goes into the child's position, because a 2D offset has no z. The offset
        // carries x and y: MiddleLeft with size 3 by 2 starts at (0, -1), so its centre is (1.5,
        // 0).
        EXPECT_EQ(collider->GetTransform()->LocalPosition(), Engine::Vector3(0, 0, -c.depth));
        EXPECT_EQ(collider->Size(), c.size);
        EXPECT_EQ(collider->Offset(), Engine::Vector2(o.x + w / 2, o.y + h / 2));
    }
}

TEST(MaskTest, AResizeRebuildsAndWithoutTheColliderOptionNoneIsMade) {
    Engine::Testing::TestWorld world;
    Mask* mask = MakeMask(Vorlane::Anchor::LowerLeft, {2, 1}, 1);
    auto* collider = mask->BlockingCollider();
    mask->SetMeshSize({4, 3});
    EXPECT_EQ(mask->BlockingCollider(), collider);  // the same child, resized
    EXPECT_EQ(collider->Size(), Engine::Vector2(4, 3));
    EXPECT_EQ(mask->Bounds().Size().x, 4);
    // One child after the resize shows that no second collider object was left beside the first.
    EXPECT_EQ(mask->GetTransform()->ChildCount(), 1);

    // The bare mask shares the world, the anchor and the size of the first one before its resize,
    // so the two overlap at the point probed below.
    Mask* bare = MakeMask(Vorlane::Anchor::LowerLeft, {2, 1}, 1, false);
    EXPECT_EQ(bare->BlockingCollider(), nullptr);
    // The point (1, 0.5) lies inside both quads and the layer mask has each bit set, so a collider
    // made for the bare mask could also be found here.
    EXPECT_EQ(Engine::Physics2D::ColliderAt({1, 0.5f}, ~0u), collider);
}

// The first world lives in its own block and ends before the second one starts, so the two halves
// do not run with two worlds alive.
TEST(MaskTest, TheDepthMaterialIsLoadedOrItsAbsenceLogged) {
    {
        Engine::Testing::TestWorld world;
        Mask* mask = MakeMask(Vorlane::Anchor::LowerLeft, {1, 1}, 1);
        EXPECT_TRUE(world.Log().Contains("DepthMask is missing"));
        // Without the material the mask still gets a usable one, the engine's default.
        EXPECT_EQ(mask->GetGameObject()->GetComponent<Engine::MeshRenderer>()->SharedMaterial(),
                  Engine::Material::Default());
    }
    Engine::Testing::TestWorld world;
    // The material has to be registered before the mask is made, since the mask looks it up during
    // its creation.
    Engine::Resources::SetJson(Mask::MaterialPath, {{"shader", "Custom/DepthMask"}});
    Mask* mask = MakeMask(Vorlane::Anchor::LowerLeft, {1, 1}, 1);
    EXPECT_FALSE(world.Log().Contains("DepthMask is missing"));
    EXPECT_EQ(mask->GetGameObject()->GetComponent<Engine::MeshRenderer>()->SharedMaterial()->ShaderName(),
              "Custom/DepthMask");
}

class VerticalBar : public ProgressBar {
public:
    // The axis is a protected field, so a subclass sets it. With the vertical axis the value
    // drives the clip rectangle's height and the width stays 1.
    VerticalBar() { _axes = Axes::Vertical; }
};

// Makes a bar over a 200 by 100 pixel sprite at 100 pixels per unit, so the whole sprite is 2 by 1
// units and, with its pivot in the middle, starts at x -1. The renderer is handed back through the
// parameter and replaces what the caller held there.
template <class Bar>
Bar* MakeBar(Engine::SpriteRenderer** renderer) {
    auto* go = Engine::GameObject::Create("bar");
    *renderer = go->AddComponent<Engine::SpriteRenderer>();
    auto* clipped = go->AddComponent<ClippedSprite>(
        Engine::Sprite::Create(Engine::Texture2D::Create(200, 100), {0.5f, 0.5f}, 100));
    auto* bar = go->AddComponent<Bar>();
    bar->ProgressSprite = clipped;
    return bar;
}

TEST(ProgressBarTest, WritesAreClampedIntoTheClipRectangle) {
    Engine::Testing::TestWorld world;
    Engine::SpriteRenderer* renderer = nullptr;
    auto* bar = MakeBar<ProgressBar>(&renderer);
    std::vector<float> changes;
    bar->Changed += [&](float v) { changes.push_back(v); };
    struct Case {
        float written, stored, drawnWidth;
    };
    // The drawn width is the stored value times the full width of 2, so 0.25 gives 0.5. The last
    // case repeats the one before it to show that an equal write is reported too.
    const Case cases[] = {{1.5f, 1, 2}, {-1, 0, 0}, {0.25f, 0.25f, 0.5f}, {0.25f, 0.25f, 0.5f}};
    for (const Case& c : cases) {
        bar->SetValue(c.written);
        EXPECT_FLOAT_EQ(bar->Value(), c.stored);
        EXPECT_FLOAT_EQ(bar->ProgressSprite->ClipRect().height, 1);
        // At value 0 the renderer may hold no sprite, which counts as a width of 0.
        float drawn = renderer->GetSprite() ? renderer->GetSprite()->Size().x : 0;
        EXPECT_FLOAT_EQ(drawn, c.drawnWidth);
    }
    // Listeners receive the clamped values, 1 and 0, not the written 1.5 and -1.
    EXPECT_THAT(changes, ElementsAre(1, 0, 0.25f, 0.25f));
    // The visible part keeps its place: the left edge stays at the whole sprite's left edge.
    EXPECT_FLOAT_EQ(renderer->GetLocalBounds().Min().x, -1);

    // This call points renderer at the new bar's renderer, so the size checked below belongs to
    // the vertical bar: half of a height of 1.
    auto* vertical = MakeBar<VerticalBar>(&renderer);
    vertical->SetValue(0.5f);
    EXPECT_FLOAT_EQ(vertical->ProgressSprite->ClipRect().height, 0.5f);
    EXPECT_FLOAT_EQ(vertical->ProgressSprite->ClipRect().width, 1);
    EXPECT_FLOAT_EQ(renderer->GetSprite()->Size().y, 0.5f);
}

}  // namespace
