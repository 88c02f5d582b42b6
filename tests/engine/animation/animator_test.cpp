/*
 * Checks the animator's state machine: which transition is taken, how time runs within a state and
 * which events are raised on the way. Each test describes states, parameters and transitions on a
 * controller, attaches it to an object through MakeAnimator and moves time on with frames or a
 * direct Step. Raised events reach listeners registered for the animator's object, where a
 * Recorder notes them in order. Parameters set between frames take effect at the next step, while
 * Play changes the state at once.
 */
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/runtime/time.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {
// Records the animation events its object's animator raises.
class Recorder : public Behaviour {
public:
    std::vector<std::string> seen;
    void Listen(const std::string& name) {
        // Passing this as the owner ties the listener to the component. It goes away when the
        // component is destroyed, so the captured pointer is not used afterwards.
        EventReceiver::Listen(this, name, [this, name](const AnimationEvent& e) {
            seen.push_back(name + "@" + std::to_string(e.time));
        });
    }
};

// Builds one object with an animator and, when asked, a Recorder. Both sit on the same object
// because the events are delivered there.
Animator* MakeAnimator(std::shared_ptr<AnimatorController> controller, Recorder** recorder = nullptr) {
    auto* go = GameObject::Create("Figure");
    auto* animator = go->AddComponent<Animator>();
    animator->SetController(std::move(controller));
    if (recorder) *recorder = go->AddComponent<Recorder>();
    return animator;
}
}  // namespace

TEST(Animator, ATriggerTakesItsTransitionOnce) {
    Testing::TestWorld world;
    auto c = AnimatorController::Create("Customer");
    c->AddTrigger("Happy").AddFloat("Spped");
    auto& layer = c->Layer(0);
    layer.AddState("Idle", 1.0f, true).AddTransition("Cheer").When(ConditionMode::If, "Happy");
    // An exit time of 1 means the end of the state, so "Cheer" returns to "Idle" after 0.5 s
    // without any condition. The 0.6 s run below covers that.
    layer.AddState("Cheer", 0.5f).AddTransition("Idle").WithExitTime(1.0f);
    Animator* a = MakeAnimator(c);

    world.RunFrame();
    EXPECT_TRUE(a->CurrentState().IsName("Idle"));
    a->SetTrigger("Happy");
    world.RunFrame();
    EXPECT_TRUE(a->CurrentState().IsName("Cheer"));
    // If the trigger stayed set, "Idle" would start a second cheer as soon as the first was over.
    EXPECT_FALSE(a->GetBool("Happy"));  // taken, so used up
    world.RunSeconds(0.6);
    EXPECT_TRUE(a->CurrentState().IsName("Idle"));
    world.RunSeconds(1.0);
    EXPECT_TRUE(a->CurrentState().IsName("Idle"));  // no second cheer

    // A trigger reset before the next step takes nothing.
    a->SetTrigger("Happy");
    a->ResetTrigger("Happy");
    world.RunFrame();
    EXPECT_TRUE(a->CurrentState().IsName("Idle"));
}

TEST(Animator, ABoolConditionHoldsAState) {
    Testing::TestWorld world;
    auto c = AnimatorController::Create();
    c->AddBool("UnHappy");
    auto& layer = c->Layer(0);
    layer.AddState("Calm", 1.0f, true).AddTransition("Sad").When(ConditionMode::If, "UnHappy");
    layer.AddState("Sad", 0.25f, true).AddTransition("Calm").When(ConditionMode::IfNot, "UnHappy");
    Animator* a = MakeAnimator(c);
    a->SetBool("UnHappy", true);
    world.RunFrame();
    // At 60 frames a second this is 1.5 s, or six loops of 0.25 s. The normalised time keeps
    // counting across loops, so it ends above 5.
    for (int i = 0; i < 90; ++i) {  // many loops of the short state
        world.RunFrame();
        ASSERT_TRUE(a->CurrentState().IsName("Sad")) << i;
    }
    EXPECT_GT(a->CurrentState().normalizedTime, 5.0f);  // it loops on
    a->SetBool("UnHappy", false);
    world.RunFrame();
    EXPECT_TRUE(a->CurrentState().IsName("Calm"));

    // Float and int conditions, from any state.
    auto d = AnimatorController::Create();
    // Lives starts at 3 because a default of 0 would meet the "Dead" condition from the first
    // frame.
    d->AddFloat("Speed").AddInt("Lives", 3);
    d->Layer(0).AddState("Idle");
    d->Layer(0).AddState("Run", 1, true);
    d->Layer(0).AddState("Dead");
    d->Layer(0).AddAnyStateTransition("Run").When(ConditionMode::Greater, "Speed", 0.1f);
    d->Layer(0).AddAnyStateTransition("Dead").When(ConditionMode::Equals, "Lives", 0);
    Animator* b = MakeAnimator(d);
    b->SetFloat("Speed", 0.5f);
    world.RunFrame();
    EXPECT_TRUE(b->CurrentState().IsName("Run"));
    world.RunFrames(3);
    // The condition still holds while "Run" plays. Entering it anew each frame would keep the time
    // near 0, whereas a few frames of 1/60 s stay below 0.1 but above 0.
    EXPECT_LT(b->CurrentState().normalizedTime, 0.1f);  // not re-entered every frame
    EXPECT_GT(b->CurrentState().normalizedTime, 0.0f);
    b->SetInt("Lives", 0);
    // Speed goes back to 0 so that the transition to "Run" no longer competes with the one to
    // "Dead".
    b->SetFloat("Speed", 0);
    world.RunFrame();
    EXPECT_TRUE(b->CurrentState().IsName("Dead"));
}

