// Every engine callback may act on the objects around it; whatever it does, the frame stays sound
// and every object made is freed exactly once.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/skeleton_animation.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/picking/pointer_messages.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/routine.h"
#include "engine/runtime/task.h"
#include "engine/scene/scene_manager.h"
#include "engine/engine.h"
#include "engine/testing/test_world.h"
#include "engine/tween/tweens.h"

using namespace Engine;

namespace {

// The place the action is run from. Crossed with the eight actions this makes 56 tests.
enum class Where { OnDisable, OnDestroy, RoutineBody, TaskBody, PhysicsMessage, PointerMessage, TrackComplete };
enum class Action {
    DestroyOwn,
    DestroyOther,
    AddComponent,
    CreateChild,
    StartRoutine,
    StartTween,
    AwaitRoutine,
    ChangeScene
};

// These names become part of the generated test names, so they must stay unique and use only
// letters, digits or underscores.
const char* Name(Where w) {
    switch (w) {
        case Where::OnDisable: return "OnDisable";
        case Where::OnDestroy: return "OnDestroy";
        case Where::RoutineBody: return "RoutineBody";
        case Where::TaskBody: return "TaskBody";
        case Where::PhysicsMessage: return "PhysicsMessage";
        case Where::PointerMessage: return "PointerMessage";
        case Where::TrackComplete: return "TrackComplete";
    }
    return "";
}
const char* Name(Action a) {
    switch (a) {
        case Action::DestroyOwn: return "DestroyOwn";
        case Action::DestroyOther: return "DestroyOther";
        case Action::AddComponent: return "AddComponent";
        case Action::CreateChild: return "CreateChild";
        case Action::StartRoutine: return "StartRoutine";
        case Action::StartTween: return "StartTween";
        case Action::AwaitRoutine: return "AwaitRoutine";
        case Action::ChangeScene: return "ChangeScene";
    }
    return "";
}

// The constructor and destructor keep this in step, so a probe that leaks or is freed twice leaves
// it off zero at the end of a test.
int g_probes = 0;  // probes alive
struct Probe : Behaviour {
    Probe() { ++g_probes; }
    ~Probe() override { --g_probes; }
    void OnUpdate() override {}
};

// Hosts a routine that waits for ever (the one other coroutines await).
struct Waiter : Behaviour {
    // Never returns by itself; it ends only when its host is torn down.
    Routine Forever() {
        for (;;) co_await NextFrame();
    }
};

// A free function, so the waiting task belongs to no component. Its arguments are copied into the
// coroutine's own frame, and it can still count after the actor is gone.
Task<> AwaitFree(RoutineHandle routine, int* resumed) {
    co_await routine;
    ++*resumed;
}

// One component listens at every entry point, and each callback compares its own place with the
// chosen one. Only the chosen callback acts, so the others may run during the same teardown
// without counting.
struct Actor : Behaviour, CollisionListener, PointerListener {
    Where where = Where::OnDisable;
    Action action = Action::DestroyOwn;
    Ref<GameObject> other;
    RoutineHandle otherRoutine;
    // Both counters live in the test, so they can be read after the actor has been freed.
    int* fired = nullptr;
    int* resumed = nullptr;

