/*
 * Declares the cooking contract, the shared product behaviour and the two concrete products, along
 * with their clock. BaseProduct owns the taps, the flight to a customer, the clock and the
 * cleanup; Pancake and Coffee add their own coroutine and override OnCooking to change what is
 * seen. Stations subscribe to Click and Cooked and call Cook, while OnReleased ends a use by
 * clearing those subscriptions.
 */
#pragma once
// The products customers order (pancakes, pancakes with jam, coffee) and the clock each shows while
// it cooks. Every product and clock is a recycler element.
#include <functional>
#include <memory>

#include "engine/core/event.h"
#include "engine/runtime/routine.h"
#include "engine/tween/tween.h"
#include "minigames/serving/chef/chef_types.h"
#include "ui/element.h"
#include "ui/input/controls.h"
#include "ui/recycler/recycler.h"

namespace Engine {
class MeshRenderer;
class ParticleSystem;
class Sprite;
class SpriteRenderer;
}  // namespace Engine

namespace Tablewise::Chef {

class IProductPreparation {
public:
    virtual ~IProductPreparation() = default;
    virtual float TimePreparing() const = 0;
    virtual void Cook() = 0;
};

class TimerElement : public Vorlane::UI::Element, public Vorlane::UI::IReleasable {
public:
    // Orange selects YellowColor and _yellowClock; a pancake shows it between being ready and
    // being burnt.
    enum class ProgressColor { Green = 0, Orange = 1 };
    static constexpr Engine::Color GreenColor{0.01f, 0.8f, 0.17f, 1};
    static constexpr Engine::Color YellowColor{0.96f, 0.51f, 0.12f, 1};
    static int Arc1MaterialProperty();

    float Value() const { return _value; }
    void SetValue(float value);
    void SetColor(ProgressColor color);
    Engine::Tween DOFill(float duration, float endValue, std::function<void()> completed);
    Engine::Tween DoScale(float time);
    void PlayBounceAnimation();
    void StopBounceAnimation() { _bounceSequence.Kill(); }
    Engine::Sequence& BounceSequence() { return _bounceSequence; }

    void OnCreate() override;
    void OnReleased() override { SetValue(0); }

    // Designer fields.
    Engine::SpriteRenderer* _progress = nullptr;
    Engine::SpriteRenderer* _clock = nullptr;
    std::shared_ptr<Engine::Sprite> _greenClock, _yellowClock;

private:
    float _value = 0;
    // Resting pose captured in OnCreate. The bounce is computed from it, not from the current
    // pose, so repeated cycles do not drift: a scale of 1 goes to 1.15 and back to 1.
    Engine::Vector3 _initPosition{0, 0, 0};
    Engine::Vector3 _initScale{1, 1, 1};
    Engine::Sequence _bounceSequence;
};

// Subclasses supply Cook and call OnCooking once the product is done. An override of OnCooking,
// StopTimer or OnReleased must call the base version too, since the cooked flag, the clock's
// release and the event cleanup live there.
class BaseProduct : public Vorlane::UI::Element,
                    public IProductPreparation,
                    public Vorlane::UI::IClickable,
                    public Vorlane::UI::IHoldable,
                    public Vorlane::UI::IReleasable {
public:
    static constexpr float TimeAnimation = 0.1f;

    // Subscriptions last for one use of the product, because OnReleased clears both events.
    Engine::Event<BaseProduct*> Cooked;
    Engine::Event<BaseProduct*> Click;

    float TimePreparing() const override { return _timePreparing; }
    void SetTimePreparing(float time) { _timePreparing = time; }
    ProductType Type() const { return _type; }
    void SetType(ProductType type) { _type = type; }
    int CountClick() const { return _countClick; }
    bool IsCooked() const { return _isCooked; }
    // On its way to a customer.
    bool IsFlying() const { return _moveTween.IsActive(); }
    // Null when no clock is shown, so check it before use.
    TimerElement* Timer() const { return _timerElement.Get(); }

    void OnStart() override;
    void OnClick() override;
    void OnDown(Vorlane::UI::InputPoint point) override;
    void OnHold(Vorlane::UI::InputPoint point) override {}
    void OnRelease(Vorlane::UI::InputPoint point) override;

    virtual void OnCooking();
    virtual void GiveAway(Engine::Vector3 position, std::function<void()> completed);
    virtual void StartTimer(float time, TimerElement::ProgressColor color);
    virtual void StopTimer();
    void OnReleased() override;

    // Designer fields.
    float _timePreparing = 2.0f;
    ProductType _type = ProductType::Pancake;
    Engine::Transform* _timerParent = nullptr;

protected:
    Engine::Ref<TimerElement> _timerElement;
    Engine::Tween TimerTween;
    Engine::Tween _moveTween;
    Engine::Tween _scaleTweener;
    Engine::Vector3 _initScale{1, 1, 1};
    // Survives a move from stove to tray; OnReleased is what sets it back to 0.
    int _countClick = 0;
    bool _isCooked = false;
};

// Passes through dough, ready and burnt within one coroutine. IsCooked() stays true once it has
// burnt, so callers must test IsBurn() as well before serving it.
class Pancake : public BaseProduct {
public:
    enum class State { Dough = 0, Ready = 1, Burnt = 2 };

    Engine::Event<> BurnedOut;
    bool IsBurn() const { return _isBurn; }
    bool IsJam() const { return _isJam; }
    State Shown() const { return _shown; }

    void OnCreate() override;
    void Cook() override;
    void OnCooking() override;
    void SetMesh(State state);
    void Burn();
    void AddJam();
    void StopTimer() override;
    void StopCooking();
    void OnReleased() override;

    // Designer fields.
    float _combustionTime = 9.0f;
    // Counted from the ready moment in real time: with the defaults at normal game speed the clock
    // starts bouncing at 2 + 2 = 4 seconds, 5 before the pancake burns.
    float _timeStartBouncing = 2.0f;
    Engine::MeshRenderer* _jam = nullptr;
    Engine::ParticleSystem* _smokeFx = nullptr;
    Engine::MeshRenderer* _dough = nullptr;
    Engine::MeshRenderer* _readyPancake = nullptr;
    Engine::MeshRenderer* _burntPancake = nullptr;

private:
    Engine::Routine Cooking();

    Engine::RoutineHandle _runCoroutine;
    // Tells StopCooking whether _runCoroutine still refers to a live run.
    bool _cooking = false;
    Engine::Tween _delayCall, _timerTween, _doughTween, _jamTween;
    bool _isBurn = false, _isJam = false;
    State _shown = State::Dough;
};

// Has a single cooking stage and never burns: once brewed, it waits with its liquid raised until
// it is served or released.
class Coffee : public BaseProduct {
public:
    void OnCreate() override;
    void Cook() override;
    void OnCooking() override;
    void StopCooking();
    void Reset();
    void OnReleased() override;

    // Designer field.
    Engine::MeshRenderer* _liquid = nullptr;

private:
    Engine::Routine Brewing();

    Engine::RoutineHandle _runCoroutine;
    bool _brewing = false;
    // Full-cup pose of the liquid, read from the scene in OnCreate; an empty cup is the same mesh
    // at zero position and zero scale.
    Engine::Vector3 _endLiquidPosition{0, 0, 0}, _endLiquidScale{1, 1, 1};
    Engine::Sequence _sequence;
};

}  // namespace Tablewise::Chef
