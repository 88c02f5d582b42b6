/*
 * Loading asks the game manager to build the option's level, then copies that level's texture and
 * two colours into the materials the room already uses. Once loaded, a coroutine finishes the
 * camera move before it subscribes to the win and defeat events and starts the game. A win, a
 * defeat, a skip, an unload and destruction all pass through Clear, which gives the subscriptions
 * back.
 */
#include "minigames/serving/waiters/scene_manager.h"

#include "engine/core/format.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "minigames/common/mode_option.h"
#include "shell/config/game_mode_configs.h"
#include "shell/views/blocker_manager.h"

namespace Tablewise::Waiters {

void WaitersSceneManager::OnDestroy() {
    Clear();
}

void WaitersSceneManager::Load(int optionIndex) {
    auto found = Minigames::ModeOption<DefaultGameModeConfig>(GameMode, optionIndex, "Waiters");
    if (!found) return RefuseLevel();
    if (!_gameManager) return RefuseLevel("Waiters", "the scene was built without its game");
    const DefaultGameModeOption& option = *found;
    // Templates are builders here, so the room's look is read from the level once it is built.
    if (std::string why = _gameManager->PreloadLevel(option.OptionPrefab()); !why.empty())
        return RefuseLevel("Waiters", why);
    if (WaiterLevelInstance* level = _gameManager->Level()) {
        static const int mainTex = Engine::Shader::PropertyId("_MainTex");
        // A level without a texture leaves the floor's material as it was.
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
    // A second run must not subscribe again: it would overwrite the tokens that Clear needs to
    // remove the first pair.
    if (!_gameManager || _subscribed || IsRefused()) co_return;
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
    // Unsubscribed before StopGame, so that nothing raised while stopping is taken for a win or a
    // defeat.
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
