// Mochi's scene as the window shows it after loading: written as a PNG in the build folder, not blank,
// with the mortar, the cake, the hammer, the hand and the progress bar inside the view.
#include "minigames/common/mode_picture.h"
#include "minigames/puzzles/mochi/game_controller.h"

namespace {

using MochiPicture = MinigameTesting::ModePicture;

TEST_F(MochiPicture, TheMortarTheHammerAndTheHandAreInView) {
    auto* mode = Load<Tablewise::Mochi::GameController>(Tablewise::GameModes::Mochi, 1);
    ASSERT_NE(mode, nullptr);
    player->Wait(0.8);  // the bar has faded in and the hint shows

    std::vector<Engine::Color32> pixels = Shot("pictures/Mochi.png");
    ASSERT_EQ(pixels.size(), ScreenPixels());
    EXPECT_GT(DrawnShare(pixels), 0.5);

    std::vector<const Engine::GameObject*> main{mode->_mochi->GetGameObject(), mode->_hammer->GetGameObject(),
                                                mode->_hand->GetGameObject(),
                                                mode->_progressBarTransform->GetGameObject()};
    for (const Engine::GameObject* object : main) ASSERT_NO_FATAL_FAILURE(ExpectInView(object));
    // The cake and the bar are drawn where they show.
    for (const Engine::GameObject* object : {main[0], main[3]}) ExpectDrawn(pixels, object);
}

}  // namespace
