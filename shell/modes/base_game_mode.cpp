#include "shell/modes/base_game_mode.h"

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/runtime/awaitables.h"
#include "shell/config/game_mode_configs.h"

namespace Tablewise {

Engine::Task<> BaseGameMode::AnimateClose() {
    return Engine::CompletedTask();
}

Engine::Task<> BaseGameMode::UnloadAsync() {
    _isCompleted = false;
    _isDefeat = false;
    return Engine::CompletedTask();
}

Engine::Task<> BaseGameMode::SkipLevel() {
    _isCompleted = true;
    return Engine::CompletedTask();
}

void BaseGameMode::Complete() {
    if (_isCompleted) return;
    Completed.Invoke();
    _isCompleted = true;
}

void BaseGameMode::OnDefeat() {
    Defeat.Invoke();
    _isDefeat = true;
}

Engine::Task<> BaseGameMode::CameraMoveTo(float time) {
    co_await Engine::NextFrame();
}

const std::shared_ptr<Engine::Material>& BaseGameMode::WallMaterial() const {
    if (_wallMaterial) return _wallMaterial;
    return GameModeConfigs::Instance().GlobalWallMaterial();
}

std::shared_ptr<ModeCamera> BaseGameMode::Camera() {
    if (!_camera || !_camera->IsAlive()) _camera = ModeCameras::GetSpriteCamera(0, false);
    return _camera;
}

void BaseGameMode::SetWallTexture(std::shared_ptr<Engine::Texture> texture) {
    if (!texture) return;
    if (const auto& material = WallMaterial()) material->SetMainTexture(std::move(texture));
}

}  // namespace Tablewise
