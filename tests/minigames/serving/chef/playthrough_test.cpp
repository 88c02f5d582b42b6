// Every shipped option played through real pointer input: served to the win, and left to lose, with
// the same state hash from two runs of the same script.
#include "chef_fixture.h"
#include "minigames/common/testing/state_hash.h"

using namespace ChefTesting;
using Tablewise::Minigames::Testing::StateHash;

namespace {

struct Outcome {
    int completed = 0, defeat = 0;
    std::uint64_t hash = 0;
    bool stationsStopped = false;
};

// One run in a fresh world: serve everyone, or tap nothing at all.
Outcome PlayOnce(int option, bool serve) {
    // Waiting out the patience needs no fine steps.
    struct Once : ChefFixture {
        explicit Once(double step) : ChefFixture(step) {}
        void TestBody() override {}
    } f(serve ? 1.0 / 60.0 : 1.0 / 20.0);
    Outcome out;
    if (!f.Load(option)) return out;
    if (serve)
        f.chef->PlayUntil([&] { return f.Won() || f.Lost(); }, 120);
    else
        f.player->WaitUntil([&] { return f.Lost(); }, 120);
    f.player->Wait(3);  // the last animations play out
    out.completed = f.session.CompletedCount();
    out.defeat = f.session.DefeatCount();
    auto* hub = f.Hub();
    bool cooking = false;
    for (auto* hotplate : hub->_gasStove->_hotplates)
        if (auto* pancake = hotplate->Product()) cooking |= pancake->Timer() != nullptr;
    auto* cup = hub->_coffeeMachine->Cup();
    out.stationsStopped = !cooking && !hub->_coffeeMachine->IsPouring() && !(cup && cup->Timer());
    StateHash hash;
    hash.Add(f.session.Scene());
    hash.Add(static_cast<std::uint64_t>(hub->Customers()->ChainIndex()))
        .Add(static_cast<std::uint64_t>(f.mode->IsCompleted()))
        .Add(static_cast<std::uint64_t>(f.mode->IsDefeat()))
        .Add(static_cast<std::uint64_t>(f.chef->Taps()));
    out.hash = hash.Value();
    return out;
}

class Playthrough : public ::testing::TestWithParam<int> {};

TEST_P(Playthrough, ServingEveryChainWinsOnceAndTheSameScriptEndsTheSameWay) {
    Outcome first = PlayOnce(GetParam(), true);
    EXPECT_EQ(first.completed, 1);
    EXPECT_EQ(first.defeat, 0);
    EXPECT_TRUE(first.stationsStopped);
    Outcome second = PlayOnce(GetParam(), true);
    EXPECT_EQ(second.completed, 1);
    EXPECT_EQ(first.hash, second.hash);
}

TEST_P(Playthrough, LettingPatienceRunOutLosesOnceWithTheStationsStopped) {
    Outcome first = PlayOnce(GetParam(), false);
    EXPECT_EQ(first.completed, 0);
    EXPECT_EQ(first.defeat, 1);
    EXPECT_TRUE(first.stationsStopped);
    EXPECT_EQ(first.hash, PlayOnce(GetParam(), false).hash);
}

INSTANTIATE_TEST_SUITE_P(ShippedOptions, Playthrough, ::testing::Values(0, 1, 2));

}  // namespace
