// Progress bars and the grid.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/test_world.h"
#include "shell/widgets/grid.h"
#include "shell/widgets/progress_bars.h"

using ::testing::ElementsAre;

namespace {

// A 200 by 300 pixel sprite at 100 pixels per unit: 2 by 3 world units.
Engine::SpriteRenderer* MakeBarSprite() {
    // The fill starts at 0.7 by 0.4, which is neither empty nor full on either axis, so a test can
    // tell a side that was written from one that was left alone.
    auto* renderer = Engine::GameObject::Create("fill")->AddComponent<Engine::SpriteRenderer>();
    auto texture = std::make_shared<Engine::Texture2D>(200, 300);
    renderer->SetSprite(Engine::Sprite::Create(texture, {0, 0, 200, 300}, {0, 0.5f}, 100));
    renderer->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    renderer->SetSize({0.7f, 0.4f});
    return renderer;
}

TEST(ProgressBarTest, WritesClampDrawAndReadBackWithTheOffset) {
    // One write to a bar and what must follow: the length drawn, the value read back and the value
    // passed to Changed. The maximum size matters when autoSize is off; otherwise the sprite's own
    // size gives it.
    struct Case {
        Axes axes;
        bool autoSize;
        float maxSize;
        float write;
        float drawn;  // along the axis
        float read;
        float changed;
    };
    // The length drawn is the clamped share times the maximum plus the offset of 0.1, capped at
    // the maximum. Writing 0.5 on a length of 2 draws 0.5 * 2 + 0.1 = 1.1 and reads back 1.1 / 2 =
    // 0.55, and 1.2 is clamped to 1 and draws 2, not 2.1. Changed reports the clamped share
    // without the offset, so it differs from the value read back.
    const Case cases[] = {
        {Axes::Horizontal, true, 0, 0.5f, 1.1f, 0.55f, 0.5f},
        {Axes::Horizontal, true, 0, 1.2f, 2.0f, 1.0f, 1.0f},
        {Axes::Horizontal, true, 0, -1.0f, 0.1f, 0.05f, 0.0f},
        {Axes::Vertical, true, 0, 0.5f, 1.6f, 1.6f / 3, 0.5f},
        {Axes::Horizontal, false, 2, 0.5f, 1.1f, 0.55f, 0.5f},
        // A bar of no length reads 0 rather than dividing by zero.
        {Axes::Horizontal, false, 0, 0.5f, 0.0f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "axes " << static_cast<int>(c.axes) << " auto " << c.autoSize
                                          << " max " << c.maxSize << " write " << c.write);
        Engine::Testing::TestWorld world;
        Engine::SpriteRenderer* fill = MakeBarSprite();
        auto* bar = Engine::GameObject::Create("bar")->AddComponent<Tablewise::ProgressBar>(
            fill, c.axes, c.autoSize, c.maxSize, 0.1f);
        std::vector<float> changes;
        bar->Changed += [&](float v) { changes.push_back(v); };
        bar->SetValue(c.write);
        Engine::Vector2 size = fill->Size();
        bool horizontal = c.axes == Axes::Horizontal;
        EXPECT_NEAR(horizontal ? size.x : size.y, c.drawn, 1e-5);
        EXPECT_FLOAT_EQ(horizontal ? size.y : size.x, horizontal ? 0.4f : 0.7f);  // the other side kept
        EXPECT_NEAR(bar->Value(), c.read, 1e-5);
        // The offset as a share is also taken from the maximum size, so the bar of no length has
        // to come through here too.
        EXPECT_FALSE(std::isnan(bar->PercentageOffset()));
        // One write raises Changed once, even when the value had to be clamped.
        EXPECT_THAT(changes, ElementsAre(c.changed));
    }
}

TEST(ProgressBarTest, AnimatedValueRaisesChangedAtOnceAndCompletesWithTheTween) {
    Engine::Testing::TestWorld world;
    Engine::SpriteRenderer* fill = MakeBarSprite();
    auto* bar = Engine::GameObject::Create("bar")->AddComponent<Tablewise::ProgressBar>(
        fill, Axes::Horizontal, true, 0.0f, 0.1f);
    EXPECT_NEAR(bar->MaxSize(), 2.0f, 1e-6);
    // The offset of 0.1 on a length of 2 is a share of 0.05.
    EXPECT_NEAR(bar->PercentageOffset(), 0.05f, 1e-6);
    std::vector<float> changes;
    int completed = 0;
    bar->Changed += [&](float v) { changes.push_back(v); };
    bar->SetAnimationValue(1.5f, 0.5f, [&] { ++completed; });
    // 1.5 is clamped to 1 and reported before any frame runs, while the fill below still has its
    // old length. Listeners hear the target, not the steps towards it.
    EXPECT_THAT(changes, ElementsAre(1.0f));
    EXPECT_FLOAT_EQ(fill->Size().x, 0.7f);
    world.RunSeconds(0.25);
    // Only bounds are checked half-way, so the test does not depend on the easing.
    EXPECT_GT(fill->Size().x, 0.7f);
    EXPECT_LT(fill->Size().x, 2.0f);
    EXPECT_EQ(completed, 0);
    world.RunSeconds(0.3);
    // 0.55 s have passed of a 0.5 s tween. The end is capped at the full length of 2, as with a
    // direct write.
    EXPECT_FLOAT_EQ(fill->Size().x, 2.0f);
    EXPECT_FLOAT_EQ(fill->Size().y, 0.4f);
    EXPECT_EQ(completed, 1);
}

TEST(RadialProgressBarTest, AppliesItsValuesOnCreationToTheRenderersOwnMaterial) {
    Engine::Testing::TestWorld world;
    auto shared = std::make_shared<Engine::Material>("Engine/RadialFill");
    auto* go = Engine::GameObject::Create("radial");
    auto* renderer = go->AddComponent<Engine::SpriteRenderer>();
    renderer->SetSharedMaterial(shared);
    auto* bar = go->AddComponent<Tablewise::RadialProgressBar>(renderer, 90.0f, 0.25f);
    // GetMaterial gives the renderer's own material rather than the shared one, and the bar has to
    // write to this one. The angle and share given at creation are already in it before any setter
    // is called.
    Engine::Material* own = renderer->GetMaterial();
    EXPECT_FLOAT_EQ(own->GetFloat("_StartAngle"), 90.0f);
    EXPECT_FLOAT_EQ(own->GetFloat("_Value"), 0.25f);
    bar->SetValue(0.8f);
    bar->SetRotation(-45.0f);
    EXPECT_FLOAT_EQ(bar->Value(), 0.8f);
    EXPECT_FLOAT_EQ(bar->Rotation(), -45.0f);
    EXPECT_FLOAT_EQ(shared->GetFloat("_Value"), 0.0f);  // the shared material is left alone
    // The key must be the id of the same property the checks above read by name.
    EXPECT_EQ(Tablewise::RadialProgressBar::KeyValue(), Engine::Shader::PropertyId("_Value"));
}

TEST(RadialProgressBarTest, TheNullBackendRecordsTheShareDrawn) {
    Engine::Testing::TestWorld world;
    auto* cameraObject = Engine::GameObject::Create("camera");
    // Set back along z so that it looks at the radial sprite, which stays at the origin.
    cameraObject->GetTransform()->SetPosition({0, 0, -10});
    cameraObject->AddComponent<Engine::Camera>()->SetOrthographic(true);
    auto* go = Engine::GameObject::Create("radial");
    auto* renderer = go->AddComponent<Engine::SpriteRenderer>();
    renderer->SetSprite(Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(100, 100)));
    renderer->SetSharedMaterial(std::make_shared<Engine::Material>(Engine::ShaderName::RadialFill));
    auto* bar = go->AddComponent<Tablewise::RadialProgressBar>(renderer, 90.0f, 0.3f);
    // A frame is drawn for each share: the first shows the one given at creation, the second the
    // one written after it.
    world.RunFrame();
    bar->SetValue(0.6f);
    world.RunFrame();
    // A cast to a reference throws if another backend is active, so the test cannot pass without
    // having looked at any records.
    auto& backend = dynamic_cast<Engine::NullBackend&>(Engine::Graphics::Backend());
    std::vector<float> fills;
    for (const Engine::ViewRecord& view : backend.RecentViews())
        for (const Engine::DrawRecord& draw : view.draws)
            if (draw.object == "radial" && draw.fill) fills.push_back(*draw.fill);
    // One draw per frame in frame order; a missing, doubled or stale draw would change the list.
    EXPECT_THAT(fills, ElementsAre(0.3f, 0.6f));
}

