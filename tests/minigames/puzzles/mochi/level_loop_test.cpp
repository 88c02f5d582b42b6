// Mochi through the game's own start-up and gameplay page: its rhythms kneaded to the end in a row by
// taps and held presses, each level unloaded with nothing left behind.
#include <gtest/gtest.h>

#include <memory>

#include "minigames/common/three_levels.h"
#include "minigames/puzzles/mochi/game_controller.h"
#include "minigames/puzzles/mochi/testing/mochi_player.h"

namespace {

using MinigameTesting::LevelLoop;
using MinigameTesting::Player;

TEST(MochiLevelLoopTest, ThreeLevelsInARowThroughTheGameplayPageLeaveNothingBehind) {
    Engine::Testing::TestWorld world;
    LevelLoop loop("Mochi", [&] { world.RunFrame(); });
    MinigameTesting::PlayThreeLevels<Tablewise::Mochi::GameController>(
        world, loop, [&world](auto* mode, Player& player) -> std::function<void()> {
            auto kneader =
                std::make_shared<Tablewise::Mochi::Testing::MochiPlayer>(player, mode, world.Step());
            return MinigameTesting::Once([mode, kneader] {
                EXPECT_TRUE(kneader->PlayUntil([&] { return mode->IsCompleted(); }, 120));
            });
        });
}

}  // namespace
