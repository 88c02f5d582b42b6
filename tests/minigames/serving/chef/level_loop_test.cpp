// Chef through the game's own start-up and gameplay page: three levels won in a row by pointer, each
// unloaded with nothing left behind.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/camera.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/level_loop.h"
#include "minigames/common/testing/player.h"
#include "minigames/serving/chef/controllers.h"
#include "minigames/serving/chef/customers_pool.h"
#include "minigames/serving/chef/testing/chef_player.h"
#include "shell/gameplay/gameplay_page.h"
#include "shell/save/settings.h"

namespace {

using Tablewise::Minigames::Testing::LevelLoop;

// Customer figures that are out of their pool (every figure ever made is counted).
int CustomersOutOfThePool() {
    int out = 0;
    LevelLoop::ForEachLiveObject([&out](Engine::GameObject* go) {
        if (auto* pooled = go->GetComponent<Vorlane::ObjectPool::CustomersComponent>()) out += !pooled->InPool();
    });
    return out;
}

TEST(ChefLevelLoopTest, ThreeLevelsInARowThroughTheGameplayPageLeaveNothingBehind) {
    Engine::Testing::TestWorld world;
    LevelLoop loop("Chef", [&] { world.RunFrame(); });
    std::vector<int> outOfPool;
    loop.betweenLevels = [&] { outOfPool.push_back(CustomersOutOfThePool()); };
    ASSERT_TRUE(loop.Start());

    std::vector<Engine::Ref<Tablewise::BaseGameMode>> played;
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        auto* chef = dynamic_cast<Tablewise::Chef::GameController*>(loop.Mode());
        ASSERT_NE(chef, nullptr);
        played.emplace_back(chef);
        Tablewise::Minigames::Testing::Player player(
            Engine::Camera::Main(), [&] { loop.RunFrame(); }, world.Step());
        Tablewise::Chef::Testing::ChefPlayer chefPlayer(player, chef);
        ASSERT_TRUE(loop.PlayToNextLevel([&](Tablewise::BaseGameMode* mode) {
            if (!mode->IsCompleted()) chefPlayer.Step();
        }));
        EXPECT_FALSE(played.back()) << "the won level's controller went with its scene";
    }
    EXPECT_EQ(Tablewise::Settings::CurrentLevelNumber(), 3);
    // Before the first level and after each of the three, no figure is out of its pool; the views'
    // first uses make their pooled parts, and later levels add nothing to what the second left.
    ASSERT_EQ(outOfPool.size(), 4u);
    for (int out : outOfPool) EXPECT_EQ(out, 0);
    ASSERT_EQ(loop.ObjectsBetweenLevels().size(), 4u);
    EXPECT_LE(loop.ObjectsBetweenLevels()[3], loop.ObjectsBetweenLevels()[2]);
    EXPECT_EQ(world.Log().CountAtLeast(Engine::LogLevel::Error), 0u)
        << ::testing::PrintToString(world.Log().Messages(Engine::LogLevel::Error));
}

}  // namespace
