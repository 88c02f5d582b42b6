#pragma once
// Mochi's scene actors: the hammer on its strike loop, the kneading hand, the hand's trigger and the
// rice cake. The animators' states are posed by the motions below, and their clips' events reach the
// actors by name.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/physics/collision.h"
#include "engine/runtime/task.h"
#include "engine/tween/tween.h"

namespace Engine {
class Animator;
class MeshRenderer;
}  // namespace Engine

namespace Tablewise::Mochi {

class Hammer : public Engine::Behaviour {
public:
    static int ReadyHash();

    // A strike starts; the head meets the cake.
    Engine::Event<> PunchBegin;
    Engine::Event<> HammerPunch;

    Engine::Transform* HammerHead() const { return _hammerHead; }
    // From a strike's start until two frames after the head met the cake.
    bool MovingDown() const { return _movingDown; }
    bool IsPlaying() const { return _movingTween.IsActive(); }

    // The endless loop: each delay, then a strike, then `_animationDuration`.
    void StartPlaying(const std::vector<float>& delaysPattern);
    void Stop();
    void OnSuccess();
    void OnFailure();
    // The strike clip's event.
    void OnPunch();

    void OnCreate() override;
    void OnDestroy() override;

    Engine::Animator* _animation = nullptr;
    float _animationDuration = 0.14f;
    Engine::Transform* _hammerHead = nullptr;

private:
    void BeginStrike();
    Engine::Task<> LiftAfterImpact();

    Engine::Sequence _movingTween;
    bool _movingDown = false;
};

class Hand : public Engine::Behaviour {
public:
    static int ReadyHash();

    Engine::Event<> DamageReceived;
    Engine::Event<> HandPunch;
    Engine::Event<> HandReturned;

    void StartGame();
    // Starts a beat only from the "Ready" state; a press at any other time is not kept.
    bool Punch();
    void OnHammerCollided(bool isDamaged);
    void OnSuccess();
    // The clips' events.
    void OnPunch();
    void ReadyStart();

    void OnCreate() override;
    void OnDestroy() override;

    Engine::Animator* _animation = nullptr;
};

// On the hand's trigger collider; its layer meets only the hammer's.
class HandTrigger : public Engine::Behaviour, public Engine::CollisionListener {
public:
    void OnTriggerBegin(Engine::Collider* other) override;

    Hand* _hand = nullptr;
    Hammer* _hammer = nullptr;
};

class Mochi : public Engine::Behaviour {
public:
    Engine::Event<float> ProgressChange;

    // Not clamped; the scale is.
    float Progress() const { return _progress; }
    void SetColor(Engine::Color color);
    void AddProgress(float delta);
    void OnHammerPunch();
    void OnHandPunch();

    void OnCreate() override;
    void OnDestroy() override;

    Engine::Vector3 _targetScale{1, 1, 1};
    Engine::Animator* _animation = nullptr;
    Engine::MeshRenderer* _meshRenderer = nullptr;

private:
    Engine::Vector3 _initialScale{1, 1, 1};
    float _progress = 0;
};

// Procedural clips: each poses its parts from the animator's current state after the animators
// have stepped.
class HammerMotion : public Engine::Behaviour {
public:
    // Degrees about z of the arm: raised, and on the cake at the strike's impact.
    static constexpr float RaisedAngle = -62.0f;
    static constexpr float HitAngle = 0.0f;

    void OnLateUpdate() override;
    // The arm's angle for a state and normalised time.
    static float ArmAngle(const std::string& state, float normalizedTime, float impactTime);

    Engine::Animator* _animator = nullptr;
    Engine::Transform* _arm = nullptr;
    float _impactTime = 0.25f;  // normalised time of "OnPunch" in "Beat"
};

class HandMotion : public Engine::Behaviour {
public:
    void OnLateUpdate() override;
    // The hand's offset from its rest place for a state and normalised time.
    static Engine::Vector3 Offset(const std::string& state, float normalizedTime, Engine::Vector3 reach);

    Engine::Animator* _animator = nullptr;
    Engine::Transform* _hand = nullptr;
    Engine::Vector3 _rest{0, 0, 0};
    // From the rest place to the cake's top.
    Engine::Vector3 _reach{0.5f, -0.04f, 0};
};

class CakeMotion : public Engine::Behaviour {
public:
    void OnLateUpdate() override;

    Engine::Animator* _animator = nullptr;
    Engine::Transform* _dough = nullptr;
};

}  // namespace Tablewise::Mochi
