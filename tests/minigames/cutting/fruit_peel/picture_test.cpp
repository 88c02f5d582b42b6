// FruitPeel's scene as the window shows it after loading: written as a PNG in the build folder, not
// blank, with the fruit inside the view; and after a few strokes the peeled patch shows the flesh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/backends/desktop/gl_fixture.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/runtime/thread_pool.h"
#include "minigames/common/testing/mode_session.h"
#include "minigames/common/testing/player.h"
#include "minigames/cutting/fruit_peel/fruit_peel_flow.h"
#include "minigames/cutting/fruit_peel/peel_mesh.h"
#include "minigames/cutting/fruit_peel/testing/fruit_peel_player.h"

namespace {

using Tablewise::Minigames::Testing::Player;

class FruitPeelPicture : public Engine::Testing::GLWindowTest {
protected:
    std::vector<Engine::Color32> Shot(const char* file) {
        int w = Engine::Screen::Width(), h = Engine::Screen::Height();
        std::vector<Engine::Color32> pixels = backend->ReadScreen(0, 0, w, h);
        Engine::Texture2D shot(w, h);
        shot.SetPixels32(pixels);
        std::vector<std::uint8_t> png = shot.EncodeToPng();
        std::filesystem::create_directories("pictures");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return pixels;
    }
};

TEST_F(FruitPeelPicture, TheFruitIsInViewAndAPeeledPatchShowsTheFlesh) {
    auto frame = [this] {
        PumpAndRunFrame();
        Engine::ThreadPool::WaitIdle();
    };
    Tablewise::Minigames::Testing::ModeSession session(Tablewise::GameModes::FruitPeel, frame);
    auto* mode = dynamic_cast<Tablewise::FruitPeel::FruitPeelSceneManager*>(session.Load(1));
    ASSERT_NE(mode, nullptr);
    Player player(Engine::Camera::Main(), frame);
    player.Wait(0.5);

    const int w = Engine::Screen::Width();
    std::vector<Engine::Color32> pixels = Shot("pictures/FruitPeel.png");
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w * Engine::Screen::Height()));
    Engine::Color32 clear = Engine::Color32::From(Engine::Camera::Main()->BackgroundColor());
    auto near = [](Engine::Color32 a, Engine::Color32 b, int tolerance = 2) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    };
    std::size_t drawn = 0;
    for (auto p : pixels) drawn += near(p, clear) ? 0 : 1;
    EXPECT_GT(static_cast<double>(drawn) / static_cast<double>(pixels.size()), 0.5);

    Tablewise::FruitPeel::FruitPeelObject* fruit = mode->GameManager()->Object();
    ASSERT_NE(fruit, nullptr);
    auto box = Player::VisibleBounds(fruit->GetGameObject());
    ASSERT_TRUE(box.has_value());
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            EXPECT_TRUE(player.OnScreen(box->center + box->extents * Engine::Vector3(sx, sy, 0)))
                << "the fruit reaches off the screen";
    auto pixelAt = [&](Engine::Vector2 at) {
        return pixels[static_cast<std::size_t>(static_cast<int>(at.y) * w + static_cast<int>(at.x))];
    };
    const Engine::Vector2 centre = player.ScreenPoint(box->center);
    const Engine::Color32 peel = pixelAt(centre);
    EXPECT_GT(peel.r, peel.b + 60) << "the red apple shows its peel";

    // Peel the front for a moment with the spin held: the middle then shows the pale flesh.
    mode->GameManager()->_itemContainer->SetRotationSpeed(0);
    Engine::Input::SetSource(nullptr);  // the script's pointer in place of the window's
    Tablewise::FruitPeel::Testing::FruitPeelPlayer peeler(player, mode);
    peeler.Drag(centre + Engine::Vector2(0, -60), centre + Engine::Vector2(0, 60), 20);
    player.Wait(0.2);
    pixels = Shot("pictures/FruitPeel-peeled.png");
    const Engine::Color32 flesh = pixelAt(centre);
    EXPECT_GT(mode->GameManager()->RemovedPieceAmount(), 0);
    EXPECT_GT(static_cast<int>(flesh.g), static_cast<int>(peel.g) + 60) << "cream flesh under a red peel";
}

}  // namespace
