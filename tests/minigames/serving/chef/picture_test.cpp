// Chef's scene as the window shows it after loading: written as a PNG in the build folder, not blank,
// with the counter, its stations and the customers inside the view.
#include "minigames/common/mode_picture.h"
#include "minigames/serving/chef/controllers.h"

namespace {

using ChefPicture = MinigameTesting::ModePicture;

TEST_F(ChefPicture, TheCounterAndItsCustomersAreInView) {
    auto* mode = Load<Tablewise::Chef::GameController>(Tablewise::GameModes::Chef, 1);
    ASSERT_NE(mode, nullptr);
    player->Wait(1.0);  // the bubbles have opened

    std::vector<Engine::Color32> pixels = Shot("pictures/Chef.png");
    ASSERT_EQ(pixels.size(), ScreenPixels());
    EXPECT_GT(DrawnShare(pixels), 0.5);

    // Everything a player must reach shows inside the screen, and something is drawn where it shows.
    auto* hub = mode->Mechanics();
    std::vector<const Engine::GameObject*> main{
        hub->_plateDough->GetGameObject(), hub->_plateJam->GetGameObject(), hub->_gasStove->GetGameObject(),
        hub->_tray->GetGameObject(), hub->_coffeeMachine->GetGameObject()};
    for (const auto& c : hub->Customers()->CurrentChain()) {
        main.push_back(c->GetGameObject());
        main.push_back(c->Bubble()->GetGameObject());
    }
    for (const Engine::GameObject* object : main) {
        ASSERT_NO_FATAL_FAILURE(ExpectInView(object));
        ExpectDrawn(pixels, object);
    }
}

}  // namespace
