#pragma once
// Waiters' mode controller: builds the level of the option, dresses the room in the level's colours,
// starts the game manager and passes its win and loss on.
#include <memory>

#include "engine/runtime/task.h"
#include "minigames/serving/waiters/game_manager.h"
#include "shell/modes/base_game_mode.h"

namespace Engine {
class Material;
class MeshRenderer;
}  // namespace Engine

namespace Tablewise::Waiters {

class WaitersSceneManager : public Tablewise::BaseGameMode {
public:
    WaitersSceneManager() : BaseGameMode(Tablewise::GameModes::Waiters) {}

    void OnDestroy() override;
    void Load(int optionIndex) override;
    void OnLoaded() override;
    Engine::Task<> SkipLevel() override;
    Engine::Task<> UnloadAsync() override;

    void OnGameComplete();
    void GameOnDefeat();
    void Clear();

    WaitersGameManager* GameManager() const { return _gameManager; }

    WaitersGameManager* _gameManager = nullptr;
    std::shared_ptr<Engine::Material> _wallpaperMaterial;
    std::shared_ptr<Engine::Material> _wallTopMaterial;
    std::shared_ptr<Engine::Material> _wallLineMaterial;

protected:
    Engine::Vector3 CameraPositionOffset() const override { return {0, 0.5f, 0}; }
    Engine::Vector3 CameraRotationOffset() const override { return {5, 0, 0}; }
    float CameraZoom() const override { return 0.1f; }

private:
    Engine::Task<> Play();

    Engine::EventToken _complete = 0, _defeat = 0;
    bool _subscribed = false;
};

}  // namespace Tablewise::Waiters
