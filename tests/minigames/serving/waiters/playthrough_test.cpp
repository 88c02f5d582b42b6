// Every shipped option played through real drags: each waiter's route drawn around the plants and
// the wet patch to its table wins once, a route through a plant loses once, and the same script
// ends with the same state hash.
#include "minigames/common/mode_checks.h"
#include "minigames/common/testing/state_hash.h"
#include "waiters_fixture.h"

using namespace WaitersTesting;
using Tablewise::Minigames::Testing::StateHash;

namespace {

// Plain values only, so a result outlives the world it was played in. A level that fails to start
// leaves every field at zero, which the win test rejects because it expects one completion.
struct Outcome {
    int completed = 0, defeat = 0, strokes = 0, waiters = 0, atTables = 0;
    std::uint64_t hash = 0;
};

Outcome PlayOnce(int option) {
    // The empty TestBody makes the fixture a concrete type that can be built by hand. GoogleTest
    // runs neither SetUp nor TearDown for such an object, so a run relies on construction, Start
    // and destruction, and each call gets a new one.
    struct Once : WaitersFixture {
        void TestBody() override {}
    } f;
    Outcome out;
    if (!f.Start(option)) return out;
    f.modePlayer->PlayUntil([&] { return f.Won() || f.Lost(); }, 30);
    // Play stops at the first win or loss. The extra second lets a second completion or defeat
    // show up in the counts, so a value of 1 really means once. A timeout needs no check of its
    // own, as both counts would stay 0.
    f.player->Wait(1.0);
    out.completed = f.session.CompletedCount();
    out.defeat = f.session.DefeatCount();
    out.strokes = f.modePlayer->Strokes();
    for (const auto& logic : f.mode->GameManager()->Logics()) {
        ++out.waiters;
        out.atTables += logic->IsTableAchieved() ? 1 : 0;
    }
    // The state is hashed after that extra second. Adding, removing or reordering a value here
    // changes the hash, so runs can be compared only when built from the same sequence.
    StateHash hash;
    hash.Add(f.session.Scene());
    for (const auto& logic : f.mode->GameManager()->Logics())
        hash.Add(logic->GetWaiter()->GetTransform()->Position(), 1e-3f)
            .Add(static_cast<std::uint64_t>(logic->IsTableAchieved()));
    hash.Add(static_cast<std::uint64_t>(f.mode->IsCompleted())).Add(static_cast<std::uint64_t>(out.strokes));
    out.hash = hash.Value();
    return out;
}

class WaitersPlaythrough : public ::testing::TestWithParam<int> {};

TEST_P(WaitersPlaythrough, RoutesDrawnToEveryTableWinOnceWithOneStrokeEach) {
    Outcome first = PlayOnce(GetParam());
    EXPECT_EQ(first.completed, 1);
    EXPECT_EQ(first.defeat, 0);
    EXPECT_GE(first.waiters, 2);
    // Equal counts mean no route had to be drawn again. The minimum of two waiters above keeps
    // this and the next check from passing on an empty level.
    EXPECT_EQ(first.strokes, first.waiters);
    EXPECT_EQ(first.atTables, first.waiters);
}

// The options are listed by hand, so a further shipped option is not played here until its index
// is added.
INSTANTIATE_TEST_SUITE_P(ShippedOptions, WaitersPlaythrough, ::testing::Values(0, 1, 2));

using WaitersLoss = WaitersFixture;

TEST_F(WaitersLoss, ARouteThroughAPlantLosesOnceAndTheWaiterSlips) {
    ASSERT_TRUE(Start(0));
    Waiter* blue = WaiterOf(WaiterType::Blue);
    modePlayer->Draw(blue, modePlayer->StraightRoute(blue));
    // The straight route does end over the table and is accepted. The loss therefore comes from
    // walking it through the plant, not from a rejected stroke.
    ASSERT_TRUE(LogicOf(WaiterType::Blue)->IsTableFound());
    ASSERT_TRUE(player->WaitUntil([&] { return Lost(); }, 10));
    player->Wait(1.0);
    EXPECT_EQ(session.DefeatCount(), 1);
    EXPECT_EQ(session.CompletedCount(), 0);
    EXPECT_FALSE(blue->IsMoving());
    EXPECT_TRUE(blue->GetAnimator()->GetBool("IsDefeat"));
    EXPECT_FLOAT_EQ(blue->GetAnimator()->GetFloat("Speed"), 0.0f);
    EXPECT_FALSE(LogicOf(WaiterType::Blue)->IsTableAchieved());
}

}  // namespace

namespace {

MinigameTesting::ModeChecks WaitersChecks() {
    MinigameTesting::ModeChecks checks(
        Tablewise::GameModes::Waiters, "Waiters",
        MinigameTesting::PlayedBy([](int option) { return PlayOnce(option); }));
    checks.levelStep = [](Tablewise::BaseGameMode* mode, MinigameTesting::Player& player, auto&) {
        auto* manager = dynamic_cast<WaitersSceneManager*>(mode);
        auto waiters = std::make_shared<Tablewise::Waiters::Testing::WaitersPlayer>(player, manager);
        auto play = MinigameTesting::Once([manager, waiters] {
            EXPECT_TRUE(waiters->PlayUntil([&] { return manager->IsCompleted(); }, 120));
        });
        // Routes count only once the game manager takes strokes.
        return std::function<void()>([manager, play]() mutable {
            if (manager->GameManager()->CanPlay()) play();
        });
    };
    checks.pictureOption = 2;
    checks.beforePicture = [](Tablewise::BaseGameMode*, MinigameTesting::Player& player) {
        player.Wait(0.3);
    };
    // Four waiters, four tables, a plant and the wet patch.
    checks.mainObjects = [](Tablewise::BaseGameMode* mode) {
        std::vector<const Engine::GameObject*> main;
        auto* level = dynamic_cast<WaitersSceneManager*>(mode)->GameManager()->Level();
        // Only direct children of the level are listed, so adding an object at that depth to the
        // pictured option changes the expected ten.
        for (Engine::Transform* child : level->GetTransform()->Children())
            main.push_back(child->GetGameObject());
        EXPECT_EQ(main.size(), 10u);
        return main;
    };
    return checks;
}

}  // namespace

TABLEWISE_MODE_CHECKS(Waiters, WaitersChecks())
