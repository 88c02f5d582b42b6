/*
 * Turns presses on a waiter into selection events and walks it along a copied list of points in
 * the fixed steps. MoveTowards starts the walk, OnFixedStep turns and moves the waiter, and
 * MoveComplete ends it in the winning pose. An obstacle ends the walk through CollideWaiter
 * instead, while a table is only reported to listeners. ResetMove undoes any of these endings so
 * that the waiter can be sent off again. The body is kinematic except during a walk.
 */
#include "minigames/serving/waiters/waiter.h"

#include "engine/animation/animator.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/time.h"
#include "engine/tween/tweens.h"
#include "minigames/serving/waiters/floor.h"
#include "shell/services/vibration_manager.h"

namespace Tablewise::Waiters {

namespace {
// Idle is a state's name and the other four are parameters; all must match the names used in
// WaiterAnimator.
const int SpeedHash = Engine::Animator::Hash("Speed");
const int IsWinHash = Engine::Animator::Hash("IsWin");
const int SlipHash = Engine::Animator::Hash("Slip");
const int IsDefeatHash = Engine::Animator::Hash("IsDefeat");
const int IdleHash = Engine::Animator::Hash("Idle");
}  // namespace

void WaiterDragStartArea::Init(Waiter* waiter) {
    _waiter = waiter;
    if (!waiter) return;
    GetGameObject()->SetName(Engine::Format("Waiter Start Drag Area [{0}]", ToString(waiter->Type())));
    ApplyColorToMesh(waiter->Type());
}

void WaiterDragStartArea::ApplyColorToMesh(WaiterType type) {
    if (_circleSprite) _circleSprite->SetColor(WaiterTypeExtensions::ToColor(type));
}

void WaiterDragStartArea::OnDown(Vorlane::UI::InputPoint) {
    if (_waiter) WaiterSelected.Invoke(_waiter);
}

// Reads the type, the body and the start area, so these have to be set before it runs.
void Waiter::OnCreate() {
    GetGameObject()->SetName(Engine::Format("Waiter [{0}]", ToString(_type)));
    if (_rigidbody) _rigidbody->SetKinematic(true);
    if (_waiterDragStartArea) _waiterDragStartArea->Init(this);
    _cancellationTokenSource = Engine::CancellationTokenSource();
}

void Waiter::OnDestroy() {
    if (_tween.IsActive()) _tween.Kill();
    WaiterSelected.Clear();
    Faced.Clear();
    TableAchieved.Clear();
}

void Waiter::OnDown(Vorlane::UI::InputPoint) {
    // On its way or arrived, the body ignores presses; its circle does not.
    if (!_isActive) WaiterSelected.Invoke(this);
}

// With null the previous points are kept and walked again from the first one.
void Waiter::MoveTowards(const std::vector<Engine::Vector3>* points) {
    _isMoving = true;
    _isActive = true;
    if (points) _movePoints = *points;
    if (_rigidbody) _rigidbody->SetKinematic(false);
    _currentPointIndex = 0;
}

void Waiter::OnFixedStep() {
    if (!_isMoving) return;
    // The size is cast before 1 is subtracted, so an empty list gives -1 instead of wrapping
    // round. A route of fewer than two points therefore completes at the next step.
    if (_currentPointIndex < static_cast<int>(_movePoints.size()) - 1) {
        Engine::Vector3 here = GetTransform()->Position();
        Engine::Vector3 next = FindNextPoint();
        // Taking the waiter's own height keeps it upright: it turns about the vertical axis only.
        Engine::Vector3 facing(next.x, here.y, next.z);
        // A zero direction has no rotation, so the waiter keeps its facing when it does not move
        // across the floor.
        if (glm::length(facing - here) > 1e-6f) {
            Engine::Quaternion rotation = Engine::Quat::LookRotation(facing - here);
            if (_rigidbody)
                _rigidbody->MoveRotation(rotation);
            else
                GetTransform()->SetRotation(rotation);
        }
        if (_rigidbody)
            _rigidbody->MovePosition(next);
        else
            GetTransform()->SetPosition(next);
        // This is the distance per step, not per second. At 0.5 units per second and a step of
        // 0.02 s it is 0.01, above the 0.001 that starts Walk.
        if (_animator) _animator->SetFloat(SpeedHash, glm::length(next - here));
    } else {
        MoveComplete();
    }
}

// Skips points nearer than one step, so closely set points do not slow the walk. From 0 with a
// step of 0.1 and points at 0.04, 0.08 and 0.2, it passes over two and returns 0.1. It advances
// _currentPointIndex and needs a list that is not empty.
Engine::Vector3 Waiter::FindNextPoint() {
    float step = _moveSpeed * Engine::Time::FixedDeltaTime();
    Engine::Vector3 position = GetTransform()->Position();
    int last = static_cast<int>(_movePoints.size()) - 1;
    Engine::Vector3 target = _movePoints[static_cast<std::size_t>(_currentPointIndex)];
    while (glm::length(target - position) < step && _currentPointIndex < last) {
        ++_currentPointIndex;
        target = _movePoints[static_cast<std::size_t>(_currentPointIndex)];
    }
    return Engine::Vec::MoveTowards(position, target, step);
}

void Waiter::MoveComplete() {
    if (_animator) {
        _animator->SetFloat(SpeedHash, 0);
        _animator->SetBool(IsWinHash, true);
    }
    if (_rigidbody) _rigidbody->SetKinematic(true);
    // _isActive stays true, so the body goes on ignoring presses until ResetMove.
    _isMoving = false;
}

void Waiter::ResetMove(Engine::Vector3 position, Engine::Quaternion rotation) {
    // A push still running would drag the waiter away from the position set below.
    if (_tween.IsActive()) _tween.Kill();
    _isMoving = false;
    _isActive = false;
    if (_rigidbody) {
        _rigidbody->SetKinematic(true);
        _rigidbody->SetPosition(position);
        _rigidbody->SetRotation(rotation);
    } else {
        GetTransform()->SetPosition(position);
        GetTransform()->SetRotation(rotation);
    }
    if (_animator) {
        _animator->SetFloat(SpeedHash, 0);
        _animator->SetBool(IsWinHash, false);
        _animator->SetBool(IsDefeatHash, false);
        // Happy and Sad have no transition back, so Idle has to be started directly.
        _animator->Play(IdleHash, -1, 0);
    }
    // A cancelled source stays cancelled, so the next wait needs a new one.
    if (_cancellationTokenSource.IsCancellationRequested())
        _cancellationTokenSource = Engine::CancellationTokenSource();
}

void Waiter::OnCollisionBegin(const Engine::Collision& collision) {
    if (!_isMoving) return;
    Engine::Collider* collider = collision.GetCollider();
    Engine::GameObject* other = collider ? collider->GetGameObject() : nullptr;
    if (!other || !other->GetComponent<WaiterObstacle>()) return;
    CollideWaiter(GetTransform()->Position() - other->GetTransform()->Position()).Forget();
}

void Waiter::OnTriggerBegin(Engine::Collider* other) {
    if (!other) return;
    // Tables of other types are reported as well, and also while the waiter stands; the listener
    // has to judge them.
    if (auto* table = other->GetGameObject()->GetComponent<WaiterTable>()) TableAchieved.Invoke(this, table);
}

// The vector points from the obstacle to the waiter, so adding it doubles their distance in x: a
// waiter at 0.5 beside an obstacle at 0 is pushed to 1.0.
Engine::Task<> Waiter::CollideWaiter(Engine::Vector3 vector) {
    Faced.Invoke();
    if (_rigidbody) _rigidbody->SetKinematic(true);
    _isMoving = false;
    if (_animator) {
        _animator->SetTrigger(SlipHash);
        _animator->SetBool(IsDefeatHash, true);
    }
    // The push keeps the waiter's z and moves its x and y, as the level data was made for.
    Engine::Vector3 position = GetTransform()->Position();
    Engine::Vector3 to = position + vector;
    _tween = Engine::Tweens::Move(GetTransform(), {to.x, to.y, position.z}, 0.5f);
    VibrationManager::Vibrate(Vorlane::HapticType::MediumImpact);
    try {
        co_await Engine::NextFrame(_cancellationTokenSource.Token());
    } catch (const std::exception& e) {
        if (_animator) _animator->SetFloat(SpeedHash, 0);
        Engine::Log::Error(std::string("[Waiters] The wait after a collision failed: ") + e.what());
        throw;
    }
    // OnFixedStep no longer writes the speed once the walk has stopped, so it is cleared here.
    if (_animator) _animator->SetFloat(SpeedHash, 0);
}

}  // namespace Tablewise::Waiters
