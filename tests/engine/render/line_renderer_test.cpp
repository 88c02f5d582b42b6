#include <gtest/gtest.h>

#include "engine/render/line_renderer.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(LineRenderer, StripAlongThePointsWithWidthAndColourAlongItsLength) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("Route");
    auto* line = go->AddComponent<LineRenderer>();
    line->SetPositionCount(3);
    line->SetPosition(0, {0, 0, 0});
    line->SetPosition(1, {2, 0, 0});
    line->SetPosition(2, {4, 0, 0});
    line->SetPosition(3, {9, 9, 9});  // no such point
    EXPECT_EQ(world.Log().CountAtLeast(LogLevel::Error), 1u);
    line->SetStartWidth(1);
    line->SetEndWidth(3);
    line->SetStartColor(Color(1, 0, 0, 0.75f));
    line->SetEndColor(Color(0, 0, 1, 0.75f));
    EXPECT_EQ(line->StartColor(), Color(1, 0, 0, 0.75f));

    auto g = line->BuildGeometry({0, 0, 1});
    ASSERT_EQ(g.vertices.size(), 6u);
    EXPECT_EQ(g.triangles.size(), 12u);
    // Facing the viewer along +z, the strip spreads along y, half the width each side.
    ExpectNear(g.vertices[0], {0, 0.5f, 0});
    ExpectNear(g.vertices[1], {0, -0.5f, 0});
    ExpectNear(g.vertices[2], {2, 1, 0});
    ExpectNear(g.vertices[5], {4, -1.5f, 0});
    EXPECT_NEAR(g.colors[2].r, 0.5f, 1e-6f);
    EXPECT_NEAR(g.colors[2].a, 0.75f, 1e-6f);
    EXPECT_NEAR(g.uvs[2].x, 0.5f, 1e-6f);

    Bounds b = line->GetBounds();
    ExpectNear(b.Min(), {-1.5f, -1.5f, -1.5f});
    ExpectNear(b.Max(), {5.5f, 1.5f, 1.5f});

    // Points in the object's space follow its transform.
    line->SetUseWorldSpace(false);
    go->GetTransform()->SetPosition({0, 10, 0});
    EXPECT_EQ(line->WorldPoints()[2], Vector3(4, 10, 0));
    // A width curve replaces the two end widths.
    line->SetWidthCurve(Curve::Linear(0, 2, 1, 0));
    EXPECT_FLOAT_EQ(line->WidthAt(0.25f), 1.5f);
    line->SetWidthMultiplier(2);
    EXPECT_FLOAT_EQ(line->WidthAt(0.25f), 3.0f);
    // A loop closes the strip.
    line->SetLoop(true);
    line->SetPosition(2, {2, 2, 0});
    EXPECT_EQ(line->BuildGeometry().vertices.size(), 8u);
    line->SetPositionCount(1);
    EXPECT_EQ(line->DrawCount(), 0);
}

TEST(TrailRenderer, RecordsWhereTheObjectWentAndForgetsAfterItsLifetime) {
    Testing::TestWorld world;  // 60 frames a second
    auto* go = GameObject::Create("Tip");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->SetLifetime(0.5f);
    trail->SetMinVertexDistance(0.5f);

    world.RunFrame();
    EXPECT_EQ(trail->PositionCount(), 1);
    go->GetTransform()->SetPosition({0.2f, 0, 0});  // too close for a new point
    world.RunFrame();
    EXPECT_EQ(trail->PositionCount(), 1);
    EXPECT_EQ(trail->WorldPoints().size(), 2u);  // the head is drawn all the same
    go->GetTransform()->SetPosition({1, 0, 0});
    world.RunFrame();
    EXPECT_EQ(trail->PositionCount(), 2);
    EXPECT_EQ(trail->GetPosition(1), Vector3(1, 0, 0));

    // Standing still: the old points age out, and the one at the object's place is renewed only on a move.
    world.RunSeconds(0.55);
    EXPECT_EQ(trail->PositionCount(), 0);
    trail->SetEmitting(false);
    go->GetTransform()->SetPosition({5, 0, 0});
    world.RunFrame();
    EXPECT_EQ(trail->PositionCount(), 0);
    EXPECT_TRUE(trail->WorldPoints().empty());

    trail->SetEmitting(true);
    world.RunFrames(2);
    trail->Clear();
    EXPECT_EQ(trail->PositionCount(), 0);

    // With autodestruct the object goes once its last point has aged out.
    trail->SetAutodestruct(true);
    world.RunFrame();
    Ref<GameObject> ref(go);
    world.RunSeconds(0.6);
    EXPECT_FALSE(ref.IsAlive());
}
