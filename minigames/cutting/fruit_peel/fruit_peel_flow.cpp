/*
 * Runs peeling from touch to completion. Each frame the game manager casts a ray under the held
 * pointer and moves the strip to the hit, then tries to start an asynchronous step that removes
 * pieces on a worker thread, hands them to the strip and finally updates the fruit. Steps never
 * overlap, though one may last several frames. Once enough is peeled, input is switched off and
 * completion is raised after a delay. The controller must load the level before starting play, and
 * one cancellation source ends both running steps and the pending completion.
 */
#include "minigames/cutting/fruit_peel/fruit_peel_flow.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/time.h"
#include "engine/scene/resources.h"
#include "engine/tween/tweens.h"
#include "minigames/common/mode_option.h"
#include "minigames/cutting/fruit_peel/peel_mesh.h"
#include "minigames/cutting/fruit_peel/peel_strip.h"

namespace Tablewise::FruitPeel {

using Engine::Vector3;

// ---- Input --------------------------------------------------------------------------------------

FruitPeelInputManager::RayCastResult FruitPeelInputManager::Cast(const Engine::Ray& ray) const {
    RayCastResult result;
    if (!_rayCastCamera) return result;
    // The ray is as long as the camera's distance to the plane z = 0: a camera at z = -10 casts 10
    // units. At z = 0 or above the result is a miss.
    const float length = -_rayCastCamera->GetTransform()->Position().z;
    if (!(length > 0)) return result;
    if (auto hit = Engine::Physics::CastRay(ray, length)) {
        result.isHit = true;
        result.triangleIndex = hit->triangleIndex;
        result.point = hit->point;
        result.collider = hit->collider;
    }
    return result;
}

FruitPeelInputManager::RayCastResult FruitPeelInputManager::RayCast() const {
    const Engine::PointerState& pointer = Engine::Input::Pointer();
    if (!Enabled() || !pointer.held || !_rayCastCamera) return {};
    return Cast(_rayCastCamera->RayThroughScreen(pointer.position));
}

FruitPeelInputManager::RayCastResult FruitPeelInputManager::RayCast(Vector3 position) const {
    if (!Enabled() || !Engine::Input::Pointer().held) return {};
    // Starts at the given point and looks towards negative z, but the length still comes from the
    // camera, so without one this misses too.
    return Cast(Engine::Ray{position, Vector3(0, 0, -1)});
}

// ---- The spinning holder ------------------------------------------------------------------------

void FruitPeelItemContainer::OnStart() {
    _isLaunched = true;
}

void FruitPeelItemContainer::Launch() {
    _isLaunched = true;
    SetEnabled(true);
}

void FruitPeelItemContainer::OnUpdate() {
    if (!_isLaunched) return;
    // Scaling by the frame time keeps the spin independent of the frame rate: speed 90 over 0.02
    // seconds turns 1.8.
    _angle = _rotationSpeed * Engine::Time::DeltaTime();
    GetTransform()->Rotate(Vector3(0, 1, 0), _angle, Engine::Space::Self);
}

void FruitPeelItemContainer::SmoothStop() {
    // An earlier slowdown is killed first, so that two tweens never write the same speed. The
    // speed is left at 0 when the holder stops.
    _slowDown.Kill();
    _slowDown = Engine::Tweens::To([this] { return _rotationSpeed; }, [this](float v) { _rotationSpeed = v; }, 0.0f,
                                   1.5f)
                    .SetTarget(GetGameObject())
                    .OnComplete([this] { Stop(); });
}

void FruitPeelItemContainer::Stop() {
    _isLaunched = false;
    SetEnabled(false);
}

void FruitPeelItemContainer::OnDestroy() {
    // The tween's callbacks hold a bare `this`, so it must not outlive the holder.
    _slowDown.Kill();
}

// ---- The strip's manager ------------------------------------------------------------------------

void FruitPeelLineManager::Init(FruitPeelObject* fruit) {
    _fruit = fruit;
}

void FruitPeelLineManager::UpdateHitPosition(Vector3 point) {
    if (FruitPeel* peel = _peel.Get()) peel->Move(point);
}

Engine::Task<> FruitPeelLineManager::PushTo(FruitPeel* peel, Pieces removed) {
    FruitPeelObject* fruit = _fruit.Get();
    if (!peel || !fruit) co_return;
    // The matrix is read for each push because the fruit keeps turning between steps.
    co_await peel->Push(std::move(removed), fruit->GetTransform()->LocalToWorldMatrix(), fruit->PeelMesh());
}

Engine::Task<> FruitPeelLineManager::PushRemoved(Pieces removed, Pieces inRange) {
    // A filled range cache means the previous step already touched the fruit, so the strip goes
    // on; an empty one starts a strip. One step that removes nothing is tolerated, but a second in
    // a row ends the strip.
    if (!_lastFrameRangeCache.empty()) {
        if (_lastFrameRemovedCache.empty() && removed.empty()) {
            StopPeel();
            co_return;
        }
        co_await ContinuePeel(removed);
    } else {
        co_await StartPeel(removed);
    }
    // Stored only after the push, since the choice above compares this step with the one before
    // it.
    _lastFrameRangeCache = std::move(inRange);
    _lastFrameRemovedCache = std::move(removed);
}

Engine::Task<> FruitPeelLineManager::StartPeel(Pieces removed) {
    if (_isPeeling) co_return;
    FruitPeelObject* fruit = _fruit.Get();
    if (!fruit) co_return;
    // Set before the template is tried and kept on failure, so a missing template is reported once
    // per touch instead of at every step. Later pushes then find no strip and do nothing.
    _isPeeling = true;
    Engine::GameObject* go = Engine::Resources::Instantiate(fruit->PeelPrefab(), GetTransform());
    FruitPeel* peel = go ? go->GetComponent<FruitPeel>() : nullptr;
    if (!peel) {
        Engine::Log::Error(Engine::Format("[FruitPeel] No peel strip template \"{0}\".", fruit->PeelPrefab()), this);
        if (go) Engine::Destroy(go);
        co_return;
    }
    go->GetTransform()->SetLocalPosition({0, 0, 0});
    _peel = peel;
    co_await PushTo(peel, std::move(removed));
}

Engine::Task<> FruitPeelLineManager::ContinuePeel(Pieces removed) {
    if (!_isPeeling) co_return;
    co_await PushTo(_peel.Get(), std::move(removed));
}

void FruitPeelLineManager::StopPeel() {
    if (!_isPeeling) return;
    _isPeeling = false;
    if (FruitPeel* peel = _peel.Get()) peel->Stop();
    // Dropping the reference keeps later hit points from moving a finished strip, and the emptied
    // caches make the next push start a new one.
    _peel = {};
    _lastFrameRangeCache.clear();
    _lastFrameRemovedCache.clear();
}

// ---- The game manager ---------------------------------------------------------------------------

bool FruitPeelGameManager::PreloadLevel(const FruitPeelLevel& level) {
    Engine::GameObject* go =
        level.FruitPrefab.empty() || !Engine::Resources::HasTemplate(level.FruitPrefab)
            ? nullptr
            : Engine::Resources::Instantiate(level.FruitPrefab, _itemContainer->GetTransform());
    FruitPeelObject* fruit = go ? go->GetComponent<FruitPeelObject>() : nullptr;
    if (fruit) fruit->Init();
    // A failed fruit is destroyed and leaves the total at 0. The object, line manager and spin
    // speed are set up only past this point.
    if (!fruit || fruit->TotalPiecesAmount() <= 0) {
        if (go) Engine::Destroy(go);
        _totalPieceAmount = 0;
        return false;
    }
    go->GetTransform()->SetLocalPosition({0, 0, 0});
    _object = fruit;
    _totalPieceAmount = fruit->TotalPiecesAmount();
    _lineManager->Init(fruit);
    _itemContainer->SetRotationSpeed(fruit->RotationSpeed());
    return true;
}

void FruitPeelGameManager::StartGame() {
    _isGameStarted = true;
    _itemContainer->Launch();
    // A fruit without pieces is peeled before the first touch.
    CheckCompletion();
}

void FruitPeelGameManager::StopGame() {
    _isGameStarted = false;
    _cancel.Cancel();
    if (_inputManager) _inputManager->SetEnabled(false);
}

float FruitPeelGameManager::Progress() const {
    // No pieces counts as fully peeled, which also avoids dividing by zero. Otherwise 45 removed
    // of 50 gives 0.9.
    if (_totalPieceAmount <= 0) return 1.0f;
    return static_cast<float>(_removedPieceAmount) / static_cast<float>(_totalPieceAmount);
}

void FruitPeelGameManager::OnUpdate() {
    if (!_isGameStarted) return;
    // Runs every frame, even while a step is waiting, so the strip keeps following the pointer.
    SyncStep();
    GameStepAsync().Forget();
}

void FruitPeelGameManager::SyncStep() {
    _raycast = _inputManager->RayCast();
    // Only the fruit's own collider names a piece: a hit on anything else counts as a miss.
    FruitPeelObject* fruit = _object.Get();
    if (_raycast.isHit && (!fruit || _raycast.collider != fruit->Collider())) _raycast = {};
    if (_raycast.isHit) _lineManager->UpdateHitPosition(_raycast.point);
    _isHit = _raycast.isHit;
}

Engine::Task<> FruitPeelGameManager::GameStepAsync() {
    if (_isGameStepProcessing) co_return;
    _isGameStepProcessing = true;
    // Copied before the first wait, because SyncStep overwrites the raycast on later frames.
    const int triangle = _raycast.triangleIndex;
    const Engine::CancellationToken token = _cancel.Token();
    try {
        if (_isHit) {
            // The worker holds the pieces, not the fruit, and does nothing once play was stopped.
            std::shared_ptr<RuntimePeelMeshModifier> pieces = _object ? _object->PeelMesh() : nullptr;
            const float range = _removeRange;
            if (pieces) {
                // Named first: GCC 12 frees a lambda's captures early inside a temporary awaited in place.
                Engine::Task<int> query = Engine::RunOnThreadPool([pieces, triangle, range, token] {
                    if (token.IsCancellationRequested()) return 0;
                    pieces->RemoveTriangle(triangle, range);
                    return static_cast<int>(pieces->RemovedItems.size());
                });
                int removed = co_await query;
                // A stop during the query leaves here, before its pieces are counted or applied.
                token.ThrowIfCancellationRequested();
                _removedPieceAmount += removed;
                co_await Engine::NextFrame(token);
                co_await ApplyRemoved(token);
            }
        } else {
            // Applied before the strip is stopped, so that pieces still in range reach it while it
            // is open.
            co_await ApplyRemoved(token);
            _lineManager->StopPeel();
        }
    } catch (const Engine::OperationCanceledException&) {
        // Play was stopped while the step waited.
    } catch (const std::exception& e) {
        Engine::Log::Error(Engine::Format("[FruitPeel] A peeling step failed: {0}", e.what()), this);
    }
    // Reached after a cancelled or failed step as well; left set, the flag would block all further
    // steps.
    _isGameStepProcessing = false;
}

Engine::Task<> FruitPeelGameManager::ApplyRemoved(Engine::CancellationToken token) {
    FruitPeelObject* fruit = _object.Get();
    if (!fruit || fruit->InRangeItems().empty()) co_return;
    // The strip receives the pieces before the fruit applies their removal.
    co_await _lineManager->PushRemoved(fruit->RemovedItems(), fruit->InRangeItems());
    token.ThrowIfCancellationRequested();
    // Fetched again because the fruit may have been destroyed during the wait.
    fruit = _object.Get();
    if (!fruit) co_return;
    fruit->ApplyRemoved();
    CheckCompletion();
}

void FruitPeelGameManager::CheckCompletion() {
    if (!_isGameStarted || Progress() < SuccessRate) return;
    // Clearing the flag first lets completion be scheduled only once per start and stops OnUpdate
    // from beginning new steps.
    _isGameStarted = false;
    if (_inputManager) _inputManager->SetEnabled(false);
    RaiseCompleteLater(_cancel.Token()).Forget();
}

Engine::Task<> FruitPeelGameManager::RaiseCompleteLater(Engine::CancellationToken token) {
    _completionPending = true;
    try {
        co_await Engine::Delay(CompleteDelay, Engine::DelayType::RealTime, token);
    } catch (const Engine::OperationCanceledException&) {
        _completionPending = false;
        co_return;
    }
    // Cleared before the event, so handlers no longer see a completion pending.
    _completionPending = false;
    Complete();
}

void FruitPeelGameManager::OnDestroy() {
    _isGameStarted = false;
    // Cancelling ends a pending delay, so Complete is not raised from a destroyed manager.
    _cancel.Cancel();
    Complete.Clear();
}

// ---- The controller -----------------------------------------------------------------------------

void FruitPeelSceneManager::Load(int optionIndex) {
    auto found = Minigames::ModeOption<FruitPeelGameModeConfig>(Tablewise::GameModes::FruitPeel, optionIndex,
                                                                "FruitPeel");
    if (!found) return RefuseLevel();
    if (!_gameManager) return RefuseLevel("FruitPeel", "the scene was built without its game");
    _level = found->Level;
    // Built here, so that a fruit that cannot be peeled refuses the level before it plays.
    if (!_gameManager->PreloadLevel(_level))
        RefuseLevel("FruitPeel", Engine::Format("no fruit to peel in \"{0}\" (option {1})",
                                                _level.FruitPrefab, optionIndex));
}

void FruitPeelSceneManager::OnLoaded() {
    if (!_gameManager || IsRefused()) return;
    // Subscribed before the start, because StartGame itself may find the fruit already peeled.
    _completeToken = _gameManager->Complete += [this] { OnGameComplete(); };
    _gameManager->StartGame();
}

void FruitPeelSceneManager::OnGameComplete() {
    // Unsubscribed first, so one game can complete the mode only once.
    if (_gameManager) _gameManager->Complete -= _completeToken;
    Complete();
}

Engine::Task<> FruitPeelSceneManager::SkipLevel() {
    // Stopped before the base skips, so a delayed completion cannot arrive in the middle of it.
    if (_gameManager) _gameManager->StopGame();
    co_await BaseGameMode::SkipLevel();
}

Engine::Task<> FruitPeelSceneManager::UnloadAsync() {
    if (_gameManager) _gameManager->StopGame();
    co_await BaseGameMode::UnloadAsync();
}

void FruitPeelSceneManager::OnDestroy() {
    // The null checks in skipping and unloading rely on this once the scene is being torn down.
    _gameManager = nullptr;
}

}  // namespace Tablewise::FruitPeel
