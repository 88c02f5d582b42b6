// Waiters' floor as the window shows it after loading: written as a PNG in the build folder, not blank,
// with every waiter, table and plant inside the view.
#include "minigames/common/mode_picture.h"
#include "minigames/serving/waiters/scene_manager.h"

namespace {

using WaitersPicture = MinigameTesting::ModePicture;

TEST_F(WaitersPicture, EveryWaiterTableAndPlantIsInView) {
    auto* mode = Load<Tablewise::Waiters::WaitersSceneManager>(Tablewise::GameModes::Waiters, 2);
    ASSERT_NE(mode, nullptr);
    player->Wait(0.3);

    std::vector<Engine::Color32> pixels = Shot("pictures/Waiters.png");
    ASSERT_EQ(pixels.size(), ScreenPixels());
    EXPECT_GT(DrawnShare(pixels), 0.5);

    std::vector<const Engine::GameObject*> main;
    auto* level = mode->GameManager()->Level();
    ASSERT_NE(level, nullptr);
    for (Engine::Transform* child : level->GetTransform()->Children()) main.push_back(child->GetGameObject());
    ASSERT_EQ(main.size(), 10u);  // four waiters, four tables, a plant and the wet patch
    for (const Engine::GameObject* object : main) ASSERT_NO_FATAL_FAILURE(ExpectInView(object));
    // Each is drawn where it shows.
    for (const Engine::GameObject* object : main) ExpectDrawn(pixels, object);
}

}  // namespace
