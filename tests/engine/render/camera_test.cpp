/*
 * Checks the camera's conversions between pixels, viewport fractions and world points, and how
 * cameras are picked, sorted and tied to a target, along with the screen state those conversions
 * read. Each test builds a TestWorld first, then sets the resolution, because pixel rectangles are
 * worked out from it. The parameterised suite sends points out and back, so it would miss two
 * conversions wrong in the same way. The later tests therefore pin absolute values worked out by
 * hand for a 1080 by 2340 screen.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/platform/screen.h"
#include "engine/render/texture.h"
#include "engine/testing/test_world.h"

namespace Engine {
namespace {

Camera* MakeCamera(Vector3 position, bool orthographic, Rect viewport = Rect(0, 0, 1, 1)) {
    GameObject* go = GameObject::Create("Camera");
    go->GetTransform()->SetPosition(position);
    Camera* cam = go->AddComponent<Camera>();
    cam->SetOrthographic(orthographic);
    cam->SetViewport(viewport);
    return cam;
}

void ExpectNear(Vector3 a, Vector3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// One row of the round-trip table. The name becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct RoundTripCase {
    const char* name;
    bool orthographic;
    Rect viewport;
    Vector3 euler;
};

// GoogleTest finds this through the struct's namespace and prints the name on failure in place of
// raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CameraRoundTrip, ScreenWorldAndViewportConversionsInvertEachOther) {
    Testing::TestWorld world;
    Screen::SetResolution(1080, 2340);
    const auto& c = GetParam();
    Camera* cam = MakeCamera({1.5f, -2.0f, -10.0f}, c.orthographic, c.viewport);
    cam->GetTransform()->SetEulerAngles(c.euler);
    Rect px = cam->PixelRect();

    // Pixels to world and back, over the corners and the middle of the camera's rectangle.
    for (Vector2 frac :
         {Vector2(0, 0), Vector2(1, 1), Vector2(0.5f, 0.5f), Vector2(0.13f, 0.91f), Vector2(1, 0)}) {
        for (float depth : {0.3f, 10.0f, 250.0f}) {
            // For the viewport (0.1, 0.25, 0.5, 0.6) the rectangle is (108, 585, 540, 1404), so
            // the fraction (0.5, 0.5) is pixel (378, 1287).
            Vector3 screen(px.x + frac.x * px.width, px.y + frac.y * px.height, depth);
            Vector3 worldPoint = cam->ScreenToWorld(screen);
            // Float error grows with distance, so the tolerance does too: 0.002 up to depth 10,
            // 0.05 at depth 250.
            ExpectNear(cam->WorldToScreen(worldPoint), screen, 2e-3f * std::max(1.0f, depth / 10));
            Vector3 viewport = cam->ScreenToViewport(screen);
            // Only x and y are rescaled; z stays the depth in world units through both
            // conversions.
            ExpectNear(viewport, Vector3(frac, depth), 1e-5f);
            ExpectNear(cam->ViewportToWorld(viewport), worldPoint, 1e-3f * std::max(1.0f, depth / 10));
            ExpectNear(cam->ViewportToScreen(viewport), screen, 1e-3f);

            // The ray through that pixel passes through the same world point.
            Ray ray = cam->RayThroughScreen(Vector2(screen));
            Vector3 toPoint = worldPoint - ray.origin;
            // Projecting onto the ray gives its closest point, so the next check measures how far
            // the world point lies off the ray. This holds only for a direction of length one,
            // which is checked last.
            float along = glm::dot(toPoint, ray.direction);
            ExpectNear(ray.GetPoint(along), worldPoint, 1e-3f * std::max(1.0f, depth / 10));
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        }
    }

    // World to pixels and back, for points spread in front of the camera.
    for (Vector3 local : {Vector3(0, 0, 5), Vector3(-2, 3, 12), Vector3(4, -1, 40)}) {
        Vector3 w = cam->GetTransform()->TransformPoint(local);
        Vector3 screen = cam->WorldToScreen(w);
        // Depth is measured along the forward axis, not as the distance to the camera: (-2, 3, 12)
        // has depth 12 though it is about 12.5 away.
        EXPECT_NEAR(screen.z, local.z, 1e-4f);
        ExpectNear(cam->ScreenToWorld(screen), w, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PhoneScreen, CameraRoundTrip,
    ::testing::Values(RoundTripCase{"OrthographicFull", true, Rect(0, 0, 1, 1), {0, 0, 0}},
                      RoundTripCase{"PerspectiveFull", false, Rect(0, 0, 1, 1), {0, 0, 0}},
                      RoundTripCase{"OrthographicViewport", true, Rect(0.1f, 0.25f, 0.5f, 0.6f), {0, 0, 0}},
                      RoundTripCase{"PerspectiveViewport", false, Rect(0.1f, 0.25f, 0.5f, 0.6f), {0, 0, 0}},
                      RoundTripCase{"PerspectiveTurned", false, Rect(0.2f, 0, 0.8f, 0.5f), {25, 140, 10}},
                      RoundTripCase{"OrthographicTurned", true, Rect(0, 0.5f, 1, 0.5f), {-30, 15, 45}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Camera, OrthographicCameraAtMinusTenMapsTheVisibleBoxToTheScreenEdges) {
    Testing::TestWorld world;
    Screen::SetResolution(1080, 2340);
    Camera* cam = MakeCamera({0, 0, -10}, true);
    // The size is half the visible height: 10 units fill 2340 pixels, or 234 pixels per unit. The
    // half width follows from the aspect, about 2.31 units.
    cam->SetOrthographicSize(5);
    float halfWidth = 5.0f * 1080.0f / 2340.0f;
    ExpectNear(cam->WorldToScreen({0, 0, 0}), {540, 1170, 10}, 1e-3f);
    // y is 1170 + 5 × 234 = 2340, and the depth is 3 - (-10) = 13.
    ExpectNear(cam->WorldToScreen({0, 5, 3}), {540, 2340, 13}, 1e-3f);
    ExpectNear(cam->WorldToScreen({-halfWidth, -5, 0}), {0, 0, 10}, 1e-3f);
    // Screen origin is the bottom-left corner; depth 0 lies in the camera's own plane.
    ExpectNear(cam->ScreenToWorld({0, 0, 0}), {-halfWidth, -5, -10}, 1e-4f);
    Ray ray = cam->RayThroughScreen(Vector2(1080, 2340));
    // Rays start on the near plane, not at the camera; in an orthographic view they all run
    // parallel to the forward axis.
    ExpectNear(ray.origin, {halfWidth, 5, -10 + cam->NearClip()}, 1e-4f);
    ExpectNear(ray.direction, {0, 0, 1}, 1e-6f);
}

TEST(Camera, PerspectiveCameraUsesTheVerticalFieldOfViewAndTheViewportAspect) {
    Testing::TestWorld world;
    Screen::SetResolution(1080, 2340);
    Camera* cam = MakeCamera({0, 0, -10}, false, Rect(0.5f, 0.5f, 0.5f, 0.5f));
    cam->SetFieldOfView(60);
    EXPECT_EQ(cam->PixelRect(), Rect(540, 1170, 540, 1170));
    // Half of the 60 degrees lies above the axis, so at depth 10 the top edge is about 5.77 units
    // up.
    float top = std::tan(30.0f * Mathf::Deg2Rad) * 10.0f;
    ExpectNear(cam->WorldToScreen({0, top, 0}), {810, 2340, 10}, 1e-2f);
    // The aspect is 540 / 1170, about 0.46, which puts the right edge about 2.66 units out.
    ExpectNear(cam->WorldToScreen({top * cam->Aspect(), 0, 0}), {1080, 1755, 10}, 1e-2f);
    // The middle of the camera's rectangle looks straight down its forward axis.
    Ray ray = cam->RayThroughScreen(Vector2(810, 1755));
    ExpectNear(ray.direction, {0, 0, 1}, 1e-6f);
    ExpectNear(ray.origin, {0, 0, -10 + cam->NearClip()}, 1e-5f);
    // A viewport reaching past the screen is cut to it.
    cam->SetViewport(Rect(0.5f, -0.5f, 1.0f, 1.0f));
    // x runs 540 to 1620 and is cut at 1080; y runs -1170 to 1170 and is cut at 0.
    EXPECT_EQ(cam->PixelRect(), Rect(540, 0, 540, 1170));
}

TEST(Camera, ProjectionMatricesAgreeWithTheViewportConversion) {
    Testing::TestWorld world;
    Screen::SetResolution(1080, 2340);
    for (bool ortho : {true, false}) {
        Camera* cam = MakeCamera({2, 1, -10}, ortho, Rect(0.1f, 0.1f, 0.7f, 0.5f));
        cam->GetTransform()->SetEulerAngles({10, -20, 5});
        Vector3 w = cam->GetTransform()->TransformPoint({1, -2, 15});
        // Read from the right: world to camera space, then to clip space. The division by w below
        // is what makes the perspective case shrink with distance.
        Vector4 clip = cam->ProjectionMatrix() * cam->WorldToCameraMatrix() * Vector4(w, 1);
        Vector3 ndc = Vector3(clip) / clip.w;
        Vector3 v = cam->WorldToViewport(w);
        // Maps the range -1 to 1 onto the viewport's 0 to 1.
        EXPECT_NEAR((ndc.x + 1) * 0.5f, v.x, 1e-4f) << ortho;
        EXPECT_NEAR((ndc.y + 1) * 0.5f, v.y, 1e-4f) << ortho;
        EXPECT_GT(ndc.z, -1.0f);
        EXPECT_LT(ndc.z, 1.0f);
    }
}

TEST(Camera, MainIsTheFirstEnabledTaggedCameraElseTheFirstEnabled) {
    Testing::TestWorld world;
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* a = MakeCamera({0, 0, -10}, true);
    Camera* b = MakeCamera({0, 0, -10}, true);
    Camera* c = MakeCamera({0, 0, -10}, true);
    EXPECT_EQ(Camera::Main(), a);
    c->GetGameObject()->SetTag("MainCamera");
    b->GetGameObject()->SetTag("MainCamera");
    // c was tagged first, yet b wins: the order of the cameras counts, not the order of tagging.
    EXPECT_EQ(Camera::Main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), c);
    c->GetGameObject()->SetActive(false);
    // With b disabled and c's object inactive, no tagged camera is left to use, so the untagged a
    // serves again.
    EXPECT_EQ(Camera::Main(), a);
    DestroyImmediate(a->GetGameObject());
    EXPECT_EQ(Camera::Main(), nullptr);
    b->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), b);
}

TEST(Camera, ByDepthSortsLowestFirstAndKeepsEnableOrderForEqualDepths) {
    Testing::TestWorld world;
    Camera* a = MakeCamera({0, 0, -10}, true);
    Camera* b = MakeCamera({0, 0, -10}, true);
    Camera* c = MakeCamera({0, 0, -10}, true);
    a->SetDepth(5);
    b->SetDepth(-1);
    c->SetDepth(5);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(Camera::ByDepth(), (std::vector<Camera*>{b, a, c}));
}

TEST(Camera, SharesTheOwnershipOfItsTargetTexture) {
    Testing::TestWorld world;
    Camera* cam = MakeCamera({0, 0, -10}, true, Rect(0, 0, 0.5f, 1));
    EXPECT_EQ(cam->PixelRect(), Rect(0, 0, 540, 2340));  // no target: the screen
    auto texture = RenderTexture::Create(256, 128);
    // The Ref watches without owning, so it turns false once the last shared owner lets go.
    Ref<RenderTexture> watch(texture.get());
    cam->SetTargetTexture(texture);
    texture.reset();  // the camera keeps it
    ASSERT_TRUE(watch);
    // The viewport now applies to the 256 by 128 target: half of 256 is 128, at full height.
    EXPECT_EQ(cam->PixelRect(), Rect(0, 0, 128, 128));
    cam->SetTargetTexture(nullptr);
    EXPECT_FALSE(watch);
    EXPECT_EQ(cam->PixelRect(), Rect(0, 0, 540, 2340));
}

TEST(Screen, NeverZeroAndTheSafeAreaStaysOnTheScreen) {
    Testing::TestWorld world;
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 2340);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
    // Each side is raised to one pixel and a warning is logged, so an aspect computed from them
    // never divides by zero.
    Screen::SetResolution(0, 0);
    EXPECT_EQ(Screen::Width(), 1);
    EXPECT_EQ(Screen::Height(), 1);
    EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "at least one pixel"));

    Screen::SetResolution(2340, 1080);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 0, 2340, 1080));
    Screen::SetOrientation(ScreenOrientation::LandscapeRight);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeRight);

    Screen::SetResolution(1080, 2340);
    Screen::SetSafeArea(Rect(0, 0, 1080, 2250));
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 0, 1080, 2250));
    Screen::SetSafeArea(Rect(-20, 100, 2000, 5000));
    // x from -20 to 1980 is cut to 0 to 1080, and y from 100 to 5100 is cut to 100 to 2340, which
    // leaves a height of 2240.
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 100, 1080, 2240));
}

// Screen's state is static and not held by the world object. The inner block ends the first world
// before the second begins, so 640 by 480 must not leak into it.
TEST(Screen, ResetsWithTheEngine) {
    {
        Testing::TestWorld world;
        Screen::SetResolution(640, 480);
    }
    Testing::TestWorld world;
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 2340);
}

}  // namespace
}  // namespace Engine
