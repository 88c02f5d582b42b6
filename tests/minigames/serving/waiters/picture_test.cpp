// A route being drawn with the mouse on Waiters' floor: its line shows over the floor.
#include <cmath>

#include "minigames/common/mode_picture.h"
#include "minigames/serving/waiters/route.h"
#include "minigames/serving/waiters/scene_manager.h"
#include "minigames/serving/waiters/testing/waiters_player.h"

namespace {

using WaitersPicture = MinigameTesting::ModePicture;

// While a finger draws a route, its line shows over the floor: along the route, clear of the waiter
// and of the finger, the screen holds the line's colour laid over the ribbon's, which the ribbon alone
// (a quarter of the floor showing through) is too pale to match.
TEST_F(WaitersPicture, TheRouteBeingDrawnShowsItsLine) {
    using Tablewise::Waiters::WaiterType;
    auto* mode = Load<Tablewise::Waiters::WaitersSceneManager>(Tablewise::GameModes::Waiters, 0);
    ASSERT_NE(mode, nullptr);
    auto* manager = mode->GameManager();
    ASSERT_TRUE(player->WaitUntil([&] { return manager->CanPlay(); }, 5));
    Tablewise::Waiters::Waiter* blue = nullptr;
    for (auto* w : manager->Level()->Waiters())
        if (w->Type() == WaiterType::Blue) blue = w;
    ASSERT_NE(blue, nullptr);

    // The mouse through the window, as a person drags: up beside the plant, over the middle of the
    // floor, towards the table, and still held.
    auto toWindow = [this](Engine::Vector2 at) {
        return std::pair{static_cast<int>(at.x), window->PixelHeight() - 1 - static_cast<int>(at.y)};
    };
    Tablewise::Waiters::Testing::WaitersPlayer waiters(*player, mode);
    Engine::Vector3 finger = waiters.PressPoint(blue);
    auto [px, py] = toWindow(player->ScreenPoint(finger));
    SendMouseMotion(px, py);
    player->Frame();
    SendMouseButton(px, py, true);
    player->Frame();
    auto* logic = manager->FindLogic(blue);
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(logic->IsDrawingLine());
    for (Engine::Vector3 bend : {Engine::Vector3(-0.6f, 0, -1.2f), Engine::Vector3(-0.6f, 0, 2.0f),
                                 Engine::Vector3(-1.2f, 0, 2.6f)}) {
        Engine::Vector3 from = finger;
        int frames = static_cast<int>(std::ceil(glm::length(bend - from) / 0.06f));
        for (int i = 1; i <= frames; ++i) {
            finger = from + (bend - from) * (static_cast<float>(i) / static_cast<float>(frames));
            auto [x, y] = toWindow(player->ScreenPoint(finger));
            SendMouseMotion(x, y);
            player->Frame();
        }
    }
    ASSERT_TRUE(logic->IsDrawingLine());
    ASSERT_NE(logic->Line(), nullptr);
    std::vector<Engine::Vector3> route = logic->Line()->GetWorldSummaryPoints();

    std::vector<Engine::Color32> pixels = Shot("pictures/WaitersRoute.png");
    ASSERT_EQ(pixels.size(), ScreenPixels());
    Engine::Color32 ink =
        Engine::Color32::From(Tablewise::Waiters::WaiterTypeExtensions::ToColor(WaiterType::Blue));
    Engine::Vector3 start = blue->GetTransform()->Position();
    std::size_t inked = 0, sampled = 0;
    for (Engine::Vector3 p : route) {
        Engine::Vector3 flat(p.x, 0, p.z);
        if (glm::length(flat - start) < 0.8f || glm::length(flat - finger) < 0.6f) continue;
        Engine::Vector2 at = player->ScreenPoint(p);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                ++sampled;
                inked += Near(PixelAt(pixels, at + Engine::Vector2(dx, dy)), ink, 14) ? 1 : 0;
            }
    }
    ASSERT_GT(sampled, 100u);
    EXPECT_GT(static_cast<double>(inked) / static_cast<double>(sampled), 0.9)
        << inked << " of " << sampled << " pixels along the route are in the line's colour";
}

}  // namespace
