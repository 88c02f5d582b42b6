// Teardowns that their own callbacks reach into.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/routine.h"
#include "engine/runtime/task.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {

// Destroys its own object from the callback named, and counts its destroyed callbacks.
struct SelfDestroyer : Behaviour {
    bool fromDisable = false;
    bool immediate = false;
    // Points into the test, so the count survives the component it counts for.
    int* destroyed = nullptr;
    std::vector<int> payload = std::vector<int>(8, 0);  // ASan sees a read after the free
    // Writes to the component's own memory first, so a callback arriving after the free touches a
    // freed block. Then it destroys the object the component sits on, at once or queued.
    void DestroyOwnObject() {
        payload[0] = 1;
        if (immediate)
            DestroyImmediate(GetGameObject());
        else
            Destroy(GetGameObject());
    }
    void OnDisable() override {
        if (fromDisable) DestroyOwnObject();
    }
    void OnDestroy() override {
        // Counted before the object goes, because the line after it may start a teardown that
        // leads back to this component.
        ++*destroyed;
        if (!fromDisable) DestroyOwnObject();
    }
};

}  // namespace

TEST(Teardown, AComponentWhoseCallbacksDestroyItsObjectIsDestroyedOnce) {
    struct Case {
        bool fromDisable;
        bool destroyImmediate;  // how the component itself goes
        bool objectImmediate;   // how its callback destroys the object
    };
    // All four mixes of callback and component destruction are run with the object going at once.
    // The two rows with a deferred object pair OnDisable with an immediate component and OnDestroy
    // with a deferred one.
    for (Case c : {Case{true, true, true}, Case{false, true, true}, Case{true, false, true},
                   Case{false, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(std::string(c.fromDisable ? "OnDisable" : "OnDestroy") +
                     (c.destroyImmediate ? ", DestroyImmediate" : ", Destroy") +
                     (c.objectImmediate ? ", object at once" : ", object deferred"));
        Testing::TestWorld world;
        // Taken before the object and its child are made, so both must be gone for the count to
        // match.
        const size_t before = detail::World::Get().ObjectCount();
        int destroyed = 0;
        GameObject* go = GameObject::Create("self");
        GameObject::Create("child", go->GetTransform());
        auto* s = go->AddComponent<SelfDestroyer>();
        s->fromDisable = c.fromDisable;
        s->immediate = c.objectImmediate;
        s->destroyed = &destroyed;
        if (c.destroyImmediate)
            DestroyImmediate(s);
        else
            Destroy(s);
        // Leaves room for the longest path: a queued component whose callback in turn queues its
        // object.
        world.RunFrames(2);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(detail::World::Get().ObjectCount(), before);
    }
}

namespace {
struct Looper : Behaviour {
    Routine Forever() {
        for (;;) co_await NextFrame();
    }
    Routine AwaitThen(RoutineHandle other, int* resumed) {
        co_await other;
        ++*resumed;
    }
    Task<> AwaitTask(RoutineHandle other, int* resumed) {
        co_await other;
        ++*resumed;
    }
};
}  // namespace

// Destroying the parent ends the awaited routine while the coroutine waiting on it is about to go
// in the same batch. Its end must not wake the waiter, whose host is already dead.
TEST(Teardown, AwaitersOfARoutineOfTheSameBatchAreNotResumedFromFreedMemory) {
    // The awaited routine is on the parent, so it ends first in the batch; the awaiter is on the child.
    for (bool awaiterIsTask : {false, true}) {
        SCOPED_TRACE(awaiterIsTask ? "task" : "routine");
        Testing::TestWorld world;
        GameObject* parent = GameObject::Create("parent");
        GameObject* child = GameObject::Create("child", parent->GetTransform());
        auto* awaited = parent->AddComponent<Looper>();
        auto* awaiting = child->AddComponent<Looper>();
        RoutineHandle other = awaited->StartRoutine(awaited->Forever());
        int resumed = 0;
        // Held outside the batch so that its final state can be read after the awaiter is gone.
        Task<> task;
        if (awaiterIsTask)
            task = awaiting->AwaitTask(other, &resumed);
        else
            awaiting->StartRoutine(awaiting->AwaitThen(other, &resumed));
        // Runs a frame with both coroutines in place, so the awaiter is already waiting when the
        // teardown starts.
        world.RunFrame();
        DestroyImmediate(parent);
        // If the teardown had queued a resumption for later, it would run in these frames and
        // raise the count.
        world.RunFrames(2);
        EXPECT_EQ(resumed, 0);  // the awaiter went with the batch
        // The awaited routine never returned by itself; being torn down with its host also counts
        // as done.
        EXPECT_TRUE(other.IsDone());
        if (awaiterIsTask) {
            EXPECT_TRUE(task.IsCanceled());
        }
    }
}

// The coroutine destroys its own host while it is running, so its frame cannot be freed until it
// gives up control. It gets one more statement, then ends at the next co_await.
TEST(Teardown, ARoutineOutlivesTheHostItDestroyedUntilItsNextSuspension) {
    struct Host : Behaviour {
        // The pointer is copied into the coroutine's frame and leads to an int of the test, so
        // using it does not touch the freed host.
        Routine DestroyHost(int* after) {
            co_await NextFrame();
            DestroyImmediate(GetGameObject());
            ++*after;  // the frame must still be there
            co_await NextFrame();
            ++*after;  // never: the routine ends at the suspension above
        }
    };
    Testing::TestWorld world;
    int after = 0;
    auto* host = GameObject::Create("host")->AddComponent<Host>();
    host->StartRoutine(host->DestroyHost(&after));  // nobody keeps the handle
    world.RunFrames(3);
    EXPECT_EQ(after, 1);
}

TEST(Teardown, ADeferredDestroyIsNotLostToAnEarlierObjectAtTheSameAddress) {
    Testing::TestWorld world;
    GameObject* first = GameObject::Create("first");
    // Kept as a number because the pointer itself may not be compared once its object is freed.
    const auto firstAddress = reinterpret_cast<std::uintptr_t>(first);
    // Queued first and then destroyed at once, so the queue has held an entry for an object that
    // is already gone. A later object at that address must not be mistaken for it.
    Destroy(first);
    DestroyImmediate(first);
    // The allocator hands the freed block out again (not under the sanitizers, which quarantine it).
    std::vector<GameObject*> made;
    GameObject* second = nullptr;
    // Objects that land elsewhere stay alive, so their blocks remain taken and later tries get
    // other ones. After 64 tries without a match the test is skipped, since nothing was shown
    // either way.
    for (int i = 0; i < 64 && !second; ++i) {
        GameObject* go = GameObject::Create("second");
        if (reinterpret_cast<std::uintptr_t>(go) == firstAddress)
            second = go;
        else
            made.push_back(go);
    }
    if (!second) GTEST_SKIP() << "the allocator did not reuse the address";
    Ref<GameObject> ref(second);
    Destroy(second);
    world.RunFrame();
    EXPECT_FALSE(ref);
}

// The second Destroy finds the object already queued. It is still alive then, so both calls are
// made on a valid pointer.
TEST(Teardown, QueueingOneObjectTwiceDestroysItOnce) {
    Testing::TestWorld world;
    int destroyed = 0;
    struct Counter : Behaviour {
        int* count = nullptr;
        void OnDestroy() override { ++*count; }
    };
    GameObject* go = GameObject::Create("twice");
    go->AddComponent<Counter>()->count = &destroyed;
    Destroy(go);
    Destroy(go);
    world.RunFrame();
    EXPECT_EQ(destroyed, 1);
}

TEST(Teardown, DestroysQueuedFromDestroyedCallbacksGoTheSameFrameInOrder) {
    // Each destroyed callback may queue more (deferred, at once, or into a dying tree); the lists
    // the deferred destruction reuses from frame to frame must neither lose nor reorder any of them.
    struct Chain : Behaviour {
        std::vector<std::string>* trace = nullptr;
        // Destroyed from the callback through the queue, while the other pointer goes at once.
        // Both are plain pointers, so the objects they name must not have been freed before the
        // callback runs.
        GameObject* next = nullptr;
        GameObject* now = nullptr;
        void OnDestroy() override {
            trace->push_back(GetGameObject()->Name());
            if (next) Destroy(next);
            if (now) DestroyImmediate(now);
        }
    };
    Testing::TestWorld world;
    const size_t before = detail::World::Get().ObjectCount();
    std::vector<std::string> trace;
    auto make = [&](const std::string& name, Transform* parent = nullptr) {
        auto* c = GameObject::Create(name, parent)->AddComponent<Chain>();
        c->trace = &trace;
        return c;
    };
    // Three rounds build the same objects again, so anything left in the lists by one frame would
    // upset the order or the count in the next.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        trace.clear();
        Chain* a = make("a");
        Chain* b = make("b");
        Chain* c = make("c");
        Chain* d = make("d");
        Chain* e = make("e");
        Chain* child = make("child", d->GetTransform());
        a->next = c->GetGameObject();      // queued while the first round runs
        c->next = e->GetGameObject();      // and again from the second round
        b->now = d->GetGameObject();       // a teardown inside a teardown
        child->next = c->GetGameObject();  // queued twice: goes once
        // The first round logs a, which queues c, then b, which takes down d and its child at
        // once. The child asks for c again, which changes nothing. The second round logs c and
        // queues e, and the third logs e, giving a, b, d, child, c, e.
        Destroy(a->GetGameObject());
        Destroy(b->GetGameObject());
        world.RunFrame();
        EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "d", "child", "c", "e"}));
        EXPECT_EQ(detail::World::Get().ObjectCount(), before);
    }
}

