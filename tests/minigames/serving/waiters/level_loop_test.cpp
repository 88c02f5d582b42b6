// Waiters through the game's own start-up and gameplay page: its floors won in a row by routes drawn
// with the finger, each level unloaded with nothing left behind.
#include <gtest/gtest.h>

#include <memory>

#include "minigames/common/three_levels.h"
#include "minigames/serving/waiters/game_manager.h"
#include "minigames/serving/waiters/scene_manager.h"
#include "minigames/serving/waiters/testing/waiters_player.h"

namespace {

using MinigameTesting::LevelLoop;
using MinigameTesting::Player;

TEST(WaitersLevelLoopTest, ThreeLevelsInARowThroughTheGameplayPageLeaveNothingBehind) {
    Engine::Testing::TestWorld world;
    LevelLoop loop("Waiters", [&] { world.RunFrame(); });
    MinigameTesting::PlayThreeLevels<Tablewise::Waiters::WaitersSceneManager>(
        world, loop, [](auto* mode, Player& player) -> std::function<void()> {
            auto waiters = std::make_shared<Tablewise::Waiters::Testing::WaitersPlayer>(player, mode);
            auto play = MinigameTesting::Once([mode, waiters] {
                EXPECT_TRUE(waiters->PlayUntil([&] { return mode->IsCompleted(); }, 120));
            });
            // Routes count only once the game manager takes strokes.
            return [mode, play]() mutable {
                if (mode->GameManager()->CanPlay()) play();
            };
        });
}

}  // namespace
