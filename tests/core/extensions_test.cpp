/*
 * Checks the small helpers that set transforms, shuffle lists, test class relations, measure
 * cameras, swap sprites and copy meshes, each against values worked out by hand. Every test builds
 * its own objects in a fresh test world held by the fixture, acts on them through the helpers and
 * reads the result back from the engine objects. Setters are also checked for returning their
 * target, since callers chain them. Many tests run as a sequence on one object, so a step's
 * expected value often depends on the steps before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "core/extensions/camera_extensions.h"
#include "core/extensions/list_extensions.h"
#include "core/extensions/render_extensions.h"
#include "core/extensions/sprite_atlas_extensions.h"
#include "core/extensions/transform_extensions.h"
#include "engine/core/random.h"
#include "engine/platform/screen.h"
#include "engine/render/sprite_atlas.h"
#include "engine/testing/test_world.h"

namespace {

using Engine::GameObject;
using Engine::Transform;
using Engine::Vector2;
using Engine::Vector3;
using namespace Vorlane;

// Compares axis by axis with non-fatal checks, so one call can report up to three failures. A
// failure points at this helper, not at the caller.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class ExtensionsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees another's objects. As a
    // base-class member it is also ready before the derived fixtures' initializers create theirs.
    Engine::Testing::TestWorld world;
};

// The parent is neither turned nor scaled, so the child's world position is simply the parent's
// plus the local one, starting at {101, 202, 303}. That makes each expected row easy to derive by
// addition.
TEST_F(ExtensionsTest, TransformSettersChangeOneThingKeepTheRestAndReturnTheirTarget) {
    auto* parent = GameObject::Create("Parent")->GetTransform();
    parent->SetPosition({100, 200, 300});
    auto* t = GameObject::Create("Child", parent)->GetTransform();
    t->SetLocalPosition({1, 2, 3});
    t->SetLocalScale({2, 3, 4});

    // One setter call with the full state expected after it: world position, local position and
    // local scale. All three are given so that a setter disturbing something else is caught.
    struct Case {
        const char* name;
        Transform* (*set)(Transform*);
        Vector3 position, local, scale;
    };
    // The rows run in order on one transform and are not reset between them, so adding, removing
    // or moving a row changes what later rows must expect. For example, SetPositionX(5) gives
    // local x 5 - 100 = -95, and the next row still carries that -95.
    const Case cases[] = {
        {"SetPositionX",
         [](Transform* x) { return TransformExtensions::SetPositionX(x, 5); },
         {5, 202, 303},
         {-95, 2, 3},
         {2, 3, 4}},
        {"SetPositionY",
         [](Transform* x) { return TransformExtensions::SetPositionY(x, 6); },
         {5, 6, 303},
         {-95, -194, 3},
         {2, 3, 4}},
        {"SetPositionZ",
         [](Transform* x) { return TransformExtensions::SetPositionZ(x, 7); },
         {5, 6, 7},
         {-95, -194, -293},
         {2, 3, 4}},
        {"SetPositionXY",
         [](Transform* x) { return TransformExtensions::SetPositionXY(x, 101, 202); },
         {101, 202, 7},
         {1, 2, -293},
         {2, 3, 4}},
        {"SetPosition",
         [](Transform* x) {
             // This is the parent's own position, so the local position becomes zero and the local
             // setters below start from a clean base.
             return TransformExtensions::SetPosition(x, {100, 200, 300});
         },
         {100, 200, 300},
         {0, 0, 0},
         {2, 3, 4}},
        {"SetLocalPositionX",
         [](Transform* x) { return TransformExtensions::SetLocalPositionX(x, 1); },
         {101, 200, 300},
         {1, 0, 0},
         {2, 3, 4}},
        {"SetLocalPositionY",
         [](Transform* x) { return TransformExtensions::SetLocalPositionY(x, 2); },
         {101, 202, 300},
         {1, 2, 0},
         {2, 3, 4}},
        {"SetLocalPositionZ",
         [](Transform* x) { return TransformExtensions::SetLocalPositionZ(x, 3); },
         {101, 202, 303},
         {1, 2, 3},
         {2, 3, 4}},
        {"SetLocalPositionXY",
         [](Transform* x) { return TransformExtensions::SetLocalPositionXY(x, 4, 5); },
         {104, 205, 303},
         {4, 5, 3},
         {2, 3, 4}},
        {"SetLocalPosition",
         [](Transform* x) {
             // The local vector is added to the parent's position: 100 + 7, 200 + 8 and 300 + 9
             // give the world row {107, 208, 309}.
             return TransformExtensions::SetLocalPosition(x, {7, 8, 9});
         },
         {107, 208, 309},
         {7, 8, 9},
         {2, 3, 4}},
        {"SetLocalPosition xyz",
         [](Transform* x) { return TransformExtensions::SetLocalPosition(x, 1, 2, 3); },
         {101, 202, 303},
         {1, 2, 3},
         {2, 3, 4}},
        {"SetLocalScaleXY",
         [](Transform* x) { return TransformExtensions::SetLocalScaleXY(x, 5, 6); },
         {101, 202, 303},
         {1, 2, 3},
         {5, 6, 4}},
        {"SetLocalScale",
         [](Transform* x) {
             return TransformExtensions::SetLocalScale(x, {1, 1, 1});
         },
         {101, 202, 303},
         {1, 2, 3},
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        // Names the row in any failure, which would otherwise show only a line shared by all rows.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.set(t), t);
        ExpectNear(t->Position(), c.position);
        ExpectNear(t->LocalPosition(), c.local);
        ExpectNear(t->LocalScale(), c.scale);
    }
}

// Each call replaces one angle and must leave the other two alone: {10, 0, 30} becomes {10, 90,
// 30}, then {10, 90, 45}. Angles get a looser tolerance than positions.
TEST_F(ExtensionsTest, RotationSettersReplaceOneEulerAngle) {
    auto* t = GameObject::Create("Turned")->GetTransform();
    EXPECT_EQ(TransformExtensions::SetLocalRotation(t, {10, 0, 30}), t);
    EXPECT_EQ(TransformExtensions::SetLocalRotationY(t, 90), t);
    ExpectNear(t->LocalEulerAngles(), {10, 90, 30}, 1e-3f);
    EXPECT_EQ(TransformExtensions::SetLocalRotationZ(t, 45), t);
    ExpectNear(t->LocalEulerAngles(), {10, 90, 45}, 1e-3f);
}

// An empty component of its own type, needed to show that the setters return the caller's type and
// not just the base Behaviour.
class Figure : public Engine::Behaviour {};

TEST_F(ExtensionsTest, BehaviourAndSceneObjectSettersChainOnTheirOwnTarget) {
    auto* holder = GameObject::Create("Holder")->GetTransform();
    holder->SetPosition({10, 0, 0});
    holder->SetLocalScale({2, 2, 2});
    auto* figure = GameObject::Create("Figure")->AddComponent<Figure>();
    figure->GetTransform()->SetPosition({1, 1, 1});

    // The calls run from the inside out: parent first, then local position, then scale. The local
    // values must come after the parent, because re-parenting keeps the world pose and so rewrites
    // them.
    Figure* same = BehaviourExtensions::SetLocalScale(
        BehaviourExtensions::SetLocalPosition(BehaviourExtensions::SetParent(figure, holder), {1, 2, 3}),
        {1, 1, 1});
    // A compile-time check that the derived type survives the whole chain, so a caller can go on
    // using Figure's own members.
    static_assert(std::is_same_v<decltype(same), Figure*>);
    EXPECT_EQ(same, figure);
    EXPECT_EQ(figure->GetTransform()->Parent(), holder);
    // The holder's scale of 2 stretches the local offset: 10 + 2 * 1 = 12, 2 * 2 = 4 and 2 * 3 =
    // 6.
    ExpectNear(figure->GetTransform()->Position(), {12, 4, 6});

    EXPECT_EQ(BehaviourExtensions::SetPositionXY(figure, 0, 0), figure);
    EXPECT_EQ(BehaviourExtensions::SetPositionX(figure, 3), figure);
    EXPECT_EQ(BehaviourExtensions::SetPositionY(figure, 4), figure);
    // Only x and y were set, so z is still the 6 from the chain above.
    ExpectNear(figure->GetTransform()->Position(), {3, 4, 6});
    EXPECT_EQ(BehaviourExtensions::SetLocalPositionX(figure, 0), figure);
    EXPECT_EQ(BehaviourExtensions::SetLocalPositionY(figure, 0), figure);
    // World z 6 divided by the holder's scale of 2 gives local z 3, untouched by the two local
    // setters.
    ExpectNear(figure->GetTransform()->LocalPosition(), {0, 0, 3});
    EXPECT_EQ(BehaviourExtensions::SetPosition(figure, {10, 0, 0}), figure);
    ExpectNear(figure->GetTransform()->LocalPosition(), {0, 0, 0});

    // Re-parenting keeps the world pose, scale included.
    GameObject* go = GameObject::Create("Prop");
    go->GetTransform()->SetPosition({5, 5, 5});
    EXPECT_EQ(SceneObjectExtensions::SetParent(go, holder), go);
    // The world position stays at {5, 5, 5} although the holder sits at x = 10 with scale 2, so
    // the local position has to become {-2.5, 2.5, 2.5} and the local scale 0.5.
    ExpectNear(go->GetTransform()->Position(), {5, 5, 5});
    ExpectNear(go->GetTransform()->LossyScale(), {1, 1, 1});
    EXPECT_EQ(SceneObjectExtensions::SetLocalRotation(
                  SceneObjectExtensions::SetLocalScale(SceneObjectExtensions::SetLocalPosition(go, {0, 0, 0}),
                                                       {1, 1, 1}),
                  {0, 90, 0}),
              go);
    // A local position of zero puts the prop exactly on the holder.
    ExpectNear(go->GetTransform()->Position(), {10, 0, 0});
    ExpectNear(go->GetTransform()->LocalEulerAngles(), {0, 90, 0}, 1e-3f);
}

// Lists of no items or one item must pass through unchanged, as there is nothing to swap.
TEST_F(ExtensionsTest, ShuffleKeepsTheItemsAndIsSeededByTheEngine) {
    std::vector<int> empty, single{7};
    ListExtensions::Shuffle(empty);
    ListExtensions::Shuffle(single);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(single, std::vector<int>{7});

    std::vector<int> items(20);
    for (int i = 0; i < 20; ++i) items[i] = i;
    // A fixed seed makes the run repeatable. The second shuffle continues the same random
    // sequence, so it must differ from the first, while seeding again with 99 must reproduce the
    // first.
    Engine::Random::Seed(99);
    auto a = items;
    ListExtensions::Shuffle(a);
    auto b = items;
    ListExtensions::Shuffle(b);
    EXPECT_NE(a, b) << "two calls in a row do not shuffle alike";
    Engine::Random::Seed(99);
    auto c = items;
    ListExtensions::Shuffle(c);
    EXPECT_EQ(a, c) << "the same seed shuffles alike";
    // Sorting restores the starting list only if the shuffle lost, added and duplicated nothing.
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, items);
}

// Counts how often each order comes up over many short shuffles. No seed is set here, so the
// allowed bands are wide, about six standard deviations, to keep chance from failing the test.
TEST_F(ExtensionsTest, ShuffleIsUniform) {
    constexpr int Runs = 6000;
    int swapped = 0;
    std::map<std::vector<char>, int> orders;
    for (int r = 0; r < Runs; ++r) {
        std::vector<std::string> two{"a", "b"};
        ListExtensions::Shuffle(two);
        if (two.front() == "b") ++swapped;
        std::vector<char> three{'x', 'y', 'z'};
        ListExtensions::Shuffle(three);
        ++orders[three];
    }
    // About half of the 6000 pairs should be swapped: 3000, give or take 240.
    EXPECT_NEAR(swapped, Runs / 2, Runs * 0.04);
    // Three items have 3! = 6 orders. The map holds only orders that occurred, so without this
    // check a missing one would slip past the loop below.
    ASSERT_EQ(orders.size(), 6u);
    // Each order is expected 1000 times, give or take 180.
    for (auto& [order, count] : orders) EXPECT_NEAR(count, Runs / 6, Runs * 0.03);
}

// An abstract class with only pure virtual functions besides its destructor, which serves as the
// interface in the checks below.
class IShape {
public:
    virtual ~IShape() = default;
    virtual int Corners() const = 0;
};
class Square : public IShape {
public:
    int Corners() const override { return 4; }
};
class Plain {};
// Reaches IShape only through Square, to show that an inherited interface counts too.
class Derived : public Square {};

// The compile-time form takes two types and is strict: an interface does not implement itself, and
// a concrete base class such as Square does not count as an interface.
TEST_F(ExtensionsTest, ImplementsInterface) {
    static_assert(TypeExtensions::ImplementsInterface<Square, IShape>());
    static_assert(TypeExtensions::ImplementsInterface<Derived, IShape>());
    static_assert(!TypeExtensions::ImplementsInterface<IShape, IShape>());
    static_assert(!TypeExtensions::ImplementsInterface<Plain, IShape>());
    static_assert(!TypeExtensions::ImplementsInterface<Derived, Square>(), "a class is not an interface");
    Derived d;
    const IShape* shape = &d;
    // The run-time form takes a pointer and accepts a concrete class as its target, unlike the
    // two-type form. A null pointer gives false.
    EXPECT_TRUE(TypeExtensions::ImplementsInterface<Square>(shape));
    EXPECT_FALSE(TypeExtensions::ImplementsInterface<Square>(static_cast<const IShape*>(nullptr)));
}

class CameraExtensionsTest : public ExtensionsTest {
protected:
    // Puts each camera on a new object, so one test can hold several. Clip planes and field of
    // view keep their defaults, which the expected depths below rely on.
    Engine::Camera* MakeCamera(Vector3 position, Vector3 euler, bool orthographic) {
        auto* camera = GameObject::Create("Camera")->AddComponent<Engine::Camera>();
        camera->GetTransform()->SetPosition(position);
        camera->GetTransform()->SetEulerAngles(euler);
        camera->SetOrthographic(orthographic);
        return camera;
    }
    // The ray through the middle of the screen runs straight along the camera's view direction, so
    // where it lands does not depend on the field of view.
    Vector2 Centre() const { return {Engine::Screen::Width() / 2.0f, Engine::Screen::Height() / 2.0f}; }
};

TEST_F(CameraExtensionsTest, OrthographicCornersAndBounds) {
    Engine::Camera* camera = MakeCamera({1, 2, -10}, {0, 0, 0}, true);
    camera->SetOrthographicSize(5);
    // The orthographic size is half the view's height, and the width follows from the 1080 by 2340
    // screen: 5 * 1080 / 2340 is about 2.31. The corners therefore span x from -1.31 to 3.31 and y
    // from 2 - 5 = -3 to 2 + 5 = 7.
    const float halfWidth = 5.0f * 1080 / 2340;
    // The bottom-left corner lies on the near plane, -10 + 0.3 = -9.7, and the upper-right one on
    // the far plane, -10 + 1000 = 990.
    ExpectNear(CameraExtensions::GetBottomLeftWorldPosition2D(camera), {1 - halfWidth, -3, -9.7f});
    ExpectNear(CameraExtensions::GetUpperRightWorldPosition2D(camera), {1 + halfWidth, 7, 990});
    Engine::Bounds bounds = CameraExtensions::GetBounds(camera);
    ExpectNear(bounds.Min(), {1 - halfWidth, -3, -9.7f});
    ExpectNear(bounds.Max(), {1 + halfWidth, 7, 990});

    camera->SetOrthographicSize(0);
    // A view of no size gives the zero vector, not the camera's position.
    ExpectNear(CameraExtensions::GetBottomLeftWorldPosition2D(camera), {0, 0, 0});
}

// The camera stands away from the origin, so the zeros can't be mistaken for its position. The
// bounds then have no size either.
TEST_F(CameraExtensionsTest, APerspectiveCameraHasNoFlatCorners) {
    Engine::Camera* camera = MakeCamera({1, 2, -10}, {0, 0, 0}, false);
    ExpectNear(CameraExtensions::GetBottomLeftWorldPosition2D(camera), {0, 0, 0});
    ExpectNear(CameraExtensions::GetUpperRightWorldPosition2D(camera), {0, 0, 0});
    ExpectNear(CameraExtensions::GetBounds(camera).Size(), {0, 0, 0});
}

TEST_F(CameraExtensionsTest, ScreenPointsLandOnTheNamedPlane) {
    // Looking along +z: the plane z = 5 lies 15 units ahead.
    Engine::Camera* forward = MakeCamera({0, 0, -10}, {0, 0, 0}, false);
    const Vector2 point(300, 1900);
    // Depth is measured from the camera, so the plane z = 5 seen from z = -10 is at depth 15. The
    // point is off centre to make both axes count.
    Vector3 expected = forward->ScreenToWorld(Vector3(point, 15));
    Vector2 hit = CameraExtensions::ScreenToWorld2DPointZ(forward, point, 5);
    EXPECT_NEAR(hit.x, expected.x, 1e-3);
    EXPECT_NEAR(hit.y, expected.y, 1e-3);

    // Looking down from y = 10: the plane y = 2, not y = -2.
    Engine::Camera* down = MakeCamera({3, 10, 4}, {90, 0, 0}, false);
    // A pitch of 90 degrees looks straight down, so the centre ray keeps x = 3 and meets the plane
    // after 8 units. The result holds x and y; the hit's z is dropped.
    hit = CameraExtensions::ScreenToWorld2DPointY(down, Centre(), 2);
    EXPECT_NEAR(hit.x, 3, 1e-3);
    EXPECT_NEAR(hit.y, 2, 1e-3);

    // Looking along +x from x = -10: the plane x = 3.
    Engine::Camera* side = MakeCamera({-10, 1, 0}, {0, 90, 0}, false);
    // A yaw of 90 degrees turns the view to +x, so the centre ray keeps y = 1 and meets the plane
    // at x = 3.
    hit = CameraExtensions::ScreenToWorld2DPointX(side, Centre(), 3);
    EXPECT_NEAR(hit.x, 3, 1e-3);
    EXPECT_NEAR(hit.y, 1, 1e-3);
}

TEST_F(CameraExtensionsTest, APlaneBehindTheCameraGivesTheCamerasOwnPosition) {
    Engine::Camera* camera = MakeCamera({4, 5, -10}, {0, 0, 0}, true);
    // The camera at z = -10 looks towards +z, so z = -20 is never reached. The screen point is off
    // centre, so a real hit would not land on {4, 5}.
    Vector2 hit = CameraExtensions::ScreenToWorld2DPointZ(camera, {100, 100}, -20);
    EXPECT_EQ(hit, Vector2(4, 5));
    hit = CameraExtensions::ScreenToWorld2DPointX(camera, {100, 100}, 0);  // parallel to the rays
    EXPECT_EQ(hit, Vector2(4, 5));
}

class SpriteExtensionsTest : public ExtensionsTest {
protected:
    // These initializers run after the base class has set up the world, which creating a game
    // object needs. The renderer starts without a sprite.
    Engine::SpriteRenderer* renderer = GameObject::Create("Picture")->AddComponent<Engine::SpriteRenderer>();
    std::shared_ptr<Engine::Texture2D> wide = Engine::Texture2D::Create(100, 50);
    std::shared_ptr<Engine::Texture2D> square = Engine::Texture2D::Create(200, 200);
};

// The returned colour is the one now on the renderer, with red, green and blue as they were.
TEST_F(SpriteExtensionsTest, SetAlphaKeepsTheTint) {
    renderer->SetColor({0.2f, 0.4f, 0.6f, 1});
    Engine::Color result = SpriteExtensions::SetAlpha(renderer, 0.25f);
    EXPECT_EQ(result, Engine::Color(0.2f, 0.4f, 0.6f, 0.25f));
    EXPECT_EQ(renderer->GetColor(), result);
}

TEST_F(SpriteExtensionsTest, SetTextureMakesAWholeTextureSpriteOnce) {
    SpriteExtensions::SetTexture(renderer, wide);
    auto sprite = renderer->GetSprite();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->GetTexture(), wide);
    EXPECT_EQ(sprite->GetRect(), Engine::Rect(0, 0, 100, 50));
    EXPECT_EQ(sprite->Pivot(), Vector2(0.5f, 0.5f));
    // At 50 pixels per unit the 100 by 50 texture measures 2 by 1 units, the size the replacement
    // tests reckon with.
    EXPECT_EQ(sprite->PixelsPerUnit(), 50.0f);
    SpriteExtensions::SetTexture(renderer, wide);
    // Compares pointers, so an equal but newly made sprite would fail.
    EXPECT_EQ(renderer->GetSprite(), sprite) << "the same texture keeps the sprite";
    SpriteExtensions::SetTexture(renderer, square);
    EXPECT_NE(renderer->GetSprite(), sprite);
}

TEST_F(SpriteExtensionsTest, ReplaceTextureKeepsTheSizeInTheWorldAndTheDepthScale) {
    SpriteExtensions::ReplaceTexture(renderer, wide);
    EXPECT_FALSE(renderer->GetSprite()) << "nothing without a sprite";

    SpriteExtensions::SetTexture(renderer, wide);  // 2 by 1 units
    renderer->GetTransform()->SetLocalScale({1, 3, 7});
    Vector3 before = renderer->GetBounds().Size();
    SpriteExtensions::ReplaceTexture(renderer, square);  // 4 by 4 units
    EXPECT_EQ(renderer->GetSprite()->GetTexture(), square);
    // The old picture was 2 * 1 = 2 wide and 1 * 3 = 3 high in the world. The new one is 4 by 4
    // units, so the scales become 2 / 4 = 0.5 and 3 / 4 = 0.75, while z stays 7.
    ExpectNear(renderer->GetTransform()->LocalScale(), {0.5f, 0.75f, 7});
    Vector3 after = renderer->GetBounds().Size();
    EXPECT_NEAR(after.x, before.x, 1e-4);
    EXPECT_NEAR(after.y, before.y, 1e-4);
}

TEST_F(SpriteExtensionsTest, ReplaceTextureLeavesASideOfNoSizeAsItIs) {
    SpriteExtensions::SetTexture(renderer, wide);
    renderer->GetTransform()->SetLocalScale({0, 3, 7});  // no width in the world
    SpriteExtensions::ReplaceTexture(renderer, square);
    // The sides are handled separately: x stays 0, and y is still fitted to 3 / 4 = 0.75.
    ExpectNear(renderer->GetTransform()->LocalScale(), {0, 0.75f, 7});
}

TEST_F(SpriteExtensionsTest, SetSpriteShowsTheAtlasSpriteAndCachesTheOneItReplaces) {
    using Extensions::SpriteAtlasExtensions;
    auto atlas = Engine::SpriteAtlas::Pack(
        "Cutlery", {{"knife", Engine::Texture2D::Create(8, 4)}, {"fork", Engine::Texture2D::Create(4, 8)}});
    ASSERT_NE(atlas, nullptr);
    // The atlas is packed without a spoon, so finding one there later can only come from the
    // cache.
    auto spoon = Engine::Sprite::Create(square);
    spoon->SetName("spoon");
    renderer->SetSprite(spoon);

    SpriteExtensions::SetSprite(renderer, *atlas, "knife");
    auto knife = renderer->GetSprite();
    ASSERT_NE(knife, nullptr);
    EXPECT_EQ(knife->Name(), "knife");
    EXPECT_EQ(knife->GetTexture(), atlas->GetTexture());
    EXPECT_EQ(SpriteAtlasExtensions::Get(*atlas, "spoon"), spoon) << "the replaced sprite is cached";

    SpriteExtensions::SetSprite(renderer, *atlas, "fork");
    EXPECT_EQ(renderer->GetSprite()->Name(), "fork");
    SpriteExtensions::SetSprite(renderer, *atlas, "knife");
    // The same pointer as before shows that going back to a name does not make a second sprite.
    EXPECT_EQ(renderer->GetSprite(), knife) << "shown from the cache";

    // An unknown name clears the renderer instead of leaving the last sprite on show.
    SpriteExtensions::SetSprite(renderer, *atlas, "ladle");
    EXPECT_EQ(renderer->GetSprite(), nullptr) << "the atlas has no such sprite";
}

// Offers the two calls the cache makes on an atlas and counts the sprite requests, so a test can
// tell a cached answer from a fresh one. The counter is mutable because GetSprite is const.
struct FakeAtlas {
    std::uint64_t id = 42;
    mutable int asked = 0;
    std::shared_ptr<Engine::Sprite> known;
    std::uint64_t InstanceId() const { return id; }
    std::shared_ptr<Engine::Sprite> GetSprite(const std::string& name) const {
        ++asked;
        return name == "knife" ? known : nullptr;
    }
};

TEST_F(ExtensionsTest, SpriteAtlasCacheAsksEachNameOnce) {
    using Vorlane::Extensions::SpriteAtlasExtensions;
    FakeAtlas atlas;
    atlas.known = Engine::Sprite::Create(Engine::Texture2D::Create(4, 4));
    atlas.known->SetName("knife");
    // An empty name is answered with null before the atlas is asked, and leaves no entry behind.
    // The emptiness check also needs the cache to hold nothing from earlier tests.
    EXPECT_EQ(SpriteAtlasExtensions::Get(atlas, ""), nullptr);
    EXPECT_EQ(atlas.asked, 0);
    EXPECT_TRUE(SpriteAtlasExtensions::Atlases().empty());

    EXPECT_EQ(SpriteAtlasExtensions::Get(atlas, "knife"), atlas.known);
    EXPECT_EQ(SpriteAtlasExtensions::Get(atlas, "knife"), atlas.known);
    EXPECT_EQ(SpriteAtlasExtensions::Get(atlas, "fork"), nullptr);
    EXPECT_EQ(SpriteAtlasExtensions::Get(atlas, "fork"), nullptr);
    // Four look-ups cost two requests, one for each name. A miss is remembered too, so the second
    // "fork" does not ask again.
    EXPECT_EQ(atlas.asked, 2);

    auto spoon = Engine::Sprite::Create(Engine::Texture2D::Create(2, 2));
    spoon->SetName("spoon");
    // The sprite is filed under its own name, so the name must be set first. A null sprite is
    // ignored.
    SpriteAtlasExtensions::SetToCache(atlas, spoon);
    SpriteAtlasExtensions::SetToCache(atlas, nullptr);
    EXPECT_EQ(SpriteAtlasExtensions::Get(atlas, "spoon"), spoon);
    EXPECT_EQ(atlas.asked, 2);
    // A name already cached keeps its sprite.
    auto other = Engine::Sprite::Create(Engine::Texture2D::Create(2, 2));
    other->SetName("spoon");
    SpriteAtlasExtensions::SetToCache(atlas, other);
    EXPECT_EQ(SpriteAtlasExtensions::Get(atlas, "spoon"), spoon);
}

TEST_F(ExtensionsTest, CopyMeshKeepsTheSubMeshesAndIsIndependent) {
    auto source = Engine::Mesh::Create("Source");
    source->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    source->SetUv({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // A second UV set, filled only to show that the copy leaves it out.
    source->SetUvs(1, {{9, 9}, {9, 9}, {9, 9}, {9, 9}});
    source->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    source->SetTangents({{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}});
    source->SetColors32({{200, 10, 20, 255}, {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    source->SetSubMeshCount(2);
    source->SetTriangles({0, 1, 2}, 0);
    source->SetTriangles({0, 2, 3}, 1);
    // These bounds deliberately don't match the vertices, which span 0 to 1, so the copy must
    // carry them over rather than work them out again.
    source->SetBounds(Engine::Bounds({5, 5, 5}, {1, 2, 3}));

    auto copy = MeshExtensions::CopyMesh(*source);
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->Vertices(), source->Vertices());
    ASSERT_EQ(copy->SubMeshCount(), 2);
    EXPECT_EQ(copy->GetTriangles(0), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(copy->GetTriangles(1), (std::vector<std::uint32_t>{0, 2, 3}));
    EXPECT_EQ(copy->Uv(), source->Uv());
    EXPECT_TRUE(copy->GetUvs(1).empty()) << "only the first UV set";
    EXPECT_EQ(copy->Normals(), source->Normals());
    EXPECT_EQ(copy->Tangents(), source->Tangents());
    EXPECT_EQ(copy->Colors32(), source->Colors32());
    EXPECT_EQ(copy->GetBounds().center, Vector3(5, 5, 5));
    EXPECT_EQ(copy->GetBounds().Size(), Vector3(1, 2, 3));
    // The copy is marked dynamic even though its source is not.
    EXPECT_TRUE(copy->IsDynamic());
    EXPECT_FALSE(source->IsDynamic());

    // Changing the copy's vertices must leave the source's alone, which shows that the two share
    // no vertex storage.
    copy->SetVertices({{2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}});
    EXPECT_EQ(source->Vertices()[0], Vector3(0, 0, 0));
}

}  // namespace
