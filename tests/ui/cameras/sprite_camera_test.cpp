// The sprite camera's model on a 1080 by 2340 phone screen.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_camera.h"
#include "engine/testing/test_world.h"

namespace {

struct Rig {
    Engine::Camera* host;
    Engine::SpriteCamera* sprite;
};

Rig Make(bool orthographic, Engine::Vector3 at = {0, 0, -10}) {
    auto* go = Engine::GameObject::Create("cam");
    go->GetTransform()->SetPosition(at);
    Rig r{go->AddComponent<Engine::Camera>(), nullptr};
    r.host->SetOrthographic(orthographic);
    r.sprite = go->AddComponent<Engine::SpriteCamera>();
    return r;
}

void ExpectRect(const Engine::Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-4f);
    EXPECT_NEAR(r.y, y, 1e-4f);
    EXPECT_NEAR(r.width, w, 1e-4f);
    EXPECT_NEAR(r.height, h, 1e-4f);
}

TEST(SpriteCameraTest, OrthographicHostAtPhoneResolution) {
    Engine::Testing::TestWorld world;
    ASSERT_EQ(Engine::Screen::Width(), 1080);
    ASSERT_EQ(Engine::Screen::Height(), 2340);
    Rig r = Make(true);
    EXPECT_EQ(r.sprite->HostCamera(), r.host);
    // Native 1080 x 2340 at 100 pixels per unit: one native pixel is one screen pixel.
    EXPECT_FLOAT_EQ(r.host->OrthographicSize(), 11.7f);
    ExpectRect(r.sprite->ScreenExtents(), -5.4f, -11.7f, 10.8f, 23.4f);
    EXPECT_NEAR(r.sprite->PixelSize(), 0.01f, 1e-6f);
    EXPECT_NEAR(r.sprite->WorldSize().x, 10.8f, 1e-4f);

    // Zoom 2 shows half the width and height, around the camera's position.
    r.sprite->SetZoomFactor(2);
    EXPECT_FLOAT_EQ(r.host->OrthographicSize(), 5.85f);
    r.host->GetTransform()->SetPosition({3, 1, -10});
    ExpectRect(r.sprite->ScreenExtents(), 3 - 2.7f, 1 - 5.85f, 5.4f, 11.7f);
    EXPECT_NEAR(r.sprite->PixelSize(), 0.005f, 1e-6f);

    // Art made for a smaller screen is shown larger.
    r.sprite->SetZoomFactor(1);
    r.sprite->SetNativeResolution({720, 1560});
    EXPECT_FLOAT_EQ(r.host->OrthographicSize(), 7.8f);
    EXPECT_NEAR(r.sprite->PixelSize(), 7.2f / 1080.0f, 1e-6f);
    r.sprite->SetPixelsPerUnit(0);  // refused
    EXPECT_FLOAT_EQ(r.sprite->PixelsPerUnit(), 100.0f);
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Warning, "[SpriteCamera]"));

    // A zoom of zero or below counts as the minimum; the value itself is kept.
    r.sprite->SetZoomFactor(0);
    EXPECT_FLOAT_EQ(r.sprite->ZoomFactor(), 0.0f);
    EXPECT_FLOAT_EQ(r.host->OrthographicSize(), 780.0f);
}

TEST(SpriteCameraTest, PerspectiveHostZoomNarrowsTheFieldOfView) {
    Engine::Testing::TestWorld world;
    Rig r = Make(false);
    r.host->SetFieldOfView(60);
    r.sprite->UpdateCamera();
    EXPECT_FLOAT_EQ(r.sprite->BaseFieldOfView(), 60.0f);
    EXPECT_NEAR(r.host->FieldOfView(), 60.0f, 1e-4f);
    float tan30 = std::tan(30.0f * Engine::Mathf::Deg2Rad);
    float aspect = 1080.0f / 2340.0f;
    // Extents on the plane 10 units in front.
    ExpectRect(r.sprite->ScreenExtents(), -10 * tan30 * aspect, -10 * tan30, 20 * tan30 * aspect, 20 * tan30);

    r.sprite->SetZoomFactor(2);
    EXPECT_NEAR(r.host->FieldOfView(), 2 * std::atan(tan30 / 2) * Engine::Mathf::Rad2Deg, 1e-3f);
    EXPECT_NEAR(r.sprite->WorldSize().y, 10 * tan30, 1e-3f);
    EXPECT_NEAR(r.sprite->PixelSize(), 10 * tan30 * aspect / 1080.0f, 1e-6f);
    r.sprite->SetZoomFactor(10);
    EXPECT_NEAR(r.sprite->WorldSize().y, 2 * tan30, 1e-3f);
    // Zoom back to 1 restores the base field of view, not the zoomed one.
    r.sprite->SetZoomFactor(1);
    EXPECT_NEAR(r.host->FieldOfView(), 60.0f, 1e-3f);
    r.sprite->SetPlaneDistance(5);
    EXPECT_NEAR(r.sprite->WorldSize().y, 10 * tan30, 1e-3f);
}

TEST(SpriteCameraTest, PixelSizeFollowsTheViewport) {
    Engine::Testing::TestWorld world;
    Rig r = Make(true);
    r.host->SetViewport({0, 0, 0.5f, 1});
    // Half the screen wide: the same height, half the width, the same world units per pixel.
    ExpectRect(r.sprite->ScreenExtents(), -2.7f, -11.7f, 5.4f, 23.4f);
    EXPECT_NEAR(r.sprite->PixelSize(), 0.01f, 1e-6f);
    Engine::Screen::SetResolution(2340, 1080);
    r.host->SetViewport({0, 0, 1, 1});
    EXPECT_NEAR(r.sprite->WorldSize().y, 23.4f, 1e-4f);
    EXPECT_NEAR(r.sprite->PixelSize(), 23.4f / 1080.0f, 1e-6f);
}

TEST(SpriteCameraTest, WithoutAHostItReportsNothing) {
    Engine::Testing::TestWorld world;
    auto* sprite = Engine::GameObject::Create("bare")->AddComponent<Engine::SpriteCamera>();
    EXPECT_EQ(sprite->HostCamera(), nullptr);
    ExpectRect(sprite->ScreenExtents(), 0, 0, 0, 0);
    EXPECT_EQ(sprite->PixelSize(), 0.0f);
    sprite->SetZoomFactor(3);  // nothing to size
    EXPECT_EQ(sprite->ZoomFactor(), 3.0f);
}

}  // namespace
