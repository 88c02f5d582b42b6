#include "minigames/serving/waiters/scene_manager.h"

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "shell/config/game_mode_configs.h"
#include "shell/views/blocker_manager.h"

namespace Tablewise::Waiters {

void WaitersSceneManager::OnDestroy() {
    Clear();
}

void WaitersSceneManager::Load(int optionIndex) {
    std::shared_ptr<DefaultGameModeConfig> config;
    try {
        config = std::dynamic_pointer_cast<DefaultGameModeConfig>(GameModeConfigs::GetModeConfig(GameMode));
    } catch (const KeyNotFoundException&) {
    }
    if (!config || !_gameManager) return;
    const DefaultGameModeOption& option = config->Options()[static_cast<std::size_t>(optionIndex)];
    // Templates are builders here, so the room's look is read from the level once it is built.
    _gameManager->PreloadLevel(option.OptionPrefab());
    if (WaiterLevelInstance* level = _gameManager->Level()) {
        static const int mainTex = Engine::Shader::PropertyId("_MainTex");
        if (_wallpaperMaterial && level->WallpaperTexture)
            _wallpaperMaterial->SetTexture(mainTex, level->WallpaperTexture);
        if (_wallTopMaterial) _wallTopMaterial->SetColor(level->WallTopColor);
        if (_wallLineMaterial) _wallLineMaterial->SetColor(level->WallLineColor);
    }
}

void WaitersSceneManager::OnLoaded() {
    Play().Forget();
}

Engine::Task<> WaitersSceneManager::Play() {
    co_await CameraMoveTo(1.5f);
    if (!_gameManager || _subscribed) co_return;
    _complete = _gameManager->Complete += [this] { OnGameComplete(); };
    _defeat = _gameManager->Defeat += [this] { GameOnDefeat(); };
    _subscribed = true;
    _gameManager->StartGame();
}

void WaitersSceneManager::OnGameComplete() {
    Clear();
    Complete();
}

void WaitersSceneManager::GameOnDefeat() {
    Clear();
    OnDefeat();
}

void WaitersSceneManager::Clear() {
    if (!_subscribed) return;
    _gameManager->Complete -= _complete;
    _gameManager->Defeat -= _defeat;
    _subscribed = false;
}

Engine::Task<> WaitersSceneManager::SkipLevel() {
    Vorlane::UI::BlockerManager::Show();
    Clear();
    if (_gameManager) _gameManager->StopGame();
    Vorlane::UI::BlockerManager::Hide();
    co_await BaseGameMode::SkipLevel();
}

Engine::Task<> WaitersSceneManager::UnloadAsync() {
    Clear();
    co_await BaseGameMode::UnloadAsync();
}

}  // namespace Tablewise::Waiters