TEST(Teardown, NothingMovesIntoOrOutOfADyingTree) {
    struct Mover : Behaviour {
        GameObject* child = nullptr;  // of the batch: dead but not yet freed here
        Ref<GameObject> outsider;
        void OnDestroy() override {
            // Letting the child out would leave a scene or a new parent holding an object that is
            // about to be freed.
            child->GetTransform()->SetParent(nullptr);  // refused: the child is of the batch
            // Letting the outsider in would hang a living object under a parent that is about to
            // be freed.
            outsider->GetTransform()->SetParent(GetTransform());  // refused too
        }
    };
    Testing::TestWorld world;
    GameObject* outsider = GameObject::Create("outsider");
    // Counts the outsider but not the tree, so the teardown must remove exactly the parent and the
    // child.
    const size_t before = detail::World::Get().ObjectCount();
    GameObject* go = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", go->GetTransform());
    auto* m = go->AddComponent<Mover>();
    m->child = child;
    m->outsider = Ref<GameObject>(outsider);
    DestroyImmediate(go);
    EXPECT_EQ(detail::World::Get().ObjectCount(), before);
    EXPECT_TRUE(outsider->IsAlive());
    EXPECT_EQ(outsider->GetTransform()->Parent(), nullptr);
    // The outsider is the one root left. A second would be the child, listed as a root by the
    // refused move.
    EXPECT_EQ(SceneManager::GetActiveScene().RootCount(), 1);
}

