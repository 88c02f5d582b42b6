// Camera anchors inside the safe area, the sprite fill, and the element's camera and bounds.
#include <gtest/gtest.h>

#include "core/screen/screen_utility.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/screen.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/runtime/startup.h"
#include "engine/testing/test_world.h"
#include "ui/cameras/box_collider2d_scaler.h"
#include "ui/cameras/camera_anchor.h"
#include "ui/cameras/sprite_renderer_resizer.h"
#include "ui/element.h"
#include "ui/startup.h"
#include "ui/ui_cameras.h"

using namespace Vorlane::UI;
using namespace UiTest;
using Vorlane::Anchor;

namespace {

void ExpectXY(Engine::Vector3 v, float x, float y) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
}

class Anchors : public ::testing::Test {
protected:
    Anchors() {
        // Portrait 1080 x 2340 with a notch: the safe area stops 90 pixels below the top.
        Engine::Screen::SetSafeArea({0, 0, 1080, 2250});
        Vorlane::ScreenUtility::Init();
        RegisterUiStartupHooks();
        Engine::Startup::Run(Engine::StartupPhase::BeforeFirstScene);
        world.RunFrame();  // the first render sees the size and the safe area
        camera = MakeCamera("ui", 5, 0, Bit(5));
    }
    CameraAnchor* Make(const std::string& name, Anchor anchor, Engine::Transform* parent = nullptr,
                       Engine::Vector2 safeZoneOffset = {0, 0}) {
        auto* go = Engine::GameObject::Create(name, parent);
        go->SetLayer(5);
        // The object is inactive while the anchor is set up, so it is enabled with its offset and
        // anchor point already in place.
        go->SetActive(false);
        auto* a = go->AddComponent<CameraAnchor>();
        a->SetSafeZoneOffset(safeZoneOffset);
        a->SetAnchor(anchor);
        go->SetActive(true);
        return a;
    }

    Engine::Testing::TestWorld world;
    TestCamera camera;
};

TEST_F(Anchors, PortraitPhoneWithANotch) {
    // Extents x -5.4..5.4, y -11.7..11.7 at 0.01 units per pixel. Safe zones are in use: the safe
    // height becomes 2220, so the top inset is 120 pixels; the safe area starts at y 0, so the bottom
    // gets neither an inset nor the shift.
    ASSERT_TRUE(CameraAnchor::UseSafeZones());
    CameraAnchor* top = Make("top", Anchor::UpperCenter);
    CameraAnchor* low = Make("low", Anchor::LowerLeft, nullptr, {0.1f, 0.2f});
    CameraAnchor* mid = Make("mid", Anchor::MiddleRight, nullptr, {0.1f, 0.2f});
    // The top edge is 11.7 - 120 * 0.01 = 10.5.
    ExpectXY(top->GetTransform()->LocalPosition(), 0, 10.5f);
    // The x offset pushes outwards, to -5.5; y ignores its offset because the bottom has no inset.
    ExpectXY(low->GetTransform()->LocalPosition(), -5.4f - 0.1f, -11.7f);
    // The middle lies between the bottom edge -11.7 and the top edge lowered by the offset, 10.3,
    // which gives -0.7.
    ExpectXY(mid->GetTransform()->LocalPosition(), 5.4f + 0.1f, (-11.7f + 10.5f - 0.2f) * 0.5f);
    EXPECT_NEAR(CameraAnchor::TopBorder(), 1.2f, 1e-4f);  // 90 + the 30 after the cut-out
    EXPECT_NEAR(CameraAnchor::BottomBorder(), 0, 1e-6f);

    // Pixel offsets in screen pixels; the safe-zone offset only while safe zones are in use.
    top->SetOffsetXY({10, -20});
    // 10 pixels right and 20 down are 0.1 and -0.2 units, added to (0, 10.5).
    ExpectXY(top->GetTransform()->LocalPosition(), 0.1f, 10.3f);
    EXPECT_EQ(low->SafeZoneOffset(), Engine::Vector2(0.1f, 0.2f));
}