TEST(Animator, EventsFireAtTheirNormalisedTimesOncePerLoop) {
    Testing::TestWorld world;  // 60 frames a second
    auto c = AnimatorController::Create();
    auto& beat = c->Layer(0).AddState("Beat", 1.0f, true);
    beat.AddEvent(0.0f, "Start").AddEvent(0.5f, "OnPunch").AddEvent(1.0f, "End");
    Recorder* rec = nullptr;
    Animator* a = MakeAnimator(c, &rec);
    rec->Listen("Start");
    rec->Listen("OnPunch");
    rec->Listen("End");

    world.RunSeconds(0.45);
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"Start@0.000000"}));
    // Brings the time from 0.45 to 0.55 and so crosses 0.5 once.
    world.RunSeconds(0.1);
    EXPECT_EQ(rec->seen.size(), 2u);
    EXPECT_EQ(rec->seen[1], "OnPunch@0.500000");
    rec->seen.clear();
    // From 0.55 to 2.55 the state crosses 1, 1.5, 2 and 2.5. At each loop's end, the event at 1
    // comes before the next loop's event at 0.
    world.RunSeconds(2.0);  // two more loops: each event twice, in order
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"End@1.000000", "Start@0.000000", "OnPunch@0.500000",
                                                   "End@1.000000", "Start@0.000000", "OnPunch@0.500000"}));

    // One long step over several loops still fires each event once per loop.
    rec->seen.clear();
    // Goes from 2.55 to 5.55 in a single step and crosses 3.5, 4.5 and 5.5, hence three punches.
    a->Step(3.0f);
    EXPECT_EQ(std::count(rec->seen.begin(), rec->seen.end(), "OnPunch@0.500000"), 3);

    // A state that does not loop fires its events once.
    auto d = AnimatorController::Create();
    // Due at 0.8 of 0.5 s, which is 0.4 s. The 2 s run is four times the state's length, yet the
    // event comes once.
    d->Layer(0).AddState("Once", 0.5f).AddEvent(0.8f, "Done");
    Recorder* rec2 = nullptr;
    MakeAnimator(d, &rec2);
    rec2->Listen("Done");
    world.RunSeconds(2.0);
    EXPECT_EQ(rec2->seen.size(), 1u);
}

TEST(Animator, PlayingAStateAtANormalisedTime) {
    Testing::TestWorld world;
    auto c = AnimatorController::Create();
    auto& layer = c->Layer(0);
    layer.AddState("Ready", 1.0f, true).AddEvent(0.0f, "ReadyStart");
    layer.AddState("Beat", 1.0f).AddEvent(0.5f, "OnPunch").AddTransition("Ready").WithExitTime(1.0f);
    Recorder* rec = nullptr;
    Animator* a = MakeAnimator(c, &rec);
    rec->Listen("OnPunch");
    rec->Listen("ReadyStart");
    world.RunFrame();
    rec->seen.clear();

    // Takes effect at once: the state is read back below without a frame in between.
    a->Play("Beat", 0, 0.85f);
    AnimatorStateInfo info = a->CurrentState(0);
    EXPECT_TRUE(info.IsName("Beat"));
    EXPECT_EQ(info.shortNameHash, Animator::Hash("Beat"));
    // The full path puts the layer's name before the state's, so the two hashes differ and can't
    // be swapped.
    EXPECT_EQ(info.fullPathHash, Animator::Hash("Base Layer.Beat"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.85f);
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    // Snapped past its middle: the punch never comes, and the state returns to Ready at its end.
    world.RunSeconds(0.2);
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"ReadyStart@0.000000"}));
    EXPECT_TRUE(a->CurrentState().IsName("Ready"));

    // From the start, by hash, on any layer.
    rec->seen.clear();
    a->Play(Animator::Hash("Beat"));
    world.RunSeconds(0.6);
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"OnPunch@0.500000"}));

    // Speed scales time; speed 0 holds the state.
    a->SetSpeed(0);
    float held = a->CurrentState().normalizedTime;
    world.RunSeconds(1.0);
    EXPECT_FLOAT_EQ(a->CurrentState().normalizedTime, held);
    // A speed of 0 stops time from advancing, but Play can still place the state at a given time.
    a->Play("Beat", 0, 0.3f);
    EXPECT_FLOAT_EQ(a->CurrentState().normalizedTime, 0.3f);
}

