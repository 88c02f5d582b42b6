// Every shipped option played through real taps and held presses: kneaded between the strikes to the
// win, with nothing moving on afterwards and the same state hash from two runs of the same script.
#include "minigames/common/mode_checks.h"
#include "minigames/common/testing/state_hash.h"
#include "mochi_fixture.h"
#include "ui/text/text.h"

using namespace MochiTesting;
using Tablewise::Minigames::Testing::StateHash;

namespace {

// Plain values copied out of one run, so the test can judge them after the fixture and its scene
// are gone.
struct Outcome {
    int completed = 0, defeat = 0;
    int presses = 0, beats = 0;
    float progress = 0;
    bool scaleAtTarget = false, barFull = false, stopped = false, stillAfterEnd = false;
    std::uint64_t hash = 0;
};

// Plays one option to its end in a fixture of its own and gathers what the run left. If the level
// does not start, the default Outcome comes back with `completed` at 0, so the win check fails
// instead of passing unnoticed.
Outcome PlayOnce(int option) {
    // GoogleTest leaves TestBody pure virtual, so an empty one is needed to create the fixture as
    // a local object outside a TEST_F.
    struct Once : MochiFixture {
        void TestBody() override {}
    } f;
    Outcome out;
    if (!f.Start(option)) return out;
    // A loss ends the play as well as a win, so a lost run is reported through the counts without
    // using up the whole limit.
    f.modePlayer->PlayUntil([&] { return f.Won() || f.Lost(); }, 90);
    f.player->Wait(1.0);
    out.completed = f.session.CompletedCount();
    out.defeat = f.session.DefeatCount();
    // Presses and beats are read before the extra presses below, so the test compares only those
    // made during play.
    out.presses = f.modePlayer->Presses();
    out.beats = f.handBeats;
    out.progress = f.Progress();
    Engine::Vector3 scale = f.mode->_mochi->GetTransform()->LocalScale();
    Engine::Vector3 target = f.mode->_mochi->_targetScale;
    out.scaleAtTarget = std::abs(scale.x - target.x) < 1e-5f && std::abs(scale.y - target.y) < 1e-5f &&
                        std::abs(scale.z - target.z) < 1e-5f;
    out.barFull = std::abs(f.mode->_progressBar->Value() - 1.0f) < 1e-4f;
    out.stopped = !f.mode->_hammer->IsPlaying() && !f.mode->_inputHandler->Enabled() && !f.mode->IsPlaying();

    // After the end: taps and time change nothing.
    float progress = f.Progress();
    int beats = f.handBeats;
    for (int i = 0; i < 3; ++i) {
        f.modePlayer->Press(2);
        f.player->Wait(0.6);
    }
    // Progress is compared exactly, since even a tiny gain after the end counts as movement. The
    // last term also makes this false for a run that never won or won twice.
    out.stillAfterEnd = f.Progress() == progress && f.handBeats == beats && f.session.CompletedCount() == 1;

    // Hashed after the extra presses, so anything they changed in the scene would alter the value
    // too.
    StateHash hash;
    hash.Add(f.session.Scene());
    hash.Add(f.Progress(), 1e-4f)
        .Add(static_cast<std::uint64_t>(f.handBeats))
        .Add(static_cast<std::uint64_t>(f.modePlayer->Impacts()))
        .Add(static_cast<std::uint64_t>(f.mode->IsCompleted()))
        .Add(static_cast<std::uint64_t>(f.mode->IsDefeat()));
    out.hash = hash.Value();
    return out;
}

// The parameter is the index of the option to play.
class MochiPlaythrough : public ::testing::TestWithParam<int> {};

TEST_P(MochiPlaythrough, KneadingBetweenStrikesWinsOnceWithTheCakeAtItsTarget) {
    Outcome first = PlayOnce(GetParam());
    EXPECT_EQ(first.completed, 1);
    EXPECT_EQ(first.defeat, 0);
    EXPECT_GE(first.progress, 1.0f);
    EXPECT_TRUE(first.scaleAtTarget);
    EXPECT_TRUE(first.barFull);
    EXPECT_TRUE(first.stopped);
    EXPECT_TRUE(first.stillAfterEnd);
    // Some presses were held over several beats.
    EXPECT_GT(first.beats, first.presses);
}

INSTANTIATE_TEST_SUITE_P(ShippedOptions, MochiPlaythrough, ::testing::Values(0, 1, 2));

}  // namespace

namespace {

MinigameTesting::ModeChecks MochiChecks() {
    MinigameTesting::ModeChecks checks(
        Tablewise::GameModes::Mochi, "Mochi",
        MinigameTesting::PlayedBy([](int option) { return PlayOnce(option); }));
    checks.levelStep = [](Tablewise::BaseGameMode* mode, MinigameTesting::Player& player, auto& world) {
        auto* mochi = dynamic_cast<GameController*>(mode);
        // Shared ownership keeps the kneader alive in the returned step after this callback has
        // returned.
        auto kneader = std::make_shared<Tablewise::Mochi::Testing::MochiPlayer>(player, mochi, world.Step());
        // PlayUntil plays the whole level within one call, so the step has to act only once.
        return MinigameTesting::Once(
            [mochi, kneader] { EXPECT_TRUE(kneader->PlayUntil([&] { return mochi->IsCompleted(); }, 120)); });
    };
    checks.pictureOption = 1;
    checks.beforePicture = [](Tablewise::BaseGameMode*, MinigameTesting::Player& player) {
        player.Wait(0.8);  // the bar has faded in and the hint shows
    };
    checks.mainObjects = [](Tablewise::BaseGameMode* mode) {
        auto* m = dynamic_cast<GameController*>(mode);
        return std::vector<const Engine::GameObject*>{m->_mochi->GetGameObject(),
                                                      m->_progressBarTransform->GetGameObject()};
    };
    checks.alsoInView = [](Tablewise::BaseGameMode* mode) {
        auto* m = dynamic_cast<GameController*>(mode);
        return std::vector<const Engine::GameObject*>{m->_hammer->GetGameObject(), m->_hand->GetGameObject(),
                                                      m->_tapText->GetGameObject()};
    };
    return checks;
}

}  // namespace

TABLEWISE_MODE_CHECKS(Mochi, MochiChecks())
