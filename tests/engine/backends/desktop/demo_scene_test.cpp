// The app's engine scene in a window: what it shows, and its button under the window's pointer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/backends/desktop/demo_scene.h"
#include "engine/backends/desktop/gl_fixture.h"

namespace {

using namespace Engine;
namespace Demo = Tablewise::App::Demo;

class DemoSceneTest : public Engine::Testing::GLWindowTest {
protected:
    void SetUp() override {
        GLWindowTest::SetUp();
        if (IsSkipped()) return;
        scene = Demo::Build();
    }
    // World point to the window's own coordinates (top-left origin), on the default camera.
    std::pair<int, int> WindowPoint(Vector3 world) const {
        Vector3 screen = scene.camera->WorldToScreen(world);
        return {static_cast<int>(screen.x), window->PixelHeight() - 1 - static_cast<int>(screen.y)};
    }
    Color32 PixelAt(Vector3 world) const {
        Vector3 screen = scene.camera->WorldToScreen(world);
        return Pixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    Demo::Scene scene;
};

bool Near(Color32 a, Color32 b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

TEST_F(DemoSceneTest, ShowsItsPartsWhereTheyStand) {
    world.RunFrames(3);
    const Color32 background = Color32::From(Demo::Background);
    EXPECT_TRUE(Near(Pixel(20, 20), background));
    EXPECT_TRUE(Near(Pixel(520, 700), background));
    EXPECT_TRUE(Near(PixelAt(Demo::TomatoAt), Color32::From(Demo::Tomato)));
    // The cube turns, so its centre shows one face or another: orange at some strength of light.
    Color32 cube = PixelAt(Demo::MeshAt);
    EXPECT_GT(cube.r, 80);
    EXPECT_NEAR(cube.g, cube.r * 0.55, 6);
    EXPECT_LT(cube.b, cube.r * 0.15 + 4);

    // The sparks fly out of their burst point.
    ASSERT_GT(scene.burst->ParticleCount(), 0);
    size_t sparks = 0;
    Vector3 burst = scene.camera->WorldToScreen(Demo::BurstAt);
    for (Color32 p :
         backend->ReadScreen(static_cast<int>(burst.x) - 100, static_cast<int>(burst.y) - 100, 200, 200))
        sparks += p.r > background.r + 40 && p.r > p.b + 40;
    EXPECT_GT(sparks, 20u);

    ASSERT_NE(scene.title, nullptr) << "DejaVu Sans is missing";
    Vector2 extent = scene.title->Extent() * 100.0f;
    Vector3 centre = scene.camera->WorldToScreen(Demo::TitleAt);
    auto pixels = backend->ReadScreen(static_cast<int>(centre.x - extent.x / 2),
                                      static_cast<int>(centre.y - extent.y / 2), static_cast<int>(extent.x),
                                      static_cast<int>(extent.y));
    size_t inked = 0;
    for (Color32 p : pixels) inked += !Near(p, background, 3);
    EXPECT_GT(inked, pixels.size() / 6);
    EXPECT_LT(inked, pixels.size() * 5 / 6);
    EXPECT_TRUE(
        Near(Pixel(static_cast<int>(centre.x), static_cast<int>(centre.y + extent.y / 2 + 8)), background));
}

TEST_F(DemoSceneTest, AClickSentThroughTheWindowReachesTheButton) {
    world.RunFrame();
    auto [x, y] = WindowPoint(Demo::ButtonAt);
    // The button's edge, clear of its label.
    Vector3 edge = Demo::ButtonAt + Vector3(-1.2f, 0, 0);
    EXPECT_TRUE(Near(PixelAt(edge), Color32::From(scene.button->Normal)));

    SendMouseMotion(x, y);
    PumpAndRunFrame();
    world.RunFrame();
    EXPECT_TRUE(scene.button->Hovered());
    EXPECT_TRUE(Near(PixelAt(edge), Color32::From(scene.button->Hover)));

    SendMouseButton(x, y, true);
    PumpAndRunFrame();
    world.RunFrame();
    EXPECT_TRUE(scene.button->Held());
    EXPECT_EQ(scene.button->Clicks(), 0);
    EXPECT_TRUE(Near(PixelAt(edge), Color32::From(scene.button->Pressed)));

    SendMouseButton(x, y, false);
    PumpAndRunFrame();
    EXPECT_EQ(scene.button->Clicks(), 1);
    EXPECT_TRUE(world.Log().Contains("The button was pressed (1)."));
    ASSERT_NE(scene.label, nullptr);
    EXPECT_EQ(scene.label->Text(), "Pressed 1");

    // Pressed elsewhere and let go over the button: no click.
    SendMouseButton(20, 20, true);
    PumpAndRunFrame();
    SendMouseButton(x, y, false);
    PumpAndRunFrame();
    EXPECT_EQ(scene.button->Clicks(), 1);

    // A tap of a finger clicks it too.
    float fx = static_cast<float>(x) / window->PixelWidth(),
          fy = static_cast<float>(y) / window->PixelHeight();
    SendFinger(SDL_FINGERDOWN, 3, fx, fy);
    PumpAndRunFrame();
    SendFinger(SDL_FINGERUP, 3, fx, fy);
    PumpAndRunFrame();
    EXPECT_EQ(scene.button->Clicks(), 2);
    EXPECT_EQ(scene.label->Text(), "Pressed 2");
}

}  // namespace
