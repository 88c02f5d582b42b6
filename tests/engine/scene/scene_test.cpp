/*
 * Checks scene loading, which scene an object belongs to, and the resource registry. Scenes are
 * registered by name and path with a function that fills them; a load request takes effect at the
 * end of a frame, so the tests ask, run a frame and then look. A Single load replaces the loaded
 * scenes, an Additive one adds to them, and new objects go to the active scene. Tests that use
 * Splash, Main or Level call AddScenes first, because a new TestWorld has an empty build list.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/frame_loop.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {
void AddScenes() {
    // The order matters: LoadFirstScene takes Splash, and Level gets build index 2.
    SceneManager::AddToBuild("Splash", "Assets/Scenes/Splash.scene",
                             [](Scene) { GameObject::Create("splash-root"); });
    SceneManager::AddToBuild("Main", "Assets/Scenes/Main.scene",
                             [](Scene) { GameObject::Create("main-root"); });
    SceneManager::AddToBuild("Level", "Assets/Scenes/Level.scene", [](Scene) {
        auto* root = GameObject::Create("level-root");
        GameObject::Create("level-child", root->GetTransform());
    });
}
}  // namespace

TEST(Scenes, LoadAskedInAFrameCompletesAtItsEndNotBefore) {
    Testing::TestWorld world;
    AddScenes();
    std::shared_ptr<AsyncOperation> op;
    // Starts as true, so the test also fails if OnLateUpdate never runs.
    bool doneDuringFrame = true;
    struct Asker : Behaviour {
        std::shared_ptr<AsyncOperation>* op;
        bool* doneDuringFrame;
        void OnUpdate() override {
            // Asks once only, and fills op before OnLateUpdate of the same frame reads it.
            if (!*op) *op = SceneManager::LoadSceneAsync("Level", LoadSceneMode::Additive);
        }
        void OnLateUpdate() override { *doneDuringFrame = (*op)->IsDone(); }
    };
    auto* asker = GameObject::Create("asker")->AddComponent<Asker>();
    // Both pointers have to be set before the first frame, as the callbacks follow them without a
    // check.
    asker->op = &op;
    asker->doneDuringFrame = &doneDuringFrame;
    world.RunFrame();
    EXPECT_FALSE(doneDuringFrame);
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(SceneManager::GetSceneByName("Level").IsValid());
}

TEST(Scenes, SingleReplacesAndAdditiveAddsButKeepsPersistentObjects) {
    Testing::TestWorld world;
    AddScenes();
    SceneManager::LoadFirstScene();
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Splash");
    auto* kept = GameObject::Create("kept");
    // kept was made while Splash was active and would go with it in the Single load below.
    SceneManager::KeepAcrossLoads(kept);
    // A Ref turns false when its object is destroyed, so it can be tested after the load, which a
    // plain pointer cannot.
    Ref<GameObject> keptRef(kept);

    SceneManager::LoadSceneAsync("Main", LoadSceneMode::Additive);
    world.RunFrame();
    EXPECT_TRUE(SceneManager::GetSceneByName("Splash").IsValid());
    EXPECT_TRUE(SceneManager::GetSceneByName("Main").IsValid());
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Splash");  // additive does not change it

    SceneManager::LoadSceneAsync("Level", LoadSceneMode::Single);
    world.RunFrame();
    EXPECT_FALSE(SceneManager::GetSceneByName("Splash").IsValid());
    EXPECT_FALSE(SceneManager::GetSceneByName("Main").IsValid());
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Level");
    EXPECT_TRUE(keptRef);
    EXPECT_EQ(FindObject("splash-root"), nullptr);
    EXPECT_NE(FindObject("level-child"), nullptr);
}

TEST(Scenes, ObjectsCreatedAfterSetActiveBelongToTheScene) {
    Testing::TestWorld world;
    AddScenes();
    Scene level;
    auto load = [&]() -> Task<> {
        level = co_await SceneManager::LoadAsync("Level", LoadSceneMode::Additive);
        // Without this, made-later would go to the scene that was active before, as an additive
        // load does not change it.
        SceneManager::SetActiveScene(level);
        GameObject::Create("made-later");
    };
    Task<> t = load();
    world.RunFrames(2);
    ASSERT_TRUE(t.IsCompletedSuccessfully());
    auto* later = FindObject("made-later");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetScene(), level);
    // Taken before the unload, which destroys the object and leaves later dangling.
    Ref<GameObject> ref(later);
    auto unload = SceneManager::UnloadAsync("Level");
    world.RunFrame();
    EXPECT_TRUE(unload.IsCompletedSuccessfully());
    EXPECT_FALSE(ref);
}

TEST(Scenes, RefusedLoadsAndUnloadsFailTheTaskNotTheProcess) {
    Testing::TestWorld world;
    AddScenes();
    // Level is registered but not loaded, so the task has failed at once, without a frame.
    Task<> unload = SceneManager::UnloadAsync("Level");
    EXPECT_TRUE(unload.IsFaulted());
    EXPECT_THROW(unload.GetResult(), SceneLoadException);
    Task<Scene> load = SceneManager::LoadAsync("Nowhere");
    EXPECT_TRUE(load.IsFaulted());
    // This form returns no task that could carry the failure, so a refused load gives null.
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_TRUE(SceneManager::IsInBuild("Assets/Scenes/Main.scene"));
    EXPECT_EQ(SceneManager::BuildIndexOf("Assets/Scenes/Level.scene"), 2);
    EXPECT_FALSE(SceneManager::IsInBuild("Assets/Scenes/Other.scene"));
}

TEST(Scenes, MoveObjectAndEmptyNamedScenes) {
    Testing::TestWorld world;
    Scene pages = SceneManager::CreateScene("Pages");
    auto* go = GameObject::Create("page");
    SceneManager::MoveGameObjectToScene(go, pages);
    EXPECT_EQ(go->GetScene(), pages);
    // The count of 1 is page alone: CreateScene adds no root of its own.
    EXPECT_EQ(pages.RootCount(), 1);
    EXPECT_EQ(SceneManager::GetSceneByName("Pages"), pages);
}

TEST(Resources, JsonAssetsAndTemplates) {
    Testing::TestWorld world;
    Resources::SetJson("Config/Test", nlohmann::json{{"a", 1}});
    auto json = Resources::LoadJson("Config/Test");
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["a"], 1);
    EXPECT_FALSE(Resources::LoadJson("Config/Missing"));
    EXPECT_FALSE(Resources::LoadText("../etc/passwd"));
    // The function builds the whole tree, attaches its root to the given parent and returns that
    // root, which is what Instantiate hands back.
    Resources::RegisterTemplate("Prefabs/Thing", [](Transform* parent) {
        auto* go = GameObject::Create("Thing", parent);
        GameObject::Create("Part", go->GetTransform());
        return go;
    });
    auto* parent = GameObject::Create("parent");
    auto* made = Resources::Instantiate("Prefabs/Thing", parent->GetTransform());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTransform()->Parent(), parent->GetTransform());
    EXPECT_NE(made->GetTransform()->Find("Part"), nullptr);
    EXPECT_EQ(Resources::Instantiate("Prefabs/None"), nullptr);
}
