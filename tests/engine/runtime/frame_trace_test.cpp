/*
 * Checks the order of work inside a frame and how frame time feeds the clocks. Component
 * callbacks, loop hooks, a queued action, a routine and a task append their names to one shared
 * list through Trace, and the list is compared with the expected sequence. The list is reached
 * through g_trace, which has to be set before a Tracer is created and reset before the test's
 * local vector dies. The other tests count physics steps and read the clocks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/frame_loop.h"
#include "engine/runtime/routine.h"
#include "engine/runtime/thread_pool.h"
#include "engine/runtime/time.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {

std::vector<std::string>* g_trace = nullptr;
void Trace(std::string s) {
    // Without a list the name is dropped, so callbacks may still come after the test has let go of
    // its vector.
    if (g_trace) g_trace->push_back(std::move(s));
}

class Tracer : public Behaviour {
public:
    void OnCreate() override { Trace("create"); }
    void OnEnable() override { Trace("enable"); }
    void OnStart() override { Trace("start"); }
    void OnFixedStep() override { Trace("fixed"); }
    void OnUpdate() override {
        Trace("update");
        // Posts and starts once only, so the second frame shows the queued action without a new
        // one behind it.
        if (!_posted) {
            _posted = true;
            MainThreadQueue::Post([] { Trace("queued action"); });
            StartRoutine(EndOfFrameRoutine());
        }
    }
    void OnLateUpdate() override { Trace("late"); }
    void OnDisable() override { Trace("disable"); }
    void OnDestroy() override { Trace("destroy"); }

    Routine EndOfFrameRoutine() {
        // The routine starts in OnUpdate, yet its next line is traced only after rendering.
        co_await EndOfFrame();
        Trace("end-of-frame routine");
    }

private:
    bool _posted = false;
};

Task<> WaitOneFrame() {
    co_await NextFrame();
    Trace("task resumed");
}

}  // namespace

TEST(FrameTrace, OneFrameRunsThePhasesInOrder) {
    Testing::TestWorld world(0.02);  // one physics step per frame
    std::vector<std::string> trace;
    g_trace = &trace;
    for (auto [hook, name] :
         std::vector<std::pair<FrameHook, std::string>>{{FrameHook::Input, "input"},
                                                        {FrameHook::PhysicsSimulation, "simulate"},
                                                        {FrameHook::PhysicsMessages, "physics messages"},
                                                        {FrameHook::PointerMessages, "pointer messages"},
                                                        {FrameHook::Animation, "tweens"},
                                                        {FrameHook::BeforeRender, "before render"},
                                                        {FrameHook::Render, "render"},
                                                        {FrameHook::SceneLoads, "scene loads"}}) {
        // name is copied into the hook because the loop variable ends with each pass.
        FrameLoop::AddHook(hook, [name] { Trace(name); });
    }

    auto* go = GameObject::Create("traced");
    go->AddComponent<Tracer>();
    // AddComponent runs both callbacks at once, while OnStart waits for the first frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"create", "enable"}));
    trace.clear();

    Task<> task = WaitOneFrame();
    world.RunFrame();
    // First frame: the task was suspended before the frame began, so it resumes in phase 7.
    std::vector<std::string> expected{"input",
                                      "start",
                                      "fixed",
                                      "simulate",
                                      "physics messages",
                                      "pointer messages",
                                      "update",
                                      "task resumed",
                                      "tweens",
                                      "late",
                                      "before render",
                                      "render",
                                      "end-of-frame routine",
                                      "scene loads"};
    EXPECT_EQ(trace, expected);
    EXPECT_TRUE(task.IsCompletedSuccessfully());

    trace.clear();
    // The object is not gone yet: it still gets fixed, update and late in the next frame, and
    // disable and destroy follow after rendering.
    Destroy(go);
    world.RunFrame();
    // The action posted during the first frame's update runs in phase 5 of the next one.
    std::vector<std::string> second{
        "input",   "fixed",      "simulate", "physics messages", "pointer messages", "queued action",
        "update",  "tweens",     "late",     "before render",    "render",           "disable",
        "destroy", "scene loads"};
    EXPECT_EQ(trace, second);
    // Locals die in reverse order, trace before world, so anything traced while world shuts down
    // must not reach the vector.
    g_trace = nullptr;
}

TEST(FrameTrace, PhysicsStepsFollowScaledTime) {
    Testing::TestWorld world(1.0 / 60.0);
    int steps = 0;
    FrameLoop::AddHook(FrameHook::PhysicsSimulation, [&] { ++steps; });
    world.RunSeconds(1.0);
    // 1 s at a physics step of 0.02 s gives 50 steps; the margin of 1 allows for rounding at the
    // ends.
    EXPECT_NEAR(steps, 50, 1);
    Time::SetTimeScale(0.0f);
    steps = 0;
    world.RunSeconds(1.0);
    EXPECT_EQ(steps, 0);
    // Both runs of 1 s count, since unscaled time goes on at time scale 0.
    EXPECT_NEAR(Time::UnscaledTime(), 2.0, 1e-6);
}

TEST(FrameTrace, DeltaIsCappedAndRealTimeIsNot) {
    Testing::TestWorld world;
    world.RunFrame(2.0, 2.0);
    // The delta of the 2 s frame is cut to 1/3 s, while the real clock takes the full 2 s.
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 3.0f);
    EXPECT_NEAR(Time::RealTime(), 2.0, 1e-9);
    EXPECT_EQ(Time::FrameCount(), 1);
}
