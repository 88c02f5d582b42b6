/*
 * Carries a product from cooking to recycling and drives the clock that shows its progress. Cook
 * starts a coroutine that waits out the cooking time, replaces or removes the clock and calls
 * OnCooking, which raises Cooked; taps come in through OnClick and go out as Click. The clock only
 * displays time: the coroutines keep their own delays, so a product still cooks when StartTimer
 * gets no clock. OnReleased undoes what one use has changed, so that the next use of the same
 * recycled object starts afresh.
 */
#include "minigames/serving/chef/products.h"

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/awaitables.h"
#include "engine/tween/tweens.h"
#include "shell/services/vibration_manager.h"

namespace Tablewise::Chef {

using Engine::Ease;
using Engine::Vector3;
using Vorlane::HapticType;
using Vorlane::UI::Recycler;

// ---- TimerElement -------------------------------------------------------------------------------

int TimerElement::Arc1MaterialProperty() {
    static const int id = Engine::Shader::PropertyId("_Value");
    return id;
}

void TimerElement::OnCreate() {
    if (_progress) {
        Engine::MaterialPropertyBlock block;
        block.SetFloat(Engine::Shader::PropertyId("_StartAngle"), 90);
        _progress->SetPropertyBlock(block);
        // The radial fill is drawn from its material's floats.
        _progress->GetMaterial()->SetFloat(Engine::Shader::PropertyId("_StartAngle"), 90);
    }
    SetValue(0);
    _initPosition = LocalPosition();
    _initScale = Scale();
}

void TimerElement::SetValue(float value) {
    if (_progress) {
        Engine::MaterialPropertyBlock block;
        // Reading the current block first keeps the start angle stored by OnCreate; a fresh block
        // holding just the fill would replace it.
        _progress->GetPropertyBlock(block);
        block.SetFloat(Arc1MaterialProperty(), value);
        _progress->SetPropertyBlock(block);
        _progress->GetMaterial()->SetFloat(Arc1MaterialProperty(), value);
    }
    // DOFill reads its starting point from this field, so it is updated even when there is no
    // _progress to draw on.
    _value = value;
}

void TimerElement::SetColor(ProgressColor color) {
    bool green = color == ProgressColor::Green;
    if (_progress) _progress->SetColor(green ? GreenColor : YellowColor);
    if (_clock) _clock->SetSprite(green ? _greenClock : _yellowClock);
}

// Fills from the current _value rather than from zero. OnReleased sets a clock back to 0, so a
// recycled one runs the whole range again.
Engine::Tween TimerElement::DOFill(float duration, float endValue, std::function<void()> completed) {
    auto tween =
        Engine::Tweens::To([this] { return _value; }, [this](float v) { SetValue(v); }, endValue, duration)
            .SetTarget(this);
    if (completed) tween.OnComplete(std::move(completed));
    return tween;
}

Engine::Tween TimerElement::DoScale(float time) {
    return Engine::Tweens::PunchScale(GetTransform(), _initScale * 1.1f, 0.25f, 3, 1.0f);
}

// One cycle lasts 1.2 seconds: 0.5 waiting, 0.3 growing, 0.1 held and 0.3 shrinking. It calls
// itself on completion instead of looping the sequence, so the vibration comes with each cycle.
// Nothing here ends the chain; the owner has to kill the sequence.
void TimerElement::PlayBounceAnimation() {
    VibrationManager::Vibrate(HapticType::Warning);
    Engine::Transform* t = GetTransform();
    Vector3 up = _initScale + Vector3(0.15f);
    _bounceSequence = Engine::Tweens::NewSequence();
    _bounceSequence.AppendInterval(0.5f)
        .Append(Engine::Tweens::Scale(t, up, 0.3f).SetEase(Ease::OutBack))
        .Join(Engine::Tweens::LocalMoveY(t, _initPosition.y + 0.015f, 0.3f).SetEase(Ease::OutBack))
        .AppendInterval(0.1f)
        .Append(Engine::Tweens::Scale(t, _initScale, 0.3f).SetEase(Ease::InBack))
        .Join(Engine::Tweens::LocalMoveY(t, _initPosition.y, 0.3f).SetEase(Ease::InBack))
        .SetTarget(this)
        .OnComplete([this] { PlayBounceAnimation(); });
}

// ---- BaseProduct --------------------------------------------------------------------------------

void BaseProduct::OnStart() {
    _initScale = Scale();
}

void BaseProduct::OnClick() {
    // A product on its way to a customer is no longer on the counter: a second tap would hand it
    // over twice and leave the first customer waiting for it for ever.
    if (IsFlying()) return;
    // Counted before Click is raised, so a handler such as Tray::ProductOnClick already sees the
    // present tap in CountClick. Taps on a raw product leave the count at 0.
    if (_isCooked) ++_countClick;
    Click(this);
}

void BaseProduct::OnDown(Vorlane::UI::InputPoint) {
    // Press and release tween the same scale, so the earlier tween has to go before the next one
    // starts or the two would pull against each other.
    _scaleTweener.Kill();
    _scaleTweener =
        Engine::Tweens::Scale(GetTransform(), _initScale * 1.1f, TimeAnimation).SetEase(Ease::InQuad);
}

void BaseProduct::OnRelease(Vorlane::UI::InputPoint) {
    _scaleTweener.Kill();
    _scaleTweener = Engine::Tweens::Scale(GetTransform(), _initScale, TimeAnimation).SetEase(Ease::InQuad);
}

void BaseProduct::OnCooking() {
    VibrationManager::Vibrate(HapticType::MediumImpact);
    // Raised before _isCooked is set: a handler running inside this call still reads IsCooked() as
    // false.
    Cooked(this);
    _isCooked = true;
}

// While the move tween is active IsFlying() is true and OnClick ignores taps. On arrival the
// callback runs before the release, because OnReleased clears the events, the click count and the
// cooked flag that the callback may want to read.
void BaseProduct::GiveAway(Vector3 position, std::function<void()> completed) {
    _moveTween = Engine::Tweens::Move(GetTransform(), position, 0.35f)
                     .SetEase(Ease::InOutQuad)
                     .OnComplete([this, completed = std::move(completed)] {
                         if (completed) completed();
                         Recycler::Release(this);
                     });
}

void BaseProduct::StartTimer(float time, TimerElement::ProgressColor color) {
    // A product holds one clock at a time. To change the colour or duration, call StopTimer first;
    // otherwise this call does nothing.
    if (_timerElement) return;
    TimerElement* timer = Recycler::Get<TimerElement>();
    if (!timer) return;
    _timerElement = Engine::Ref<TimerElement>(timer);
    Engine::Transform* t = timer->GetTransform();
    t->SetParent(_timerParent ? _timerParent : GetTransform(), false);
    // A recycled clock may have been stopped in the middle of a bounce, with its height and scale
    // off their resting values, so the whole local pose is set anew.
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalScale({1, 1, 1});
    t->SetLocalEulerAngles({0, 0, 0});
    timer->SetColor(color);
    TimerTween = timer->DOFill(time, 1, nullptr);
}

void BaseProduct::StopTimer() {
    if (TimerElement* timer = _timerElement.Get()) Recycler::Release(timer);
    _timerElement = {};
    TimerTween.Kill();
}

// Handlers are dropped here, so whoever takes the product next must subscribe again. StopTimer is
// virtual: for a pancake this call also ends the delayed warning and the bounce.
void BaseProduct::OnReleased() {
    Cooked.Clear();
    Click.Clear();
    _moveTween.Kill();
    _isCooked = false;
    _countClick = 0;
    StopTimer();
    _scaleTweener.Kill(true);
    SetScale(_initScale);
}

// ---- Pancake ------------------------------------------------------------------------------------

void Pancake::OnCreate() {
    if (_jam) {
        _jam->GetTransform()->SetLocalScale({0, 0, 1});
        _jam->SetEnabled(true);
    }
}

void Pancake::Cook() {
    _cooking = true;
    _runCoroutine = StartRoutine(Cooking());
}

// With the default times the pancake is ready after 2 seconds and burns at 9, so the second clock
// runs for 9 - 2 = 7 seconds. StopCooking can end the run at either wait, which is how a pancake
// taken off the stove avoids burning.
Engine::Routine Pancake::Cooking() {
    if (_dough) {
        _dough->GetTransform()->SetLocalScale({0, 0, 0});
        SetMesh(State::Dough);
        _doughTween = Engine::Tweens::Scale(_dough->GetTransform(), 1.0f, 0.35f).SetEase(Ease::OutCubic);
    }
    StartTimer(_timePreparing, TimerElement::ProgressColor::Green);
    co_await Engine::Delay(_timePreparing);

    // The green clock must be given back before the orange one starts, since StartTimer returns
    // early while a clock is held.
    StopTimer();
    OnCooking();
    float window = _combustionTime - _timePreparing;
    StartTimer(window, TimerElement::ProgressColor::Orange);
    if (TimerElement* timer = _timerElement.Get()) {
        _timerTween = timer->DoScale(0.25f);
        // Real time: the warning keeps its pace whatever the game's time scale.
        _delayCall = Engine::Tweens::DelayedCall(
            _timeStartBouncing,
            [this] {
                // Looks the clock up again when the delay ends instead of keeping the pointer from
                // above, as it may have been released meanwhile.
                if (TimerElement* t = _timerElement.Get()) t->PlayBounceAnimation();
            },
            Engine::TweenTimeType::RealTime);
        _delayCall.SetTarget(this);
    }
    co_await Engine::Delay(window);

    StopTimer();
    Burn();
    _cooking = false;
}

void Pancake::OnCooking() {
    BaseProduct::OnCooking();
    SetMesh(State::Ready);
}

void Pancake::SetMesh(State state) {
    _shown = state;
    if (_dough) _dough->GetGameObject()->SetActive(state == State::Dough);
    if (_readyPancake) _readyPancake->GetGameObject()->SetActive(state == State::Ready);
    if (_burntPancake) _burntPancake->GetGameObject()->SetActive(state == State::Burnt);
}

void Pancake::Burn() {
    VibrationManager::Vibrate(HapticType::Failure);
    if (_smokeFx) _smokeFx->Play();
    SetMesh(State::Burnt);
    BurnedOut();
    _isBurn = true;
}

void Pancake::AddJam() {
    // Flag and type change at once, while the jam itself takes 0.2 seconds to spread; an order can
    // match the new type before the animation ends.
    _isJam = true;
    _type = ProductType::PancakeWithJam;
    _jamTween.Kill();
    if (_jam) {
        Engine::Transform* t = _jam->GetTransform();
        t->SetLocalScale({0, 0, 1});
        _jamTween = Engine::Tweens::Scale(t, Vector3(1, 1, 1), 0.2f).SetEase(Ease::OutQuad);
    }
}

// The extra tweens go first, while the clock is still reachable through _timerElement.
// TimerElement::OnReleased resets just the fill value, so a bounce left running would go on moving
// a clock that had been returned to the recycler.
void Pancake::StopTimer() {
    _delayCall.Kill();
    _timerTween.Kill();
    if (TimerElement* timer = _timerElement.Get()) timer->BounceSequence().Kill();
    BaseProduct::StopTimer();
}

void Pancake::StopCooking() {
    // _cooking stays true from Cook until the pancake has burnt, so this also stops a pancake that
    // is ready and waiting.
    if (_cooking) StopRoutine(_runCoroutine);
    _cooking = false;
    _runCoroutine = {};
    if (_smokeFx) _smokeFx->Stop();
    StopTimer();
}

void Pancake::OnReleased() {
    BaseProduct::OnReleased();
    _isCooked = _isBurn = _isJam = false;
    _doughTween.Kill();
    BurnedOut.Clear();
    // AddJam changed the type; without this a recycled pancake would come back as one with jam.
    _type = ProductType::Pancake;
    StopCooking();
    _jamTween.Kill();
    if (_jam) _jam->GetTransform()->SetLocalScale({0, 0, 1});
    if (_smokeFx) _smokeFx->Stop(true, Engine::ParticleStopBehavior::StopEmittingAndClear);
    SetMesh(State::Dough);
}

// ---- Coffee -------------------------------------------------------------------------------------

void Coffee::OnCreate() {
    if (!_liquid) return;
    Engine::Transform* t = _liquid->GetTransform();
    // The authored pose is the full cup. It has to be read before the liquid is collapsed below,
    // because OnCooking animates back to these values.
    _endLiquidPosition = t->LocalPosition();
    _endLiquidScale = t->LocalScale();
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalScale({0, 0, 0});
}

void Coffee::Cook() {
    // A second call during brewing is ignored, so the running brew keeps its progress and its
    // handle.
    if (_brewing) {
        Engine::Log::Info("[Tablewise.Chef.Coffee] Coroutine launched");
        return;
    }
    _brewing = true;
    _runCoroutine = StartRoutine(Brewing());
}

Engine::Routine Coffee::Brewing() {
    if (_liquid) {
        _liquid->GetTransform()->SetLocalPosition({0, 0, 0});
        _liquid->GetTransform()->SetLocalScale({0, 0, 0});
    }
    StartTimer(_timePreparing, TimerElement::ProgressColor::Green);
    co_await Engine::Delay(_timePreparing);
    StopTimer();
    // Cleared before OnCooking raises Cooked, so a handler that calls StopCooking does not try to
    // stop the routine it is running in.
    _brewing = false;
    OnCooking();
}

void Coffee::OnCooking() {
    BaseProduct::OnCooking();
    _sequence.Kill();
    if (!_liquid) return;
    Engine::Transform* t = _liquid->GetTransform();
    _sequence = Engine::Tweens::NewSequence();
    _sequence.Append(Engine::Tweens::LocalMove(t, _endLiquidPosition, 0.25f))
        .Join(Engine::Tweens::Scale(t, _endLiquidScale, 0.25f))
        .SetTarget(this);
}

void Coffee::StopCooking() {
    if (_brewing) StopRoutine(_runCoroutine);
    _brewing = false;
    _runCoroutine = {};
    StopTimer();
}

// Leaves the liquid as it stands; Brewing collapses it when the next brew begins.
void Coffee::Reset() {
    _isCooked = false;
    StopCooking();
}

void Coffee::OnReleased() {
    BaseProduct::OnReleased();
    StopCooking();
    _sequence.Kill();
    if (_liquid) {
        _liquid->GetTransform()->SetLocalPosition({0, 0, 0});
        _liquid->GetTransform()->SetLocalScale({0, 0, 0});
    }
}

}  // namespace Tablewise::Chef