TEST(Teardown, AThrowingSceneHandlerNeitherStallsItsLoadNorDropsTheOthers) {
    Testing::TestWorld world;
    SceneManager::AddToBuild("One", "Scenes/One", [](Scene) { GameObject::Create("one"); });
    SceneManager::AddToBuild("Two", "Scenes/Two", [](Scene) { GameObject::Create("two"); });
    std::vector<std::string> heard;
    // Subscribed first so that it throws before the second handler has been called. The exception
    // must stop neither that handler nor the load that raised the event.
    SceneManager::SceneLoaded.Subscribe([](Scene, LoadSceneMode) { throw std::runtime_error("bad handler"); });
    SceneManager::SceneLoaded.Subscribe([&](Scene s, LoadSceneMode) { heard.push_back(s.Name()); });
    // Both loads are waiting when the frame starts, so a failure while finishing the first could
    // also hold up the second.
    Task<Scene> one = SceneManager::LoadAsync("One", LoadSceneMode::Additive);
    Task<Scene> two = SceneManager::LoadAsync("Two", LoadSceneMode::Additive);
    world.RunFrame();
    ASSERT_TRUE(one.IsCompletedSuccessfully());
    ASSERT_TRUE(two.IsCompletedSuccessfully());
    EXPECT_EQ(one.GetResult().Name(), "One");
    EXPECT_EQ(two.GetResult().Name(), "Two");
    // The second handler hears both scenes, in the order the loads were asked for.
    EXPECT_EQ(heard, (std::vector<std::string>{"One", "Two"}));
    // The exception is logged instead of passed on, once for each of the two loads.
    EXPECT_EQ(world.Log().Count("bad handler"), 2u);
}