TEST(Animator, UnknownNamesAndEventsWithoutHandlersAreLogged) {
    Testing::TestWorld world;
    auto c = AnimatorController::Create();
    c->AddBool("IsWin").AddFloat("Speed");
    c->Layer(0).AddState("Idle", 0.5f, true).AddEvent(0.25f, "OnStep");
    Animator* a = MakeAnimator(c);
    // The controller has "Speed" but not this name, so the call logs a warning and changes
    // nothing.
    a->SetFloat("Spped", 1);
    EXPECT_TRUE(
        world.Log().Contains(LogLevel::Warning, "Animator 'Figure': parameter 'Spped' does not exist."));
    a->SetBool("Speed", true);
    EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "parameter 'Speed' is a float, not a bool"));
    // A setter of the wrong type leaves the stored value as it was.
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.0f);
    a->SetTrigger(Animator::Hash("Nope"));
    EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "no parameter with the hash"));
    a->Play("Fly");
    EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "state 'Fly' could not be found"));
    EXPECT_TRUE(a->CurrentState().IsName("Idle"));
    // Reaches 0.2 / 0.5 = 0.4 of the state, past the event at 0.25, which nobody listens for.
    world.RunSeconds(0.2);
    EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "no handler for the animation event 'OnStep'"));
    // Every problem above is a warning; none may be raised as an error.
    EXPECT_EQ(world.Log().CountAtLeast(LogLevel::Error), 0u);
}

TEST(Animator, HandlersGoWithTheirComponentAndMayDestroyTheObject) {
    Testing::TestWorld world;
    auto c = AnimatorController::Create();
    c->Layer(0).AddState("Loop", 0.1f, true).AddEvent(0.5f, "Tick");
    Recorder* rec = nullptr;
    Animator* a = MakeAnimator(c, &rec);
    rec->Listen("Tick");
    world.RunSeconds(0.1);
    EXPECT_EQ(rec->seen.size(), 1u);
    // Removes only the recorder. The animator keeps looping, so the next tick finds no listener
    // and is logged.
    DestroyImmediate(rec);
    world.RunSeconds(0.1);
    EXPECT_TRUE(world.Log().Contains("no handler for the animation event 'Tick'"));

    // A handler that destroys the animator's object ends the delivery safely.
    auto* killer = a->GetGameObject()->AddComponent<Recorder>();
    int calls = 0;
    // The count goes up before the object is destroyed, because the killer component goes with it
    // and must not be touched afterwards.
    EventReceiver::Listen(killer, "Tick", [&] {
        ++calls;
        DestroyImmediate(killer->GetGameObject());
    });
    // A step of 1 s over a 0.1 s loop makes ten ticks due. The first destroys the animator in the
    // middle of its own step, so the rest must be dropped, and the pointer is not used after this.
    a->Step(1.0f);  // ten ticks due, the first one ends it
    EXPECT_EQ(calls, 1);
    world.RunFrame();
}

TEST(Animator, ADisabledAnimatorStandsStill) {
    Testing::TestWorld world;
    auto c = AnimatorController::Create();
    c->Layer(0).AddState("Walk", 1.0f, true);
    Animator* a = MakeAnimator(c);
    world.RunSeconds(0.5);
    float t = a->CurrentState().normalizedTime;
    a->SetEnabled(false);
    world.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(a->CurrentState().normalizedTime, t);
    a->SetEnabled(true);
    // Unscaled time ignores the time scale, so the state must advance by 0.25 even though the
    // scale is set to 0 next.
    a->SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
    Time::SetTimeScale(0);
    world.RunSeconds(0.25);
    // The tolerance is a little more than one frame of 1/60 s.
    EXPECT_NEAR(a->CurrentState().normalizedTime, t + 0.25f, 0.02f);
}
