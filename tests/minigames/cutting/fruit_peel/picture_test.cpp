// FruitPeel's scene as the window shows it after loading: written as a PNG in the build folder, not
// blank, with the fruit inside the view; and after a few strokes the peeled patch shows the flesh.
#include "engine/input/input.h"
#include "minigames/common/mode_picture.h"
#include "minigames/cutting/fruit_peel/fruit_peel_flow.h"
#include "minigames/cutting/fruit_peel/peel_mesh.h"
#include "minigames/cutting/fruit_peel/testing/fruit_peel_player.h"

namespace {

using FruitPeelPicture = MinigameTesting::ModePicture;

TEST_F(FruitPeelPicture, TheFruitIsInViewAndAPeeledPatchShowsTheFlesh) {
    auto* mode = Load<Tablewise::FruitPeel::FruitPeelSceneManager>(Tablewise::GameModes::FruitPeel, 1,
                                                                   /*waitForWorkers=*/true);
    ASSERT_NE(mode, nullptr);
    player->Wait(0.5);

    std::vector<Engine::Color32> pixels = Shot("pictures/FruitPeel.png");
    ASSERT_EQ(pixels.size(), ScreenPixels());
    EXPECT_GT(DrawnShare(pixels), 0.5);

    Tablewise::FruitPeel::FruitPeelObject* fruit = mode->GameManager()->Object();
    ASSERT_NE(fruit, nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectInView(fruit->GetGameObject()));
    const Engine::Vector2 centre = player->ScreenPoint(Player::VisibleBounds(fruit->GetGameObject())->center);
    const Engine::Color32 peel = PixelAt(pixels, centre);
    EXPECT_GT(peel.r, peel.b + 60) << "the red apple shows its peel";

    // Peel the front for a moment with the spin held: the middle then shows the pale flesh.
    mode->GameManager()->_itemContainer->SetRotationSpeed(0);
    Engine::Input::SetSource(nullptr);  // the script's pointer in place of the window's
    Tablewise::FruitPeel::Testing::FruitPeelPlayer peeler(*player, mode);
    peeler.Drag(centre + Engine::Vector2(0, -60), centre + Engine::Vector2(0, 60), 20);
    player->Wait(0.2);
    pixels = Shot("pictures/FruitPeel-peeled.png");
    const Engine::Color32 flesh = PixelAt(pixels, centre);
    EXPECT_GT(mode->GameManager()->RemovedPieceAmount(), 0);
    EXPECT_GT(static_cast<int>(flesh.g), static_cast<int>(peel.g) + 60) << "cream flesh under a red peel";
}

}  // namespace
