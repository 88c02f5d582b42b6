// FruitPeel through the game's own start-up and gameplay page: its three fruits peeled in a row by
// pointer, each level unloaded with nothing left behind.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/runtime/thread_pool.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/level_loop.h"
#include "minigames/common/testing/player.h"
#include "minigames/cutting/fruit_peel/fruit_peel_flow.h"
#include "minigames/cutting/fruit_peel/testing/fruit_peel_player.h"
#include "shell/save/settings.h"

namespace {

using Tablewise::Minigames::Testing::LevelLoop;

TEST(FruitPeelLevelLoopTest, ThreeLevelsInARowThroughTheGameplayPageLeaveNothingBehind) {
    Engine::Testing::TestWorld world;
    // Each frame waits for the peeling workers, so a result always arrives in the next frame.
    LevelLoop loop("FruitPeel", [&] {
        world.RunFrame();
        Engine::ThreadPool::WaitIdle();
    });
    ASSERT_TRUE(loop.Start());

    std::vector<Engine::Ref<Tablewise::BaseGameMode>> played;
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        auto* mode = dynamic_cast<Tablewise::FruitPeel::FruitPeelSceneManager*>(loop.Mode());
        ASSERT_NE(mode, nullptr);
        played.emplace_back(mode);
        Tablewise::Minigames::Testing::Player player(
            Engine::Camera::Main(), [&] { loop.RunFrame(); }, world.Step());
        Tablewise::FruitPeel::Testing::FruitPeelPlayer peeler(player, mode);
        bool peeled = false;
        ASSERT_TRUE(loop.PlayToNextLevel([&](Tablewise::BaseGameMode* playing) {
            if (peeled || playing != mode) return;
            peeled = true;
            EXPECT_TRUE(peeler.PlayUntil([&] { return mode->IsCompleted(); }, 120));
        }));
        EXPECT_TRUE(peeled);
        EXPECT_FALSE(played.back()) << "the won level's manager went with its scene";
    }
    EXPECT_EQ(Tablewise::Settings::CurrentLevelNumber(), 3);
    ASSERT_EQ(loop.ObjectsBetweenLevels().size(), 4u);
    EXPECT_LE(loop.ObjectsBetweenLevels()[3], loop.ObjectsBetweenLevels()[2]);
    EXPECT_EQ(world.Log().CountAtLeast(Engine::LogLevel::Error), 0u)
        << ::testing::PrintToString(world.Log().Messages(Engine::LogLevel::Error));
}

}  // namespace
