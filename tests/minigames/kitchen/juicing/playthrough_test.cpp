// Every shipped option played through real pointer input: each vegetable chosen and ground to its share
// to the win, or held on until the glass overflows, with the same state hash from two runs.
#include "juicing_fixture.h"
#include "minigames/common/testing/state_hash.h"

using namespace JuicingTesting;
using Tablewise::Minigames::Testing::StateHash;

namespace {

struct Outcome {
    int completed = 0, defeat = 0;
    std::uint64_t hash = 0;
    bool sharesReached = false, glassFull = false, knifeSpinning = true, shaking = true;
};

Outcome PlayOnce(int option, bool win) {
    struct Once : JuicingFixture {
        void TestBody() override {}
    } f;
    Outcome out;
    if (!f.Load(option)) return out;
    bool played = win ? f.juicer->PlayToWin(120) : f.juicer->PlayToLose(120);
    EXPECT_TRUE(played);
    f.player->WaitUntil([&] { return f.Won() || f.Lost(); }, 2);
    f.player->Wait(3);  // the last moves play out
    out.completed = f.session.CompletedCount();
    out.defeat = f.session.DefeatCount();
    out.sharesReached = true;
    for (const auto& [type, item] : f.Machine()->JuiceItems()) out.sharesReached &= item->IsCompleted();
    out.glassFull = f.Machine()->GlassIsFull();
    out.knifeSpinning = f.Machine()->IsKnifeSpinning();
    out.shaking = f.Machine()->IsShaking();
    StateHash hash;
    hash.Add(f.session.Scene());
    hash.Add(f.Glass()->FillPercentage());
    for (const auto& [type, item] : f.Machine()->JuiceItems()) hash.Add(item->CurrentProgress());
    hash.Add(static_cast<std::uint64_t>(f.juicer->Presses()));
    out.hash = hash.Value();
    return out;
}

class JuicingPlaythrough : public ::testing::TestWithParam<int> {};

TEST_P(JuicingPlaythrough, GrindingEachVegetableToItsShareWinsOnceAndTheSameScriptEndsTheSameWay) {
    Outcome first = PlayOnce(GetParam(), true);
    EXPECT_EQ(first.completed, 1);
    EXPECT_EQ(first.defeat, 0);
    EXPECT_TRUE(first.sharesReached);
    EXPECT_FALSE(first.glassFull);
    EXPECT_FALSE(first.knifeSpinning) << "the knife stops with the win";
    EXPECT_FALSE(first.shaking);
    Outcome second = PlayOnce(GetParam(), true);
    EXPECT_EQ(second.completed, 1);
    EXPECT_EQ(first.hash, second.hash);
}

TEST_P(JuicingPlaythrough, HoldingOnUntilTheGlassOverflowsLosesOnce) {
    Outcome first = PlayOnce(GetParam(), false);
    EXPECT_EQ(first.completed, 0);
    EXPECT_EQ(first.defeat, 1);
    EXPECT_TRUE(first.glassFull);
    EXPECT_FALSE(first.shaking);
    EXPECT_EQ(first.hash, PlayOnce(GetParam(), false).hash);
}

INSTANTIATE_TEST_SUITE_P(ShippedOptions, JuicingPlaythrough, ::testing::Values(0, 1, 2, 3));

}  // namespace