TEST_F(Anchors, ResolutionChangeMovesEveryAnchor) {
    CameraAnchor* top = Make("top", Anchor::UpperRight);
    CameraAnchor* ignoring = Make("ignoring", Anchor::UpperRight);
    ignoring->SetIgnoreSafeZone(true);
    // The flag is set on an anchor that has already been placed, so it is placed again by hand
    // here.
    ignoring->ForceUpdateTransform();
    ExpectXY(top->GetTransform()->LocalPosition(), 5.4f, 10.5f);
    ExpectXY(ignoring->GetTransform()->LocalPosition(), 5.4f, 11.7f);

    // Turned to landscape with the cut-out on the right: 2340 x 1080, safe area 2250 wide.
    Engine::Screen::SetResolution(2340, 1080);
    Engine::Screen::SetSafeArea({0, 0, 2250, 1080});
    world.RunFrame();
    // Height stays 23.4 (the native height); width 23.4 * 2340 / 1080 = 50.7; 50.7 / 2340 per pixel.
    float p = 50.7f / 2340.0f;
    // One pixel is 50.7 / 2340 = 0.02167 units, so the 120-pixel inset (90 for the cut-out and 30
    // more) takes 2.6 off the right edge and leaves 22.75. The top has no inset in landscape.
    ExpectXY(top->GetTransform()->LocalPosition(), 25.35f - 120 * p, 11.7f);
    ExpectXY(ignoring->GetTransform()->LocalPosition(), 25.35f, 11.7f);
    EXPECT_NEAR(CameraAnchor::RightBorder(), 120 * p, 1e-4f);

    // The whole screen safe again: no safe zones, the anchors sit on the edges.
    Engine::Screen::SetSafeArea({0, 0, 2340, 1080});
    // The anchors are not touched by the test; the frame alone makes them follow the new safe
    // area.
    world.RunFrame();
    EXPECT_FALSE(CameraAnchor::UseSafeZones());
    ExpectXY(top->GetTransform()->LocalPosition(), 25.35f, 11.7f);
}

TEST_F(Anchors, AChildAnchorIsPlacedAgainstItsParentsPoint) {
    CameraAnchor* parent = Make("parent", Anchor::UpperCenter, nullptr, {0, 0.3f});
    CameraAnchor* child = Make("child", Anchor::UpperLeft, parent->GetTransform(), {0, 0.3f});
    // Parent: top edge 10.5 - 0.3 = 10.2. Child: the same edge, less the parent's point and its shift.
    ExpectXY(parent->AnchoredPosition(), 0, 10.2f);
    // The parent's x is 0, so the child keeps the full left edge -5.4, while y comes to -0.3.
    ExpectXY(child->GetTransform()->LocalPosition(), -5.4f, 10.2f - 10.2f - 0.3f);
}

TEST_F(Anchors, WithoutACameraNothingMoves) {
    auto* go = Engine::GameObject::Create("stray");
    // The fixture's camera renders layer 5, so layer 6 has none. The position is set before the
    // component is added, so a move would show.
    go->SetLayer(6);
    go->GetTransform()->SetLocalPosition({1, 2, 3});
    go->AddComponent<CameraAnchor>();
    EXPECT_TRUE(world.Log().Contains("Camera null"));
    EXPECT_EQ(go->GetTransform()->LocalPosition(), Engine::Vector3(1, 2, 3));
}

std::shared_ptr<Engine::Sprite> SquareSprite(int pixels) {
    // At 100 pixels per unit, 500 pixels make a sprite 5 units wide, centred on its pivot.
    return Engine::Sprite::Create(Engine::Texture2D::Create(pixels, pixels), {0.5f, 0.5f}, 100.0f);
}

