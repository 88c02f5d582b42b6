/*
 * Checks which 2D colliders a point query finds and in what order, and how box, circle and polygon
 * shapes follow their transforms. Objects come from Make2D and are compared by name through Names.
 * The order of the Make2D calls matters, because colliders at the same z are listed with the
 * latest enabled first.
 */
#include "engine/physics/physics2d.h"

#include <gtest/gtest.h>

#include "engine/testing/test_world.h"

namespace Engine {
namespace {

// The layer and position are set before the component is added, so the collider starts out in its
// final place.
template <class T>
T* Make2D(const std::string& name, Vector3 position, int layer = 0) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->GetTransform()->SetPosition(position);
    return go->AddComponent<T>();
}

std::vector<std::string> Names(const std::vector<Collider2D*>& list) {
    std::vector<std::string> out;
    for (auto* c : list) out.push_back(c->GetGameObject()->Name());
    return out;
}

TEST(Physics2D, PointQueriesReportTheNearestFirstThenTheMostRecentlyEnabled) {
    Testing::TestWorld world;
    auto* back = Make2D<BoxCollider2D>("Back", {0, 0, 2});
    auto* middleA = Make2D<BoxCollider2D>("MiddleA", {0, 0, 0});
    auto* middleB = Make2D<CircleCollider2D>("MiddleB", {0.2f, 0, 0});
    auto* front = Make2D<PolygonCollider2D>("Front", {0, 0, -1});
    Make2D<BoxCollider2D>("Elsewhere", {5, 0, -5});
    // At z -3 it would come first, but the default mask leaves its layer out.
    Make2D<BoxCollider2D>("Hidden", {0, 0, -3}, Layers::IgnoreQueries);
    (void)back;
    (void)front;

    EXPECT_EQ(Names(Physics2D::CollidersAt({0, 0})),
              (std::vector<std::string>{"Front", "MiddleB", "MiddleA", "Back"}));
    // Enabled again, MiddleA becomes the most recent of the two at z 0.
    middleA->SetEnabled(false);
    // Switching off and on again renews its place in the enable order, so it now beats MiddleB at
    // the same z.
    middleA->SetEnabled(true);
    EXPECT_EQ(Names(Physics2D::CollidersAt({0, 0})),
              (std::vector<std::string>{"Front", "MiddleA", "MiddleB", "Back"}));
    EXPECT_EQ(Physics2D::ColliderAt({0, 0})->GetGameObject()->Name(), "Front");
    // With every layer allowed, Hidden at z -3 is ahead of Front at z -1.
    EXPECT_EQ(Physics2D::ColliderAt({0, 0}, Layers::All)->GetGameObject()->Name(), "Hidden");
    EXPECT_EQ(Physics2D::ColliderAt({0, 0}, 1u << 4), nullptr);

    Collider2D* buffer[2] = {};
    // Four colliders match but the buffer holds two, so the result is the number written and the
    // nearest ones are kept.
    EXPECT_EQ(Physics2D::CollidersAt({0, 0}, buffer), 2);
    EXPECT_EQ(buffer[0]->GetGameObject()->Name(), "Front");
    EXPECT_EQ(buffer[1]->GetGameObject()->Name(), "MiddleA");
    Collider2D* big[10] = {};
    EXPECT_EQ(Physics2D::CollidersAt({0.6f, 0}, big), 1);  // only the circle reaches x 0.6
    EXPECT_EQ(big[0], middleB);

    middleB->GetGameObject()->SetActive(false);
    EXPECT_EQ(Names(Physics2D::CollidersAt({0, 0})), (std::vector<std::string>{"Front", "MiddleA", "Back"}));
    DestroyImmediate(middleA->GetGameObject());
    EXPECT_EQ(Names(Physics2D::CollidersAt({0, 0})), (std::vector<std::string>{"Front", "Back"}));
}

TEST(Physics2D, ShapesFollowTheirTransformAndOffset) {
    Testing::TestWorld world;
    auto* box = Make2D<BoxCollider2D>("Box", {10, 0, 0});
    box->SetSize({4, 1});
    box->SetOffset({1, 0});
    box->GetTransform()->SetEulerAngles({0, 0, 90});
    // Along local x the box runs from 1 - 2 = -1 to 1 + 2 = 3. Doubled, that is -2 to 6, and the
    // quarter turn lays it along y.
    box->GetTransform()->SetLocalScale({2, 1, 1});
    // Turned upright and doubled along its own x: it spans y -2 .. 6 and x 9.5 .. 10.5.
    EXPECT_TRUE(box->ContainsPoint({10, 5.9f}));
    EXPECT_TRUE(box->ContainsPoint({10.45f, -1.9f}));
    EXPECT_FALSE(box->ContainsPoint({10, -2.1f}));
    EXPECT_FALSE(box->ContainsPoint({11, 1}));
    Bounds b = box->WorldBounds();
    EXPECT_NEAR(b.Min().y, -2, 1e-4f);
    EXPECT_NEAR(b.Max().y, 6, 1e-4f);

    auto* circle = Make2D<CircleCollider2D>("Circle", {0, 0, 0});
    circle->SetRadius(1);
    circle->GetTransform()->SetLocalScale({1, 3, 1});
    // The larger scale wins: a circle of radius 3.
    EXPECT_TRUE(circle->ContainsPoint({2.9f, 0}));
    EXPECT_TRUE(circle->ContainsPoint({0, -2.9f}));
    // This point is about 3.11 from the centre, outside the radius of 3 though within the bounding
    // square.
    EXPECT_FALSE(circle->ContainsPoint({2.2f, 2.2f}));
    EXPECT_NEAR(circle->WorldBounds().Size().x, 6, 1e-4f);

    // An L: the notch at the top right is outside.
    auto* poly = Make2D<PolygonCollider2D>("L", {-10, 0, 0});
    poly->SetPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    EXPECT_TRUE(poly->ContainsPoint({-9.5f, 1.5f}));
    EXPECT_TRUE(poly->ContainsPoint({-8.5f, 0.5f}));
    // In local coordinates this is (1.5, 1.5), inside the polygon's bounds but in its notch, so a
    // test against the bounds alone would fail here.
    EXPECT_FALSE(poly->ContainsPoint({-8.5f, 1.5f}));
    EXPECT_TRUE(poly->ContainsPoint({-10, 1}));  // on an edge
    EXPECT_FALSE(poly->ContainsPoint({-10.01f, 1}));
}

}  // namespace
}  // namespace Engine
