// Mochi's rules through real input: a hand under a striking hammer loses, a tap during a beat is not
// kept, a held press beats on, the hammer alone can finish the cake, a skip ends play as a finished
// level does, and a level that cannot be built starts nothing.
#include "mochi_fixture.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "shell/modes/base_game_mode_config.h"

using namespace MochiTesting;

namespace {

using MochiFlow = MochiFixture;

TEST_F(MochiFlow, ATapThatPutsTheHandUnderTheFallingHammerLosesOnceAndStopsPlay) {
    ASSERT_TRUE(Start(0));
    ASSERT_TRUE(modePlayer->TapIntoStrike(5.0));
    ASSERT_TRUE(player->WaitUntil([&] { return Lost(); }, 1.0));
    player->Wait(0.5);
    EXPECT_EQ(session.DefeatCount(), 1);
    EXPECT_EQ(session.CompletedCount(), 0);
    EXPECT_EQ(HandState(), "Failure");
    EXPECT_EQ(mode->_hammer->_animation->CurrentState(0).name, "Failure");
    EXPECT_FALSE(mode->_hammer->IsPlaying());
    EXPECT_FALSE(mode->_inputHandler->Enabled());

    float progress = Progress();
    modePlayer->Press(2);
    player->Wait(2.0);
    EXPECT_EQ(Progress(), progress);
    EXPECT_EQ(session.DefeatCount(), 1);
}

TEST_F(MochiFlow, ATapDuringABeatIsDroppedAndAHeldPressBeatsUntilReleased) {
    // No strike comes for a minute and the hammer adds nothing.
    UseOptions({Option(0.05f, 0.0f, {60.0f})});
    ASSERT_TRUE(Start(0));
    modePlayer->Press(2);
    player->Wait(0.15);
    EXPECT_EQ(HandState(), "Beat");
    EXPECT_EQ(handBeats, 0) << "this tap comes before the beat's press moment";
    modePlayer->Press(2);  // mid-beat: not queued
    // After the press moment, while the beat still plays out: a tap taken now would be a second beat.
    ASSERT_TRUE(player->WaitUntil([&] { return handBeats == 1; }, 1.0));
    ASSERT_EQ(HandState(), "Beat");
    modePlayer->Press(2);
    player->Wait(1.5);
    EXPECT_EQ(handBeats, 1);
    EXPECT_NEAR(Progress(), 0.05f, 1e-6f);
    EXPECT_EQ(HandState(), "Ready");

    // Held for 1.2 s: beats start at 0, 0.5 and 1.0 s; the last one ends and no other follows.
    modePlayer->Press(static_cast<int>(1.2 / world.Step()));
    player->Wait(3.0);
    EXPECT_EQ(handBeats, 4);
    EXPECT_NEAR(Progress(), 0.2f, 1e-5f);
}

// The hammer still counts as striking in the frame of its impact and the next one, so that a hand
// slipped under it then is hit; from the second frame after, the hand is safe again.
TEST_F(MochiFlow, TheHammerStaysDangerousForTwoFramesAfterItsImpact) {
    UseOptions({Option(0.05f, 0.0f, {0.3f})});
    ASSERT_TRUE(Start(0));
    int impactFrame = -1, frame = 0;
    auto token = mode->_hammer->HammerPunch += [&] { impactFrame = frame; };
    std::vector<int> downFrames;
    for (; frame < 200 && (impactFrame < 0 || frame < impactFrame + 5); ++frame) {
        world.RunFrame();
        if (impactFrame >= 0 && mode->_hammer->MovingDown()) downFrames.push_back(frame - impactFrame);
    }
    mode->_hammer->HammerPunch -= token;
    ASSERT_GE(impactFrame, 0) << "no strike came";
    EXPECT_EQ(downFrames, (std::vector<int>{0, 1}));
}

TEST_F(MochiFlow, TheHammerAloneFinishesTheCakeOncePastOneWithTheScaleClamped) {
    UseOptions({Option(0.0f, 0.3f, {0.3f})});
    ASSERT_TRUE(Start(0));
    ASSERT_TRUE(player->WaitUntil([&] { return Won(); }, 5.0));
    EXPECT_NEAR(Progress(), 1.2f, 1e-5f);  // the fourth blow, no tap at all
    player->Wait(2.0);
    EXPECT_EQ(session.CompletedCount(), 1);
    EXPECT_NEAR(Progress(), 1.2f, 1e-5f);
    EXPECT_EQ(mode->_mochi->GetTransform()->LocalScale(), mode->_mochi->_targetScale);
    EXPECT_NEAR(mode->_progressBar->Value(), 1.0f, 1e-4f);
    EXPECT_EQ(HandState(), "Success");
}

TEST_F(MochiFlow, ASkippedLevelTakesNoMoreInputAndHearsNoMoreBlows) {
    ASSERT_TRUE(Start(0));
    auto skip = mode->SkipLevel();
    ASSERT_TRUE(world.RunUntil([&] { return skip.IsCompleted(); }, 10));
    EXPECT_TRUE(mode->IsCompleted());
    EXPECT_FALSE(mode->_hammer->IsPlaying());
    EXPECT_FALSE(mode->_inputHandler->Enabled());
    modePlayer->Press(2);
    player->Wait(2.0);
    EXPECT_EQ(handBeats, 0);
    EXPECT_EQ(Progress(), 0.0f);
    EXPECT_EQ(session.CompletedCount(), 0);
}

TEST_F(MochiFlow, OnlyTheHammerReachesTheHandsTrigger) {
    // No strike comes; a kinematic box on another layer is moved into the trigger.
    UseOptions({Option(0.05f, 0.0f, {60.0f})});
    ASSERT_TRUE(Start(0));
    player->Wait(0.2);
    ASSERT_EQ(HandState(), "Ready");
    Engine::GameObject* box = Engine::GameObject::Create("Intruder");
    box->GetTransform()->SetPosition({0, 3, 0});
    box->AddComponent<Engine::BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
    box->AddComponent<Engine::Rigidbody>()->SetKinematic(true);
    player->Wait(0.1);
    box->GetTransform()->SetPosition(mode->_hand->GetTransform()->Position());
    player->Wait(0.2);
    EXPECT_EQ(HandState(), "Ready");
    // The hammer's layer does reach it: the same box on that layer snaps the (idle) hand's beat.
    box->GetTransform()->SetPosition({0, 3, 0});
    player->Wait(0.1);
    box->SetLayer(Tablewise::Mochi::HammerLayer);
    box->GetTransform()->SetPosition(mode->_hand->GetTransform()->Position());
    player->Wait(0.05);
    EXPECT_EQ(HandState(), "Beat");
    EXPECT_EQ(session.DefeatCount(), 0);
}

TEST_F(MochiFlow, ALevelThatCannotBeBuiltStartsNothing) {
    struct Case {
        const char* what;
        bool plainConfig;
        int option;
    };
    for (const Case& c :
         {Case{"an option past the list", false, 3}, Case{"a record of another type", true, 0}}) {
        SCOPED_TRACE(c.what);
        struct Fresh : MochiFixture {
            void TestBody() override {}
        } f;
        if (c.plainConfig)
            Tablewise::GameModeConfigs::RegisterConfigType<Tablewise::DefaultGameModeConfig>(
                Tablewise::GameModes::Mochi);
        ASSERT_TRUE(f.Load(c.option));
        f.player->Wait(3.0);
        EXPECT_EQ(f.mode->Config(), nullptr);
        EXPECT_FALSE(f.mode->IsPlaying());
        EXPECT_FALSE(f.mode->_hammer->IsPlaying());
        EXPECT_EQ(f.session.CompletedCount() + f.session.DefeatCount(), 0);
        EXPECT_EQ(f.Progress(), 0.0f);
    }
}

}  // namespace
