/*
 * Checks how loading and unloading scenes reports back through tasks. Most tests register scenes
 * under a name with a builder callback, start a load or unload, run frames of a TestWorld until
 * the task completes, and then read its result or its stored failure. The behaviours below carry
 * markers, so a test can tell which instance was found, what data reached it and which scene was
 * active at that moment. The reference tests need no world, since they only compare, hash and
 * convert values.
 */
#include <gtest/gtest.h>

#include <concepts>
#include <string>
#include <unordered_set>

#include "core/scenes/scenes.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"

namespace {

using namespace Vorlane::SceneManagement;
using Engine::GameObject;
using Engine::LoadSceneMode;
using Engine::Scene;
using Engine::SceneManager;

// The component most loads ask for. The id tells a test which of several instances was found; 0
// means the builder set none.
class Mode : public Engine::Behaviour, public ISceneComponent<> {
public:
    int id = 0;
};

// Implements the same interface as Mode but is no relative of it, so asking for it in a scene that
// holds a Mode gives a type failure rather than an empty result.
class OtherMode : public Engine::Behaviour, public ISceneComponent<> {};

struct LevelData {
    int level = 0;
};

// Records the handover of the level data, so that a test can check its value, its count and its
// moment after the load is over.
class DataMode : public Engine::Behaviour, public ISceneComponent<LevelData> {
public:
    void SetData(LevelData data) override {
        received = data.level;
        // Captured during the call, because the active scene changes soon after: "Start" here
        // means the data arrived before the new scene was activated.
        activeWhenSet = SceneManager::GetActiveScene().Name();
        ++calls;
    }
    // Differs from LevelData's default level of 0, so a handover that did not happen can't pass
    // for one with default data.
    int received = -1;
    int calls = 0;
    std::string activeWhenSet;
};

// Creates an object without a parent and puts a T on it. The id is used for Mode alone and is
// dropped for other types.
template <class T>
T* AddRoot(const std::string& name, int id = 0) {
    auto* component = GameObject::Create(name)->AddComponent<T>();
    // This must be a compile-time branch: DataMode has no id member, so a plain if would not
    // compile for it.
    if constexpr (std::is_same_v<T, Mode>) component->id = id;
    return component;
}

// Builds the path the same way the tests register it: "Chef" gives "Scenes/Chef.scene". The build
// index is 1 for every scene, so it can't tell two of these references apart.
SceneReference Ref(const std::string& name) {
    return SceneReference(name, 1, "Scenes/" + name + ".scene");
}

// Runs frames until the task is done; false when it never finishes.
template <class T>
bool Finish(Engine::Testing::TestWorld& world, const Engine::Task<T>& task) {
    // The limit keeps a stuck task from hanging the test. A faulted task counts as completed too,
    // so true says nothing about success and callers check that separately.
    return world.RunUntil([&] { return task.IsCompleted(); }, 10);
}

// Rethrows the task's stored failure through GetResult and returns it as a copy of type E. Call it
// on a completed task; a different exception, or none, marks the test as failed.
template <class E, class T>
E FailureOf(const Engine::Task<T>& task) {
    try {
        task.GetResult();
    } catch (const E& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected failure: " << e.what();
    }
    ADD_FAILURE() << "the task did not fail";
    // There is no E to return here, and E need not be default constructible, so an exception ends
    // the test instead.
    throw std::logic_error("no failure");
}

TEST(SceneReferenceTest, IdentityGoesByAssetPathNotByName) {
    struct Case {
        SceneReference a, b;
        bool equal;
        // The expected value is exactly -1, 0 or 1, not just a sign, which lets the reversed
        // comparison below be checked by negating it.
        int order;  // a.CompareTo(&b)
    };
    // The first row differs in name and index but shares a path, so it is equal. The second
    // differs only in the case of one letter: "C" comes before "c" in character order, hence -1.
    const Case cases[] = {
        {{"Chef", 3, "Scenes/Chef.scene"}, {"Kitchen", 9, "Scenes/Chef.scene"}, true, 0},
        {{"Chef", 3, "Scenes/Chef.scene"}, {"Chef", 3, "Scenes/chef.scene"}, false, -1},
        {{"Chef", 3, "Scenes/B.scene"}, {"Chef", 3, "Scenes/A.scene"}, false, 1},
        {{"Chef", 3, ""}, {"Other", 4, ""}, true, 0},
        {{"Chef", 3, ""}, {"Chef", 3, "Scenes/A.scene"}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.AssetPath() + " vs " + c.b.AssetPath());
        EXPECT_EQ(c.a.Equals(c.b), c.equal);
        EXPECT_EQ(c.a.Equals(&c.b), c.equal);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a.CompareTo(&c.b), c.order);
        // Swapping the operands must flip the order, or sorted containers would see a
        // contradiction.
        EXPECT_EQ(c.b.CompareTo(&c.a), -c.order);
        EXPECT_EQ(c.a < c.b, c.order < 0);
        // Only equal references must share a hash. Unequal ones may collide, so nothing is claimed
        // about them.
        if (c.equal) {
            EXPECT_EQ(c.a.GetHashCode(), c.b.GetHashCode());
            EXPECT_EQ(std::hash<SceneReference>{}(c.a), std::hash<SceneReference>{}(c.b));
        }
    }
}

