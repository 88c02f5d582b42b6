// Chef's records: what the option data must keep is checked where a level is built, the older name of
// the bubble list still reads, and the bubble lays out its icons on the bar.
#include <gmock/gmock.h>

#include "chef_fixture.h"
#include "engine/render/sprite_renderer.h"
#include "minigames/common/mode_registry.h"
#include "shell/widgets/progress_bars.h"

using namespace ChefTesting;
using Tablewise::Chef::CheckChains;
using Tablewise::Chef::CustomerChain;
using Tablewise::Chef::CustomerType;
using Tablewise::Chef::ProductType;
using ::testing::ElementsAre;

namespace {

// Builds one chain with a customer per inner list, all of the same customer type, so cases differ
// only in their orders. Nothing is filtered here: duplicates, unknown values and empty orders
// reach CheckChains as written.
CustomerChain Chain(std::vector<std::vector<ProductType>> orders) {
    CustomerChain chain;
    for (auto& order : orders) chain.Chains.push_back({CustomerType::Customer1, order});
    return chain;
}

TEST(ChefRecords, ChainsAreCheckedAgainstTheSlotsAndOrders) {
    Engine::Testing::TestWorld world;
    const auto P = ProductType::Pancake, C = ProductType::Coffee;
    struct Case {
        const char* what;
        CustomerChain chain;
        std::size_t customersKept;
        std::vector<ProductType> firstOrder;
        bool reported;
    };
    // The check repairs a chain and does not drop it. {C, P, C} becomes {C, P}, since the first
    // mention of a product stays in its place. In {7, P} the unknown 7 goes and P remains. An
    // order of nothing still leaves its customer, with an empty order and a report.
    std::vector<Case> cases{
        {"a lone customer", Chain({{P, C}}), 1, {P, C}, false},
        {"a pair", Chain({{P}, {C}}), 2, {P}, false},
        {"three beside two slots", Chain({{P}, {C}, {P}}), 2, {P}, true},
        {"a product ordered twice", Chain({{C, P, C}}), 1, {C, P}, true},
        {"an unknown product", Chain({{static_cast<ProductType>(7), P}}), 1, {P}, true},
        {"an order of nothing", Chain({{}}), 1, {}, true},
    };
    for (const Case& c : cases) {
        // Without this, an error logged by an earlier case would count as a report for a later
        // clean one.
        world.Log().Clear();
        // The 3 is not the number of customers kept: with it, a chain of three is cut to two,
        // while one or two customers pass unchanged.
        auto checked = CheckChains({c.chain}, 3);
        ASSERT_EQ(checked.size(), 1u) << c.what;
        EXPECT_EQ(checked[0].Chains.size(), c.customersKept) << c.what;
        EXPECT_EQ(checked[0].Chains[0].ProductTypes, c.firstOrder) << c.what;
        EXPECT_EQ(world.Log().Contains(Engine::LogLevel::Error, "[Chef] Authoring error"), c.reported)
            << c.what;
    }
}

TEST(ChefRecords, TheShippedOptionsKeepEveryLimit) {
    Engine::Testing::TestWorld world;
    Tablewise::Minigames::Testing::ModeSession session(Tablewise::GameModes::Chef, [&] { world.RunFrame(); });
    auto config = Tablewise::Minigames::ModeConfig<Tablewise::ChefGameModeConfig>(Tablewise::GameModes::Chef);
    ASSERT_TRUE(config);
    EXPECT_GE(config->OptionsCount(), 3);
    EXPECT_EQ(config->ProductsInBubble.size(), 3u);
    for (const auto& ui : config->ProductsInBubble) EXPECT_TRUE(ui.Sprite);
    // Drops whatever loading the session logged, so an error found below can come only from
    // checking the options again. The repaired chains are ignored; the log alone decides.
    world.Log().Clear();
    for (const auto& option : config->Options()) CheckChains(option.CustomersData, 3);
    EXPECT_FALSE(world.Log().Contains(Engine::LogLevel::Error, "Authoring error"));
}

TEST(ChefRecords, TheOlderNameOfTheBubbleListStillReads) {
    Engine::Testing::TestWorld world;
    Tablewise::ChefGameModeConfig config;
    // Types 1, 2, 1 are read in order: 1 is Coffee, 2 is PancakeWithJam, and the second 1 is
    // dropped, which leaves two entries.
    config.ReadJson(
        {{"_bubbleProductUi", {{{"ProductType", 1}}, {{"ProductType", 2}}, {{"ProductType", 1}}}}});
    ASSERT_EQ(config.ProductsInBubble.size(), 2u);  // a type listed twice keeps its first entry
    EXPECT_EQ(config.ProductsInBubble[0].ProductType, ProductType::Coffee);
    EXPECT_EQ(config.ProductsInBubble[1].ProductType, ProductType::PancakeWithJam);
}

class Layout : public ChefFixture {};

TEST_F(Layout, AChainTooLongForTheSlotsIsCutAtLoadWithAnAuthoringError) {
    UseOptions({Option(30, {{{0, {0}}, {1, {1}}, {2, {0}}}})});
    ASSERT_TRUE(Load(0));
    // Read straight after Load and before time passes, so the report has to come from loading and
    // not from seating the customers.
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "[Chef] Authoring error"));
    player->Wait(0.1);
    const auto& chain = Hub()->Customers()->CurrentChain();
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0]->GetLocation(), Tablewise::Chef::Customer::Location::Left);
    EXPECT_EQ(chain[1]->GetLocation(), Tablewise::Chef::Customer::Location::Right);
    // The two seats of a pair are the slots at index 1 and 2, left then right; index 0 is not used
    // here.
    EXPECT_EQ(chain[0]->Parent(), Hub()->_castomerSlots[1]);
    EXPECT_EQ(chain[1]->Parent(), Hub()->_castomerSlots[2]);
}

TEST_F(Layout, BubbleIconsStandOnTheBar) {
    UseOptions({Option(30, {{{0, {0}}, {1, {1, 2}}}})});
    ASSERT_TRUE(Load(0));
    player->Wait(0.1);
    const auto& chain = Hub()->Customers()->CurrentChain();
    auto* one = chain[0]->Bubble();
    auto* two = chain[1]->Bubble();
    ASSERT_TRUE(one && two);
    float H = two->Bar()->Size().y;
    float h = two->Products().at(ProductType::Coffee)->Size().y;
    // A lone icon is centred on the bar. Of two, the first stands half its own height above the
    // centre and the second half a bar lower. With H = 2 and h = 0.8 they sit at 0.4 and -0.6, so
    // their spacing depends on the bar and not on the icon.
    EXPECT_NEAR(one->Products().at(ProductType::Pancake)->LocalPosition().y, 0, 1e-5f);
    EXPECT_NEAR(two->Products().at(ProductType::Coffee)->LocalPosition().y, h / 2, 1e-5f);
    EXPECT_NEAR(two->Products().at(ProductType::PancakeWithJam)->LocalPosition().y, h / 2 - H / 2, 1e-5f);
}

}  // namespace
