// Juicing through the game's own start-up and gameplay page: its options won in a row by pointer,
// each level unloaded with nothing left behind.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/level_loop.h"
#include "minigames/common/testing/player.h"
#include "minigames/kitchen/juicing/game_controller.h"
#include "minigames/kitchen/juicing/testing/juicing_player.h"
#include "shell/save/settings.h"

namespace {

using Tablewise::Minigames::Testing::LevelLoop;

TEST(JuicingLevelLoopTest, ThreeLevelsInARowThroughTheGameplayPageLeaveNothingBehind) {
    Engine::Testing::TestWorld world;
    LevelLoop loop("Juicer", [&] { world.RunFrame(); });
    ASSERT_TRUE(loop.Start());

    std::vector<Engine::Ref<Tablewise::BaseGameMode>> played;
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        auto* mode = dynamic_cast<Tablewise::Juicing::GameController*>(loop.Mode());
        ASSERT_NE(mode, nullptr);
        played.emplace_back(mode);
        Tablewise::Minigames::Testing::Player player(
            Engine::Camera::Main(), [&] { loop.RunFrame(); }, world.Step());
        Tablewise::Juicing::Testing::JuicingPlayer juicer(player, mode);
        bool ground = false;
        ASSERT_TRUE(loop.PlayToNextLevel([&](Tablewise::BaseGameMode* playing) {
            if (ground || playing != mode) return;
            ground = true;
            EXPECT_TRUE(juicer.PlayToWin(120));
        }));
        EXPECT_TRUE(ground);
        EXPECT_FALSE(played.back()) << "the won level's controller went with its scene";
    }
    EXPECT_EQ(Tablewise::Settings::CurrentLevelNumber(), 3);
    ASSERT_EQ(loop.ObjectsBetweenLevels().size(), 4u);
    EXPECT_LE(loop.ObjectsBetweenLevels()[3], loop.ObjectsBetweenLevels()[2]);
    EXPECT_EQ(world.Log().CountAtLeast(Engine::LogLevel::Error), 0u)
        << ::testing::PrintToString(world.Log().Messages(Engine::LogLevel::Error));
}

}  // namespace