// An item of a fixed size, 1 wide and 0.5 deep.
class Tile : public Vorlane::UI::Element {
public:
    // The grid reads y as the depth of the item, which it lays along z.
    Engine::Vector2 Size() override { return {1.0f, 0.5f}; }
};

// A grid on a box 5 wide and 4 deep. It stands away from the origin, so a mix-up of local and
// world positions would show in the results.
struct GridWorld {
    Engine::Testing::TestWorld world;
    Tablewise::Grid* grid = nullptr;

    GridWorld() {
        auto* go = Engine::GameObject::Create("grid");
        go->GetTransform()->SetPosition({10, 1, 0});
        go->AddComponent<Engine::BoxCollider>()->SetSize({5, 1, 4});
        grid = go->AddComponent<Tablewise::Grid>();
    }
    // Returns the tile whether or not the grid took it, so a test can look at a refused one.
    Tile* Add() {
        auto* tile = Engine::GameObject::Create("tile")->AddComponent<Tile>();
        grid->Add(tile);
        return tile;
    }
};

TEST(GridTest, RowsGoLeftToRightAndEachNewRowNearer) {
    GridWorld w;
    // Three columns of width 1 with gaps of 0.5 span 4, so the first centre is at -2 + 0.5 = -1.5
    // and the next ones follow 1.5 apart. Two rows of depth 0.5 with a gap of 0.25 span 1.25, so
    // the first row lies at 0.625 - 0.25 = 0.375 and the second 0.75 nearer, at -0.375.
    w.grid->Init(3, 2, 0.5f, 0.25f);
    std::vector<Tile*> tiles;
    for (int i = 0; i < 5; ++i) tiles.push_back(w.Add());
    // W 5, D 4: the 3 by 2 block of 1 by 0.5 cells with its gaps is centred in the box.
    const Engine::Vector3 expected[] = {
        {-1.5f, 0, 0.375f}, {0, 0, 0.375f}, {1.5f, 0, 0.375f}, {-1.5f, 0, -0.375f}, {0, 0, -0.375f}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i]->Parent(), w.grid->GetTransform());
        Engine::Vector3 p = tiles[i]->LocalPosition();
        EXPECT_NEAR(p.x, expected[i].x, 1e-5);
        EXPECT_NEAR(p.y, expected[i].y, 1e-5);
        EXPECT_NEAR(p.z, expected[i].z, 1e-5);
    }
    EXPECT_EQ(w.grid->Count(), 5);
}

TEST(GridTest, AddAfterClearIsRefusedUntilInitRunsAgain) {
    GridWorld w;
    w.grid->Init(3, 1, 0, 0);
    // Held by a reference that can tell whether its target is alive, since clearing the grid
    // destroys the tile and a plain pointer could not be asked.
    Engine::Ref<Tile> first = w.Add();
    w.grid->Clear();
    w.world.RunFrame();
    EXPECT_FALSE(first.IsAlive());  // the grid owned it
    EXPECT_EQ(w.grid->Count(), 0);

    Tile* refused = w.Add();
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Error, "[Grid]"));
    // A refused tile is neither parented nor counted, and it is not destroyed either: it stays
    // with the caller.
    EXPECT_EQ(refused->Parent(), nullptr);
    EXPECT_EQ(w.grid->Count(), 0);

    // Init opens the grid again with a new number of columns, and the count starts from zero.
    w.grid->Init(2, 1, 0, 0);
    Tile* placed = w.Add();
    EXPECT_EQ(placed->Parent(), w.grid->GetTransform());
    EXPECT_EQ(w.grid->Count(), 1);
}

}  // namespace
