/*
 * The body and the circle are separate press targets, each with its own WaiterSelected event
 * carrying the same waiter, so a listener that wants both must subscribe to both. The walk's state
 * is held in two flags, one for the movement itself and one that lasts until the reset. Whoever
 * builds the waiter sets the public component pointers; the classes here do not delete them.
 */
#pragma once
// A waiter on the floor: pressed (or its circle pressed) to start a route, walked along a route in
// the physics steps, stopped at its table, pushed back and slipping when it touches an obstacle.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/physics/collision.h"
#include "engine/runtime/cancellation.h"
#include "engine/runtime/task.h"
#include "engine/tween/tween.h"
#include "minigames/serving/waiters/route.h"
#include "ui/input/controls.h"

namespace Engine {
class Animator;
class Rigidbody;
class SpriteRenderer;
}  // namespace Engine

namespace Tablewise::Waiters {

class Waiter;
class WaiterTable;

// Unlike the waiter's body, it reports presses during and after a walk too.
class WaiterDragStartArea : public Engine::Behaviour, public Vorlane::UI::IPressable {
public:
    Engine::Event<Waiter*> WaiterSelected;

    void Init(Waiter* waiter);
    void ApplyColorToMesh(WaiterType type);
    void OnDown(Vorlane::UI::InputPoint point) override;
    void OnUp(Vorlane::UI::InputPoint point) override {}
    void OnDestroy() override { WaiterSelected.Clear(); }

    Engine::SpriteRenderer* _circleSprite = nullptr;

private:
    // Null until Init; presses do nothing before that.
    Waiter* _waiter = nullptr;
};

class Waiter : public Engine::Behaviour, public Engine::CollisionListener, public Vorlane::UI::IPressable {
public:
    Engine::Event<Waiter*> WaiterSelected;
    // Raised when a walking waiter hits an obstacle, before its walk is stopped.
    Engine::Event<> Faced;
    Engine::Event<Waiter*, WaiterTable*> TableAchieved;

    WaiterType Type() const { return _type; }
    WaiterDragStartArea* DragStartArea() const { return _waiterDragStartArea; }
    Engine::Rigidbody* Body() const { return _rigidbody; }
    bool IsMoving() const { return _isMoving; }
    bool IsActive() const { return _isActive; }
    Engine::Animator* GetAnimator() const { return _animator; }

    void OnCreate() override;
    void OnDestroy() override;
    void OnFixedStep() override;
    void OnDown(Vorlane::UI::InputPoint point) override;
    void OnUp(Vorlane::UI::InputPoint point) override {}
    void OnCollisionBegin(const Engine::Collision& collision) override;
    void OnTriggerBegin(Engine::Collider* other) override;

    void MoveTowards(const std::vector<Engine::Vector3>* points);
    Engine::Vector3 FindNextPoint();
    void MoveComplete();
    void ResetMove(Engine::Vector3 position, Engine::Quaternion rotation);
    Engine::Task<> CollideWaiter(Engine::Vector3 vector);

    WaiterType _type = WaiterType::Blue;
    Engine::Rigidbody* _rigidbody = nullptr;
    // In units per second; FindNextPoint multiplies it by the fixed time step.
    float _moveSpeed = 0.5f;
    Engine::Animator* _animator = nullptr;
    WaiterDragStartArea* _waiterDragStartArea = nullptr;

private:
    bool _isMoving = false;
    // Set by MoveTowards and cleared by ResetMove alone, so it outlasts _isMoving.
    bool _isActive = false;
    // A copy, so the caller may change its own list during the walk.
    std::vector<Engine::Vector3> _movePoints;
    int _currentPointIndex = 0;
    Engine::CancellationTokenSource _cancellationTokenSource;
    // The push after a collision. It writes to the transform and is therefore killed on reset and
    // on destruction.
    Engine::Tween _tween;
};

}  // namespace Tablewise::Waiters
