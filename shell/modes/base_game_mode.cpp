/*
 * Keeps a level's outcome in three flags and moves the mode's camera. Complete() and OnDefeat()
 * raise the events the page waits for, SkipLevel() ends the level silently, and a refusal blocks
 * both events. The camera is looked up on demand and held weakly, because it can go away while a
 * tween still runs.
 */
#include "shell/modes/base_game_mode.h"

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/sprite_camera.h"
#include "engine/render/texture.h"
#include "engine/runtime/awaitables.h"
#include "engine/tween/tweens.h"
#include "shell/config/game_mode_configs.h"
#include "ui/cameras/camera_manager.h"

namespace Tablewise {

Engine::Task<> BaseGameMode::AnimateClose() {
    return Engine::CompletedTask();
}

Engine::Task<> BaseGameMode::UnloadAsync() {
    // The refused flag is left alone: unloading does not make bad level data playable.
    _isCompleted = false;
    _isDefeat = false;
    return Engine::CompletedTask();
}

Engine::Task<> BaseGameMode::SkipLevel() {
    // With the flag set, a late Complete() from the mode returns early and raises nothing.
    _isCompleted = true;
    return Engine::CompletedTask();
}

void BaseGameMode::Complete() {
    if (_isCompleted || _isRefused) return;
    // Set first: a handler that ends the level again must not raise the event twice.
    _isCompleted = true;
    Completed.Invoke();
}

void BaseGameMode::OnDefeat() {
    if (_isRefused) return;
    Defeat.Invoke();
    _isDefeat = true;
}

void BaseGameMode::RefuseLevel(const std::string& tag, const std::string& why) {
    // Only the first reason is logged. One given after either overload has marked the level is
    // dropped.
    if (!_isRefused) Engine::Log::Error("[" + tag + "] Authoring error: " + why);
    _isRefused = true;
}

Engine::Task<> BaseGameMode::CameraMoveTo(float time) {
    co_await Engine::NextFrame();
}

Engine::Task<> BaseGameMode::CameraMoveFrom() {
    Engine::SpriteCamera* camera = Camera();
    if (!camera) co_return;
    // The tween's callbacks outlive this check of the raw pointer, so they go through the weak
    // reference and do nothing once the camera is gone.
    Engine::Ref<Engine::SpriteCamera> kept(camera);
    Engine::Transform* pose = camera->GetTransform();
    // The offset is subtracted here but added for the pose: an initial zoom of 5 with a
    // CameraZoom() of 1 ends at 4.
    auto zoom = Engine::Tweens::To([kept] { return kept ? kept->ZoomFactor() : 0.0f; },
                                   [kept](float value) {
                                       if (kept) kept->SetZoomFactor(value);
                                   },
                                   _initCameraZoom - CameraZoom(), 1.5f)
                    .SetTarget(camera);
    auto sequence = Engine::Tweens::NewSequence();
    sequence.Join(zoom)
        .Join(Engine::Tweens::LocalMove(pose, _initCameraPosition + CameraPositionOffset(), 1.5f))
        .Join(Engine::Tweens::LocalRotate(pose, _initCameraRotation + CameraRotationOffset(), 1.5f))
        .SetEase(Engine::Ease::OutQuint);
    co_await sequence;
}

// The result may be null when neither material is set, so test it before use, as SetWallTexture()
// does.
const std::shared_ptr<Engine::Material>& BaseGameMode::WallMaterial() const {
    if (_wallMaterial) return _wallMaterial;
    return GameModeConfigs::Instance().GlobalWallMaterial();
}

Engine::SpriteCamera* BaseGameMode::Camera() {
    if (!_camera) _camera = Vorlane::UI::CameraManager::GetSpriteCamera(0, false);
    return _camera.Get();
}

void BaseGameMode::SetWallTexture(std::shared_ptr<Engine::Texture> texture) {
    if (!texture) return;
    if (const auto& material = WallMaterial()) material->SetMainTexture(std::move(texture));
}

}  // namespace Tablewise
