/*
 * Checks how tasks start, wait, fail, get cancelled and hand over results. A task runs from its
 * call up to its first unfinished await, and later parts are resumed by the frame loop or by
 * whatever completes the awaited task. Failure and cancellation reach the awaiting coroutine as
 * exceptions. Tasks bound to an object, as its member coroutine or through a LifetimeToken, end as
 * cancelled when the object is destroyed, so the tests count steps before and after that moment.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/engine.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/task.h"
#include "engine/runtime/thread_pool.h"
#include "engine/runtime/time.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {

Task<int> Immediate(int v) {
    co_return v;
}

Task<int> AfterFrames(int frames, int v) {
    co_await Frames(frames);
    co_return v;
}

Task<> Throws() {
    // Suspends first, so the exception is thrown on resumption and not during the call that
    // creates the task.
    co_await NextFrame();
    throw std::runtime_error("boom");
}

struct Owner : Behaviour {
    int* progress = nullptr;
    std::vector<int>* freedCheck = nullptr;
    std::vector<int> payload = std::vector<int>(64, 1);

    // A member coroutine is bound to this component.
    Task<int> Work() {
        *progress = 1;
        co_await NextFrame();
        *progress = 2;
        payload[0] = 5;  // would touch freed memory if it ran after the owner was destroyed
        co_return payload[0];
    }
};

// A free function, so it is not bound to the owner and lives on to see the cancellation. It turns
// the exception into the result -1 and so ends successfully itself.
Task<int> AwaitOwned(Task<int> t, bool* cancelled) {
    try {
        co_return co_await t;
    } catch (const OperationCanceledException&) {
        *cancelled = true;
        co_return -1;
    }
}

}  // namespace

TEST(Tasks, StartEagerlyAndContinueSynchronouslyOnFinishedTasks) {
    Testing::TestWorld world;
    int stage = 0;
    // The closure is kept in a named variable because the coroutine reaches its captures through
    // it, also after a suspension.
    auto body = [&]() -> Task<> {
        stage = 1;
        int v = co_await Immediate(4);  // already done: no suspension
        stage = 2 + v;
        co_await NextFrame();
        stage = 100;
    };
    Task<> t = body();
    // The await gave 4 without suspending, so stage is already 2 + 4 = 6 before any frame runs.
    EXPECT_EQ(stage, 6);
    EXPECT_FALSE(t.IsCompleted());
    world.RunFrame();
    EXPECT_EQ(stage, 100);
    EXPECT_TRUE(t.IsCompletedSuccessfully());
}

TEST(Tasks, FailureIsRethrownAtTheAwait) {
    Testing::TestWorld world;
    std::string caught;
    auto outer = [&]() -> Task<> {
        try {
            co_await Throws();
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    };
    Task<> t = outer();
    world.RunFrames(2);
    EXPECT_EQ(caught, "boom");
    // outer caught the exception and so succeeded; direct below has no catch around it and keeps
    // the failure until GetResult rethrows it.
    EXPECT_TRUE(t.IsCompletedSuccessfully());
    Task<> direct = Throws();
    world.RunFrame();
    EXPECT_TRUE(direct.IsFaulted());
    EXPECT_THROW(direct.GetResult(), std::runtime_error);
}

TEST(Tasks, ForgetLogsTheFailureWithItsOwner) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("Forgetter");
    auto* owner = go->AddComponent<Owner>();
    auto failing = [](CancellationToken) -> Task<> {
        co_await NextFrame();
        throw std::runtime_error("forgotten failure");
    };
    // The token parameter ties the coroutine to owner, which is how the log record gets the game
    // object's name as its context.
    failing(LifetimeToken(owner)).Forget();
    world.RunFrames(2);
    auto records = world.Log().Records();
    bool found = false;
    for (auto& r : records)
        if (r.level == LogLevel::Error && r.message.find("forgotten failure") != std::string::npos) {
            found = true;
            EXPECT_EQ(r.context, "Forgetter");
        }
    EXPECT_TRUE(found);
}

TEST(Tasks, OwnerBoundTaskNeverResumesAfterItsOwnerIsDestroyed) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("owner");
    auto* owner = go->AddComponent<Owner>();
    int progress = 0;
    // The counter lives in the test and not in the component, so it can be read after the owner is
    // freed.
    owner->progress = &progress;
    bool cancelled = false;
    Task<int> work = owner->Work();
    Task<int> waiter = AwaitOwned(work, &cancelled);
    EXPECT_EQ(progress, 1);
    DestroyImmediate(go);  // frees the component and its payload
    world.RunFrames(3);
    EXPECT_EQ(progress, 1);
    EXPECT_TRUE(work.IsCanceled());
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(waiter.GetResult(), -1);
}

TEST(Tasks, LifetimeTokenBindsAFreeCoroutine) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("owner");
    int steps = 0;
    auto loop = [](CancellationToken, int* counter) -> Task<> {
        for (;;) {
            ++*counter;
            co_await NextFrame();
        }
    };
    CancellationToken token = LifetimeToken(go);
    Task<> t = loop(token, &steps);
    world.RunFrames(3);
    // One step from the call itself and one for each of the 3 frames.
    EXPECT_EQ(steps, 4);
    Destroy(go);
    world.RunFrames(3);
    EXPECT_EQ(steps, 5);  // the frame that destroyed it still ran the loop once
    EXPECT_TRUE(t.IsCanceled());
    // A token of an object that is already gone: the coroutine never runs at all.
    int never = 0;
    Task<> late = loop(token, &never);
    EXPECT_EQ(never, 0);
    EXPECT_TRUE(late.IsCanceled());
}

TEST(Tasks, WhenAllWaitsForEveryTaskAndKeepsResultsInOrder) {
    Testing::TestWorld world;
    std::vector<Task<int>> tasks;
    tasks.push_back(AfterFrames(3, 1));
    tasks.push_back(AfterFrames(1, 2));
    tasks.push_back(Immediate(3));
    Task<std::vector<int>> all = WhenAll(tasks);
    world.RunFrames(2);
    EXPECT_FALSE(all.IsCompleted());
    world.RunFrame();
    ASSERT_TRUE(all.IsCompleted());
    // The tasks finish after 3, 1 and 0 frames, so the last one is done first, but each result
    // keeps the place of its task in the list.
    EXPECT_EQ(all.GetResult(), (std::vector<int>{1, 2, 3}));
}

TEST(Tasks, ConditionsAreCheckedOncePerFrame) {
    Testing::TestWorld world;
    int checks = 0;
    bool open = false;
    auto waiter = [&]() -> Task<> {
        co_await WaitUntil([&] {
            ++checks;
            return open;
        });
    };
    Task<> t = waiter();
    // The condition is tested once at the await itself and then once per frame: 1 + 5 = 6, and the
    // seventh check finds it open.
    EXPECT_EQ(checks, 1);
    world.RunFrames(5);
    EXPECT_EQ(checks, 6);
    open = true;
    world.RunFrame();
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(checks, 7);
}

TEST(Tasks, GameDelayStandsStillAtTimeScaleZeroRealDelayDoesNot) {
    Testing::TestWorld world;
    auto delay = [](double s, DelayType type) -> Task<> { co_await Delay(s, type); };
    Time::SetTimeScale(0.0f);
    Task<> game = delay(0.5, DelayType::GameTime);
    Task<> real = delay(0.5, DelayType::RealTime);
    world.RunSeconds(1.0);
    // At time scale 0 the game delay still has its full 0.5 s to go. The 0.45 s run below leaves
    // it 0.05 s short, and the next 0.1 s carries it past the end.
    EXPECT_FALSE(game.IsCompleted());
    EXPECT_TRUE(real.IsCompleted());
    Time::SetTimeScale(1.0f);
    world.RunSeconds(0.45);
    EXPECT_FALSE(game.IsCompleted());
    world.RunSeconds(0.1);
    EXPECT_TRUE(game.IsCompleted());
}

TEST(Tasks, OneSecondDelayTakesSixtyFrames) {
    Testing::TestWorld world;
    auto delay = []() -> Task<> { co_await Delay(1.0); };
    Task<> t = delay();
    world.RunFrames(59);
    // 59 frames of 1/60 s fall short of 1 s and the 60th reaches it, so rounding in the sum must
    // not cost an extra frame.
    EXPECT_FALSE(t.IsCompleted());
    world.RunFrame();
    EXPECT_TRUE(t.IsCompleted());
}

TEST(Tasks, CancellationTokenEndsAWaitWithTheException) {
    Testing::TestWorld world;
    CancellationTokenSource source;
    bool cancelled = false;
    auto wait = [&](CancellationToken token) -> Task<> {
        try {
            co_await Delay(10.0, token);
        } catch (const OperationCanceledException&) {
            cancelled = true;
        }
    };
    Task<> t = wait(source.Token());
    world.RunFrame();
    source.Cancel();
    world.RunFrame();
    EXPECT_TRUE(cancelled);
    // The exception was caught inside the coroutine, so the task counts as successful and not as
    // cancelled.
    EXPECT_TRUE(t.IsCompletedSuccessfully());
    auto linked = CancellationTokenSource::CreateLinked({source.Token()});
    // A source linked to an already cancelled token starts out cancelled.
    EXPECT_TRUE(linked.IsCancellationRequested());
}

TEST(Tasks, MainThreadQueueRunsActionsFromOtherThreadsInOrder) {
    Testing::TestWorld world;
    std::vector<int> order;
    std::thread worker([&] {
        // order is touched only by the posted actions, which run on the main thread, so it needs
        // no lock. i is copied because the loop moves on.
        for (int i = 0; i < 100; ++i) MainThreadQueue::Post([&order, i] { order.push_back(i); });
    });
    worker.join();
    // The join guarantees that all 100 posts are made, yet none has run: queued actions wait for a
    // frame.
    EXPECT_TRUE(order.empty());
    world.RunFrame();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST(Tasks, ThreadPoolResultComesBackOnTheMainThread) {
    Testing::TestWorld world;
    ThreadPool::SetHeld(true);
    // Atomic because the pool thread writes it; resumedOnMain is written after the await, back on
    // the main thread.
    std::atomic<bool> ranOnWorker{false};
    bool resumedOnMain = false;
    auto body = [&]() -> Task<int> {
        int v = co_await RunOnThreadPool([&] {
            ranOnWorker = !IsMainThread();
            return 21;
        });
        resumedOnMain = IsMainThread();
        co_return v * 2;
    };
    Task<int> t = body();
    world.RunFrames(3);
    EXPECT_FALSE(t.IsCompleted());  // held: the job has not run
    ThreadPool::SetHeld(false);
    // Waits until the job has run; the frame after it lets the coroutine go on and return 21 * 2 =
    // 42.
    ThreadPool::WaitIdle();
    world.RunFrame();
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.GetResult(), 42);
    EXPECT_TRUE(ranOnWorker);
    EXPECT_TRUE(resumedOnMain);
}

TEST(Tasks, TaskCompletionSourceResumesEveryAwaiter) {
    Testing::TestWorld world;
    TaskCompletionSource<int> source;
    int sum = 0;
    auto wait = [&](Task<int> t) -> Task<> { sum += co_await t; };
    Task<> a = wait(source.GetTask());
    Task<> b = wait(source.GetTask());
    source.TrySetResult(5);
    // Both waiters were resumed inside TrySetResult, without a frame: 5 + 5 = 10. The result can
    // be set once, so the second attempt returns false.
    EXPECT_EQ(sum, 10);
    EXPECT_FALSE(source.TrySetResult(6));
}

TEST(Tasks, AnEngineResetCancelsATaskAwaitingAThreadPoolJob) {
    Testing::TestWorld world;
    // Held, so the job is still waiting and both tasks are suspended when the reset comes.
    ThreadPool::SetHeld(true);
    bool ranPastTheJob = false;
    auto inner = [&]() -> Task<int> {
        int v = co_await RunOnThreadPool([] { return 7; });
        ranPastTheJob = true;
        co_return v;
    };
    bool outerCancelled = false;
    Task<int> t = inner();
    Task<int> outer = AwaitOwned(t, &outerCancelled);
    world.RunFrame();
    ResetEngine();  // lets the pool finish; its result never reaches the main thread
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_TRUE(t.IsCanceled());
    EXPECT_FALSE(ranPastTheJob);
    ASSERT_TRUE(outer.IsCompleted());
    EXPECT_TRUE(outerCancelled);
    EXPECT_EQ(outer.GetResult(), -1);
}