TEST(SceneReferenceTest, NullSelfMissingPathAndOtherTypes) {
    SceneReference chef("Chef", 3, "Scenes/Chef.scene");
    // A null reference sorts before a real one.
    EXPECT_EQ(chef.CompareTo(nullptr), 1);
    EXPECT_EQ(chef.CompareTo(&chef), 0);
    EXPECT_FALSE(chef.Equals(nullptr));
    EXPECT_TRUE(chef.Equals(&chef));
    EXPECT_EQ(SceneReference("Chef", 3, "").GetHashCode(), 0u);
    EXPECT_EQ(chef.ToString(), "Chef");
    // A reference is never equal to a value of another type: the comparison does not even compile.
    static_assert(!std::equality_comparable_with<SceneReference, std::string>);
    static_assert(!std::equality_comparable_with<SceneReference, int>);

    // In a hashed set, two names of one asset path are one entry.
    std::unordered_set<SceneReference> set{chef, SceneReference("Renamed", 7, "Scenes/Chef.scene")};
    // The second element hashes and compares equal to chef, so the insertion drops it and the
    // first one stays.
    EXPECT_EQ(set.size(), 1u);
}

TEST(SceneReferenceTest, ReadsItsAuthoredFields) {
    auto reference =
        nlohmann::json{{"_sceneName", "Chef"}, {"_buildIndex", 4}, {"_assetPath", "Scenes/Chef.scene"}}
            .get<SceneReference>();
    EXPECT_EQ(reference.SceneName(), "Chef");
    EXPECT_EQ(reference.BuildIndex(), 4);
    EXPECT_EQ(reference.AssetPath(), "Scenes/Chef.scene");
    // A round trip through JSON: writing must use the same keys that reading expects, or the name
    // would be lost.
    EXPECT_EQ(nlohmann::json(reference).get<SceneReference>().SceneName(), "Chef");
}

// The search goes through the whole subtree of one root before it turns to the next. Looking at
// all the roots first would give id 2 from "Second" instead of id 1 from the hidden grandchild.
TEST(SceneExtensionsTest, FirstRootWinsAndInactiveObjectsAreSearched) {
    Engine::Testing::TestWorld world;
    SceneManager::AddToBuild("Level", "Scenes/Level.scene", [](Scene) {
        // First root: the component sits on an inactive grandchild.
        auto* first = GameObject::Create("First");
        auto* child = GameObject::Create("Child", first->GetTransform());
        auto* hidden = GameObject::Create("Hidden", child->GetTransform());
        hidden->AddComponent<Mode>()->id = 1;
        // Switching off the parent makes "Hidden" inactive through its hierarchy, without touching
        // its own flag.
        child->SetActive(false);
        // Second root holds one on the root itself.
        AddRoot<Mode>("Second", 2);
    });
    auto task = Scenes::Load<Mode>(Ref("Level"));
    ASSERT_TRUE(Finish(world, task));
    Engine::Ref<Mode> mode = task.GetResult();
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->id, 1);
    // A default Scene refers to no loaded scene, and the search answers null instead of throwing.
    EXPECT_EQ(SceneExtensions::FindObjectOfType<Mode>(Scene()), nullptr);
}

// The child's component is added first, so a search by creation order would give 2. Getting 1
// shows that the hierarchy decides.
TEST(SceneExtensionsTest, RootItselfComesBeforeItsDescendants) {
    Engine::Testing::TestWorld world;
    SceneManager::AddToBuild("Level", "Scenes/Level.scene", [](Scene) {
        auto* root = GameObject::Create("Root");
        GameObject::Create("Child", root->GetTransform())->AddComponent<Mode>()->id = 2;
        root->AddComponent<Mode>()->id = 1;
    });
    auto task = Scenes::Load<Mode>(Ref("Level"));
    ASSERT_TRUE(Finish(world, task));
    EXPECT_EQ(task.GetResult()->id, 1);
}

