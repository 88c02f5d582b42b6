// Mochi through the game's own start-up and gameplay page: its rhythms kneaded to the end in a row by
// taps and held presses, each level unloaded with nothing left behind.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/level_loop.h"
#include "minigames/common/testing/player.h"
#include "minigames/puzzles/mochi/game_controller.h"
#include "minigames/puzzles/mochi/testing/mochi_player.h"
#include "shell/save/settings.h"

namespace {

using Tablewise::Minigames::Testing::LevelLoop;

TEST(MochiLevelLoopTest, ThreeLevelsInARowThroughTheGameplayPageLeaveNothingBehind) {
    Engine::Testing::TestWorld world;
    LevelLoop loop("Mochi", [&] { world.RunFrame(); });
    ASSERT_TRUE(loop.Start());

    std::vector<Engine::Ref<Tablewise::BaseGameMode>> played;
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        auto* mode = dynamic_cast<Tablewise::Mochi::GameController*>(loop.Mode());
        ASSERT_NE(mode, nullptr);
        played.emplace_back(mode);
        Tablewise::Minigames::Testing::Player player(
            Engine::Camera::Main(), [&] { loop.RunFrame(); }, world.Step());
        Tablewise::Mochi::Testing::MochiPlayer kneader(player, mode, world.Step());
        bool kneaded = false;
        ASSERT_TRUE(loop.PlayToNextLevel([&](Tablewise::BaseGameMode* playing) {
            if (kneaded || playing != mode) return;
            kneaded = true;
            EXPECT_TRUE(kneader.PlayUntil([&] { return mode->IsCompleted(); }, 120));
        }));
        EXPECT_TRUE(kneaded);
        EXPECT_FALSE(played.back()) << "the won level's controller went with its scene";
    }
    EXPECT_EQ(Tablewise::Settings::CurrentLevelNumber(), 3);
    ASSERT_EQ(loop.ObjectsBetweenLevels().size(), 4u);
    EXPECT_LE(loop.ObjectsBetweenLevels()[3], loop.ObjectsBetweenLevels()[2]);
    EXPECT_EQ(world.Log().CountAtLeast(Engine::LogLevel::Error), 0u)
        << ::testing::PrintToString(world.Log().Messages(Engine::LogLevel::Error));
}

}  // namespace
