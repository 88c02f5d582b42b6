// Every shipped fruit peeled through real pointer drags over the spinning fruit: won in the step that
// brings the removed pieces to 90 %, `Completed` raised once 0.5 s of unscaled time later, with the
// same state hash from two runs of the same script.
#include "engine/runtime/time.h"
#include "fruit_peel_fixture.h"
#include "minigames/common/mode_checks.h"
#include "minigames/common/testing/state_hash.h"

using namespace FruitPeelTesting;
using Tablewise::Minigames::Testing::StateHash;

namespace {

// What one scripted play reports. If the level fails to load, the counts stay 0 and the delay
// stays -1, so a test has to check `completed` before it trusts the rest.
struct Outcome {
    int completed = 0;
    int total = 0;
    int removedAtWin = 0, removedBeforeWin = 0, removedAtEnd = 0;
    double completeDelay = -1;
    bool inputOffAfterWin = false;
    std::uint64_t hash = 0;
};

Outcome PlayOnce(int option, float timeScaleAfterWin = 1.0f) {
    // An empty TestBody makes the fixture a plain object that can be built inside a function, so
    // one test can play a level several times, each with a fresh fixture.
    struct Once : FruitPeelFixture {
        void TestBody() override {}
    } f;
    Outcome out;
    if (!f.Load(option)) return out;
    FruitPeelGameManager* game = f.Game();
    out.total = game->TotalPieceAmount();
    // The count before the last step's pieces were added, and the count now.
    int before = 0, now = 0;
    double wonAt = -1;
    f.modePlayer->PlayUntil(
        [&] {
            // The first poll that finds the game stopped marks the win, and wonAt then keeps this
            // branch from running again. The time is unscaled because the scale set here may be 0,
            // which would freeze the scaled clock that the delay must not depend on.
            if (wonAt < 0 && !game->IsGameStarted()) {
                wonAt = Engine::Time::UnscaledTime();
                out.removedAtWin = game->RemovedPieceAmount();
                out.removedBeforeWin = before;
                Engine::Time::SetTimeScale(timeScaleAfterWin);
            }
            if (game->RemovedPieceAmount() != now) {
                before = now;
                now = game->RemovedPieceAmount();
            }
            // This stands after the win branch so that wonAt is already set even if both events
            // fall in one poll; the delay would then be 0 and not a time counted from -1.
            if (f.Won() && out.completeDelay < 0) out.completeDelay = Engine::Time::UnscaledTime() - wonAt;
            return f.Won();
        },
        90);
    out.inputOffAfterWin = !game->_inputManager->Enabled();
    // The scale is global to the engine, so it goes back to 1 before the drag and the falling
    // strip below, and for the tests that follow.
    Engine::Time::SetTimeScale(1);
    // The finger keeps dragging for a second: no step runs after the win.
    f.modePlayer->Drag(f.FruitCentre(), f.FruitCentre() + Engine::Vector2(100, -200), 60);
    f.player->Wait(1.5);  // the last strip falls away
    out.completed = f.session.CompletedCount();
    out.removedAtEnd = game->RemovedPieceAmount();
    // Taken once the strip has settled. The pieces are added in index order, each with its
    // visibility, so two runs that removed equally many but different pieces still get different
    // hashes.
    StateHash hash;
    hash.Add(f.session.Scene());
    hash.Add(static_cast<std::uint64_t>(game->RemovedPieceAmount()))
        .Add(static_cast<std::uint64_t>(f.modePlayer->FramesHeld()))
        .Add(static_cast<std::uint64_t>(f.mode->IsCompleted()));
    for (const auto& piece : f.Fruit()->PeelMesh()->Pieces())
        hash.Add(static_cast<std::uint64_t>(piece.IsVisible)).Add(static_cast<std::uint64_t>(piece.PushIndex));
    out.hash = hash.Value();
    return out;
}

class FruitPeelPlaythrough : public ::testing::TestWithParam<int> {};

TEST_P(FruitPeelPlaythrough, PeelingNineTenthsWinsOnceHalfASecondLater) {
    Outcome first = PlayOnce(GetParam());
    ASSERT_EQ(first.completed, 1);
    EXPECT_GT(first.total, 1000) << "a fruit of thousands of pieces";
    // Won by the step that crossed 90 %, not before.
    EXPECT_GE(first.removedAtWin * 10, first.total * 9);
    // Whole-number products avoid rounding at the limit: of 1000 pieces, 900 gives 9000 against
    // 9000 and wins, 899 gives 8990 and does not.
    EXPECT_LT(first.removedBeforeWin * 10, first.total * 9);
    EXPECT_EQ(first.removedAtEnd, first.removedAtWin) << "no step after the win";
    EXPECT_TRUE(first.inputOffAfterWin);
    // The win and the completion are seen only when a frame is polled, so the delay may be off by
    // a frame and a half, about 0.025 s either way.
    EXPECT_NEAR(first.completeDelay, 0.5, 1.5 / 60.0);
}

INSTANTIATE_TEST_SUITE_P(ShippedOptions, FruitPeelPlaythrough, ::testing::Values(0, 1, 2));

TEST(FruitPeelTimeScale, CompleteComesHalfASecondOfRealTimeAfterTheWinAlsoWhileGameTimeStandsStill) {
    Outcome out = PlayOnce(0, 0.0f);
    EXPECT_EQ(out.completed, 1);
    EXPECT_NEAR(out.completeDelay, 0.5, 1.5 / 60.0);
}

}  // namespace

namespace {

MinigameTesting::ModeChecks FruitPeelChecks() {
    MinigameTesting::ModeChecks checks(
        Tablewise::GameModes::FruitPeel, "FruitPeel",
        MinigameTesting::PlayedBy([](int option) { return PlayOnce(option); }));
    checks.waitForWorkers = true;
    checks.levelStep = [](Tablewise::BaseGameMode* mode, MinigameTesting::Player& player, auto&) {
        auto* manager = dynamic_cast<Tablewise::FruitPeel::FruitPeelSceneManager*>(mode);
        auto peeler = std::make_shared<Tablewise::FruitPeel::Testing::FruitPeelPlayer>(player, manager);
        // The step runs after the enclosing lambda has returned, so it holds the manager pointer
        // by value and shares ownership of the peeler.
        return MinigameTesting::Once([manager, peeler] {
            EXPECT_TRUE(peeler->PlayUntil([&] { return manager->IsCompleted(); }, 120));
        });
    };
    checks.pictureOption = 1;
    checks.beforePicture = [](Tablewise::BaseGameMode*, MinigameTesting::Player& player) {
        player.Wait(0.5);
    };
    checks.mainObjects = [](Tablewise::BaseGameMode* mode) {
        auto* manager = dynamic_cast<Tablewise::FruitPeel::FruitPeelSceneManager*>(mode);
        return std::vector<const Engine::GameObject*>{manager->GameManager()->Object()->GetGameObject()};
    };
    return checks;
}

}  // namespace

TABLEWISE_MODE_CHECKS(FruitPeel, FruitPeelChecks())