// Gives each test four registered scenes: one with a Mode, one with a DataMode and two without a
// scene component.
class ScenesTest : public ::testing::Test {
protected:
    Engine::Testing::TestWorld world;
    void SetUp() override {
        SceneManager::AddToBuild("Start", "Scenes/Start.scene", [](Scene) { GameObject::Create("Ui"); });
        SceneManager::AddToBuild("Chef", "Scenes/Chef.scene", [](Scene) { AddRoot<Mode>("Game", 7); });
        SceneManager::AddToBuild("Empty", "Scenes/Empty.scene", [](Scene) { GameObject::Create("Props"); });
        SceneManager::AddToBuild("WithData", "Scenes/WithData.scene",
                                 [](Scene) { AddRoot<DataMode>("Game"); });
        // "Start" is registered first, so it is the one loaded here, and the tests below compare
        // the active scene against it.
        SceneManager::LoadFirstScene();
    }
    std::string Active() { return SceneManager::GetActiveScene().Name(); }
};

TEST_F(ScenesTest, LoadAddsTheSceneMakesItActiveAndHandsBackItsComponent) {
    auto task = Scenes::Load<Mode>(Ref("Chef"));
    // The load needs frames to run, so the task can't be complete right after the call.
    EXPECT_FALSE(task.IsCompleted());
    ASSERT_TRUE(Finish(world, task));
    Engine::Ref<Mode> mode = task.GetResult();
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->id, 7);
    EXPECT_EQ(Active(), "Chef");
    EXPECT_TRUE(SceneManager::GetSceneByName("Start").IsValid()) << "additive by default";
    // Objects made from now on belong to the level and go away with it.
    GameObject* made = GameObject::Create("Made");
    EXPECT_EQ(made->GetScene().Name(), "Chef");
}

// The last argument switches activation off. The component is still found and returned, which
// shows that the search does not depend on the active scene.
TEST_F(ScenesTest, LoadWithoutActivationLeavesTheActiveSceneAlone) {
    auto task = Scenes::Load<Mode>(Ref("Chef"), LoadSceneMode::Additive, false);
    ASSERT_TRUE(Finish(world, task));
    EXPECT_TRUE(task.GetResult());
    EXPECT_EQ(Active(), "Start");
}

TEST_F(ScenesTest, SingleModeReplacesTheLoadedScenes) {
    auto task = Scenes::Load<Mode>(Ref("Chef"), LoadSceneMode::Single);
    ASSERT_TRUE(Finish(world, task));
    EXPECT_FALSE(SceneManager::GetSceneByName("Start").IsValid());
    EXPECT_EQ(Active(), "Chef");
}

// Without data, a scene that lacks the component is a success with an empty result. A load with
// data treats the same scene as a failure.
TEST_F(ScenesTest, SceneWithoutComponentGivesNoneAndIsStillMadeActive) {
    auto task = Scenes::Load<Mode>(Ref("Empty"));
    ASSERT_TRUE(Finish(world, task));
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_FALSE(task.GetResult());
    EXPECT_EQ(Active(), "Empty");
}

TEST_F(ScenesTest, SceneNotInTheBuildFailsTheTaskNamingTheScene) {
    // Declared outside the macro so that the assignment inside it can be checked for throwing: the
    // refusal must be stored in the task, not thrown at the caller.
    Engine::Task<Engine::Ref<Mode>> task;
    EXPECT_NO_THROW(task = Scenes::Load<Mode>(Ref("Nowhere")));
    ASSERT_TRUE(task.IsCompleted()) << "the refusal needs no frame";
    EXPECT_TRUE(task.IsFaulted());
    auto failure = FailureOf<SceneLoadException>(task);
    EXPECT_EQ(failure.SceneName(), "Nowhere");
    EXPECT_NE(std::string(failure.what()).find("Nowhere"), std::string::npos);

    auto withData = Scenes::Load(Ref("Nowhere"), LevelData{3});
    EXPECT_TRUE(withData.IsFaulted());
    EXPECT_EQ(FailureOf<SceneLoadException>(withData).SceneName(), "Nowhere");
}

// The scene is loaded before its component's type is checked, so this failure needs frames and
// leaves "Chef" behind for the caller to unload.
TEST_F(ScenesTest, ComponentOfAnotherTypeFailsWithATypeError) {
    auto task = Scenes::Load<OtherMode>(Ref("Chef"));
    ASSERT_TRUE(Finish(world, task));
    ASSERT_TRUE(task.IsFaulted());
    auto failure = FailureOf<SceneComponentTypeException>(task);
    EXPECT_EQ(failure.SceneName(), "Chef");
    EXPECT_TRUE(SceneManager::GetSceneByName("Chef").IsValid()) << "the scene stays loaded";
}

