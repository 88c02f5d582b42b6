// A stroke through real pointer input, from its start on a waiter to its end: kept over the own
// table, faded elsewhere, ended by a jump of the finger (without the far point), erased in the wet
// patch, and undone for everyone sent on their way when another stroke begins; the route's haptic
// pulses while it grows.
#include "core/haptics/vibration_provider.h"
#include "core/haptics/vibrator.h"
#include "engine/runtime/time.h"
#include "shell/save/settings.h"
#include "waiters_fixture.h"

using namespace WaitersTesting;
using Engine::Vector3;

namespace {

using WaitersStroke = WaitersFixture;

TEST_F(WaitersStroke, AStrokeKeptOverTheOwnTableIsWalkedAndOneEndedElsewhereFades) {
    enum class End { OwnTable, Floor, OtherTable };
    struct Case {
        const char* what;
        End end;
    };
    for (const Case& c :
         {Case{"over the own table", End::OwnTable}, Case{"on the floor beside it", End::Floor},
          Case{"over another waiter's table", End::OtherTable}}) {
        SCOPED_TRACE(c.what);
        // Each case plays in its own world, torn down at the end of the iteration, so no route or
        // walking waiter carries over. The test's own fixture is never started.
        struct Fresh : WaitersFixture {
            void TestBody() override {}
        } f;
        ASSERT_TRUE(f.Start(0));
        Waiter* red = f.WaiterOf(WaiterType::Red);
        WaiterLogic* logic = f.LogicOf(WaiterType::Red);
        // Pressed on its body, not its circle.
        f.Press(red->GetTransform()->Position() + Vector3(0, 0.6f, 0));
        EXPECT_TRUE(logic->IsDrawingLine());
        ASSERT_NE(logic->Line(), nullptr);
        EXPECT_EQ(logic->Line()->GetGameObject()->Name(), "Waiter Line [Red]");
        Vector3 table = f.TableOf(WaiterType::Red);
        // Left of its plant, then up to the table or to the floor beyond it.
        f.MoveTo({0.6f, 0, -1.2f});
        f.MoveTo({0.6f, 0, 2.0f});
        const bool endOverTable = c.end == End::OwnTable;
        Vector3 other = f.TableOf(WaiterType::Blue);
        f.MoveTo(endOverTable ? table : c.end == End::Floor ? Vector3(1.95f, 0, 4.5f) : other);
        // Taken before the release, because a stroke ended elsewhere clears the logic's pointer.
        // The line object itself lives on while it fades, which is what lets IsReleasing be asked
        // below.
        WaiterLine* line = logic->Line();
        f.Release();
        EXPECT_FALSE(logic->IsDrawingLine());
        EXPECT_EQ(logic->IsTableFound(), endOverTable);
        if (endOverTable) {
            // A kept route is the very same line object, not a copy made on release, and the
            // waiter sets off along it without further input.
            EXPECT_EQ(logic->Line(), line);
            EXPECT_FALSE(line->IsReleasing());
            f.player->Wait(0.1);
            EXPECT_TRUE(red->IsMoving());
            EXPECT_TRUE(f.player->WaitUntil([&] { return logic->IsTableAchieved(); }, 15));
        } else {
            EXPECT_EQ(logic->Line(), nullptr);
            EXPECT_TRUE(line->IsReleasing());
            // Long enough that a waiter wrongly sent on its way would be seen moving.
            f.player->Wait(1.0);
            EXPECT_FALSE(red->IsMoving());
        }
    }
}

TEST_F(WaitersStroke, AJumpOfTheFingerEndsTheStrokeWithoutTheFarPoint) {
    struct Case {
        const char* what;
        bool overTable;
    };
    for (const Case& c : {Case{"from over the own table: the route stays as it was", true},
                          Case{"from the floor: the route goes", false}}) {
        SCOPED_TRACE(c.what);
        struct Fresh : WaitersFixture {
            void TestBody() override {}
        } f;
        ASSERT_TRUE(f.Start(0));
        Waiter* red = f.WaiterOf(WaiterType::Red);
        WaiterLogic* logic = f.LogicOf(WaiterType::Red);
        f.Press(f.modePlayer->PressPoint(red));
        f.MoveTo({0.6f, 0, -1.2f});
        f.MoveTo({0.6f, 0, 2.0f});
        if (c.overTable) f.MoveTo(f.TableOf(WaiterType::Red));
        WaiterLine* line = logic->Line();
        ASSERT_NE(line, nullptr);
        // Snapshot of the route just before the jump. Comparing its size afterwards shows that the
        // jump added no point at all.
        auto before = line->GetWorldSummaryPoints();
        // The jump covers about 2.55 units, the length of (-2.5, -0.5), in one go, unlike the
        // gradual drags before it.
        Vector3 far = f.finger + Vector3(-2.5f, 0, -0.5f);
        f.Jump(far);
        EXPECT_FALSE(logic->IsDrawingLine());
        if (c.overTable) {
            ASSERT_EQ(logic->Line(), line);
            auto after = line->GetWorldSummaryPoints();
            EXPECT_EQ(after.size(), before.size());
            // The route still ends near the table, so its last point must stay well away from the
            // far point. Had the far point been added, this distance would be close to 0.
            EXPECT_GT(glm::length(after.back() - far), 1.5f);
            // Ending by a jump counts like a release at the last good position: over the own table
            // the route is accepted even though the finger is still down.
            EXPECT_TRUE(logic->IsTableFound());
        } else {
            EXPECT_EQ(logic->Line(), nullptr);
            EXPECT_TRUE(line->IsReleasing());
        }
        // Moving on with the finger still down draws nothing more.
        f.MoveTo(far + Vector3(0, 0, 0.5f));
        EXPECT_FALSE(logic->IsDrawingLine());
        f.Release();
    }
}

TEST_F(WaitersStroke, ARouteIntoTheWetPatchIsErasedAtOnce) {
    ASSERT_TRUE(Start(1));
    Waiter* green = WaiterOf(WaiterType::Green);
    WaiterLogic* logic = LogicOf(WaiterType::Green);
    Press(modePlayer->PressPoint(green));
    // Stops short of the patch, and the assertion below proves the stroke is still alive there.
    // The erasure can then be blamed on the next move alone.
    MoveTo({0, 0, -1.5f});
    ASSERT_TRUE(logic->IsDrawingLine());
    WaiterLine* line = logic->Line();
    MoveTo({0, 0, 0.2f});
    // Checked before the release, since lifting the finger off the table would also end the stroke
    // and hide a patch that did nothing.
    EXPECT_FALSE(logic->IsDrawingLine());
    EXPECT_EQ(logic->Line(), nullptr);
    EXPECT_TRUE(line->IsReleasing());
    Release();
}

TEST_F(WaitersStroke, ANewStrokeSendsEveryoneBackAndTheyStartAgainWhenItEnds) {
    ASSERT_TRUE(Start(0));
    Waiter* blue = WaiterOf(WaiterType::Blue);
    Waiter* red = WaiterOf(WaiterType::Red);
    Vector3 blueStart = blue->GetTransform()->Position();
    modePlayer->Draw(blue, modePlayer->PlanRoute(blue));
    player->Wait(0.8);
    ASSERT_TRUE(blue->IsMoving());
    // Blue must have clearly left its start, or the later check that it was put back would pass
    // without anything happening.
    ASSERT_GT(glm::length(blue->GetTransform()->Position() - blueStart), 0.3f);

    Press(modePlayer->PressPoint(red));
    MoveTo(red->GetTransform()->Position() + Vector3(0, 0, 0.8f));
    // Beginning red's stroke stops blue and puts it back at its start, but its finished route is
    // kept, so IsTableFound stays true. That kept route is what blue walks again later.
    EXPECT_FALSE(blue->IsMoving());
    EXPECT_LT(glm::length(blue->GetTransform()->Position() - blueStart), 1e-3f);
    EXPECT_FLOAT_EQ(blue->GetAnimator()->GetFloat("Speed"), 0.0f);
    EXPECT_FALSE(blue->GetAnimator()->GetBool("IsWin"));
    EXPECT_TRUE(LogicOf(WaiterType::Blue)->IsTableFound());
    // Blue has to wait for as long as red's stroke is held, not just on the frame it was put back.
    player->Wait(0.5);
    EXPECT_LT(glm::length(blue->GetTransform()->Position() - blueStart), 1e-3f);

    // Red is let go only 0.8 ahead of its start, so it gains no route, yet the end of its stroke
    // is enough to send blue off again.
    Release();
    player->Wait(0.5);
    EXPECT_TRUE(blue->IsMoving());
    EXPECT_TRUE(player->WaitUntil([&] { return LogicOf(WaiterType::Blue)->IsTableAchieved(); }, 15));
    EXPECT_EQ(session.CompletedCount(), 0);  // red has no route
}

// Stands in for the device and notes the engine time of each light impact. Other haptic types and
// plain vibration are ignored, so they cannot disturb the measured gaps.
class RecordingHaptics : public Vorlane::IVibrationProvider {
public:
    void Vibrate() override {}
    void Haptic(Vorlane::HapticType type, bool) override {
        if (type == Vorlane::HapticType::LightImpact) times.push_back(Engine::Time::TimeSinceStart());
    }
    std::vector<double> times;
};

TEST_F(WaitersStroke, AGrowingRoutePulsesAtMostOnceInAFifthOfASecond) {
    auto haptics = std::make_shared<RecordingHaptics>();
    Vorlane::Vibrator::SetVibrationProvider(haptics);
    Tablewise::Settings::Init();
    // Switched on explicitly so that the test does not depend on the setting's starting value.
    Tablewise::Settings::SetIsVibrationOn(true);
    ASSERT_TRUE(Start(0));
    Waiter* red = WaiterOf(WaiterType::Red);
    Press(modePlayer->PressPoint(red));
    // Fast: a key point on nearly every frame.
    MoveTo({1.9f, 0, -2.0f}, 9.0);
    MoveTo({1.9f, 0, 3.8f}, 9.0);
    MoveTo({0.6f, 0, 3.8f}, 9.0);
    // Counted while the finger is still down, because after the release the logic may no longer
    // hold a line to ask.
    int keyPoints = static_cast<int>(LogicOf(WaiterType::Red)->Line()->KeyPoints().size());
    Release();
    // Three pulses give at least two gaps, so the loop below has something to measure.
    ASSERT_GE(haptics->times.size(), 3u);
    // Fewer pulses than key points shows that the pulses are limited in rate and do not simply
    // follow each new point.
    EXPECT_LT(static_cast<int>(haptics->times.size()), keyPoints);
    for (std::size_t i = 1; i < haptics->times.size(); ++i) {
        double gap = haptics->times[i] - haptics->times[i - 1];
        EXPECT_GE(gap, 0.2 - 1e-9);
        // A pulse can only fall on a frame, so the longest gap is allowed one more step. With a
        // step of 0.02 s, gaps from 0.2 to 0.47 s pass; the 1e-9 only absorbs rounding.
        EXPECT_LE(gap, 0.45 + world.Step() + 1e-9);
    }
}

}  // namespace
