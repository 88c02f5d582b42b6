// Juicing's scene as the window shows it while a vegetable is ground: written as a PNG in the build
// folder, not blank, with the juicer, the glass and its juice, the vegetable, the buttons and the bars
// inside the view.
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/render/mesh_renderer.h"
#include "minigames/common/mode_picture.h"
#include "minigames/kitchen/juicing/controls.h"
#include "minigames/kitchen/juicing/game_controller.h"
#include "minigames/kitchen/juicing/glass.h"
#include "minigames/kitchen/juicing/juice_item.h"
#include "minigames/kitchen/juicing/juicing_controller.h"
#include "minigames/kitchen/juicing/testing/juicing_player.h"

namespace {

using JuicingPicture = MinigameTesting::ModePicture;

TEST_F(JuicingPicture, TheJuicerItsGlassTheButtonsAndTheBarsAreInView) {
    auto* mode = Load<Tablewise::Juicing::GameController>(Tablewise::GameModes::Juicer, 1);
    ASSERT_NE(mode, nullptr);
    Tablewise::Juicing::Testing::JuicingPlayer juicer(*player, mode);
    ASSERT_TRUE(juicer.WaitUntilSettled());
    // Some juice in the glass and the carrot partly ground, held on the knife: the window's own mouse.
    auto glassAt = player->WhereIs(mode->Machine()->_glass->GetGameObject());
    ASSERT_TRUE(glassAt);
    int x = static_cast<int>(glassAt->x), y = Engine::Screen::Height() - 1 - static_cast<int>(glassAt->y);
    SendMouseMotion(x, y);
    SendMouseButton(x, y, true);
    ASSERT_TRUE(player->WaitUntil([&] { return mode->Machine()->_glass->FillPercentage() > 0.3f; }, 10));

    std::vector<Engine::Color32> pixels = Shot("pictures/Juicer.png");
    ASSERT_EQ(pixels.size(), ScreenPixels());
    SendMouseButton(x, y, false);
    player->Wait(0.1);

    EXPECT_GT(DrawnShare(pixels), 0.5);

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
        ASSERT_NO_FATAL_FAILURE(ExpectInView(object));
        ExpectDrawn(pixels, object);
    }
    // The juice shows its colour where the liquid is: the pixel at its centre leans to the carrot's.
    auto liquid = Player::VisibleBounds(machine->_glass->_segment->GetGameObject());
    auto pixel = PixelAt(pixels, player->ScreenPoint(liquid->center));
    EXPECT_GT(pixel.r, pixel.b + 40) << "orange juice expected";
}

}  // namespace
