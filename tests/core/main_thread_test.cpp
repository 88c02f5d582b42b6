/*
 * Tests the hand-over of work from other threads to the main thread, and the AtomicEvent type
 * under concurrent use. Run queues an action, and a TestWorld frame drains the queue on the main
 * thread before the update event is raised. The thread that calls BeforeSceneLoad becomes the main
 * thread, so the fixture calls it first, while the startup and instance tests work without the
 * fixture. A shared journal records the order in which things ran.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/main_thread/main_thread_helper.h"
#include "engine/platform/application.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/routine.h"
#include "engine/engine.h"
#include "engine/runtime/startup.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"

namespace {

using Vorlane::AtomicEvent;
using Vorlane::MainThreadHelper;

// What ran, in order, from any thread.
class Journal {
public:
    void Add(std::string entry) {
        std::lock_guard lock(_mutex);
        _entries.push_back(std::move(entry));
    }
    // Returns a copy taken under the lock, so a test can compare it without holding the mutex.
    std::vector<std::string> Entries() const {
        std::lock_guard lock(_mutex);
        return _entries;
    }
    void Clear() {
        std::lock_guard lock(_mutex);
        _entries.clear();
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _entries;
};

class MainThreadHelperTest : public ::testing::Test {
protected:
    Engine::Testing::TestWorld world;
    Journal journal;
    // Makes the test's own thread the main thread and subscribes the update entry, which closes a
    // frame's journal and so shows that the actions ran before the event.
    void SetUp() override {
        MainThreadHelper::BeforeSceneLoad();
        MainThreadHelper::ApplicationUpdate += [this] { journal.Add("update"); };
    }
};

TEST_F(MainThreadHelperTest, ActionsFromAWorkerRunInQueueOrderThenTheUpdateEvent) {
    std::thread worker([this] {
        for (const char* name : {"a", "b", "c"}) MainThreadHelper::Run([this, name] { journal.Add(name); });
    });
    // After the join all three actions are known to be queued, so an empty journal means they wait
    // for a frame and not that the worker was slow.
    worker.join();
    EXPECT_TRUE(journal.Entries().empty()) << "nothing runs outside the frame";
    world.RunFrame();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"a", "b", "c", "update"}));
}

// Four workers queue 200 numbers each, and seen[t] must end as 0 to 199 in order. The order
// between threads is left open, since it depends on how the workers interleave.
TEST_F(MainThreadHelperTest, ActionsFromSeveralThreadsAllRunOnTheMainThreadInEachThreadsOrder) {
    constexpr int Threads = 4, PerThread = 200;
    std::mutex mutex;
    std::vector<std::vector<int>> seen(Threads);
    std::atomic<int> offMainThread{0};
    const auto mainId = std::this_thread::get_id();
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                MainThreadHelper::Run([&, t, i] {
                    if (std::this_thread::get_id() != mainId) ++offMainThread;
                    // The lock keeps seen well defined even if an action ran on a worker, so that
                    // fault would show in offMainThread and not as a data race.
                    std::lock_guard lock(mutex);
                    seen[t].push_back(i);
                });
            }
        });
    }
    // Frames run while the workers are still queueing.
    for (int f = 0; f < 5; ++f) world.RunFrame();
    for (auto& w : workers) w.join();
    world.RunFrames(2);
    EXPECT_EQ(offMainThread.load(), 0);
    for (int t = 0; t < Threads; ++t) {
        std::vector<int> expected(PerThread);
        for (int i = 0; i < PerThread; ++i) expected[i] = i;
        EXPECT_EQ(seen[t], expected) << "thread " << t;
    }
}

// An action queued from the main thread goes to the back of the queue being drained: "second"
// comes after "third", which was already waiting, and before the update event.
TEST_F(MainThreadHelperTest, AnActionQueuedByTheMainThreadDuringTheRunRunsInTheSameFrame) {
    MainThreadHelper::Run([this] {
        journal.Add("first");
        MainThreadHelper::Run([this] { journal.Add("second"); });
    });
    MainThreadHelper::Run([this] { journal.Add("third"); });
    world.RunFrame();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"first", "third", "second", "update"}));
}

// Unlike an action queued by the main thread, a worker's action is held back a frame, so busy
// workers cannot keep one drain going without end. The join inside the action also means Run must
// not wait for a lock that is held while actions execute, or both threads would hang.
TEST_F(MainThreadHelperTest, AnActionQueuedByAnotherThreadDuringTheRunWaitsForTheNextFrame) {
    MainThreadHelper::Run([this] {
        journal.Add("first");
        std::thread worker([this] { MainThreadHelper::Run([this] { journal.Add("from worker"); }); });
        worker.join();  // queued for certain before this frame's run goes on
        journal.Add("after worker");
    });
    world.RunFrame();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"first", "after worker", "update"}));
    journal.Clear();
    world.RunFrame();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"from worker", "update"}));
}

// Neither the throwing action nor the null one stops those behind it. The failed one leaves the
// queue, so three more frames bring no second failure.
TEST_F(MainThreadHelperTest, AFailingActionIsLoggedOnceAndTheRestOfTheQueueRuns) {
    int failures = 0;
    MainThreadHelper::Run([this] { journal.Add("before"); });
    MainThreadHelper::Run([&failures] {
        ++failures;
        throw std::runtime_error("broken action");
    });
    MainThreadHelper::Run(nullptr);
    MainThreadHelper::Run([this] { journal.Add("after"); });
    world.RunFrame();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"before", "after", "update"}));
    EXPECT_EQ(world.Log().Count("broken action"), 1u);
    journal.Clear();
    world.RunFrames(3);
    EXPECT_EQ(failures, 1) << "a failed action is never run again";
    EXPECT_EQ(MainThreadHelper::PendingActions(), 0u);
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"update", "update", "update"}));
}

TEST_F(MainThreadHelperTest, TheMainThreadIsKnownOnlyAfterTheStartupHook) {
    EXPECT_TRUE(MainThreadHelper::IsMainThread());
    // Starts as true, so a false result must have been written by the worker.
    bool onWorker = true;
    std::thread([&] { onWorker = MainThreadHelper::IsMainThread(); }).join();
    EXPECT_FALSE(onWorker);
    EXPECT_EQ(MainThreadHelper::GetPersistentDataPath(), world.DataPath());
    EXPECT_EQ(MainThreadHelper::GetVersion(), Engine::Application::Version());
    EXPECT_EQ(MainThreadHelper::ProductName(), Engine::Application::ProductName());
}

// Works without the fixture, whose SetUp would already have run the hook. Until then even the
// test's own thread gets false.
TEST(MainThreadHelperStartTest, NoThreadIsTheMainThreadBeforeTheHook) {
    Engine::Testing::TestWorld world;
    EXPECT_FALSE(MainThreadHelper::IsMainThread());
    bool onWorker = true;
    std::thread([&] { onWorker = MainThreadHelper::IsMainThread(); }).join();
    EXPECT_FALSE(onWorker);
}

TEST(MainThreadHelperStartTest, TheStartupHookMakesOnePersistentDispatcher) {
    Engine::Testing::TestWorld world;
    Vorlane::MainThreadHelper::RegisterStartupHooks();
    Engine::SceneManager::AddToBuild("First", "Scenes/First.scene", [](Engine::Scene) {});
    Engine::SceneManager::AddToBuild("Second", "Scenes/Second.scene", [](Engine::Scene) {});
    Engine::Boot();
    MainThreadHelper* helper = MainThreadHelper::Instance();
    ASSERT_NE(helper, nullptr);
    // A Ref turns false once its object is destroyed, which a raw pointer could not show after the
    // scene load.
    Engine::Ref<MainThreadHelper> kept(helper);
    EXPECT_EQ(helper->GetGameObject()->Name(), "MainThreadHelper");
    EXPECT_TRUE(MainThreadHelper::IsMainThread());
    auto load = Engine::SceneManager::LoadAsync("Second", Engine::LoadSceneMode::Single);
    ASSERT_TRUE(world.RunUntil([&] { return load.IsCompleted(); }, 5));
    EXPECT_TRUE(kept) << "the dispatcher survives scene loads";
    EXPECT_EQ(MainThreadHelper::Instance(), helper);
}

// With two candidates neither is preferred: Instance removes both, logs once and makes a third. A
// frame runs before the Refs are checked, so the removal need not be immediate.
TEST(MainThreadHelperInstanceTest, TwoPlacedDispatchersAreBothDestroyedAndAFreshOneIsMade) {
    Engine::Testing::TestWorld world;
    Engine::Ref<MainThreadHelper> a(Engine::GameObject::Create("A")->AddComponent<MainThreadHelper>());
    Engine::Ref<MainThreadHelper> b(Engine::GameObject::Create("B")->AddComponent<MainThreadHelper>());
    MainThreadHelper* fresh = MainThreadHelper::Instance();
    EXPECT_EQ(
        world.Log().Count("You have more than one MainThreadHelper in the scene. Sry, i'll kill them...'"),
        1u);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, a.Get());
    EXPECT_NE(fresh, b.Get());
    world.RunFrame();
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(MainThreadHelper::Instance(), fresh);
    EXPECT_EQ(fresh->GetGameObject()->Name(), "MainThreadHelper");
}

// A single placed dispatcher is kept and its object renamed from "Placed". The later one gives way
// within a frame.
TEST(MainThreadHelperInstanceTest, OnePlacedDispatcherIsAdoptedAndALaterOneRemovesItself) {
    Engine::Testing::TestWorld world;
    auto* placed = Engine::GameObject::Create("Placed")->AddComponent<MainThreadHelper>();
    EXPECT_EQ(MainThreadHelper::Instance(), placed);
    EXPECT_EQ(placed->GetGameObject()->Name(), "MainThreadHelper");
    Engine::Ref<MainThreadHelper> late(Engine::GameObject::Create("Late")->AddComponent<MainThreadHelper>());
    world.RunFrame();
    EXPECT_FALSE(late);
    EXPECT_EQ(MainThreadHelper::Instance(), placed);
}

// Destroying the dispatcher raises the quit event and drops the action still queued. From then on
// Run ignores actions from either thread, a routine gets an invalid handle and the update event
// falls silent too, which is why the journal stays empty.
TEST_F(MainThreadHelperTest, AfterTheDispatcherIsDestroyedThereIsNoneAndRunDoesNothing) {
    int quits = 0;
    MainThreadHelper::ApplicationQuit += [&quits] { ++quits; };
    MainThreadHelper::Run([this] { journal.Add("never"); });
    Engine::DestroyImmediate(MainThreadHelper::Instance()->GetGameObject());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(MainThreadHelper::Instance(), nullptr);
    MainThreadHelper::Run([this] { journal.Add("dropped"); });
    std::thread([this] { MainThreadHelper::Run([this] { journal.Add("dropped too"); }); }).join();
    world.RunFrames(2);
    EXPECT_TRUE(journal.Entries().empty());
    EXPECT_EQ(MainThreadHelper::Instance(), nullptr) << "no dispatcher is ever made again";
    EXPECT_FALSE(
        MainThreadHelper::StartCoroutineFromMainThread([]() -> Engine::Routine { co_return; }()).IsValid());
}

TEST_F(MainThreadHelperTest, QuittingRaisesTheQuitEventOnce) {
    int quits = 0;
    MainThreadHelper::ApplicationQuit += [&quits] { ++quits; };
    world.RunFrame();  // the dispatcher has started
    Engine::Application::NotifyQuit();
    EXPECT_EQ(quits, 1);
    // Destroying the dispatcher raises the event when no quit came before, so a count still at 1
    // shows that the helper remembers having raised it.
    Engine::DestroyImmediate(MainThreadHelper::Instance()->GetGameObject());
    EXPECT_EQ(quits, 1) << "the teardown that follows the quit does not raise it again";
    EXPECT_EQ(MainThreadHelper::Instance(), nullptr);
}

TEST_F(MainThreadHelperTest, FocusAndPauseNoticesAreForwarded) {
    std::vector<std::string> notices;
    MainThreadHelper::ApplicationFocusChanged +=
        [&](bool focus) { notices.push_back(focus ? "focus" : "blur"); };
    MainThreadHelper::ApplicationPauseStatusChanged +=
        [&](bool paused) { notices.push_back(paused ? "pause" : "resume"); };
    world.RunFrame();  // the dispatcher has started
    Engine::Application::NotifyFocus(false);
    Engine::Application::NotifyPause(true);
    Engine::Application::NotifyPause(false);
    Engine::Application::NotifyFocus(true);
    // The notices mix both events, so the list shows that order is kept across the two and the
    // flags arrive unchanged.
    EXPECT_EQ(notices, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
}

TEST_F(MainThreadHelperTest, TheGuiEventIsRaisedOncePerFrame) {
    int passes = 0;
    MainThreadHelper::ApplicationOnGui += [&passes] { ++passes; };
    world.RunFrames(3);
    EXPECT_EQ(passes, 3);
}

TEST_F(MainThreadHelperTest, RoutinesRunOnTheDispatcherAndStopByHandle) {
    int ticks = 0;
    // The count is a parameter and not a capture: a coroutine keeps its parameters in its own
    // frame, while captures stay in the lambda object, which would have to outlive it.
    auto counter = [](int& count) -> Engine::Routine {
        for (;;) {
            ++count;
            co_await Engine::NextFrame();
        }
    };
    Engine::RoutineHandle handle = MainThreadHelper::StartCoroutineFromMainThread(counter(ticks));
    ASSERT_TRUE(handle.IsRunning());
    EXPECT_EQ(ticks, 1) << "a routine starts at once";
    world.RunFrames(3);
    // One tick at the start plus three frames gives 4, and stopping the handle freezes it there
    // although the loop has no end of its own.
    EXPECT_EQ(ticks, 4);
    MainThreadHelper::StopCoroutineFromMainThread(handle);
    world.RunFrames(3);
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(handle.IsStopped());
}

TEST(AtomicEventTest, SubscriptionsFromManyThreadsAreAllKept) {
    AtomicEvent<int> event;
    constexpr int Threads = 6, PerThread = 80;
    std::atomic<long> sum{0};
    std::vector<std::thread> threads;
    // There is one token list per thread, sized before the threads start, so a thread appends to
    // its own list without a lock.
    std::vector<std::vector<Engine::EventToken>> tokens(Threads);
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i)
                tokens[t].push_back(event.Subscribe([&sum](int v) { sum += v; }));
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(event.Count(), static_cast<size_t>(Threads * PerThread));
    event.Invoke(2);
    // 6 threads with 80 handlers make 480, and each adds 2, so a lost or doubled subscription
    // would move the sum off 960.
    EXPECT_EQ(sum.load(), 2L * Threads * PerThread);

    // Half the threads unsubscribe everything while the others subscribe again.
    threads.clear();
    // Three threads remove 240 handlers while the other three add 240, so the total is again 480.
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            if (t % 2 == 0)
                for (auto token : tokens[t]) EXPECT_TRUE(event.Unsubscribe(token));
            else
                for (int i = 0; i < PerThread; ++i) event += [](int) {};
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(event.Count(), static_cast<size_t>(Threads * PerThread));
    // Thread 0 has already used this token, and a second removal reports false.
    EXPECT_FALSE(event.Unsubscribe(tokens[0].front()));
}

}  // namespace
