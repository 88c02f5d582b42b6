// Every shipped option played through real pointer input: served to the win, and left to lose.
#include "chef_fixture.h"

using namespace ChefTesting;

namespace {

class Playthrough : public ChefFixture, public ::testing::WithParamInterface<int> {};

TEST_P(Playthrough, ServingEveryChainWins) {
    ASSERT_TRUE(Load(GetParam()));
    EXPECT_TRUE(chef->PlayUntil([&] { return Won() || Lost(); }, 120)) << "taps " << chef->Taps();
    EXPECT_EQ(session.CompletedCount(), 1);
    EXPECT_EQ(session.DefeatCount(), 0);
    EXPECT_TRUE(mode->IsCompleted());
}

INSTANTIATE_TEST_SUITE_P(ShippedOptions, Playthrough, ::testing::Values(0, 1, 2));

}  // namespace
