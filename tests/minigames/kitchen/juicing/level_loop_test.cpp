// Juicing through the game's own start-up and gameplay page: its options won in a row by pointer,
// each level unloaded with nothing left behind.
#include <gtest/gtest.h>

#include <memory>

#include "minigames/common/three_levels.h"
#include "minigames/kitchen/juicing/game_controller.h"
#include "minigames/kitchen/juicing/testing/juicing_player.h"

namespace {

using MinigameTesting::LevelLoop;
using MinigameTesting::Player;

TEST(JuicingLevelLoopTest, ThreeLevelsInARowThroughTheGameplayPageLeaveNothingBehind) {
    Engine::Testing::TestWorld world;
    LevelLoop loop("Juicer", [&] { world.RunFrame(); });
    MinigameTesting::PlayThreeLevels<Tablewise::Juicing::GameController>(
        world, loop, [](auto* mode, Player& player) -> std::function<void()> {
            auto juicer = std::make_shared<Tablewise::Juicing::Testing::JuicingPlayer>(player, mode);
            return MinigameTesting::Once([juicer] { EXPECT_TRUE(juicer->PlayToWin(120)); });
        });
}

}  // namespace