TEST(SpriteRendererResizerTest, FillsTheVisibleAreaAndKeepsAspectOnRequest) {
    Engine::Testing::TestWorld world;
    Engine::Screen::SetResolution(1000, 2000);
    TestCamera camera = MakeCamera("ui", 5, 0, Bit(5));
    camera.sprite->SetNativeResolution({1000, 2000});  // extents 10 x 20
    struct Case {
        bool keep, min;
        ::Axes axes;
        Engine::Vector3 scale;
    };
    // The 10 x 20 area over a 5 x 5 sprite gives the ratios 2 and 4. Keeping the aspect uses the
    // smaller one with min and the larger one without; otherwise each chosen axis takes its own
    // ratio, and an axis left out keeps its 7.
    for (Case k : {Case{true, true, Axes::Horizontal | Axes::Vertical, {2, 2, 1}},
                   Case{true, false, Axes::Horizontal | Axes::Vertical, {4, 4, 1}},
                   Case{false, false, Axes::Horizontal | Axes::Vertical, {2, 4, 1}},
                   Case{false, false, Axes::Vertical, {7, 4, 1}}}) {
        auto* go = Engine::GameObject::Create("bg");
        go->SetLayer(5);
        go->SetActive(false);
        // A start scale of 7 shows which axes are written: z becomes 1 in the four cases.
        go->GetTransform()->SetLocalScale({7, 7, 7});
        go->AddComponent<Engine::SpriteRenderer>()->SetSprite(SquareSprite(500));  // 5 x 5 units
        auto* resizer = go->AddComponent<SpriteRendererResizer>();
        resizer->SetAxes(k.axes);
        resizer->SetKeepAspect(k.keep, k.min);
        go->SetActive(true);
        EXPECT_EQ(go->GetTransform()->LocalScale(), k.scale);
    }
    // A sprite of no size keeps the scale 1.
    auto* empty = Engine::GameObject::Create("empty");
    empty->SetLayer(5);
    empty->GetTransform()->SetLocalScale({3, 3, 3});
    empty->AddComponent<Engine::SpriteRenderer>();
    // No sprite is assigned, so there is no size to divide by and the scale goes from 3 to 1.
    empty->AddComponent<SpriteRendererResizer>();
    EXPECT_EQ(empty->GetTransform()->LocalScale(), Engine::Vector3(1, 1, 1));
}

TEST(SpriteRendererResizerTest, FollowsAScreenSizeChange) {
    Engine::Testing::TestWorld world;
    MakeCamera("ui", 5, 0, Bit(5));
    auto* go = Engine::GameObject::Create("bg");
    go->SetLayer(5);
    // A sprite of 1 x 1 units makes the scale equal to the visible size in units.
    go->AddComponent<Engine::SpriteRenderer>()->SetSprite(SquareSprite(100));
    go->AddComponent<SpriteRendererResizer>();
    world.RunFrame();
    EXPECT_NEAR(go->GetTransform()->LocalScale().x, 10.8f, 1e-4f);
    Engine::Screen::SetResolution(2340, 1080);
    world.RunFrame();
    // The height stays 23.4 and the width grows with the aspect ratio: 23.4 * 2340 / 1080 = 50.7.
    EXPECT_NEAR(go->GetTransform()->LocalScale().x, 50.7f, 1e-3f);
    EXPECT_NEAR(go->GetTransform()->LocalScale().y, 23.4f, 1e-3f);
}

TEST(BoxCollider2DScalerTest, TheColliderCoversTheVisibleArea) {
    Engine::Testing::TestWorld world;
    MakeCamera("ui", 5, 0, Bit(5));
    // Starts from a 3 x 3 box, so an axis that is not scaled is recognised by its 3.
    auto make = [](::Axes axes) {
        auto* go = Engine::GameObject::Create("blocker");
        go->SetLayer(5);
        go->SetActive(false);
        auto* box = go->AddComponent<Engine::BoxCollider2D>();
        box->SetSize({3, 3});
        go->AddComponent<BoxCollider2DScaler>()->SetAxes(axes);
        go->SetActive(true);
        return box;
    };
    Engine::BoxCollider2D* both = make(Axes::Horizontal | Axes::Vertical);
    Engine::BoxCollider2D* tall = make(Axes::Vertical);
    EXPECT_NEAR(both->Size().x, 10.8f, 1e-4f);
    EXPECT_NEAR(both->Size().y, 23.4f, 1e-4f);
    EXPECT_NEAR(tall->Size().x, 3, 1e-6f);
    EXPECT_NEAR(tall->Size().y, 23.4f, 1e-4f);
    // The element short-hands find the same collider.
    auto* element = both->GetGameObject()->AddComponent<Element>();
    EXPECT_EQ(element->BoxCollider(), both);
    EXPECT_EQ(element->Collider(), both);

    Engine::Screen::SetResolution(2340, 1080);
    world.RunFrame();
    EXPECT_NEAR(both->Size().x, 50.7f, 1e-3f);

    auto* stray = Engine::GameObject::Create("stray");
    // No camera renders layer 6: the scaler logs an error and leaves the box at 1 x 1.
    stray->SetLayer(6);
    stray->AddComponent<Engine::BoxCollider2D>();
    stray->AddComponent<BoxCollider2DScaler>();
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "UI Camera is missing"));
    EXPECT_EQ(stray->GetComponent<Engine::BoxCollider2D>()->Size(), Engine::Vector2(1, 1));
}

