// Waiters' floor as the window shows it after loading: written as a PNG in the build folder, not blank,
// with every waiter, table and plant inside the view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/backends/desktop/gl_fixture.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "minigames/common/testing/mode_session.h"
#include "minigames/common/testing/player.h"
#include "minigames/serving/waiters/scene_manager.h"

namespace {

using Tablewise::Minigames::Testing::Player;

class WaitersPicture : public Engine::Testing::GLWindowTest {};

TEST_F(WaitersPicture, EveryWaiterTableAndPlantIsInView) {
    Tablewise::Minigames::Testing::ModeSession session(Tablewise::GameModes::Waiters,
                                                       [this] { PumpAndRunFrame(); });
    auto* mode = dynamic_cast<Tablewise::Waiters::WaitersSceneManager*>(session.Load(2));
    ASSERT_NE(mode, nullptr);
    Player player(Engine::Camera::Main(), [this] { PumpAndRunFrame(); });
    player.Wait(0.3);

    int w = Engine::Screen::Width(), h = Engine::Screen::Height();
    std::vector<Engine::Color32> pixels = backend->ReadScreen(0, 0, w, h);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w * h));
    Engine::Texture2D shot(w, h);
    shot.SetPixels32(pixels);
    std::vector<std::uint8_t> png = shot.EncodeToPng();
    std::filesystem::create_directories("pictures");
    std::ofstream("pictures/Waiters.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    Engine::Color32 clear = Engine::Color32::From(Engine::Camera::Main()->BackgroundColor());
    auto near = [](Engine::Color32 a, Engine::Color32 b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    };
    std::size_t drawn = 0;
    for (auto p : pixels) drawn += near(p, clear) ? 0 : 1;
    EXPECT_GT(static_cast<double>(drawn) / static_cast<double>(pixels.size()), 0.5);

    std::vector<const Engine::GameObject*> main;
    auto* level = mode->GameManager()->Level();
    ASSERT_NE(level, nullptr);
    for (Engine::Transform* child : level->GetTransform()->Children()) main.push_back(child->GetGameObject());
    ASSERT_EQ(main.size(), 10u);  // four waiters, four tables, a plant and the wet patch
    for (const Engine::GameObject* object : main) {
        auto box = Player::VisibleBounds(object);
        ASSERT_TRUE(box.has_value()) << object->Name();
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                Engine::Vector3 corner = box->center + box->extents * Engine::Vector3(sx, sy, 0);
                EXPECT_TRUE(player.OnScreen(corner)) << object->Name() << " reaches off the screen";
            }
    }
    // Each is drawn where it shows.
    for (const Engine::GameObject* object : main) {
        Engine::Vector2 at = player.ScreenPoint(Player::VisibleBounds(object)->center);
        auto pixel = pixels[static_cast<std::size_t>(static_cast<int>(at.y) * w + static_cast<int>(at.x))];
        EXPECT_FALSE(near(pixel, clear)) << object->Name() << " is not drawn";
    }
}

}  // namespace
