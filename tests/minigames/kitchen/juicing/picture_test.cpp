// Juicing's scene as the window shows it while a vegetable is ground: written as a PNG in the build
// folder, not blank, with the juicer, the glass and its juice, the vegetable, the buttons and the bars
// inside the view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/backends/desktop/gl_fixture.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "minigames/common/testing/mode_session.h"
#include "minigames/common/testing/player.h"
#include "minigames/kitchen/juicing/controls.h"
#include "minigames/kitchen/juicing/game_controller.h"
#include "minigames/kitchen/juicing/glass.h"
#include "minigames/kitchen/juicing/juice_item.h"
#include "minigames/kitchen/juicing/juicing_controller.h"
#include "minigames/kitchen/juicing/testing/juicing_player.h"

namespace {

using Tablewise::Minigames::Testing::Player;

class JuicingPicture : public Engine::Testing::GLWindowTest {};

TEST_F(JuicingPicture, TheJuicerItsGlassTheButtonsAndTheBarsAreInView) {
    Tablewise::Minigames::Testing::ModeSession session(Tablewise::GameModes::Juicer,
                                                       [this] { PumpAndRunFrame(); });
    auto* mode = dynamic_cast<Tablewise::Juicing::GameController*>(session.Load(1));
    ASSERT_NE(mode, nullptr);
    Player player(Engine::Camera::Main(), [this] { PumpAndRunFrame(); });
    Tablewise::Juicing::Testing::JuicingPlayer juicer(player, mode);
    ASSERT_TRUE(juicer.WaitUntilSettled());
    // Some juice in the glass and the carrot partly ground, held on the knife: the window's own mouse.
    auto glassAt = player.WhereIs(mode->Machine()->_glass->GetGameObject());
    ASSERT_TRUE(glassAt);
    int x = static_cast<int>(glassAt->x), y = Engine::Screen::Height() - 1 - static_cast<int>(glassAt->y);
    SendMouseMotion(x, y);
    SendMouseButton(x, y, true);
    ASSERT_TRUE(player.WaitUntil([&] { return mode->Machine()->_glass->FillPercentage() > 0.3f; }, 10));

    int w = Engine::Screen::Width(), h = Engine::Screen::Height();
    std::vector<Engine::Color32> pixels = backend->ReadScreen(0, 0, w, h);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w * h));
    Engine::Texture2D shot(w, h);
    shot.SetPixels32(pixels);
    std::vector<std::uint8_t> png = shot.EncodeToPng();
    std::filesystem::create_directories("pictures");
    std::ofstream("pictures/Juicer.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    SendMouseButton(x, y, false);
    player.Wait(0.1);

    Engine::Color32 clear = Engine::Color32::From(Engine::Camera::Main()->BackgroundColor());
    auto near = [](Engine::Color32 a, Engine::Color32 b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    };
    std::size_t drawn = 0;
    for (auto p : pixels) drawn += near(p, clear) ? 0 : 1;
    EXPECT_GT(static_cast<double>(drawn) / static_cast<double>(pixels.size()), 0.5);

    auto* machine = mode->Machine();
    // The waiting vegetables stand above the view, so the juicer is judged by its parts.
    std::vector<const Engine::GameObject*> main{machine->_juicer->Find("Base")->GetGameObject(),
                                                machine->_juicer->Find("Chamber")->GetGameObject(),
                                                machine->_glass->_segment->GetGameObject(),
                                                machine->CurrentItem()->GetGameObject(),
                                                mode->_leftButton->GetGameObject(),
                                                mode->_rightButton->GetGameObject(),
                                                mode->_juiceProgressBars[0]->GetGameObject(),
                                                mode->_juiceProgressBars[1]->GetGameObject()};
    for (const Engine::GameObject* object : main) {
        auto box = Player::VisibleBounds(object);
        ASSERT_TRUE(box.has_value()) << object->Name();
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                Engine::Vector3 corner = box->center + box->extents * Engine::Vector3(sx, sy, 0);
                EXPECT_TRUE(player.OnScreen(corner)) << object->Name() << " reaches off the screen";
            }
        Engine::Vector2 at = player.ScreenPoint(box->center);
        auto pixel = pixels[static_cast<std::size_t>(static_cast<int>(at.y) * w + static_cast<int>(at.x))];
        EXPECT_FALSE(near(pixel, clear)) << object->Name() << " is not drawn";
    }
    // The juice shows its colour where the liquid is: the pixel at its centre leans to the carrot's.
    auto liquid = Player::VisibleBounds(machine->_glass->_segment->GetGameObject());
    Engine::Vector2 at = player.ScreenPoint(liquid->center);
    auto pixel = pixels[static_cast<std::size_t>(static_cast<int>(at.y) * w + static_cast<int>(at.x))];
    EXPECT_GT(pixel.r, pixel.b + 40) << "orange juice expected";
}

}  // namespace
