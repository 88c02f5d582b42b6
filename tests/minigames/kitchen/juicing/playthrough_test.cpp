// Every shipped option played through real pointer input: each vegetable chosen and ground to its share
// to the win, or held on until the glass overflows, with the same state hash from two runs.
#include "juicing_fixture.h"
#include "minigames/common/mode_checks.h"
#include "minigames/common/testing/state_hash.h"

using namespace JuicingTesting;
using Tablewise::Minigames::Testing::StateHash;

namespace {

// The defaults describe a failed run: a level that never loaded reports no win, no shares reached
// and a knife still spinning, so it cannot pass for a good one.
struct Outcome {
    int completed = 0, defeat = 0;
    std::uint64_t hash = 0;
    bool sharesReached = false, glassFull = false, knifeSpinning = true, shaking = true;
};

// Plays one option in a fixture of its own, which is destroyed on return, so two calls share no
// fixture state. The fixture is built by hand, not by gtest, and needs the empty TestBody only
// because that method is pure virtual.
Outcome PlayOnce(int option, bool win) {
    struct Once : JuicingFixture {
        void TestBody() override {}
    } f;
    Outcome out;
    if (!f.Load(option)) return out;
    bool played = win ? f.modePlayer->PlayToWin(120) : f.modePlayer->PlayToLose(120);
    EXPECT_TRUE(played);
    // The result is not checked here; a level that never ends shows up as zero counts in the
    // outcome.
    f.player->WaitUntil([&] { return f.Won() || f.Lost(); }, 2);
    // Waiting past the end also lets a second win or defeat be counted, which the tests' exact
    // counts of 1 would then catch.
    f.player->Wait(3);  // the last moves play out
    out.completed = f.session.CompletedCount();
    out.defeat = f.session.DefeatCount();
    out.sharesReached = true;
    // One vegetable short of its share turns the whole result false.
    for (const auto& [type, item] : f.Machine()->JuiceItems()) out.sharesReached &= item->IsCompleted();
    out.glassFull = f.Machine()->GlassIsFull();
    out.knifeSpinning = f.Machine()->IsKnifeSpinning();
    out.shaking = f.Machine()->IsShaking();
    // Takes in the scene, the fill, each vegetable's progress and the number of presses, so runs
    // that end alike but needed different input can still be told apart.
    StateHash hash;
    hash.Add(f.session.Scene());
    hash.Add(f.Glass()->FillPercentage());
    for (const auto& [type, item] : f.Machine()->JuiceItems()) hash.Add(item->CurrentProgress());
    hash.Add(static_cast<std::uint64_t>(f.modePlayer->Presses()));
    out.hash = hash.Value();
    return out;
}

class JuicingPlaythrough : public ::testing::TestWithParam<int> {};

TEST_P(JuicingPlaythrough, GrindingEachVegetableToItsShareWinsWithTheMachineStopped) {
    Outcome first = PlayOnce(GetParam(), true);
    EXPECT_EQ(first.completed, 1);
    EXPECT_EQ(first.defeat, 0);
    EXPECT_TRUE(first.sharesReached);
    EXPECT_FALSE(first.glassFull);
    EXPECT_FALSE(first.knifeSpinning) << "the knife stops with the win";
    EXPECT_FALSE(first.shaking);
}

// The second run repeats the same option and input, and must end in the same hash. Two failed
// loads would both give hash 0, but the defeat count of 1 rules that out for the first run.
TEST_P(JuicingPlaythrough, HoldingOnUntilTheGlassOverflowsLosesOnce) {
    Outcome first = PlayOnce(GetParam(), false);
    EXPECT_EQ(first.completed, 0);
    EXPECT_EQ(first.defeat, 1);
    EXPECT_TRUE(first.glassFull);
    EXPECT_FALSE(first.shaking);
    EXPECT_EQ(first.hash, PlayOnce(GetParam(), false).hash);
}

// These indices go with the options count of 4 in JuicingChecks; a newly shipped option has to be
// added in both places.
INSTANTIATE_TEST_SUITE_P(ShippedOptions, JuicingPlaythrough, ::testing::Values(0, 1, 2, 3));

}  // namespace

namespace {

MinigameTesting::ModeChecks JuicingChecks() {
    MinigameTesting::ModeChecks checks(
        Tablewise::GameModes::Juicer, "Juicer",
        MinigameTesting::PlayedBy([](int option) { return PlayOnce(option, true); }));
    checks.options = 4;
    checks.levelStep = [](Tablewise::BaseGameMode* mode, MinigameTesting::Player& player, auto&) {
        // Shared ownership keeps the scripted player alive inside the returned step, which runs
        // after this lambda has returned.
        auto juicer = std::make_shared<Tablewise::Juicing::Testing::JuicingPlayer>(
            player, dynamic_cast<Tablewise::Juicing::GameController*>(mode));
        return MinigameTesting::Once([juicer] { EXPECT_TRUE(juicer->PlayToWin(120)); });
    };
    checks.pictureOption = 1;
    checks.beforePicture = [](Tablewise::BaseGameMode* mode, MinigameTesting::Player& player) {
        // A local player is enough here, since all its work is done before the call returns.
        Tablewise::Juicing::Testing::JuicingPlayer juicer(
            player, dynamic_cast<Tablewise::Juicing::GameController*>(mode));
        EXPECT_TRUE(juicer.WaitUntilSettled());
    };
    // The liquid is not among these objects: beforePicture only waits for the show to settle and
    // presses nothing, so no juice has been ground by then.
    checks.mainObjects = [](Tablewise::BaseGameMode* mode) {
        auto* game = dynamic_cast<Tablewise::Juicing::GameController*>(mode);
        auto* machine = game->Machine();
        // The waiting vegetables stand above the view, so the juicer is judged by its parts.
        return std::vector<const Engine::GameObject*>{machine->_juicer->Find("Base")->GetGameObject(),
                                                      machine->_juicer->Find("Chamber")->GetGameObject(),
                                                      machine->CurrentItem()->GetGameObject(),
                                                      game->_leftButton->GetGameObject(),
                                                      game->_rightButton->GetGameObject(),
                                                      game->_juiceProgressBars[0]->GetGameObject(),
                                                      game->_juiceProgressBars[1]->GetGameObject()};
    };
    return checks;
}

}  // namespace

TABLEWISE_MODE_CHECKS(Juicer, JuicingChecks())
