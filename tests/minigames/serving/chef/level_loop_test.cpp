// Chef through the game's own start-up and gameplay page: three levels won in a row by pointer, each
// unloaded with nothing left behind.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "minigames/common/customers.h"
#include "minigames/common/three_levels.h"
#include "minigames/serving/chef/controllers.h"
#include "minigames/serving/chef/testing/chef_player.h"

namespace {

using MinigameTesting::LevelLoop;
using MinigameTesting::Player;

// Customer figures that are out of their pool (every figure ever made is counted).
int CustomersOutOfThePool() {
    int out = 0;
    LevelLoop::ForEachLiveObject([&out](Engine::GameObject* go) {
        if (auto* pooled = go->GetComponent<Vorlane::ObjectPool::CustomersComponent>())
            out += !pooled->InPool();
    });
    return out;
}

TEST(ChefLevelLoopTest, ThreeLevelsInARowThroughTheGameplayPageLeaveNothingBehind) {
    Engine::Testing::TestWorld world;
    LevelLoop loop("Chef", [&] { world.RunFrame(); });
    std::vector<int> outOfPool;
    loop.betweenLevels = [&] { outOfPool.push_back(CustomersOutOfThePool()); };
    MinigameTesting::PlayThreeLevels<Tablewise::Chef::GameController>(
        world, loop, [](Tablewise::Chef::GameController* chef, Player& player) -> std::function<void()> {
            auto chefPlayer = std::make_shared<Tablewise::Chef::Testing::ChefPlayer>(player, chef);
            return [chef, chefPlayer] {
                if (!chef->IsCompleted()) chefPlayer->Step();
            };
        });
    // Before the first level and after each of the three, no figure is out of its pool; the views'
    // first uses make their pooled parts, and later levels add nothing to what the second left.
    ASSERT_EQ(outOfPool.size(), 4u);
    for (int out : outOfPool) EXPECT_EQ(out, 0);
}

}  // namespace