TEST_F(ScenesTest, LoadWithDataHandsItOverBeforeActivation) {
    auto task = Scenes::Load(Ref("WithData"), LevelData{12});
    ASSERT_TRUE(Finish(world, task));
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    // Looks the component up in the loaded scene itself rather than taking it from the task.
    auto* mode = SceneExtensions::FindObjectOfType<DataMode>(SceneManager::GetSceneByName("WithData"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->received, 12);
    EXPECT_EQ(mode->calls, 1);
    EXPECT_EQ(mode->activeWhenSet, "Start");
    EXPECT_EQ(Active(), "WithData");
}

TEST_F(ScenesTest, LoadWithDataAndResultReturnsTheTypedComponent) {
    auto task = Scenes::Load<DataMode>(Ref("WithData"), LevelData{5});
    ASSERT_TRUE(Finish(world, task));
    Engine::Ref<DataMode> mode = task.GetResult();
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->received, 5);

    // Loads a second copy of the scene. It does hold a component for LevelData, but that is a
    // DataMode, so asking for a Mode is a type failure and not a missing component.
    auto wrong = Scenes::Load<Mode>(Ref("WithData"), LevelData{6});
    ASSERT_TRUE(Finish(world, wrong));
    EXPECT_EQ(FailureOf<SceneComponentTypeException>(wrong).SceneName(), "WithData");
}

TEST_F(ScenesTest, LoadWithDataFailsWithoutADataComponentAndLeavesTheSceneInactive) {
    // "Chef" has a Mode, but its interface takes no LevelData, so for this load it counts as
    // missing.
    auto plain = Scenes::Load(Ref("Chef"), LevelData{1});
    ASSERT_TRUE(Finish(world, plain));
    EXPECT_EQ(FailureOf<MissingSceneComponentException>(plain).SceneName(), "Chef");
    EXPECT_EQ(Active(), "Start");

    auto typed = Scenes::Load<Mode>(Ref("Empty"), LevelData{1});
    ASSERT_TRUE(Finish(world, typed));
    EXPECT_EQ(FailureOf<MissingSceneComponentException>(typed).SceneName(), "Empty");
    // The failure comes before activation, so "Start" stays active even though "Empty" remains
    // loaded.
    EXPECT_EQ(Active(), "Start");
    EXPECT_TRUE(SceneManager::GetSceneByName("Empty").IsValid());
}

// Pins the timing at exactly two frames; finishing in the first or needing a third fails the test.
TEST_F(ScenesTest, EachCheckWaitsOneFrame) {
    auto task = Scenes::Load<Mode>(Ref("Chef"));
    world.RunFrame();  // the engine loads at the end of this frame
    EXPECT_FALSE(task.IsCompleted());
    world.RunFrame();  // the next check sees it done
    EXPECT_TRUE(task.IsCompleted());
}

TEST_F(ScenesTest, UnloadCompletesOnceTheSceneIsGone) {
    auto load = Scenes::Load<Mode>(Ref("Chef"));
    ASSERT_TRUE(Finish(world, load));
    // Held as a Ref, which turns false once its component is destroyed. A raw pointer would dangle
    // after the unload.
    Engine::Ref<Mode> mode = load.GetResult();

    auto unload = Scenes::Unload(Ref("Chef"));
    EXPECT_FALSE(unload.IsCompleted());
    ASSERT_TRUE(Finish(world, unload));
    EXPECT_TRUE(unload.IsCompletedSuccessfully());
    EXPECT_FALSE(SceneManager::GetSceneByName("Chef").IsValid());
    EXPECT_FALSE(mode) << "the component died with its scene";
    EXPECT_EQ(Active(), "Start");
}

TEST_F(ScenesTest, UnloadOfASceneThatIsNotLoadedFails) {
    auto unload = Scenes::Unload(Ref("Chef"));
    // No frame has run: the refusal is already in the task when Unload returns.
    ASSERT_TRUE(unload.IsCompleted());
    EXPECT_EQ(FailureOf<SceneLoadException>(unload).SceneName(), "Chef");
}

// Both copies share one name, so a lookup by name could return the first copy's component. The
// result and the active scene must both belong to the copy just loaded.
TEST_F(ScenesTest, ASecondCopyOfASceneHandsBackItsOwnComponent) {
    auto first = Scenes::Load<Mode>(Ref("Chef"));
    ASSERT_TRUE(Finish(world, first));
    auto second = Scenes::Load<Mode>(Ref("Chef"));
    ASSERT_TRUE(Finish(world, second));
    ASSERT_TRUE(first.GetResult() && second.GetResult());
    EXPECT_NE(first.GetResult().Get(), second.GetResult().Get());
    EXPECT_EQ(SceneManager::GetActiveScene(), second.GetResult()->GetGameObject()->GetScene());
}

}  // namespace
