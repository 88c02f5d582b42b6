// The mode kit's own pieces: the state hash, the sprite canvas and library, and registration.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "minigames/common/mode_registry.h"
#include "minigames/common/sprite_library.h"
#include "minigames/common/testing/state_hash.h"

using Tablewise::Minigames::SpriteCanvas;
using Tablewise::Minigames::SpriteLibrary;
using Tablewise::Minigames::Testing::StateHash;

namespace {

std::uint64_t HashOf(const Engine::GameObject* go) {
    return StateHash().Add(go).Value();
}

TEST(StateHashTest, NoiseBelowTheQuantumIsIgnoredAndRealChangesAreNot) {
    Engine::Testing::TestWorld world;
    auto* a = Engine::GameObject::Create("a");
    Engine::GameObject::Create("child", a->GetTransform());
    a->GetTransform()->SetLocalPosition({1, 2, 3});
    std::uint64_t base = HashOf(a);
    a->GetTransform()->SetLocalPosition({1.0001f, 2, 3});
    EXPECT_EQ(HashOf(a), base);
    a->GetTransform()->SetLocalRotation(Engine::Quaternion(-1, 0, 0, 0));  // the same turn as +1
    EXPECT_EQ(HashOf(a), base);
    struct Change {
        const char* what;
        std::function<void()> apply, undo;
    };
    Engine::Transform* t = a->GetTransform();
    std::vector<Change> changes{
        {"moved",
         [&] {
             t->SetLocalPosition({1.01f, 2, 3});
         },
         [&] {
             t->SetLocalPosition({1, 2, 3});
         }},
        {"turned",
         [&] {
             t->SetLocalEulerAngles({0, 5, 0});
         },
         [&] {
             t->SetLocalEulerAngles({0, 0, 0});
         }},
        {"scaled",
         [&] {
             t->SetLocalScale({2, 1, 1});
         },
         [&] {
             t->SetLocalScale({1, 1, 1});
         }},
        {"switched off", [&] { t->GetChild(0)->GetGameObject()->SetActive(false); },
         [&] { t->GetChild(0)->GetGameObject()->SetActive(true); }},
        {"renamed", [&] { t->GetChild(0)->GetGameObject()->SetName("other"); },
         [&] { t->GetChild(0)->GetGameObject()->SetName("child"); }},
    };
    for (auto& c : changes) {
        c.apply();
        EXPECT_NE(HashOf(a), base) << c.what;
        c.undo();
        EXPECT_EQ(HashOf(a), base) << c.what;
    }
}

TEST(SpriteCanvasTest, ShapesCoverWhereTheyStandWithSoftEdges) {
    SpriteCanvas canvas(32, 32);
    canvas.Circle({16, 16}, 8, {1, 0, 0, 1});
    EXPECT_FLOAT_EQ(canvas.Pixel(16, 16).a, 1);
    EXPECT_FLOAT_EQ(canvas.Pixel(2, 2).a, 0);
    float edge = canvas.Pixel(23, 15).a;  // the pixel the rim crosses
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 1);
    canvas.RoundedRect({0, 0}, {8, 8}, 3, {0, 0, 1, 0.5f});
    EXPECT_NEAR(canvas.Pixel(4, 4).b, 1, 1e-5f);
    EXPECT_NEAR(canvas.Pixel(4, 4).a, 0.5f, 1e-5f);
    EXPECT_LT(canvas.Pixel(0, 0).a, 0.5f);  // the corner is rounded off
}

TEST(SpriteLibraryTest, PaintsOncePerPathAndReportsAMissingOne) {
    Engine::Testing::TestWorld world;
    int painted = 0;
    SpriteLibrary::Register("Test/Dot", [&] {
        ++painted;
        return SpriteCanvas(4, 4).Circle({2, 2}, 2, {1, 1, 1, 1}).ToSprite(4);
    });
    auto first = SpriteLibrary::Get("Test/Dot");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, SpriteLibrary::Get("Test/Dot"));
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(first->Name(), "Test/Dot");
    EXPECT_EQ(SpriteLibrary::Get("Test/None"), nullptr);
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "Test/None"));
}

TEST(ModeRegistryTest, ChefJoinsTheBuildListUnderItsRowOfTheModeTable) {
    Engine::Testing::TestWorld world;
    Tablewise::Minigames::RegisterModes();
    EXPECT_TRUE(Engine::SceneManager::IsInBuild("Scenes/Modes/Chef"));
    auto config = Tablewise::Minigames::ModeConfig<Tablewise::BaseGameModeConfig>(Tablewise::GameModes::Chef);
    ASSERT_TRUE(config);
    EXPECT_GE(config->OptionsCount(), 3);
    // Registering again (a second boot in one process) adds no second entry.
    int count = Engine::SceneManager::SceneCountInBuild();
    Tablewise::Minigames::RegisterModes();
    EXPECT_EQ(Engine::SceneManager::SceneCountInBuild(), count);
}

}  // namespace
