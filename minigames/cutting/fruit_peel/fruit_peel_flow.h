#pragma once
// FruitPeel's level flow: the controller the game shell drives, the game manager that runs one
// peeling step per frame (a ray finds the touched piece, a worker marks the pieces in range, the main
// thread a frame later turns the new ones into the strip and hides them), the spinning holder of the
// fruit, the pointer's ray and the strip's manager.
#include <optional>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/runtime/cancellation.h"
#include "engine/runtime/task.h"
#include "engine/tween/tween.h"
#include "minigames/cutting/fruit_peel/fruit_peel_config.h"
#include "shell/modes/base_game_mode.h"

namespace Engine {
class Camera;
class Collider;
}  // namespace Engine

namespace Tablewise::FruitPeel {

class FruitPeel;
class FruitPeelObject;
class PeelMeshPieceModifier;

class FruitPeelInputManager : public Engine::Behaviour {
public:
    struct RayCastResult {
        bool isHit = false;
        int triangleIndex = 0;
        Engine::Vector3 point{0, 0, 0};
        // Only to tell which collider was hit in the call that cast the ray; never dereferenced.
        const Engine::Collider* collider = nullptr;
    };

    // While enabled and the primary pointer is held: a ray from the camera through the pointer, as far
    // as the plane z = 0 for a camera on the negative side.
    RayCastResult RayCast() const;
    // From a point along (0, 0, -1), with the same length and conditions.
    RayCastResult RayCast(Engine::Vector3 position) const;

    Engine::Camera* _rayCastCamera = nullptr;

private:
    RayCastResult Cast(const Engine::Ray& ray) const;
};

class FruitPeelItemContainer : public Engine::Behaviour {
public:
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    void Launch();
    void SetRotationSpeed(float speed) { _rotationSpeed = speed; }
    float RotationSpeed() const { return _rotationSpeed; }
    bool IsLaunched() const { return _isLaunched; }
    // The spin winds down over 1.5 s, then Stop.
    void SmoothStop();
    void Stop();

    float _rotationSpeed = 0;

private:
    bool _isLaunched = false;
    float _angle = 0;
    Engine::Tween _slowDown;
};

class FruitPeelLineManager : public Engine::Behaviour {
public:
    using Pieces = std::vector<PeelMeshPieceModifier*>;

    void Init(FruitPeelObject* fruit);
    void UpdateHitPosition(Engine::Vector3 point);
    Engine::Task<> PushRemoved(Pieces removed, Pieces inRange);
    Engine::Task<> StartPeel(Pieces removed);
    Engine::Task<> ContinuePeel(Pieces removed);
    void StopPeel();

    bool IsPeeling() const { return _isPeeling; }
    FruitPeel* Peel() const { return _peel.Get(); }

private:
    Engine::Task<> PushTo(FruitPeel* peel, Pieces removed);

    Engine::Ref<FruitPeel> _peel;
    bool _isPeeling = false;
    Engine::Ref<FruitPeelObject> _fruit;
    Pieces _lastFrameRangeCache;
    Pieces _lastFrameRemovedCache;
};

class FruitPeelGameManager : public Engine::Behaviour {
public:
    static constexpr float SuccessRate = 0.9f;
    // How long after the win `Complete` is raised, in unscaled time.
    static constexpr float CompleteDelay = 0.5f;

    Engine::Event<> Complete;

    bool PreloadLevel(const FruitPeelLevel& level);
    void StartGame();
    // Ends play for good (a skip, an unload): no step starts again, a running step stops at its next
    // wait, and a worker's result or a pending completion is dropped.
    void StopGame();
    // Removed over total; a fruit without pieces counts as whole done.
    float Progress() const;

    void OnUpdate() override;
    void OnDestroy() override;

    bool IsGameStarted() const { return _isGameStarted; }
    bool IsStepProcessing() const { return _isGameStepProcessing; }
    int RemovedPieceAmount() const { return _removedPieceAmount; }
    int TotalPieceAmount() const { return _totalPieceAmount; }
    FruitPeelObject* Object() const { return _object.Get(); }
    bool IsCompletionPending() const { return _completionPending; }

    // Designer values.
    float _removeRange = 0.1f;
    FruitPeelInputManager* _inputManager = nullptr;
    FruitPeelItemContainer* _itemContainer = nullptr;
    FruitPeelLineManager* _lineManager = nullptr;

private:
    void SyncStep();
    Engine::Task<> GameStepAsync();
    Engine::Task<> ApplyRemoved(Engine::CancellationToken token);
    void CheckCompletion();
    Engine::Task<> RaiseCompleteLater(Engine::CancellationToken token);

    Engine::Ref<FruitPeelObject> _object;
    bool _isGameStarted = false;
    FruitPeelInputManager::RayCastResult _raycast;
    bool _isHit = false;
    bool _isGameStepProcessing = false;
    bool _completionPending = false;
    int _totalPieceAmount = 1;
    int _removedPieceAmount = 0;
    Engine::CancellationTokenSource _cancel;
};

class FruitPeelSceneManager : public Tablewise::BaseGameMode {
public:
    FruitPeelSceneManager() : BaseGameMode(Tablewise::GameModes::FruitPeel) {}

    // Takes the option's fruit as the level.
    void Load(int optionIndex) override;
    void OnLoaded() override;
    Engine::Task<> SkipLevel() override;
    Engine::Task<> UnloadAsync() override;
    void OnDestroy() override;

    FruitPeelGameManager* GameManager() const { return _gameManager; }

    // Designer values.
    FruitPeelGameManager* _gameManager = nullptr;
    FruitPeelLevel _level;

private:
    void OnGameComplete();

    Engine::EventToken _completeToken = 0;
};

}  // namespace Tablewise::FruitPeel
