#pragma once
// The level-loop check every mode has: three levels in a row through the game's own start-up and
// gameplay page, each won by the mode's player through pointer input and unloaded with nothing left
// behind.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/player.h"
#include "minigames/testing/level_loop.h"
#include "shell/save/settings.h"

namespace MinigameTesting {

using Tablewise::Minigames::Testing::LevelLoop;
using Tablewise::Minigames::Testing::Player;

// `makeStep(mode, player)` is called once per level, when it plays; the step it gives runs every
// frame while that level is in play and wins it. Each won mode goes with its scene, the level number
// reaches 3, the live objects do not grow after the second level and nothing is logged as an error.
template <class Mode>
void PlayThreeLevels(Engine::Testing::TestWorld& world, LevelLoop& loop,
                     const std::function<std::function<void()>(Mode*, Player&)>& makeStep) {
    ASSERT_TRUE(loop.Start());
    std::vector<Engine::Ref<Tablewise::BaseGameMode>> played;
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        auto* mode = dynamic_cast<Mode*>(loop.Mode());
        ASSERT_NE(mode, nullptr);
        played.emplace_back(mode);
        Player player(
            Engine::Camera::Main(), [&] { loop.RunFrame(); }, world.Step());
        std::function<void()> step = makeStep(mode, player);
        int steps = 0;
        ASSERT_TRUE(loop.PlayToNextLevel([&](Tablewise::BaseGameMode* playing) {
            if (playing != mode) return;
            ++steps;
            step();
        }));
        EXPECT_GT(steps, 0);
        EXPECT_FALSE(played.back()) << "the won level's mode went with its scene";
    }
    EXPECT_EQ(Tablewise::Settings::CurrentLevelNumber(), 3);
    ASSERT_EQ(loop.ObjectsBetweenLevels().size(), 4u);
    EXPECT_LE(loop.ObjectsBetweenLevels()[3], loop.ObjectsBetweenLevels()[2]);
    EXPECT_EQ(world.Log().CountAtLeast(Engine::LogLevel::Error), 0u)
        << ::testing::PrintToString(world.Log().Messages(Engine::LogLevel::Error));
}

// A step that plays the whole level in its first call, for players that run their own frames.
inline std::function<void()> Once(std::function<void()> play) {
    return [play = std::move(play), done = false]() mutable {
        if (done) return;
        done = true;
        play();
    };
}

}  // namespace MinigameTesting
