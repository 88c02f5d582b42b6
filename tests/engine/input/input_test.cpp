/*
 * Checks how scripted or custom input becomes the pointer, touch, mouse, back key and focus state
 * that game code reads through Input. Each test makes a TestWorld, queues actions on
 * Input::Script() and runs frames; an action takes effect when its frame samples the input. Some
 * tests run a whole script and then look back through a PointerRecorder, which keeps what OnUpdate
 * saw in each frame. The others step the world and read Input between frames, where the state of
 * the last frame still stands.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/application.h"
#include "engine/runtime/time.h"
#include "engine/testing/test_world.h"

namespace Engine {
namespace {

// What the game sees of the pointer in each frame's update.
struct Seen {
    long long frame;
    PointerState pointer;
    std::vector<TouchPoint> touches;
};

// Keeps the pointer and touches by value in each update, so a later frame can't change what an
// earlier one recorded. Focus calls go to a list of their own, in the order they arrive.
class PointerRecorder : public Behaviour {
public:
    std::vector<Seen> seen;
    std::vector<bool> focus;
    void OnUpdate() override { seen.push_back({Time::FrameCount(), Input::Pointer(), Input::Touches()}); }
    void OnApplicationFocus(bool hasFocus) override { focus.push_back(hasFocus); }
    // Throws for a frame that was not recorded, so a wrong frame number fails the test instead of
    // comparing made-up state.
    const Seen& At(long long frame) const {
        for (auto& s : seen)
            if (s.frame == frame) return s;
        throw std::out_of_range("frame not seen");
    }
};

// Add the recorder before running the frames a test wants to look at, as earlier frames are not in
// its list.
PointerRecorder* Recorder() {
    return GameObject::Create("Recorder")->AddComponent<PointerRecorder>();
}

TEST(Input, MouseScriptPressesMovesAndReleasesOnTheGivenFrames) {
    Testing::TestWorld world;
    auto* rec = Recorder();
    auto& script = Input::Script();
    script.PressAt(2, {100, 200});
    script.MoveAt(3, {150, 260});
    script.ReleaseAt(5, {300, 400});
    world.RunFrames(6);

    const auto& f1 = rec->At(1).pointer;
    EXPECT_TRUE(f1.present);  // a mouse is there even with no button held
    EXPECT_FALSE(f1.touch);
    EXPECT_FALSE(f1.held || f1.wentDown || f1.wentUp);

    const auto& f2 = rec->At(2).pointer;
    EXPECT_TRUE(f2.wentDown && f2.held && !f2.wentUp);
    EXPECT_EQ(f2.position, Vector2(100, 200));
    const auto& f3 = rec->At(3).pointer;
    EXPECT_TRUE(f3.held && !f3.wentDown);
    EXPECT_EQ(f3.position, Vector2(150, 260));
    // Nothing is scripted for frame 4, so the button stays held from the press in frame 2.
    EXPECT_TRUE(rec->At(4).pointer.held);
    const auto& f5 = rec->At(5).pointer;
    EXPECT_TRUE(f5.wentUp && !f5.held && !f5.wentDown);
    EXPECT_EQ(f5.position, Vector2(300, 400));
    // wentUp lasts for the one frame of the release.
    EXPECT_FALSE(rec->At(6).pointer.wentUp);
    EXPECT_TRUE(script.ScriptDone());
    EXPECT_TRUE(Input::MousePresent());
    EXPECT_EQ(Input::MousePosition(), Vector2(300, 400));
}

TEST(Input, MousePressAndReleaseWithinOneFrameGiveDownAndUpTogether) {
    Testing::TestWorld world;
    auto* rec = Recorder();
    world.RunFrame();
    // Queued after frame 1, so press, release and scroll all reach the sample of frame 2.
    Input::Script().Tap({10, 20});
    Input::Script().Scroll({0, -3});
    world.RunFrame();
    const auto& p = rec->seen.back().pointer;
    // The button is already up when the frame is sampled, yet both edges are reported. Comparing
    // held states between frames would lose the click.
    EXPECT_TRUE(p.wentDown && p.wentUp && !p.held);
    EXPECT_TRUE(Input::MouseWentDown(0) && Input::MouseWentUp(0) && !Input::MouseHeld(0));
    EXPECT_EQ(Input::ScrollDelta(), Vector2(0, -3));
    world.RunFrame();
    EXPECT_FALSE(Input::MouseWentDown(0) || Input::MouseWentUp(0));
    // The scroll is an amount per frame and falls back to zero when nothing new arrives.
    EXPECT_EQ(Input::ScrollDelta(), Vector2(0, 0));
    EXPECT_FALSE(Input::MouseHeld(7));  // unknown buttons read as up
}

TEST(Input, TouchScriptReportsOnePhasePerSample) {
    Testing::TestWorld world;
    auto* rec = Recorder();
    auto& script = Input::Script();
    script.UseDevice(ScriptedInput::Device::Touch);
    script.PressAt(2, {50, 60});
    script.MoveAt(3, {55, 70});
    script.ReleaseAt(5, {55, 70});
    // Both halves of the tap are queued during frame 7, which sets up the case checked for frames
    // 7 and 8.
    script.At(7, [](ScriptedInput& s) { s.Tap({5, 5}); });
    world.RunFrames(9);

    EXPECT_FALSE(rec->At(1).pointer.present);
    EXPECT_FALSE(Input::MousePresent());
    // at(0) throws when the frame had no touch, so a missing touch fails the test rather than
    // reading past the list.
    auto phase = [&](long long f) { return rec->At(f).touches.at(0).phase; };
    EXPECT_EQ(phase(2), TouchPhase::Began);
    EXPECT_EQ(phase(3), TouchPhase::Moved);
    // The move from (50, 60) to (55, 70) gives a delta of (5, 10).
    EXPECT_EQ(rec->At(3).touches[0].deltaPosition, Vector2(5, 10));
    EXPECT_EQ(phase(4), TouchPhase::Stationary);
    EXPECT_EQ(phase(5), TouchPhase::Ended);
    // The ended touch is listed in frame 5 and gone in frame 6.
    EXPECT_TRUE(rec->At(6).touches.empty());

    const auto& down = rec->At(2).pointer;
    EXPECT_TRUE(down.present && down.touch && down.wentDown && down.held && !down.wentUp);
    EXPECT_EQ(down.fingerId, 0);
    const auto& up = rec->At(5).pointer;
    EXPECT_TRUE(up.wentUp && !up.held);
    EXPECT_EQ(up.position, Vector2(55, 70));
    EXPECT_FALSE(rec->At(6).pointer.present);
    EXPECT_EQ(rec->At(6).pointer.position, Vector2(55, 70));  // the last position stays readable

    // A touch that begins and ends between two samples: began, then ended one sample later.
    EXPECT_EQ(phase(7), TouchPhase::Began);
    EXPECT_EQ(phase(8), TouchPhase::Ended);
    EXPECT_TRUE(rec->At(9).touches.empty());
}

TEST(Input, SecondFingerDoesNotTakeThePointerFromTheFirst) {
    Testing::TestWorld world;
    auto& script = Input::Script();
    script.UseDevice(ScriptedInput::Device::Touch);
    script.TouchDown(3, {10, 10});
    world.RunFrame();
    // Finger 8 lands while finger 3 is still down. It joins the touch list, but the pointer stays
    // with finger 3.
    script.TouchDown(8, {500, 500});
    script.TouchMoved(3, {20, 10});
    world.RunFrame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::Touch(0).fingerId, 3);
    EXPECT_EQ(Input::Touch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::Pointer().fingerId, 3);
    EXPECT_EQ(Input::Pointer().position, Vector2(20, 10));
    // The second argument marks the touch as cancelled instead of ended; the pointer still sees it
    // as wentUp.
    script.TouchUp(3, true);
    world.RunFrame();
    EXPECT_EQ(Input::Touch(0).phase, TouchPhase::Cancelled);
    EXPECT_TRUE(Input::Pointer().wentUp);
    world.RunFrame();
    EXPECT_EQ(Input::TouchCount(), 1);
    // With finger 3 out of the list, finger 8 moves to index 0 and takes over the pointer.
    EXPECT_EQ(Input::Pointer().fingerId, 8);
    EXPECT_THROW(Input::Touch(1), std::out_of_range);
}

TEST(Input, BackKeyWentDownForOneFrame) {
    Testing::TestWorld world;
    Input::Script().At(2, [](ScriptedInput& s) { s.PressBack(); });
    world.RunFrame();
    EXPECT_FALSE(Input::BackKeyWentDown());
    world.RunFrame();
    EXPECT_TRUE(Input::BackKeyWentDown());
    // PressBack goes down and up within one frame, so the down edge shows while the key is not
    // held.
    EXPECT_FALSE(Input::BackKeyHeld());
    world.RunFrame();
    EXPECT_FALSE(Input::BackKeyWentDown());
    Input::Script().BackKey(true);
    // Two frames: the first takes the down edge, the second shows the key still held without a new
    // edge.
    world.RunFrames(2);
    EXPECT_TRUE(Input::BackKeyHeld());
    EXPECT_FALSE(Input::BackKeyWentDown());
}

TEST(Input, FocusChangesReachBehavioursOnceEach) {
    Testing::TestWorld world;
    auto* rec = Recorder();
    Input::Script().At(2, [](ScriptedInput& s) { s.LoseFocus(); });
    Input::Script().At(4, [](ScriptedInput& s) { s.GainFocus(); });
    world.RunFrames(2);
    EXPECT_FALSE(Input::HasFocus());
    EXPECT_FALSE(Application::IsFocused());
    world.RunFrames(3);
    EXPECT_TRUE(Application::IsFocused());
    // Five frames ran but there are two entries, so behaviours hear about changes and not about
    // the state of each frame.
    EXPECT_EQ(rec->focus, (std::vector<bool>{false, true}));
}

TEST(Input, ASetSourceReplacesTheScriptUntilCleared) {
    class Fixed : public InputSource {
    public:
        void Sample(InputSnapshot& s) override {
            ++calls;
            s.mouse.present = false;
            // The touch is Stationary from its first sample and never Began, and the pointer must
            // count it as held all the same.
            s.touches.push_back({4, {7, 8}, {0, 0}, TouchPhase::Stationary});
        }
        int calls = 0;
    };
    Testing::TestWorld world;
    auto fixed = std::make_shared<Fixed>();
    Input::SetSource(fixed);
    Input::Script().Press({1, 1});
    world.RunFrames(2);
    EXPECT_EQ(fixed->calls, 2);
    EXPECT_EQ(Input::Pointer().fingerId, 4);
    EXPECT_TRUE(Input::Pointer().held);
    Input::SetSource(nullptr);
    world.RunFrame();
    EXPECT_EQ(fixed->calls, 2);
    EXPECT_TRUE(Input::Pointer().wentDown);  // the script's press, held back until it was sampled
    // Two samples came from the fixed source and one from the script; the count runs on across the
    // switch.
    EXPECT_EQ(Input::SampleCount(), 3);
}

TEST(Input, ResetGivesAFreshScript) {
    {
        Testing::TestWorld world;
        // Left undone on purpose: the first world ends with an action still waiting for frame 100
        // and with the button held. Neither may reach the second world.
        Input::Script().PressAt(100, {1, 1});
        Input::Script().Press({3, 3});
        world.RunFrame();
        EXPECT_TRUE(Input::Pointer().held);
    }
    Testing::TestWorld world;
    EXPECT_TRUE(Input::Script().ScriptDone());
    world.RunFrame();
    EXPECT_FALSE(Input::Pointer().held);
    EXPECT_EQ(Input::SampleCount(), 1);
}

}  // namespace
}  // namespace Engine
