// Waiters through the game's own start-up and gameplay page: its floors won in a row by routes drawn
// with the finger, each level unloaded with nothing left behind.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/level_loop.h"
#include "minigames/common/testing/player.h"
#include "minigames/serving/waiters/game_manager.h"
#include "minigames/serving/waiters/scene_manager.h"
#include "minigames/serving/waiters/testing/waiters_player.h"
#include "shell/save/settings.h"

namespace {

using Tablewise::Minigames::Testing::LevelLoop;

TEST(WaitersLevelLoopTest, ThreeLevelsInARowThroughTheGameplayPageLeaveNothingBehind) {
    Engine::Testing::TestWorld world;
    LevelLoop loop("Waiters", [&] { world.RunFrame(); });
    ASSERT_TRUE(loop.Start());

    std::vector<Engine::Ref<Tablewise::BaseGameMode>> played;
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        auto* mode = dynamic_cast<Tablewise::Waiters::WaitersSceneManager*>(loop.Mode());
        ASSERT_NE(mode, nullptr);
        played.emplace_back(mode);
        Tablewise::Minigames::Testing::Player player(
            Engine::Camera::Main(), [&] { loop.RunFrame(); }, world.Step());
        Tablewise::Waiters::Testing::WaitersPlayer waiters(player, mode);
        bool drawn = false;
        ASSERT_TRUE(loop.PlayToNextLevel([&](Tablewise::BaseGameMode* playing) {
            // Routes count only once the game manager takes strokes.
            if (drawn || playing != mode || !mode->GameManager()->CanPlay()) return;
            drawn = true;
            EXPECT_TRUE(waiters.PlayUntil([&] { return mode->IsCompleted(); }, 120));
        }));
        EXPECT_TRUE(drawn);
        EXPECT_FALSE(played.back()) << "the won level's manager went with its scene";
    }
    EXPECT_EQ(Tablewise::Settings::CurrentLevelNumber(), 3);
    ASSERT_EQ(loop.ObjectsBetweenLevels().size(), 4u);
    EXPECT_LE(loop.ObjectsBetweenLevels()[3], loop.ObjectsBetweenLevels()[2]);
    EXPECT_EQ(world.Log().CountAtLeast(Engine::LogLevel::Error), 0u)
        << ::testing::PrintToString(world.Log().Messages(Engine::LogLevel::Error));
}

}  // namespace
