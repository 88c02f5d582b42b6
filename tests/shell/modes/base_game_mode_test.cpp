/*
 * Checks what a game mode offers the page that runs it: its end-of-level events, flags, camera
 * moves and wall material. A recording subclass makes the base's operations callable from the
 * tests and notes the calls it receives. The tests build a TestWorld first, create the mode on a
 * game object inside it, and run the world's frames by hand whenever an operation takes time. The
 * last test puts the pieces together, from config to scene to mode, and then unloads them again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scenes/scenes.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/sprite_camera.h"
#include "engine/render/texture.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "shell/config/game_mode_configs.h"
#include "shell/modes/base_game_mode.h"
#include "ui/cameras/ui_camera.h"

namespace {

using Tablewise::BaseGameMode;
using Tablewise::GameModes;

// A mode that records what the page did to it and lets the test end the level.
class RecordingMode : public BaseGameMode {
public:
    RecordingMode() : BaseGameMode(GameModes::Chef) {}
    // Hands the material over during construction, so the first request for the wall already finds
    // the mode's own one.
    explicit RecordingMode(std::shared_ptr<Engine::Material> own) : BaseGameMode(GameModes::Chef) {
        SetWallMaterial(std::move(own));
    }
    // The log keeps order and argument, so a test can compare the whole sequence, such as "Load 1"
    // followed by "OnLoaded".
    void Load(int optionIndex) override { calls.push_back("Load " + std::to_string(optionIndex)); }
    void OnLoaded() override { calls.push_back("OnLoaded"); }

    void Win() { Complete(); }
    void Lose() { OnDefeat(); }
    Engine::Task<> MoveCamera(float time) { return CameraMoveTo(time); }
    void ShowWall(std::shared_ptr<Engine::Texture> texture) { SetWallTexture(std::move(texture)); }
    const std::shared_ptr<Engine::Material>& Wall() const { return WallMaterial(); }
    Engine::SpriteCamera* ItsCamera() { return Camera(); }
    Engine::Task<> MoveCameraBack() { return CameraMoveFrom(); }
    // Writes the pose that CameraMoveFrom returns to. The values go in without the mode's offsets;
    // the move applies those itself, so y = 2 here ends at 3.65.
    void SetInitialPose(Engine::Vector3 position, Engine::Vector3 rotation, float zoom) {
        _initCameraPosition = position;
        _initCameraRotation = rotation;
        _initCameraZoom = zoom;
    }
    Engine::Vector3 PositionOffset() const { return CameraPositionOffset(); }
    Engine::Vector3 RotationOffset() const { return CameraRotationOffset(); }
    float Zoom() const { return CameraZoom(); }
    GameModes Mode() const { return GameMode; }

    std::vector<std::string> calls;
};

// The caller only borrows the returned mode: it lives with its game object. Without an argument
// SetWallMaterial is not called at all, which leaves the mode on the shared wall.
RecordingMode* MakeMode(std::shared_ptr<Engine::Material> own = nullptr) {
    auto* go = Engine::GameObject::Create("Mode");
    return own ? go->AddComponent<RecordingMode>(std::move(own)) : go->AddComponent<RecordingMode>();
}

// The handler calls Win() again from inside the event. If the flag were set only after raising,
// that nested call would raise once more and recurse without end.
TEST(BaseGameModeTest, CompleteRaisesOnceAndDefeatEveryTime) {
    Engine::Testing::TestWorld world;
    RecordingMode* mode = MakeMode();
    int completed = 0;
    int defeat = 0;
    bool flagWhileRaised = false;
    mode->Completed += [&] {
        ++completed;
        flagWhileRaised = mode->IsCompleted();
        mode->Win();  // a handler that ends the level again
    };
    mode->Defeat += [&] { ++defeat; };

    mode->Win();
    mode->Win();
    // Complete() has run three times by now, twice from the test and once nested in the handler,
    // yet the count is one.
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(flagWhileRaised) << "the flag is set before the event is raised";
    EXPECT_TRUE(mode->IsCompleted());

    // Defeat has no such guard: the second call raises again although the flag is already set.
    mode->Lose();
    mode->Lose();
    EXPECT_EQ(defeat, 2);
    EXPECT_TRUE(mode->IsDefeat());

    // Unloading clears both flags and finishes within the call, with no frame run, so the same
    // mode can be ended afresh afterwards.
    auto unload = mode->UnloadAsync();
    EXPECT_TRUE(unload.IsCompletedSuccessfully());
    EXPECT_FALSE(mode->IsCompleted());
    EXPECT_FALSE(mode->IsDefeat());
}

TEST(BaseGameModeTest, SkipSetsTheFlagSoALaterCompleteRaisesNothing) {
    Engine::Testing::TestWorld world;
    RecordingMode* mode = MakeMode();
    int completed = 0;
    mode->Completed += [&] { ++completed; };
    // The count of 0 at the end covers both calls: skipping raises nothing itself, and the flag it
    // sets makes the later Win() silent.
    EXPECT_TRUE(mode->SkipLevel().IsCompletedSuccessfully());
    EXPECT_TRUE(mode->IsCompleted());
    mode->Win();
    EXPECT_EQ(completed, 0);
}

// Raising an event nobody listens to must be harmless, and the flags must still change.
TEST(BaseGameModeTest, CompleteWithoutSubscribersOnlySetsTheFlag) {
    Engine::Testing::TestWorld world;
    RecordingMode* mode = MakeMode();
    EXPECT_NO_THROW(mode->Win());
    EXPECT_TRUE(mode->IsCompleted());
    EXPECT_NO_THROW(mode->Lose());
    EXPECT_TRUE(mode->IsDefeat());
}

TEST(BaseGameModeTest, DefaultsOfTheOverridableOperations) {
    Engine::Testing::TestWorld world;
    RecordingMode* mode = MakeMode();
    EXPECT_EQ(mode->PositionOffset(), Engine::Vector3(0, 1.65f, 0));
    EXPECT_EQ(mode->RotationOffset(), Engine::Vector3(10, 0, 0));
    EXPECT_FLOAT_EQ(mode->Zoom(), 1.0f);
    EXPECT_EQ(mode->Mode(), GameModes::Chef);
    // Without an override there is nothing to animate, so the task is finished as soon as it is
    // returned.
    EXPECT_TRUE(mode->AnimateClose().IsCompletedSuccessfully());

    // The default move is still pending when the call returns, but a single frame finishes it
    // although 1.5 was asked for. Code awaiting it therefore resumes on a later frame, not inside
    // the call.
    auto move = mode->MoveCamera(1.5f);
    EXPECT_FALSE(move.IsCompleted());
    world.RunFrame();
    EXPECT_TRUE(move.IsCompletedSuccessfully());
}

// A gameplay camera on layer 0: engine camera, sprite camera and UI camera on one object.
Engine::SpriteCamera* MakeGameplayCamera() {
    auto* go = Engine::GameObject::Create("GameplayCamera");
    go->GetTransform()->SetLocalPosition({0, 0, -10});
    auto* host = go->AddComponent<Engine::Camera>();
    host->SetOrthographic(true);
    // Bit 0 of the mask stands for layer 0, the layer by which the mode finds its camera.
    host->SetCullingMask(1u << 0);
    auto* sprite = go->AddComponent<Engine::SpriteCamera>();
    go->AddComponent<Vorlane::UI::UICamera>();
    return sprite;
}

TEST(BaseGameModeTest, CameraIsTheSpriteCameraOfLayerZeroAskedAgainWhenGone) {
    Engine::Testing::TestWorld world;
    RecordingMode* mode = MakeMode();
    // This first lookup finds nothing, and that result must not stick: the camera made on the next
    // line has to be found.
    EXPECT_EQ(mode->ItsCamera(), nullptr);
    Engine::SpriteCamera* first = MakeGameplayCamera();
    EXPECT_EQ(mode->ItsCamera(), first);
    // Destroys the object within the call, so the next lookup comes with no frame in between and
    // must not return the dead camera.
    Engine::DestroyImmediate(first->GetGameObject());
    EXPECT_EQ(mode->ItsCamera(), nullptr);
    Engine::SpriteCamera* second = MakeGameplayCamera();
    EXPECT_EQ(mode->ItsCamera(), second);
}

TEST(BaseGameModeTest, CameraMoveFromTweensBackToTheInitialPose) {
    Engine::Testing::TestWorld world;
    RecordingMode* mode = MakeMode();
    EXPECT_TRUE(mode->MoveCameraBack().IsCompletedSuccessfully());  // no camera: nothing to move

    Engine::SpriteCamera* camera = MakeGameplayCamera();
    // Starts away from the target zoom, so the final check proves that the zoom was tweened too.
    camera->SetZoomFactor(3.0f);
    mode->SetInitialPose({1, 2, -8}, {0, 30, 0}, 2.5f);
    auto move = mode->MoveCameraBack();
    world.RunSeconds(0.75);
    EXPECT_FALSE(move.IsCompleted());
    // OutQuint: well past half of the way at half of the time.
    EXPECT_GT(camera->GetTransform()->LocalPosition().x, 0.8f);
    // 0.75 + 0.8 makes 1.55 seconds, just past the full 1.5 of the tween, so the last step has
    // certainly run.
    world.RunSeconds(0.8);
    ASSERT_TRUE(move.IsCompletedSuccessfully());
    const Engine::Vector3 position = camera->GetTransform()->LocalPosition();
    EXPECT_NEAR(position.x, 1.0f, 1e-4f);
    // The offset is added to the initial position: 2 + 1.65 = 3.65. Its x and z are 0, so those
    // axes end exactly at the initial values.
    EXPECT_NEAR(position.y, 2.0f + 1.65f, 1e-4f);
    EXPECT_NEAR(position.z, -8.0f, 1e-4f);
    const Engine::Vector3 angles = camera->GetTransform()->LocalEulerAngles();
    // Rotation adds up the same way: 0 + 10 around x, 30 + 0 around y.
    EXPECT_NEAR(angles.x, 10.0f, 1e-3f);
    EXPECT_NEAR(angles.y, 30.0f, 1e-3f);
    EXPECT_NEAR(camera->ZoomFactor(), 2.5f - 1.0f, 1e-5f);  // the initial zoom minus CameraZoom
}

TEST(BaseGameModeTest, AModeWithoutItsOwnWallChangesTheSharedOne) {
    Engine::Testing::TestWorld world;
    // The JSON has to be in place before the configs are first asked for. The mode list may stay
    // empty, as only the wall material matters here.
    Engine::Resources::SetJson(
        "LevelsConfig/GameModeConfigs",
        {{"_globalWallMaterial", {{"shader", "Engine/UnlitTexture"}}}, {"_list", nlohmann::json::array()}});
    const auto& shared = Tablewise::GameModeConfigs::Instance().GlobalWallMaterial();
    ASSERT_NE(shared, nullptr);
    auto tiles = Engine::Texture2D::Create(2, 2);
    auto bricks = Engine::Texture2D::Create(4, 4);

    RecordingMode* first = MakeMode();
    // Compares pointers: the mode holds the shared material itself, not a copy, which is why its
    // texture change reaches the next mode.
    EXPECT_EQ(first->Wall(), shared);
    first->ShowWall(tiles);
    EXPECT_EQ(shared->MainTexture(), tiles);

    // The next mode that sets nothing shows the same texture; an empty texture changes nothing.
    RecordingMode* second = MakeMode();
    second->ShowWall(nullptr);
    EXPECT_EQ(second->Wall()->MainTexture(), tiles);

    auto own = Engine::Material::Create("Engine/UnlitTexture");
    RecordingMode* third = MakeMode(own);
    third->ShowWall(bricks);
    EXPECT_EQ(own->MainTexture(), bricks);
    // The bricks went to the third mode's own material only; the shared one still shows the tiles.
    EXPECT_EQ(shared->MainTexture(), tiles);
}

TEST(BaseGameModeTest, AModeSceneIsLoadedDrivenAndUnloaded) {
    Engine::Testing::TestWorld world;
    Engine::Resources::SetJson("Modes/Chef",
                               {{"_gameMode", 13},
                                {"_scene", {{"_sceneName", "ChefScene"}, {"_assetPath", "Scenes/Chef"}}},
                                {"_options", {nlohmann::json::object(), nlohmann::json::object()}}});
    Engine::Resources::SetJson("LevelsConfig/GameModeConfigs",
                               {{"_list", {{{"GameMode", 13}, {"Config", "Modes/Chef"}}}}});
    // The type must be registered before GetModeConfig is called, since it determines which class
    // the mode's JSON is read into.
    Tablewise::GameModeConfigs::RegisterConfigType<Tablewise::DefaultGameModeConfig>(GameModes::Chef);
    // Added first so that LoadFirstScene opens this one, leaving ChefScene for the load under
    // test.
    Engine::SceneManager::AddToBuild("Start", "Scenes/Start", [](Engine::Scene) {});
    Engine::SceneManager::AddToBuild("ChefScene", "Scenes/Chef", [](Engine::Scene) {
        // An object without a mode comes first, so the load has to look further to find the
        // controller's component.
        Engine::GameObject::Create("Props");
        Engine::GameObject::Create("Controller")->AddComponent<RecordingMode>();
    });
    Engine::SceneManager::LoadFirstScene();

    auto config = Tablewise::GameModeConfigs::GetModeConfig(GameModes::Chef);
    ASSERT_EQ(config->OptionsCount(), 2);
    auto load = Vorlane::SceneManagement::Scenes::Load<BaseGameMode>(config->Scene());
    // Loading spans frames, so the world must keep running until the task ends; the limit makes a
    // stuck load fail instead of hang.
    ASSERT_TRUE(world.RunUntil([&] { return load.IsCompleted(); }, 20));
    // Kept as a Ref because it turns false once the mode is destroyed, which the last line relies
    // on. The raw pointer taken below would dangle by then.
    Engine::Ref<BaseGameMode> mode = load.GetResult();
    ASSERT_TRUE(mode);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().Name(), "ChefScene");

    auto* recording = dynamic_cast<RecordingMode*>(mode.Get());
    ASSERT_NE(recording, nullptr);
    mode->Load(1);
    mode->OnLoaded();
    int completed = 0;
    mode->Completed += [&] { ++completed; };
    recording->Win();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(recording->calls, (std::vector<std::string>{"Load 1", "OnLoaded"}));

    // Tidying up comes before the scene is unloaded, while the mode still exists and its flag can
    // be read.
    auto tidy = mode->UnloadAsync();
    EXPECT_TRUE(tidy.IsCompletedSuccessfully());
    EXPECT_FALSE(mode->IsCompleted());
    auto unload = Vorlane::SceneManagement::Scenes::Unload(config->Scene());
    ASSERT_TRUE(world.RunUntil([&] { return unload.IsCompleted(); }, 20));
    EXPECT_TRUE(unload.IsCompletedSuccessfully());
    EXPECT_FALSE(mode);  // destroyed with its scene
}

}  // namespace