class ExposedElement : public Element {
public:
    // Passes on the element's Camera() so that a test can call it.
    Engine::Camera* RenderingCamera() { return Camera(); }
};

TEST(ElementTest, CameraIsTheLayersCameraAndIsLookedUpAgainUntilFound) {
    Engine::Testing::TestWorld world;
    auto* element = Engine::GameObject::Create("e")->AddComponent<ExposedElement>();
    element->GetGameObject()->SetLayer(5);
    // A lookup that fails is not remembered: the same calls succeed once a camera exists.
    EXPECT_EQ(element->RenderingCamera(), nullptr);
    EXPECT_EQ(element->UiCamera(), nullptr);
    // The camera object is on layer 7 and draws layer 5, so the element finds it by culling mask,
    // not by object layer.
    TestCamera camera = MakeCamera("ui", 7, 0, Bit(5));
    EXPECT_EQ(element->RenderingCamera(), camera.host);
    EXPECT_EQ(element->UiCamera(), camera.sprite);
}

TEST(ElementTest, BoundsAreComputedOnceUntilRecalculated) {
    Engine::Testing::TestWorld world;
    auto* root = Engine::GameObject::Create("root");
    root->GetTransform()->SetPosition({1, 1, 0});
    auto* element = root->AddComponent<Element>();
    // No renderers: a box of size zero at the position.
    EXPECT_EQ(element->Bounds().center, Engine::Vector3(1, 1, 0));
    EXPECT_EQ(element->Size(), Engine::Vector2(0, 0));
    element->RecalculateBounds();

    auto* child = Engine::GameObject::Create("child", root->GetTransform());
    child->GetTransform()->SetLocalPosition({2, 0, 0});
    child->AddComponent<Engine::SpriteRenderer>()->SetSprite(SquareSprite(100));  // 1 x 1 at (3, 1)
    auto* hidden = Engine::GameObject::Create("hidden", root->GetTransform());
    hidden->SetActive(false);
    hidden->GetTransform()->SetLocalPosition({0, -3, 0});
    hidden->AddComponent<Engine::SpriteRenderer>()->SetSprite(SquareSprite(100));  // inactive still counts
    auto* sparks = Engine::GameObject::Create("sparks", root->GetTransform());
    sparks->GetTransform()->SetLocalPosition({-20, 0, 0});
    sparks->AddComponent<Engine::ParticleSystem>();     // particles never count
    EXPECT_EQ(element->Size(), Engine::Vector2(0, 0));  // the stored box
    Engine::Bounds b = element->RecalculateBounds();
    // The child spans x 2.5 to 3.5 and y 0.5 to 1.5, the hidden one x 0.5 to 1.5 and y -2.5 to
    // -1.5. Their union is 3 x 4; the particle system at x -19 would have stretched it.
    ExpectXY(b.Min(), 0.5f, -2.5f);
    ExpectXY(b.Max(), 3.5f, 1.5f);
    child->GetTransform()->SetLocalPosition({10, 0, 0});
    EXPECT_EQ(element->Bounds().Max(), b.Max());
    element->SetLocalPosition({0, 0, 0});
    // The edges are half the stored size around the current position (0, 0), not around the old
    // centre (2, -0.5): 1.5 to the right and -2 down.
    EXPECT_NEAR(element->MaxX(), 3.0f * 0.5f, 1e-5f);
    EXPECT_NEAR(element->MinY(), -4.0f * 0.5f, 1e-5f);
    EXPECT_NEAR(element->Height(), 4.0f, 1e-5f);
}

TEST(ElementTest, TwoDimensionalShortHandsKeepZ) {
    Engine::Testing::TestWorld world;
    auto* parent = Engine::GameObject::Create("p");
    parent->GetTransform()->SetPosition({0, 0, 5});
    auto* element = Engine::GameObject::Create("e", parent->GetTransform())->AddComponent<Element>();
    element->SetLocalPosition({1, 2, 3});
    element->SetPosition2D({4, 5});
    // The world z is the parent's 5 plus the local 3, and a change of x and y must not disturb it.
    EXPECT_EQ(element->Position(), Engine::Vector3(4, 5, 8));
    element->SetLocalPosition2D({6, 7});
    EXPECT_EQ(element->LocalPosition(), Engine::Vector3(6, 7, 3));
    element->SetRotation({0, 90, 0});
    EXPECT_NEAR(element->Rotation().y, 90, 1e-3f);
}

}  // namespace
