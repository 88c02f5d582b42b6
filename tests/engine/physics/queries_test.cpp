/*
 * Checks ray casts, line casts, overlap queries, world bounds and mesh validation of the 3D
 * physics. RayScene lays out a fixed row of shapes along +z, and its tests compare hits by name,
 * distance, normal and triangle. The later tests build their own worlds, and several query once
 * before changing a collider, a transform or a body, then query again without a physics step. That
 * second answer shows whether the change reached the physics world by itself. Expected distances
 * are measured to the near surface of a shape, not to its centre.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/physics_test_support.h"
#include "engine/testing/test_world.h"

namespace Engine {
namespace {

using namespace PhysicsTest;

// Along +z from the origin: a trigger at z 3, a box on layer 2 at z 4, a box at z 5, a two-triangle
// mesh wall at z 8, a sphere on layer 3 at z 10 and a capsule at z 12.
class RayScene : public ::testing::Test {
protected:
    Testing::TestWorld world;
    // A ray up the middle meets the surfaces at z 2.75 (Trigger), 3.75 (Hidden), 4.5 (Box), 8
    // (Mesh), 9.5 (Sphere) and 11.5 (Capsule). Moving or resizing a shape changes the limits and
    // distances used throughout the fixture's tests.
    void SetUp() override {
        Box("Trigger", {0, 0, 3}, {2, 2, 0.5f})->SetTrigger(true);
        Box("Hidden", {0, 0, 4}, {2, 2, 0.5f}, Layers::IgnoreQueries);
        Box("Box", {0, 0, 5}, {2, 2, 1});
        auto* mesh = Make("Mesh", {0, 0, 8})->AddComponent<MeshCollider>();
        // A square in the xy plane: triangle 0 below the diagonal, triangle 1 above it.
        mesh->SetMesh({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}}, {0, 1, 2, 0, 2, 3});
        Ball("Sphere", {0, 0, 10}, 0.5f, 3);
        auto* capsule = Make("Capsule", {0, 0, 12})->AddComponent<CapsuleCollider>();
        // It lies across the rays, reaching from x -1.5 to 1.5 with its rounded ends included in
        // the height of 3.
        capsule->SetDirection(CapsuleCollider::Axis::X);
        capsule->SetRadius(0.5f);
        capsule->SetHeight(3);
    }
    static std::vector<std::string> Names(const std::vector<RayHit>& hits) {
        std::vector<std::string> out;
        for (auto& h : hits) out.push_back(h.collider->GetGameObject()->Name());
        return out;
    }
};

// One ray along +z with its filters. An empty expected list means that the single cast must find
// nothing either.
struct RayCase {
    const char* name;
    Vector3 origin;
    float maxDistance;
    std::uint32_t mask;
    TriggerHits triggers;
    std::vector<std::string> expected;  // all hits, nearest first; the first is the single cast's
};

TEST_F(RayScene, MasksTriggersAndDistancesDecideWhatARayHits) {
    const std::uint32_t all = Layers::All, def = Layers::DefaultQueryMask;
    // The limits sit just beside a surface: 4.6 passes the box face at 4.5, and 2.7 stops before
    // the trigger face at 2.75. The ray that starts inside the box doesn't report that box. At x
    // and y 1.5 the mesh, which reaches to 2, is the one shape wide and high enough to be met.
    const RayCase cases[] = {
        {"default",
         {0, 0, 0},
         Physics::Unlimited,
         def,
         TriggerHits::Default,
         {"Trigger", "Box", "Mesh", "Sphere", "Capsule"}},
        {"no triggers",
         {0, 0, 0},
         Physics::Unlimited,
         def,
         TriggerHits::Ignore,
         {"Box", "Mesh", "Sphere", "Capsule"}},
        {"every layer",
         {0, 0, 0},
         Physics::Unlimited,
         all,
         TriggerHits::Collide,
         {"Trigger", "Hidden", "Box", "Mesh", "Sphere", "Capsule"}},
        {"layer 3 only", {0, 0, 0}, Physics::Unlimited, 1u << 3, TriggerHits::Default, {"Sphere"}},
        {"layer 2 asked for", {0, 0, 0}, Physics::Unlimited, 1u << 2, TriggerHits::Default, {"Hidden"}},
        {"short", {0, 0, 0}, 4.6f, def, TriggerHits::Default, {"Trigger", "Box"}},
        {"too short", {0, 0, 0}, 2.7f, def, TriggerHits::Default, {}},
        {"from inside the box",
         {0, 0, 5},
         Physics::Unlimited,
         def,
         TriggerHits::Default,
         {"Mesh", "Sphere", "Capsule"}},
        {"off to the side", {1.5f, 1.5f, 0}, Physics::Unlimited, def, TriggerHits::Default, {"Mesh"}},
        {"nothing", {0, 50, 0}, Physics::Unlimited, all, TriggerHits::Collide, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ray ray{c.origin, {0, 0, 1}};
        // Inside the loop this name hides the layer mask called all, so the mask has to be taken
        // from the case.
        auto all = Physics::CastRayAll(ray, c.maxDistance, c.mask, c.triggers);
        EXPECT_EQ(Names(all), c.expected);
        auto first = Physics::CastRay(ray, c.maxDistance, c.mask, c.triggers);
        // Checks first that the single cast and the full list agree on whether there is a hit;
        // front() below must not be called on an empty list.
        ASSERT_EQ(first.has_value(), !c.expected.empty());
        if (first) {
            EXPECT_EQ(first->collider->GetGameObject()->Name(), c.expected.front());
        }
    }
}

TEST_F(RayScene, HitsCarryPointNormalDistanceAndTriangle) {
    // All layers are asked for, so Hidden is included and the indexes run Trigger, Hidden, Box,
    // Mesh, Sphere, Capsule. The ray is off centre so that the sphere's normal is not simply the
    // reverse of the ray.
    auto hits = Physics::CastRayAll(Ray{{0.3f, -0.3f, 0}, {0, 0, 1}}, Physics::Unlimited, Layers::All);
    ASSERT_EQ(hits.size(), 6u);
    const RayHit& trigger = hits[0];
    // The centre at z 3 less half the depth of 0.5 gives 2.75.
    EXPECT_NEAR(trigger.distance, 2.75f, 1e-5f);
    EXPECT_NEAR(glm::distance(trigger.point, Vector3(0.3f, -0.3f, 2.75f)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(trigger.normal, Vector3(0, 0, -1)), 0, 1e-5f);
    // Shapes without triangles report -1.
    EXPECT_EQ(trigger.triangleIndex, -1);
    const RayHit& mesh = hits[3];
    EXPECT_EQ(mesh.collider->GetGameObject()->Name(), "Mesh");
    EXPECT_NEAR(mesh.distance, 8.0f, 1e-4f);
    // At (0.3, -0.3) y is less than x, below the diagonal from (-2, -2) to (2, 2), which is
    // triangle 0.
    EXPECT_EQ(mesh.triangleIndex, 0);
    EXPECT_NEAR(glm::distance(mesh.normal, Vector3(0, 0, -1)), 0, 1e-4f);
    const RayHit& sphere = hits[4];
    // On the sphere's surface, its normal pointing out of the centre.
    EXPECT_NEAR(glm::distance(sphere.point, Vector3(0, 0, 10)), 0.5f, 1e-5f);
    EXPECT_NEAR(glm::distance(sphere.normal, (sphere.point - Vector3(0, 0, 10)) / 0.5f), 0, 1e-4f);
    // The ray passes the centre line at a squared distance of 0.09 + 0.09 = 0.18. The squared
    // radius is 0.25, so the surface lies sqrt(0.07), about 0.265, before the centre: a distance
    // of about 9.735.
    EXPECT_NEAR(sphere.distance, 10 - std::sqrt(0.25f - 0.18f), 1e-4f);

    // At y 1.5 the ray clears the boxes, the sphere and the capsule, and meets the mesh above its
    // diagonal.
    auto upper = Physics::CastRay(Ray{{-1, 1.5f, 0}, {0, 0, 1}});
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->collider->GetGameObject()->Name(), "Mesh");
    EXPECT_EQ(upper->triangleIndex, 1);
    // The mesh answers from its back too, its normal turned towards the ray.
    auto back = Physics::CastRay(Ray{{-1, 1.5f, 9}, {0, 0, -1}});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->triangleIndex, 1);
    EXPECT_NEAR(glm::distance(back->normal, Vector3(0, 0, 1)), 0, 1e-4f);

    // The capsule's rounded end, from its side.
    auto capsuleEnd = Physics::CastRay(Ray{{-10, 0, 12}, {1, 0, 0}});
    ASSERT_TRUE(capsuleEnd);
    // From x -10 to the rounded end at x -1.5 is 8.5, which also shows that the capsule's height
    // includes its ends.
    EXPECT_NEAR(capsuleEnd->distance, 8.5f, 1e-4f);
    EXPECT_NEAR(glm::distance(capsuleEnd->normal, Vector3(-1, 0, 0)), 0, 1e-4f);
}

TEST_F(RayScene, BufferKeepsTheNearestHitsAndLinesStopAtTheirEnd) {
    RayHit buffer[2];
    // Five shapes match the default mask, and the two nearest fill the buffer. The result counts
    // what was written.
    EXPECT_EQ(Physics::CastRayAll(Ray{{0, 0, 0}, {0, 0, 1}}, buffer), 2);
    EXPECT_EQ(buffer[0].collider->GetGameObject()->Name(), "Trigger");
    EXPECT_EQ(buffer[1].collider->GetGameObject()->Name(), "Box");
    // The line starts inside the box, which spans z 4.5 to 5.5, so the box is passed over and the
    // mesh at 8 is the first hit before the end at 9.
    auto line = Physics::CastLine({0, 0, 4.9f}, {0, 0, 9}, Layers::DefaultQueryMask, TriggerHits::Ignore);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->collider->GetGameObject()->Name(), "Mesh");
    // From 5.6 to 7.9 the line lies in the gap between the back of the box and the mesh.
    EXPECT_FALSE(Physics::CastLine({0, 0, 5.6f}, {0, 0, 7.9f}));
    // A direction need not be of unit length; a zero one finds nothing.
    auto scaled =
        Physics::CastRay(Ray{{0, 0, 0}, {0, 0, 7}}, 5, Layers::DefaultQueryMask, TriggerHits::Ignore);
    ASSERT_TRUE(scaled);
    // Both the limit of 5 and the reported 4.5 are world units. Counted in lengths of the
    // direction, the hit would be at about 0.64.
    EXPECT_NEAR(scaled->distance, 4.5f, 1e-5f);
    EXPECT_FALSE(Physics::CastRay(Ray{{0, 0, 0}, {0, 0, 0}}));
}

TEST_F(RayScene, QueriesHitTriggersFollowsTheWorldSetting) {
    // Casts that pass no trigger choice follow this setting, while an explicit Collide overrides
    // it, as the second cast shows.
    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(Physics::CastRay(Ray{{0, 0, 0}, {0, 0, 1}})->collider->GetGameObject()->Name(), "Box");
    EXPECT_EQ(Physics::CastRay(Ray{{0, 0, 0}, {0, 0, 1}}, Physics::Unlimited, Layers::DefaultQueryMask,
                               TriggerHits::Collide)
                  ->collider->GetGameObject()
                  ->Name(),
              "Trigger");
}

TEST(PhysicsQueries, ChangesToCollidersAndTransformsShowAtTheNextQuery) {
    Testing::TestWorld world;
    BoxCollider* box = Box("Box", {0, 0, 5}, {1, 1, 1});
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    // Querying before each change makes sure the physics world already knows the old state and has
    // to notice the new one.
    ASSERT_TRUE(Physics::CastRay(ray));
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::CastRay(ray));
    box->SetEnabled(true);
    EXPECT_TRUE(Physics::CastRay(ray));
    box->GetGameObject()->SetActive(false);
    EXPECT_FALSE(Physics::CastRay(ray));
    box->GetGameObject()->SetActive(true);

    // Moved, turned, scaled and resized, with no physics step in between.
    box->GetTransform()->SetPosition({3, 0, 5});
    EXPECT_FALSE(Physics::CastRay(ray));
    EXPECT_TRUE(Physics::CastRay(Ray{{3, 0, 0}, {0, 0, 1}}));
    box->GetTransform()->SetLocalScale({1, 1, 4});
    // A depth of 1 scaled by 4 reaches 2 in front of the centre at z 5, so the face is at 3.
    EXPECT_NEAR(Physics::CastRay(Ray{{3, 0, 0}, {0, 0, 1}})->distance, 3.0f, 1e-4f);
    box->SetSize({1, 1, 2});
    // Size 2 times scale 4 makes the depth 8, which brings the face to 5 - 4 = 1.
    EXPECT_NEAR(Physics::CastRay(Ray{{3, 0, 0}, {0, 0, 1}})->distance, 1.0f, 1e-4f);
    box->GetTransform()->SetEulerAngles({0, 90, 0});
    // The quarter turn about y swaps the sides: the long side now lies along x, and the width of 1
    // faces the ray, giving 5 - 0.5.
    EXPECT_NEAR(Physics::CastRay(Ray{{3, 0, 0}, {0, 0, 1}})->distance, 4.5f, 1e-4f);
    // A parent's move carries the collider along.
    GameObject* parent = GameObject::Create("Parent");
    box->GetTransform()->SetParent(parent->GetTransform());
    // The box kept its world place at (3, 0, 5) when it got the parent, so this lifts it to y 10.
    parent->GetTransform()->SetPosition({0, 10, 0});
    EXPECT_TRUE(Physics::CastRay(Ray{{3, 10, 0}, {0, 0, 1}}));
    // The box goes together with its parent, and the query must not find it any more.
    DestroyImmediate(parent);
    EXPECT_FALSE(Physics::CastRay(Ray{{3, 10, 0}, {0, 0, 1}}));
}

TEST(PhysicsQueries, QueriesFollowEveryWayACollidersTransformCanMove) {
    // A box two levels below a root with no collider; each case moves something and names the
    // column (x, y) where a ray along +z must then meet the box, and the distance from z 0.
    struct Setup {
        GameObject* root;
        GameObject* middle;
        BoxCollider* box;
    };
    struct Case {
        const char* name;
        std::function<void(Setup&)> change;
        Vector2 column;
        float distance;
        const char* hit = "Box";
    };
    // The boxes have unit size, so one at z 5 is met at 4.5. Under the root's scale of 3 the
    // centre moves to 15 and the half depth grows to 1.5, which gives 13.5.
    std::vector<Case> cases = {
        {"the box itself", [](Setup& s) { s.box->GetTransform()->SetLocalPosition({2, 0, 5}); }, {2, 0}, 4.5f},
        {"the root", [](Setup& s) { s.root->GetTransform()->SetPosition({0, 3, 0}); }, {0, 3}, 4.5f},
        {"the box, then the root",
         [](Setup& s) {
             s.box->GetTransform()->SetLocalPosition({2, 0, 5});
             s.root->GetTransform()->SetPosition({0, 3, 0});
         },
         {2, 3}, 4.5f},
        {"the root's scale", [](Setup& s) { s.root->GetTransform()->SetLocalScale({1, 1, 3}); }, {0, 0}, 13.5f},
        {"moved under a moved object",
         [](Setup& s) {
             GameObject* other = GameObject::Create("Other");
             other->GetTransform()->SetPosition({-4, 0, 0});
             // With false the local pose is kept, so the box moves to the new parent's column
             // instead of staying where it was in the world.
             s.middle->GetTransform()->SetParent(other->GetTransform(), false);
             other->GetTransform()->SetPosition({-4, -4, 0});
         },
         {-4, -4}, 4.5f},
        {"a collider added under a moved one",
         [](Setup& s) {
             s.middle->AddComponent<SphereCollider>()->SetRadius(0.1f);
             s.middle->GetTransform()->SetLocalPosition({0, 0, 1});
             // Late sits at the origin of Middle, now at z 1, so its face at 0.5 comes before the
             // small sphere at 0.9 and the first box at 5.5.
             GameObject::Create("Late", s.middle->GetTransform())->AddComponent<BoxCollider>();
             s.root->GetTransform()->SetPosition({6, 0, 0});
         },
         {6, 0}, 0.5f, "Late"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::TestWorld world;
        Setup s;
        s.root = GameObject::Create("Root");
        s.middle = GameObject::Create("Middle", s.root->GetTransform());
        s.box = Make("Box", {0, 0, 5}, 0, s.middle->GetTransform())->AddComponent<BoxCollider>();
        ASSERT_TRUE(Physics::CastRay(Ray{{0, 0, 0}, {0, 0, 1}}));  // the world has seen the first pose
        c.change(s);
        auto hit = Physics::CastRay(Ray{{c.column.x, c.column.y, 0}, {0, 0, 1}});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->GetGameObject()->Name(), c.hit);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        // The column the box has left must now be empty. The scale case keeps its column at (0,
        // 0), where the box is still hit.
        if (c.column != Vector2(0, 0)) {
            EXPECT_FALSE(Physics::CastRay(Ray{{0, 0, 0}, {0, 0, 1}}));
        }
    }
}

TEST(PhysicsQueries, ABodyTakesExactlyTheCollidersEveryChangeGivesIt) {
    // A body with a unit box at the origin and a unit box two units along x; each case changes the
    // second box (or what lies between) after the world has seen the first state, and names the body's
    // centre of mass that follows (equal volumes: 1; the second box left out: 0). Other colliders around
    // keep the world busy, so only what changed is looked at again.
    struct Setup {
        GameObject* body;
        GameObject* middle;  // between the body and the second box, with nothing on it
        // The case table calls this box second; it counts towards the body just while no other
        // body lies between them and it is neither disabled nor a trigger.
        BoxCollider* second;
    };
    struct Case {
        const char* name;
        bool startUnder;  // the second box starts under the body (else a root of its own)
        std::function<void(Setup&)> change;
        float centerX;
    };
    // For the resized case the second box has volume 8 at x 2 and the first has volume 1 at x 0,
    // so the centre is (8 * 2 + 1 * 0) / 9 = 16/9.
    std::vector<Case> cases = {
        {"reparented under the body", false,
         [](Setup& s) { s.second->GetTransform()->SetParent(s.middle->GetTransform()); }, 1.0f},
        {"reparented out from under it", true, [](Setup& s) { s.second->GetTransform()->SetParent(nullptr); },
         0.0f},
        {"disabled", true, [](Setup& s) { s.second->SetEnabled(false); }, 0.0f},
        {"its object deactivated", true, [](Setup& s) { s.second->GetGameObject()->SetActive(false); }, 0.0f},
        {"destroyed", true, [](Setup& s) { DestroyImmediate(s.second->GetGameObject()); }, 0.0f},
        {"resized", true, [](Setup& s) { s.second->SetSize(Vector3(2)); }, 16.0f / 9.0f},
        {"made a trigger", true, [](Setup& s) { s.second->SetTrigger(true); }, 0.0f},
        {"taken by a body added between", true, [](Setup& s) { s.middle->AddComponent<Rigidbody>(); }, 0.0f},
        {"given back when that body goes", true,
         [](Setup& s) {
             // The new body takes the second box. The first body's centre is then read once, so
             // that this state is seen before the body is switched off and the box handed back.
             auto* between = s.middle->AddComponent<Rigidbody>();
             (void)s.body->GetComponent<Rigidbody>()->CenterOfMass();
             between->SetEnabled(false);
         },
         1.0f},
        {"one added under the body", false,
         [](Setup& s) {
             // Late lies at the same place as the second box, which stays a root of its own here.
             // The centre at 1 therefore comes from Late alone.
             Make("Late", {2, 0, 0}, 0, s.middle->GetTransform())->AddComponent<BoxCollider>();
         },
         1.0f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::TestWorld world;
        for (int i = 0; i < 20; ++i) Box("Around", {static_cast<float>(i) * 3, 10, 0}, {1, 1, 1});
        Setup s;
        s.body = Make("Body", {0, 0, 0});
        s.body->AddComponent<BoxCollider>();
        auto* rb = s.body->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        s.middle = Make("Middle", {0, 0, 0}, 0, s.body->GetTransform());
        s.second = Make("Second", {2, 0, 0}, 0, c.startUnder ? s.middle->GetTransform() : nullptr)
                       ->AddComponent<BoxCollider>();
        // Confirms the starting state, so that a case can't pass merely because its change had
        // nothing to undo.
        EXPECT_NEAR(rb->CenterOfMass().x, c.startUnder ? 1.0f : 0.0f, 1e-4f);
        ASSERT_TRUE(Physics::CastRay(Ray{{2, 0, -5}, {0, 0, 1}}));
        c.change(s);
        EXPECT_NEAR(rb->CenterOfMass().x, c.centerX, 1e-4f);
        // The body's own box and one of the surrounding boxes must still be found, so a change to
        // the second box may not drop its neighbours.
        EXPECT_TRUE(Physics::CastRay(Ray{{0, 0, -5}, {0, 0, 1}}));
        EXPECT_TRUE(Physics::CastRay(Ray{{3, 10, -5}, {0, 0, 1}}));
    }
}

TEST(PhysicsQueries, OverlapsReportCollidersInEnableOrderWithMasksAndTriggers) {
    Testing::TestWorld world;
    Box("Far", {10, 0, 0}, {1, 1, 1});
    Ball("Ball", {1.2f, 0, 0}, 0.5f);
    Box("Trigger", {0, 1.2f, 0}, {1, 1, 1})->SetTrigger(true);
    Box("Layer5", {-1, 0, 0}, {1, 1, 1}, 5);
    Box("Hidden", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, Layers::IgnoreQueries);
    auto names = [](const std::vector<Collider*>& list) {
        std::vector<std::string> out;
        for (auto* c : list) out.push_back(c->GetGameObject()->Name());
        return out;
    };
    // Ball and Trigger come within 0.7 of the centre and Layer5 within 0.5, yet Layer5 is last:
    // the order follows enabling and not distance.
    EXPECT_EQ(names(Physics::CollidersInSphere({0, 0, 0}, 1.0f)),
              (std::vector<std::string>{"Ball", "Trigger", "Layer5"}));
    EXPECT_EQ(
        names(Physics::CollidersInSphere({0, 0, 0}, 1.0f, Layers::DefaultQueryMask, TriggerHits::Ignore)),
        (std::vector<std::string>{"Ball", "Layer5"}));
    // A radius of 0.3 reaches just the small box around the origin, which the default mask leaves
    // out in the check below.
    EXPECT_EQ(names(Physics::CollidersInSphere({0, 0, 0}, 0.3f, Layers::All)),
              (std::vector<std::string>{"Hidden"}));
    EXPECT_EQ(names(Physics::CollidersInSphere({0, 0, 0}, 0.3f)), (std::vector<std::string>{}));
    // The query box reaches x -0.6 and Layer5 starts at -0.5, so they overlap. The mask then drops
    // everything but layer 5.
    EXPECT_EQ(names(Physics::CollidersInBox({0, 0, 0}, {0.6f, 0.6f, 0.6f}, Quat::Identity(), 1u << 5)),
              (std::vector<std::string>{"Layer5"}));
    // A long thin box reaches both sides along x, nothing once turned to lie along z.
    EXPECT_EQ(names(Physics::CollidersInBox({0, 0, 0}, {1.0f, 0.05f, 0.05f}, Quat::Euler(0, 90, 0))),
              (std::vector<std::string>{}));
    // The sizes given are half extents. The box reaches 1.0 to each side, enough for Ball at 0.7;
    // as a full size it would stop at 0.5.
    EXPECT_EQ(names(Physics::CollidersInBox({0, 0, 0}, {1.0f, 0.05f, 0.05f}, Quat::Identity())),
              (std::vector<std::string>{"Ball", "Layer5"}));
}

TEST(PhysicsQueries, BoundsFollowTheTransform) {
    Testing::TestWorld world;
    BoxCollider* box = Box("Box", {1, 2, 3}, {2, 4, 6});
    box->SetCenter({1, 0, 0});
    box->GetTransform()->SetLocalScale({2, 1, 1});
    Bounds b = box->WorldBounds();
    // The centre offset is scaled too: 1 + 1 * 2 = 3 along x.
    EXPECT_NEAR(glm::distance(b.center, Vector3(3, 2, 3)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(b.Size(), Vector3(4, 4, 6)), 0, 1e-5f);
    auto* sphere = Ball("Ball", {0, 0, 0}, 1);
    sphere->GetTransform()->SetLocalScale({1, 3, 1});
    // A sphere stays round under uneven scale and takes the largest factor, so the radius is 3 and
    // all sides are 6.
    EXPECT_NEAR(glm::distance(sphere->WorldBounds().Size(), Vector3(6, 6, 6)), 0, 1e-5f);
}

TEST(PhysicsQueries, MeshCollidersRefuseBrokenMeshesAndConvexOnesAnswerRays) {
    Testing::TestWorld world;
    auto* mesh = Make("Mesh", {0, 0, 0})->AddComponent<MeshCollider>();
    // Two indices don't make a whole triangle.
    EXPECT_THROW(mesh->SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1}), std::invalid_argument);
    // Three points allow the indexes 0 to 2, so 3 is out of range.
    EXPECT_THROW(mesh->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 3}), std::invalid_argument);
    // A tetrahedron, built as a convex hull at run time.
    mesh->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
    mesh->SetConvex(true);
    auto hit = Physics::CastRay(Ray{{0.2f, 0.2f, -5}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    // The hull's base lies at z 0, five units from the start; the tolerance is looser than for the
    // plain shapes.
    EXPECT_NEAR(hit->distance, 5.0f, 0.01f);
    EXPECT_EQ(hit->triangleIndex, -1);
    // Rays aimed past the slanted face miss the hull.
    EXPECT_FALSE(Physics::CastRay(Ray{{0.8f, 0.8f, -5}, {0, 0, 1}}));
}

}  // namespace
}  // namespace Engine
