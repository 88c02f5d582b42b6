// FruitPeel through the game's own start-up and gameplay page: its three fruits peeled in a row by
// pointer, each level unloaded with nothing left behind.
#include <gtest/gtest.h>

#include <memory>

#include "engine/runtime/thread_pool.h"
#include "minigames/common/three_levels.h"
#include "minigames/cutting/fruit_peel/fruit_peel_flow.h"
#include "minigames/cutting/fruit_peel/testing/fruit_peel_player.h"

namespace {

using MinigameTesting::LevelLoop;
using MinigameTesting::Player;

TEST(FruitPeelLevelLoopTest, ThreeLevelsInARowThroughTheGameplayPageLeaveNothingBehind) {
    Engine::Testing::TestWorld world;
    // Each frame waits for the peeling workers, so a result always arrives in the next frame.
    LevelLoop loop("FruitPeel", [&] {
        world.RunFrame();
        Engine::ThreadPool::WaitIdle();
    });
    MinigameTesting::PlayThreeLevels<Tablewise::FruitPeel::FruitPeelSceneManager>(
        world, loop, [](auto* mode, Player& player) -> std::function<void()> {
            auto peeler = std::make_shared<Tablewise::FruitPeel::Testing::FruitPeelPlayer>(player, mode);
            return MinigameTesting::Once(
                [mode, peeler] { EXPECT_TRUE(peeler->PlayUntil([&] { return mode->IsCompleted(); }, 120)); });
        });
}

}  // namespace
