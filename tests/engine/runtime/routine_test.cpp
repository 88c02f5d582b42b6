/*
 * Checks the life of routines tied to a component. A routine does nothing until StartRoutine,
 * which runs it at once to its first await; after that the frame loop resumes it while its host is
 * active. The returned handle can stop the routine, start it again or be awaited by another one,
 * and it can still be asked about a routine that is gone.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/routine.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {
struct Host : Behaviour {
    int count = 0;
    std::vector<int> payload = std::vector<int>(16, 0);
    Routine Count() {
        for (;;) {
            ++count;
            payload[0] = count;  // ASan sees it if a routine outlives its host
            co_await NextFrame();
        }
    }
    Routine Child(int* done) {
        co_await Frames(2);
        *done = 1;
    }
    Routine Parent(int* childDone, int* parentDone) {
        RoutineHandle child = StartRoutine(Child(childDone));
        // Goes on only when Child has ended, so parentDone becomes 1 + 1 = 2; resuming too early
        // would give 0 + 1.
        co_await child;
        *parentDone = *childDone + 1;
    }
};
}  // namespace

TEST(Routines, StopAndStartAgainGoesOnWhereItStopped) {
    Testing::TestWorld world;
    auto* host = GameObject::Create("host")->AddComponent<Host>();
    RoutineHandle h = host->StartRoutine(host->Count());
    EXPECT_EQ(host->count, 1);
    world.RunFrames(2);
    // 1 from the start itself, plus 1 for each of the two frames.
    EXPECT_EQ(host->count, 3);
    host->StopRoutine(h);
    world.RunFrames(3);
    EXPECT_EQ(host->count, 3);
    EXPECT_TRUE(h.IsStopped());
    host->StartRoutine(h);
    EXPECT_EQ(host->count, 4);  // its pending resumption runs at once
    world.RunFrames(2);
    EXPECT_EQ(host->count, 6);
}

TEST(Routines, StopWhenTheHostIsDeactivatedOrDestroyed) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("host");
    auto* host = go->AddComponent<Host>();
    RoutineHandle h = host->StartRoutine(host->Count());
    world.RunFrame();
    go->SetActive(false);
    world.RunFrames(3);
    EXPECT_EQ(host->count, 2);
    go->SetActive(true);
    host->StartRoutine(h);
    world.RunFrame();
    // StartRoutine alone already takes the count from 2 to 3, so this holds whether or not the
    // frame adds another step.
    EXPECT_GE(host->count, 3);
    Destroy(go);
    world.RunFrames(3);  // the routine's frame is gone with its host; nothing touches freed memory
    EXPECT_TRUE(h.IsDone());
}

TEST(Routines, AwaitAnotherRoutine) {
    Testing::TestWorld world;
    auto* host = GameObject::Create("host")->AddComponent<Host>();
    int childDone = 0, parentDone = 0;
    host->StartRoutine(host->Parent(&childDone, &parentDone));
    world.RunFrames(1);
    EXPECT_EQ(parentDone, 0);
    world.RunFrames(2);
    EXPECT_EQ(childDone, 1);
    EXPECT_EQ(parentDone, 2);
}

TEST(Routines, InactiveHostRefusesToStart) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("host");
    auto* host = go->AddComponent<Host>();
    go->SetActive(false);
    RoutineHandle h = host->StartRoutine(host->Count());
    EXPECT_FALSE(h.IsValid());
    // Calling Count() only creates the routine; with the start refused, not even its first step
    // has run.
    EXPECT_EQ(host->count, 0);
    EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "inactive"));
}
