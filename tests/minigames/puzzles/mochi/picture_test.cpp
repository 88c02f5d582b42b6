// Mochi's scene as the window shows it after loading: written as a PNG in the build folder, not blank,
// with the mortar, the cake, the hammer, the hand and the progress bar inside the view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/backends/desktop/gl_fixture.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "minigames/common/testing/mode_session.h"
#include "minigames/common/testing/player.h"
#include "minigames/puzzles/mochi/game_controller.h"

namespace {

using Tablewise::Minigames::Testing::Player;

class MochiPicture : public Engine::Testing::GLWindowTest {};

TEST_F(MochiPicture, TheMortarTheHammerAndTheHandAreInView) {
    Tablewise::Minigames::Testing::ModeSession session(Tablewise::GameModes::Mochi,
                                                       [this] { PumpAndRunFrame(); });
    auto* mode = dynamic_cast<Tablewise::Mochi::GameController*>(session.Load(1));
    ASSERT_NE(mode, nullptr);
    Player player(Engine::Camera::Main(), [this] { PumpAndRunFrame(); });
    player.Wait(0.8);  // the bar has faded in and the hint shows

    int w = Engine::Screen::Width(), h = Engine::Screen::Height();
    std::vector<Engine::Color32> pixels = backend->ReadScreen(0, 0, w, h);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w * h));
    Engine::Texture2D shot(w, h);
    shot.SetPixels32(pixels);
    std::vector<std::uint8_t> png = shot.EncodeToPng();
    std::filesystem::create_directories("pictures");
    std::ofstream("pictures/Mochi.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    Engine::Color32 clear = Engine::Color32::From(Engine::Camera::Main()->BackgroundColor());
    auto near = [](Engine::Color32 a, Engine::Color32 b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    };
    std::size_t drawn = 0;
    for (auto p : pixels) drawn += near(p, clear) ? 0 : 1;
    EXPECT_GT(static_cast<double>(drawn) / static_cast<double>(pixels.size()), 0.5);

    std::vector<const Engine::GameObject*> main{mode->_mochi->GetGameObject(), mode->_hammer->GetGameObject(),
                                                mode->_hand->GetGameObject(),
                                                mode->_progressBarTransform->GetGameObject()};
    for (const Engine::GameObject* object : main) {
        auto box = Player::VisibleBounds(object);
        ASSERT_TRUE(box.has_value()) << object->Name();
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                Engine::Vector3 corner = box->center + box->extents * Engine::Vector3(sx, sy, 0);
                EXPECT_TRUE(player.OnScreen(corner)) << object->Name() << " reaches off the screen";
            }
    }
    // The cake and the bar are drawn where they show.
    for (const Engine::GameObject* object : {main[0], main[3]}) {
        Engine::Vector2 at = player.ScreenPoint(Player::VisibleBounds(object)->center);
        auto pixel = pixels[static_cast<std::size_t>(static_cast<int>(at.y) * w + static_cast<int>(at.x))];
        EXPECT_FALSE(near(pixel, clear)) << object->Name() << " is not drawn";
    }
}

}  // namespace