    // The action runs last in the call: after destroying its own object `this` is gone.
    void Act() {
        // Counted before acting, since the action may free the actor and this pointer with it.
        ++*fired;
        switch (action) {
            case Action::DestroyOwn: DestroyImmediate(GetGameObject()); return;
            case Action::DestroyOther: DestroyImmediate(other.Get()); return;
            case Action::AddComponent: GetGameObject()->AddComponent<Probe>(); return;
            case Action::CreateChild: GameObject::Create("late child", GetTransform())->AddComponent<Probe>(); return;
            case Action::StartRoutine: StartRoutine(Forever()); return;
            case Action::StartTween: Tweens::Move(GetTransform(), Vector3(1, 2, 3), 0.5f); return;
            case Action::AwaitRoutine: AwaitFree(otherRoutine, resumed).Forget(); return;
            case Action::ChangeScene: SceneManager::KeepAcrossLoads(GetGameObject()); return;
        }
    }
    Routine Forever() {
        for (;;) co_await NextFrame();
    }
    Routine Body() {
        co_await NextFrame();
        // For this action the routine waits on the other one itself, instead of leaving that to a
        // separate task as Act does. This covers a waiter that is a routine hosted by the actor.
        if (action == Action::AwaitRoutine) {
            ++*fired;
            co_await otherRoutine;
            ++*resumed;
        } else {
            Act();
        }
        // After DestroyOwn the host no longer exists when control gets here, so the loop must not
        // read any of the actor's fields.
        for (;;) co_await NextFrame();
    }
    // The same steps as Body, run as a task. It finishes after one more frame instead of looping,
    // since the test lets go of it with Forget.
    Task<> TaskBody() {
        co_await NextFrame();
        if (action == Action::AwaitRoutine) {
            ++*fired;
            co_await otherRoutine;
            ++*resumed;
        } else {
            Act();
        }
        co_await NextFrame();
    }
    void OnDisable() override {
        if (where == Where::OnDisable) Act();
    }
    void OnDestroy() override {
        if (where == Where::OnDestroy) Act();
    }
    void OnTriggerBegin(Collider*) override {
        if (where == Where::PhysicsMessage) Act();
    }
    void OnPointerPressed() override {
        if (where == Where::PointerMessage) Act();
    }
};

class Reentrancy : public ::testing::TestWithParam<std::tuple<Where, Action>> {};

// Runs one action from one place, lets some frames pass, then destroys whatever is left of the
// actor's object. The action must have run once, and the world must be back to the object count it
// had before the batch.
TEST_P(Reentrancy, RunsCleanAndEveryObjectIsFreedOnce) {
    auto [where, action] = GetParam();
    Testing::TestWorld world;
    // The counter is global and shared by all the parameter sets, so a failed run before this one
    // must not carry over.
    g_probes = 0;
    // Around the batch: a camera looking at the origin and a solid box the trigger overlaps.
    GameObject* cameraObject = GameObject::Create("camera");
    cameraObject->GetTransform()->SetPosition({0, 0, -10});
    auto* cam = cameraObject->AddComponent<Camera>();
    cam->SetOrthographic(true);
    GameObject::Create("wall")->AddComponent<BoxCollider>();
    // Taken after the camera and the wall but before the batch, so those two are part of the
    // expected count and everything made later must go.
    const size_t around = detail::World::Get().ObjectCount();

    // The batch: the actor's object and a child that hosts a routine.
    GameObject* a = GameObject::Create("actor");
    // Being a child, it goes with the actor's object, and its routine with it. DestroyOther
    // removes just this child and leaves the actor standing.
    GameObject* b = GameObject::Create("child", a->GetTransform());
    auto* waiter = b->AddComponent<Waiter>();
    RoutineHandle otherRoutine = waiter->StartRoutine(waiter->Forever());
    // The trigger gives the physics message for overlapping the wall, and its collider is also
    // what the pointer hits. The kinematic body stays in place rather than falling or being pushed
    // out.
    if (where == Where::PhysicsMessage || where == Where::PointerMessage) {
        a->AddComponent<BoxCollider>()->SetTrigger(true);
        a->AddComponent<Rigidbody>()->SetKinematic(true);
    }
    int fired = 0, resumed = 0;
    auto* actor = a->AddComponent<Actor>();
    // The fields can be set after AddComponent because Actor overrides neither the create nor the
    // enable callback. They must be set before anything below can trigger Act.
    actor->where = where;
    actor->action = action;
    actor->other = Ref<GameObject>(b);
    actor->otherRoutine = otherRoutine;
    actor->fired = &fired;
    actor->resumed = &resumed;
    a->AddComponent<Probe>();  // after the actor, so a teardown still walks the list after its callbacks
    otherRoutine = {};  // only the actor keeps it

    // The action may free the object, so the cleanup asks this reference instead of the raw
    // pointer.
    Ref<GameObject> aRef(a);
    switch (where) {
        case Where::OnDisable: Destroy(actor); break;  // the component alone
        case Where::OnDestroy: Destroy(a); break;      // the whole tree
        case Where::RoutineBody: actor->StartRoutine(actor->Body()); break;  // nobody keeps the handle
        case Where::TaskBody: actor->TaskBody().Forget(); break;
        case Where::PhysicsMessage: break;
        // The press has to land on the actor's collider at the origin, where the camera looks; a
        // miss would leave the count at 0.
        case Where::PointerMessage: Input::Script().Press(Vector2(540, 1170)); break;
        case Where::TrackComplete: {
            // The clip lasts 0.02 s and does not loop, so it completes once and well within the
            // frames run below.
            auto clips = SkeletonData::Create("probe");
            clips->AddClip("once", 0.02f);
            a->AddComponent<SkeletonAnimation>(clips)->SetAnimation(0, "once", false)->Complete +=
                [actor](TrackEntry*) { actor->Act(); };
            break;
        }
    }
    world.RunFrames(4);
    // Zero would mean the callback never came. Two would mean the teardown came back to it, for
    // example when OnDisable destroys the object whose component is already being destroyed.
    EXPECT_EQ(fired, 1) << Name(where) << " / " << Name(action);
    for (GameObject* go : AllObjects()) EXPECT_TRUE(go->IsAlive()) << go->Name();
    // Several actions leave the object alive. Destroying it now must also take along whatever they
    // added: a probe, a late child, a routine or a tween.
    if (aRef) DestroyImmediate(aRef.Get());
    world.RunFrames(2);
    EXPECT_EQ(detail::World::Get().ObjectCount(), around);
    EXPECT_EQ(g_probes, 0);
    // Whether the waiter is resumed depends on what ended first, so 0 and 1 are both accepted, but
    // never a second resumption.
    if (action == Action::AwaitRoutine) {
        EXPECT_LE(resumed, 1);
    }
}

// This list and the next are kept by hand: a value added to either enum is not tested until it is
// added here too.
std::vector<Where> AllWhere() {
    return {Where::OnDisable,      Where::OnDestroy,      Where::RoutineBody,  Where::TaskBody,
            Where::PhysicsMessage, Where::PointerMessage, Where::TrackComplete};
}
std::vector<Action> AllActions() {
    return {Action::DestroyOwn,   Action::DestroyOther, Action::AddComponent, Action::CreateChild,
            Action::StartRoutine, Action::StartTween,   Action::AwaitRoutine, Action::ChangeScene};
}

INSTANTIATE_TEST_SUITE_P(Callbacks, Reentrancy,
                         ::testing::Combine(::testing::ValuesIn(AllWhere()), ::testing::ValuesIn(AllActions())),
                         [](const auto& info) {
                             // Gives names such as OnDisable_DestroyOwn, so a failing pair can be
                             // picked out and run alone.
                             return std::string(Name(std::get<0>(info.param))) + "_" +
                                    Name(std::get<1>(info.param));
                         });

// A whole scene torn down (unloaded, replaced by a single load, or by an engine reset) while one of
// its objects moves itself to another scene from its teardown: the move is refused, so no scene lists
// the freed object.
enum class SceneEnd { Unload, SingleLoad, Reset };
struct SceneLeaver : Behaviour {
    bool inDisable = true;
    bool keep = true;
    // The handle of the scene to move to, read only when keep is false.
    int other = 0;
    void Leave() {
        if (keep)
            SceneManager::KeepAcrossLoads(GetGameObject());
        else
            SceneManager::MoveGameObjectToScene(GetGameObject(), Scene(other));
    }
    void OnDisable() override {
        if (inDisable) Leave();
    }
    void OnDestroy() override {
        if (!inDisable) Leave();
    }
};

// Covers twelve combinations: three ways for the scene to end, two callbacks and two ways of
// leaving. Each runs in a world of its own.
TEST(Reentrancy, AnObjectLeavingItsSceneFromItsTeardownIsNotLeftListed) {
    for (SceneEnd end : {SceneEnd::Unload, SceneEnd::SingleLoad, SceneEnd::Reset})
        for (bool inDisable : {true, false})
            for (bool keep : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "end " << static_cast<int>(end) << " disable "
                                                  << inDisable << " keep " << keep);
                Testing::TestWorld world;
                // The builder reads the loop's variables by reference. That holds because the load
                // runs in the frame below, within the same round of the loop.
                SceneManager::AddToBuild("Doomed", "Assets/Scenes/Doomed.scene", [&](Scene) {
                    auto* leaver = GameObject::Create("leaver")->AddComponent<SceneLeaver>();
                    leaver->inDisable = inDisable;
                    leaver->keep = keep;
                    leaver->other = SceneManager::CreateScene("Refuge").Handle();
                    GameObject::Create("leaver child", leaver->GetTransform());
                });
                SceneManager::AddToBuild("Next", "Assets/Scenes/Next.scene", [](Scene) {});
                SceneManager::LoadSceneAsync("Doomed", LoadSceneMode::Additive);
                world.RunFrame();
                // Without this the check after the teardown would also pass for an object that was
                // never made.
                ASSERT_NE(FindObject("leaver"), nullptr);
                switch (end) {
                    case SceneEnd::Unload: SceneManager::UnloadSceneAsync("Doomed"); break;
                    // Called without a mode, the load replaces the open scenes, which is what
                    // takes Doomed down.
                    case SceneEnd::SingleLoad: SceneManager::LoadSceneAsync("Next"); break;
                    case SceneEnd::Reset: ResetEngine(); break;
                }
                world.RunFrame();
                EXPECT_EQ(FindObject("leaver"), nullptr);
                // A scene that still listed the freed leaver would show up here as an entry that
                // is not alive.
                for (GameObject* go : AllObjects()) EXPECT_TRUE(go->IsAlive()) << go->Name();
            }
}

}  // namespace
