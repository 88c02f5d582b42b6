// The route's parts on their own: the Bezier sampling, the ribbon's rows, UVs and triangles for even
// and odd point counts, the fade of a released route on both of its drawings, and the way its
// summary points map back onto the floor.
#include <gtest/gtest.h>

#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "minigames/serving/waiters/route.h"
#include "waiters_fixture.h"

using namespace WaitersTesting;
using Engine::Vector3;
using Tablewise::Waiters::Bezier;
using Tablewise::Waiters::CustomLineRenderer;

namespace {

TEST(WaitersBezier, SamplesLieBetweenTheEndsAtLeastTheMinimumApart) {
    Vector3 p0{-1, 0, 0}, p1{0, 0, 0}, p2{2, 1, 0}, p3{3, 1, 0};
    auto points = Bezier::GetCurveImpruved(10, p0, p1, p2, p3, 3, 0.2f);
    ASSERT_GE(points.size(), 3u);
    Vector3 last = p1;
    for (Vector3 p : points) {
        EXPECT_GE(glm::length(p - last), 0.2f - 1e-5f);
        EXPECT_GT(p.x, p1.x);
        EXPECT_LT(p.x, p2.x);
        last = p;
    }
    EXPECT_TRUE(Bezier::GetCurveImpruved(1, p0, p1, p2, p3, 3, 0.2f).empty());
    EXPECT_TRUE(Bezier::GetCurveImpruved(10, p0, p1, p1, p3, 3, 0.2f).empty());  // the ends coincide
    EXPECT_EQ(Bezier::CubeBezierPoint(0.5f, p1, p1, p2, p2), (p1 + p2) * 0.5f);
}

struct RibbonCase {
    const char* what;
    std::vector<Vector3> route;  // x and y are read
    int vertices, triangles;
};

class WaitersRibbon : public ::testing::Test {
protected:
    CustomLineRenderer* MakeRibbon(float width) {
        Engine::GameObject* go = Engine::GameObject::Create("Ribbon");
        go->AddComponent<Engine::MeshFilter>();
        go->AddComponent<Engine::MeshRenderer>();
        auto* ribbon = go->AddComponent<CustomLineRenderer>();
        ribbon->_width = width;
        return ribbon;
    }
    Engine::Testing::TestWorld world;
};

TEST_F(WaitersRibbon, RowsUvsAndTrianglesForEvenAndOddPointCounts) {
    // With width 2, the route (-1, 0), (0, 1), (1, 0) puts the outer point of its second row exactly at
    // the origin, where ribbon points are removed.
    const std::vector<RibbonCase> cases{
        {"three points: one row", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, 0},
        {"four points: two rows", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 4, 2},
        {"six points: four rows", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}, 8, 6},
        {"a point at the origin leaves five: the last goes",
         {{-1, -1, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}},
         4,
         2},
    };
    for (const RibbonCase& c : cases) {
        SCOPED_TRACE(c.what);
        CustomLineRenderer* ribbon = MakeRibbon(c.what[0] == 'a' ? 2.0f : 0.5f);
        ribbon->SetColor({1, 0, 0, 0.75f});
        ribbon->SetPoints(c.route);
        const auto& mesh = ribbon->GetMesh();
        EXPECT_EQ(mesh->VertexCount(), c.vertices);
        EXPECT_EQ(ribbon->Points().size() % 2, 0u);
        const auto& triangles = mesh->GetTriangles(0);
        EXPECT_EQ(static_cast<int>(triangles.size()), c.triangles * 3);
        for (std::uint32_t index : triangles) EXPECT_LT(static_cast<int>(index), mesh->VertexCount());
        const std::vector<Engine::Vector2> uvPattern{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int j = 0; j < mesh->VertexCount(); ++j)
            EXPECT_EQ(mesh->Uv()[static_cast<std::size_t>(j)], uvPattern[static_cast<std::size_t>(j % 4)]);
        for (auto color : mesh->Colors()) EXPECT_FLOAT_EQ(color.a, 0.75f);
    }
}

using WaitersRoute = WaitersFixture;

TEST_F(WaitersRoute, AReleasedRouteFadesOnTheLineAndOnTheRibbonThenGoesBack) {
    ASSERT_TRUE(Start(0));
    Waiter* blue = WaiterOf(WaiterType::Blue);
    Press(modePlayer->PressPoint(blue));
    MoveTo(blue->GetTransform()->Position() + Vector3(0.3f, 0, 2.5f));
    WaiterLine* line = LogicOf(WaiterType::Blue)->Line();
    ASSERT_NE(line, nullptr);
    ASSERT_GT(line->_customLineRenderer->GetMesh()->VertexCount(), 0);
    // The route's first summary point is where it began, on the floor under the circle.
    auto world = line->GetWorldSummaryPoints();
    ASSERT_FALSE(world.empty());
    Vector3 start = blue->DragStartArea()->GetTransform()->Position();
    EXPECT_NEAR(world.front().x, start.x, 1e-4f);
    EXPECT_NEAR(world.front().z, start.z, 1e-4f);
    EXPECT_LT(glm::length(world.back() - finger), 0.4f);

    Release();  // on the floor, not over the table: the route fades away
    EXPECT_EQ(LogicOf(WaiterType::Blue)->Line(), nullptr);
    player->Wait(0.2);
    float lineAlpha = line->_lineRenderer->StartColor().a;
    EXPECT_LT(lineAlpha, 0.5f);
    EXPECT_GT(lineAlpha, 0.0f);
    for (auto color : line->_customLineRenderer->GetMesh()->Colors()) EXPECT_FLOAT_EQ(color.a, lineAlpha);
    player->Wait(0.7);
    EXPECT_GE(Vorlane::UI::Recycler::IdleCount(typeid(WaiterLine)), 1);
    EXPECT_TRUE(line->KeyPoints().empty());
}

}  // namespace
