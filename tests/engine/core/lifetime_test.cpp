/*
 * Checks when component callbacks run, when a Ref starts to read empty, and how a Transform turns
 * local poses into world poses and back. The lifetime tests mostly hang a Recorder on an object,
 * which writes its callbacks as "tag:callback" lines into a log the test owns, then step a
 * TestWorld frame by frame and compare the log or the Ref. Such a log must outlive the recorders
 * that write to it. The Transform tests compare against hand-worked numbers or against the local
 * poses multiplied up the parent chain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/runtime/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {

struct Recorder : Behaviour {
    // Borrowed from the test and may be null; the recorder then only counts.
    std::vector<std::string>* log = nullptr;
    std::string tag;
    std::vector<Ref<GameObject>> watched;  // what must already read as gone in OnDestroy
    int goneSeen = 0;
    int updates = 0;
    int fixedSteps = 0;

    explicit Recorder(std::vector<std::string>* l = nullptr, std::string t = {})
        : log(l), tag(std::move(t)) {}
    void Note(const std::string& what) {
        if (log) log->push_back(tag + ":" + what);
    }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    // Both counters must still be zero here, so an update or a physics step that came before the
    // first run fails the test from inside the callback.
    void OnStart() override {
        Note("start");
        EXPECT_EQ(updates, 0);
        EXPECT_EQ(fixedSteps, 0);
    }
    void OnFixedStep() override { ++fixedSteps; }
    void OnUpdate() override { ++updates; }
    void OnDisable() override { Note("disable"); }
    // Logs first, then counts the watched references that read empty. The recorder's own object
    // may be among them and counts as well.
    void OnDestroy() override {
        Note("destroy");
        for (auto& w : watched)
            if (!w) ++goneSeen;
    }
};

}  // namespace

// Destroy only queues the object, so both references hold until the frame runs. The component's
// reference then empties too, although only its object was named.
TEST(Lifetime, RefReadsEmptyOnlyAfterTheDestroyTakesEffect) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("target");
    auto* rec = go->AddComponent<Recorder>();
    Ref<GameObject> ref(go);
    Ref<Recorder> compRef(rec);
    Destroy(go);
    EXPECT_TRUE(ref);  // still alive until the end of the frame
    EXPECT_TRUE(compRef);
    world.RunFrame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST(Lifetime, TeardownMarksTheBatchDeadThenCallsParentsBeforeChildren) {
    std::vector<std::string> log, log2;
    Testing::TestWorld world;
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent->GetTransform());
    auto* grandchild = GameObject::Create("grandchild", child->GetTransform());
    auto* p = parent->AddComponent<Recorder>(&log, "parent");
    auto* c = child->AddComponent<Recorder>(&log, "child");
    auto* g = grandchild->AddComponent<Recorder>(&log, "grandchild");
    // Each watches the others: all must be gone before the first callback.
    for (auto* r : {p, c, g})
        r->watched = {Ref<GameObject>(parent), Ref<GameObject>(child), Ref<GameObject>(grandchild)};
    // Adding the recorders has already logged their create and enable lines; clearing leaves just
    // the teardown in the log.
    log.clear();
    // The immediate form runs all the callbacks before it returns, so the log can be compared
    // without a frame. Each object gets its disable and its destroy together before the next one
    // down the tree gets either.
    DestroyImmediate(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"parent:disable", "parent:destroy", "child:disable",
                                             "child:destroy", "grandchild:disable", "grandchild:destroy"}));
    // The recorders are freed now; only the counts they left in `log` remain, so check through a fresh batch.
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b", a->GetTransform());
    auto* ra = a->AddComponent<Recorder>(&log2, "a");
    auto* rb = b->AddComponent<Recorder>(&log2, "b");
    ra->watched = rb->watched = {Ref<GameObject>(a), Ref<GameObject>(b)};
    // These point into the recorders themselves. They may be read during the teardown, because the
    // batch is freed only after its callbacks, but not once DestroyImmediate has returned.
    int* seenA = &ra->goneSeen;
    int* seenB = &rb->goneSeen;
    int resultA = -1, resultB = -1;
    // Copies a count out of a recorder into an int of the test while the recorder's memory still
    // exists.
    struct Probe : Component {
        int* src;
        int* dst;
        Probe(int* s, int* d) : src(s), dst(d) {}
        void OnDestroy() override { *dst = *src; }
    };
    // Both probes are on the child and are added after its recorder. Parents go before children
    // and components go in the order they were added, so both recorders have finished counting
    // when the probes copy.
    b->AddComponent<Probe>(seenA, &resultA);
    b->AddComponent<Probe>(seenB, &resultB);
    DestroyImmediate(a);
    // Two means the recorder saw a and b both gone, its own object included. A result still at -1
    // would mean the probe never ran.
    EXPECT_EQ(resultA, 2);
    EXPECT_EQ(resultB, 2);
}

TEST(Lifetime, InactiveObjectIsCreatedAtItsFirstActivation) {
    std::vector<std::string> log;  // outlives the world, whose teardown still logs into it
    Testing::TestWorld world;
    auto* go = GameObject::Create("sleeper");
    // Must come before AddComponent: on an active object the component would be created at once.
    go->SetActive(false);
    go->AddComponent<Recorder>(&log, "r");
    world.RunFrames(3);
    EXPECT_TRUE(log.empty());
    go->SetActive(true);
    // Create and enable run inside SetActive itself; no frame has passed since the call.
    EXPECT_EQ(log, (std::vector<std::string>{"r:create", "r:enable"}));
    go->SetActive(false);
    go->SetActive(true);
    // Switching off and on again adds only disable and enable, since creation happens once in a
    // component's life.
    EXPECT_EQ(log, (std::vector<std::string>{"r:create", "r:enable", "r:disable", "r:enable"}));
}

// The child itself is never switched off. Only its parent's state holds it back, and activating
// the parent reaches down to create it.
TEST(Lifetime, ChildUnderInactiveParentWaitsForTheParent) {
    std::vector<std::string> log;
    Testing::TestWorld world;
    auto* parent = GameObject::Create("parent");
    parent->SetActive(false);
    auto* child = GameObject::Create("child", parent->GetTransform());
    child->AddComponent<Recorder>(&log, "child");
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"child:create", "child:enable"}));
}

TEST(Lifetime, FirstRunComesBeforeUpdatesAndPhysicsSteps) {
    Testing::TestWorld world(0.05);  // 2.5 physics steps a frame
    auto* go = GameObject::Create("runner");
    auto* rec = go->AddComponent<Recorder>();
    world.RunFrame();
    // A frame of 0.05 s at 2.5 steps makes a step 0.02 s, so two whole steps fit and a half is
    // left over. The lower bound leaves room for one more step, while the update count is exact.
    EXPECT_GE(rec->fixedSteps, 2);
    EXPECT_EQ(rec->updates, 1);  // the expectations inside OnStart checked the order
}

// Creation is held back while a scene builder runs. The value is assigned after AddComponent has
// returned, and OnCreate must still read 7 rather than the default 0.
TEST(Lifetime, BuilderValuesAreSetBeforeTheCreatedCallback) {
    Testing::TestWorld world;
    struct Configured : Behaviour {
        int value = 0;
        int seenAtCreate = -1;
        void OnCreate() override { seenAtCreate = value; }
    };
    Configured* made = nullptr;
    SceneManager::AddToBuild("Level", "Scenes/Level", [&](Scene) {
        auto* go = GameObject::Create("configured");
        made = go->AddComponent<Configured>();
        made->value = 7;
    });
    auto op = SceneManager::LoadSceneAsync("Level", LoadSceneMode::Additive);
    world.RunFrame();
    // These two are assertions that stop the test, because the last line reads through the pointer
    // the builder filled in.
    ASSERT_TRUE(op->IsDone());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->seenAtCreate, 7);
}

TEST(Lifetime, SceneUnloadDestroysAllOfItsObjects) {
    std::vector<std::string> log;
    Testing::TestWorld world;
    std::vector<Ref<GameObject>> made;
    SceneManager::AddToBuild("Level", "Scenes/Level", [&](Scene) {
        for (int i = 0; i < 3; ++i) {
            auto* root = GameObject::Create("root" + std::to_string(i));
            auto* child = GameObject::Create("child", root->GetTransform());
            child->AddComponent<Recorder>(&log, "c" + std::to_string(i));
            // Root and child are both kept, so three rounds give the six references checked below.
            made.emplace_back(root);
            made.emplace_back(child);
        }
    });
    SceneManager::LoadSceneAsync("Level", LoadSceneMode::Additive);
    world.RunFrame();
    ASSERT_EQ(made.size(), 6u);
    for (auto& r : made) EXPECT_TRUE(r);
    // Made outside the builder, so it does not belong to Level and must survive the unload.
    auto outside = Ref<GameObject>(GameObject::Create("outside"));
    SceneManager::UnloadSceneAsync("Level");
    world.RunFrame();
    for (auto& r : made) EXPECT_FALSE(r);
    EXPECT_TRUE(outside);
    // The child's callback must run exactly once: not skipped because its root goes first, and not
    // repeated when the unload reaches the child itself.
    EXPECT_EQ(std::count(log.begin(), log.end(), "c1:destroy"), 1);
}

// The victim is freed at once while the world is in the middle of updating its objects, so the
// walk over them must cope with an entry that vanishes.
TEST(Lifetime, DestroyInsideAnUpdateOfAnotherObjectIsSafe) {
    Testing::TestWorld world;
    struct Killer : Behaviour {
        Ref<GameObject> victim;
        void OnUpdate() override {
            // From the second frame on the reference reads empty. Without the check the killer
            // would ask for a null object to be destroyed.
            if (victim) DestroyImmediate(victim.Get());
        }
    };
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    auto* victimRec = b->AddComponent<Recorder>();
    (void)victimRec;
    a->AddComponent<Killer>()->victim = Ref<GameObject>(b);
    // The first frame does the killing; the other two run the updates again after the removal.
    world.RunFrames(3);
    EXPECT_EQ(FindObject("b"), nullptr);
}

TEST(Transform, EulerAnglesReadBackModulo360) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("t");
    struct Case {
        Vector3 in;
        Vector3 out;
    };
    // Angles come back in the range from 0 up to 360: -10 reads as 350 and 370 as 10. The x angles
    // stay short of 90, where turns about y and z become the same turn and could not be told apart
    // when read back.
    for (Case c : std::vector<Case>{{{10, 20, 30}, {10, 20, 30}},
                                    {{-10, -20, -30}, {350, 340, 330}},
                                    {{0, 370, 0}, {0, 10, 0}},
                                    {{45, 0, 90}, {45, 0, 90}},
                                    {{80, 200, 10}, {80, 200, 10}}}) {
        go->GetTransform()->SetLocalEulerAngles(c.in);
        Vector3 e = go->GetTransform()->LocalEulerAngles();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], c.out[i], 1e-3) << i;
    }
    // Rotation order z, then x, then y: rotating forward by x=90 points it down, then y=90 turns nothing.
    go->GetTransform()->SetEulerAngles({0, 90, 0});
    // A turn of 90 about y carries forward from +z onto +x, hence x near 1 and z near 0.
    Vector3 f = go->GetTransform()->Forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
}

// SetParent without a second argument keeps the world pose. The child stays at (5, 0, 0) under a
// parent that is moved, turned and scaled by 2.
TEST(Transform, WorldPoseSurvivesReparenting) {
    Testing::TestWorld world;
    auto* parent = GameObject::Create("p");
    parent->GetTransform()->SetPosition({1, 2, 3});
    parent->GetTransform()->SetEulerAngles({0, 90, 0});
    parent->GetTransform()->SetLocalScale({2, 2, 2});
    auto* child = GameObject::Create("c");
    child->GetTransform()->SetPosition({5, 0, 0});
    child->GetTransform()->SetParent(parent->GetTransform());
    Vector3 p = child->GetTransform()->Position();
    EXPECT_NEAR(p.x, 5, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    // The parent's scale of 2 is made up for by a local scale of 0.5, so the product is still 1.
    EXPECT_NEAR(child->GetTransform()->LossyScale().x, 1, 1e-5);
    EXPECT_EQ(parent->GetTransform()->Find("c"), child->GetTransform());
}

TEST(Transform, WorldPosesFollowEveryChangeAboveThem) {
    // Each change is made after every pose of the chain has been read (so all are cached), and the
    // poses read next must match the ones worked out from the local poses.
    Testing::TestWorld world;
    // Five transforms, each the parent of the next. Below the root, each sits one unit along its
    // parent's x axis and is turned 30 degrees about y, so a change high up moves everything under
    // it.
    std::vector<Transform*> chain{GameObject::Create("0")->GetTransform()};
    for (int i = 1; i < 5; ++i) {
        chain.push_back(GameObject::Create(std::to_string(i), chain.back())->GetTransform());
        chain.back()->SetLocalPosition({1, 0, 0});
        chain.back()->SetLocalEulerAngles({0, 30, 0});
    }
    Transform* other = GameObject::Create("other")->GetTransform();
    other->SetPosition({0, 5, 0});
    // Multiplies the local matrices from the given transform up to its root, each parent on the
    // left. It reads no world pose, so a stale cached one cannot leak into the expected value.
    auto expected = [&](size_t i) {
        Matrix4 m(1.0f);
        for (Transform* t = chain[i]; t; t = t->Parent()) m = t->LocalMatrix() * m;
        return m;
    };
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The cases run in this order on the same chain, each starting from the state the one before
    // left. "Moved back" depends on "middle reparented". A false second argument to SetParent
    // keeps the local pose, a true one the world pose.
    std::vector<Case> cases = {
        {"root moved", [&] { chain[0]->SetPosition({3, 0, 0}); }},
        {"middle turned", [&] { chain[2]->SetLocalEulerAngles({0, 0, 45}); }},
        {"root scaled", [&] { chain[0]->SetLocalScale({2, 1, 1}); }},
        {"middle reparented", [&] { chain[2]->SetParent(other, false); }},
        {"moved back", [&] { chain[2]->SetParent(chain[1], true); }},
        {"leaf translated", [&] { chain[4]->Translate({0, 1, 0}, Space::World); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (Transform* t : chain) (void)t->Position();
        c.change();
        for (size_t i = 0; i < chain.size(); ++i) {
            Matrix4 want = expected(i);
            Vector3 p = chain[i]->Position();
            // Matrices are indexed by column first, and column 3 holds the translation.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], want[3][k], 1e-4f) << i;
            // The rotation is composed from quaternions instead of being taken from the matrix,
            // which also carries scale. After the root is scaled by (2, 1, 1) the matrix would
            // bend directions under turned children.
            Quaternion wantRotation(1, 0, 0, 0);
            for (Transform* t = chain[i]; t; t = t->Parent()) wantRotation = t->LocalRotation() * wantRotation;
            Vector3 forward = chain[i]->Forward();
            Vector3 wantForward = wantRotation * Vec3::Forward;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(forward[k], wantForward[k], 1e-4f) << i;
        }
    }
}

TEST(Transform, AParentScaledToZeroLeavesTheLocalPoseFinite) {
    // Popping in from scale 0: positions set while the parent has no inverse keep their last local
    // value, so the pose is whole again once the scale comes back.
    struct Case {
        const char* name;
        std::function<void(Transform* child, Transform* parent)> change;
    };
    std::vector<Case> cases = {
        {"set position", [](Transform* c, Transform*) { c->SetPosition({4, 5, 6}); }},
        {"translate", [](Transform* c, Transform*) { c->Translate({1, 0, 0}, Space::World); }},
        {"reparent keeping the world pose",
         [](Transform* c, Transform* p) {
             // Leaves the parent and comes back while its scale is zero, so the return has to work
             // out a local pose from a world pose with no inverse to use.
             c->SetParent(nullptr);
             c->SetParent(p, true);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::TestWorld world;
        Transform* parent = GameObject::Create("parent")->GetTransform();
        parent->SetPosition({1, 2, 3});
        Transform* child = GameObject::Create("child", parent)->GetTransform();
        child->SetLocalPosition({0.5f, 0, 0});
        // From here the parent's matrix cannot be inverted, and turning a world position into a
        // local one would divide by zero.
        parent->SetLocalScale({0, 0, 0});
        c.change(child, parent);
        // An infinity or NaN stored in the local pose would stay there after the scale returns, so
        // the local values are checked before the scale is put back.
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(std::isfinite(child->LocalPosition()[k]));
            EXPECT_TRUE(std::isfinite(child->LocalScale()[k]));
        }
        parent->SetLocalScale({1, 1, 1});
        Vector3 p = child->Position();
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(p[k])) << k;
    }
}

// OnCreate runs inside AddComponent here, so the new component can be gone before the call
// returns. Callers get null instead of a pointer to freed memory.
TEST(Lifetime, AddComponentGivesNullForAComponentItsCreationDestroyed) {
    Testing::TestWorld world;
    struct SelfDestroying : Behaviour {
        bool wholeObject = true;
        void OnCreate() override {
            if (wholeObject)
                DestroyImmediate(GetGameObject());
            else
                DestroyImmediate(this);
        }
    };
    // After the next line this pointer dangles and must not be used again.
    GameObject* doomed = GameObject::Create("doomed");
    EXPECT_EQ(doomed->AddComponent<SelfDestroying>(), nullptr);  // the object is freed too
    GameObject* kept = GameObject::Create("kept");
    Ref<GameObject> keptRef(kept);
    // Only the component goes: its object lives on without it.
    struct SelfOnly : SelfDestroying {
        // The constructor runs before OnCreate, so the flag is set in time. Setting it on the
        // pointer AddComponent returns would be too late.
        SelfOnly() { wholeObject = false; }
    };
    EXPECT_EQ(kept->AddComponent<SelfOnly>(), nullptr);
    ASSERT_TRUE(keptRef);
    EXPECT_EQ(kept->GetComponent<SelfOnly>(), nullptr);
    // The object must still accept components after one has destroyed itself during its own
    // creation.
    EXPECT_NE(kept->AddComponent<Recorder>(), nullptr);
}

TEST(Lifetime, AReferenceToADeadObjectNeverEqualsOneBornAtItsAddress) {
    // A plain object made twice in the same storage: the allocator does this with freed objects.
    struct Plain : Object {
        const std::string& Name() const override { return name; }
        std::string name = "plain";
    };
    // A fixed buffer forces both objects to the same address instead of hoping that the allocator
    // reuses one. It needs the type's alignment for placement new.
    alignas(Plain) unsigned char storage[sizeof(Plain)];
    auto* first = new (storage) Plain();
    Ref<Plain> dead(first);
    first->~Plain();
    auto* second = new (storage) Plain();
    Ref<Plain> live(second);
    // Both references were made from the same address, so comparing pointers alone would call them
    // equal. The comparison is made from both sides because either operand may be the dead one.
    EXPECT_FALSE(dead == live);
    EXPECT_FALSE(live == dead);
    EXPECT_TRUE(live == Ref<Plain>(second));
    EXPECT_TRUE(Ref<Plain>() == Ref<Plain>(nullptr));
    // An object made with placement new has to be destroyed by hand; leaving the scope only gives
    // back the raw bytes.
    second->~Plain();
}
