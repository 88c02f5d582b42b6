/*
 * Drives a hammer, a hand and the cake they punch. The hammer's looping tween starts each Beat,
 * and an animation event then reports the impact through HammerPunch; the hand strikes on request
 * and reports HandPunch and HandReturned the same way. When the hand's trigger is touched, the
 * hammer's _movingDown flag decides between a hurt hand and a mere rebound. The motion classes
 * only pose the arm, hand and dough, from the animator's state name and normalized time.
 */
#include "minigames/puzzles/mochi/actors.h"

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/animation/event_receiver.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/awaitables.h"
#include "shell/services/vibration_manager.h"

namespace Tablewise::Mochi {

using Vorlane::HapticType;

namespace {
// Failure is set as a bool, Success as a trigger, and Beat is played as a state; the motions below
// compare these same words with the state name.
const int FailureHash = Engine::Animator::Hash("Failure");
const int SuccessHash = Engine::Animator::Hash("Success");
const int BeatHash = Engine::Animator::Hash("Beat");

// Rises from 0 to 1 and back over [from, to].
float Bump(float n, float from, float to) {
    if (n <= from || n >= to) return 0;
    return std::sin(Engine::Mathf::Pi * (n - from) / (to - from));
}
}  // namespace

// ---- Hammer -------------------------------------------------------------------------------------

int Hammer::ReadyHash() {
    static const int hash = Engine::Animator::Hash("Ready");
    return hash;
}

void Hammer::OnCreate() {
    Engine::EventReceiver::Listen(this, "OnPunch", [this] { OnPunch(); });
}

void Hammer::OnDestroy() {
    // The tween's callbacks capture this hammer, so it must end before the hammer does.
    Stop();
    PunchBegin.Clear();
    HammerPunch.Clear();
}

void Hammer::StartPlaying(const std::vector<float>& delaysPattern) {
    Stop();
    if (_animation) _animation->SetBool(ReadyHash(), true);
    if (delaysPattern.empty()) return;
    Engine::Sequence sequence = Engine::Tweens::NewSequence();
    // With delays 0.5 and 1 and an animation of 0.4 seconds, strikes begin at 0.5 and 1.9, and the
    // loop restarts at 2.3. An empty pattern leaves the hammer ready but never striking.
    for (float delay : delaysPattern) {
        sequence.AppendInterval(delay);
        sequence.AppendCallback([this] { BeginStrike(); });
        sequence.AppendInterval(_animationDuration);
    }
    sequence.SetLoops(-1).SetTarget(GetGameObject());
    _movingTween = sequence;
}

void Hammer::Stop() {
    if (_movingTween.IsActive()) _movingTween.Kill();
    _movingTween = {};
}

void Hammer::BeginStrike() {
    // Set before the event so that PunchBegin listeners already see the hammer moving down.
    _movingDown = true;
    PunchBegin.Invoke();
    if (_animation) _animation->Play(BeatHash, 0, 0.0f);
}

void Hammer::OnPunch() {
    HammerPunch.Invoke();
    LiftAfterImpact().Forget();
}

Engine::Task<> Hammer::LiftAfterImpact() {
    // The flag outlasts the impact by two frames, so a trigger contact arriving just after it
    // still counts as a hit.
    co_await Engine::Frames(2);
    _movingDown = false;
}

void Hammer::OnSuccess() {
    if (!_animation) return;
    _animation->SetTrigger(SuccessHash);
    _animation->SetBool(ReadyHash(), false);
}

void Hammer::OnFailure() {
    if (!_animation) return;
    _animation->SetBool(FailureHash, true);
    _animation->SetBool(ReadyHash(), false);
}

// ---- Hand ---------------------------------------------------------------------------------------

int Hand::ReadyHash() {
    static const int hash = Engine::Animator::Hash("Ready");
    return hash;
}

void Hand::OnCreate() {
    Engine::EventReceiver::Listen(this, "OnPunch", [this] { OnPunch(); });
    Engine::EventReceiver::Listen(this, "ReadyStart", [this] { ReadyStart(); });
}

void Hand::OnDestroy() {
    DamageReceived.Clear();
    HandPunch.Clear();
    HandReturned.Clear();
}

void Hand::StartGame() {
    if (_animation) _animation->SetBool(ReadyHash(), true);
}

bool Hand::Punch() {
    // Ready is both the bool parameter and the state's name. A punch is accepted only in that
    // state, so a request during a Beat returns false and does not restart it.
    if (!_animation || _animation->CurrentState(0).shortNameHash != ReadyHash()) return false;
    _animation->Play(BeatHash);
    return true;
}

void Hand::OnHammerCollided(bool isDamaged) {
    if (!_animation) return;
    if (!isDamaged) {
        // Jumps into the way back of the Beat: at 0.85 HandMotion has t = 0.5, so the hand is
        // still at three quarters of its reach and at the top of its lift.
        _animation->Play(BeatHash, 0, 0.85f);
        return;
    }
    _animation->SetBool(FailureHash, true);
    _animation->SetBool(ReadyHash(), false);
    DamageReceived.Invoke();
}

void Hand::OnSuccess() {
    if (!_animation) return;
    _animation->SetTrigger(SuccessHash);
    _animation->SetBool(ReadyHash(), false);
}

void Hand::OnPunch() {
    HandPunch.Invoke();
}

void Hand::ReadyStart() {
    HandReturned.Invoke();
}

void HandTrigger::OnTriggerBegin(Engine::Collider*) {
    if (_hand && _hammer) _hand->OnHammerCollided(_hammer->MovingDown());
}

// ---- The cake -----------------------------------------------------------------------------------

void Mochi::OnCreate() {
    _initialScale = GetTransform()->LocalScale();
}

void Mochi::OnDestroy() {
    ProgressChange.Clear();
}

void Mochi::SetColor(Engine::Color color) {
    if (!_meshRenderer) return;
    if (auto* material = _meshRenderer->GetMaterial()) material->SetColor(color);
}

void Mochi::AddProgress(float delta) {
    _progress += delta;
    // Scaled from the stored starting size, so repeated calls don't compound. Only the scale is
    // clamped: going from 0.9 by 0.2 shows the target size, while listeners receive 1.1.
    GetTransform()->SetLocalScale(
        Engine::Vec::Lerp(_initialScale, _targetScale, Engine::Mathf::Clamp01(_progress)));
    ProgressChange.Invoke(_progress);
}

void Mochi::OnHammerPunch() {
    // Starts at 0.9 because CakeMotion squashes the dough in this state only between 0.9 and 1; an
    // earlier start would delay the squash.
    if (_animation) _animation->Play("PunchBegin", 0, 0.9f);
    VibrationManager::Vibrate(HapticType::HeavyImpact, false);
}

void Mochi::OnHandPunch() {
    if (_animation) _animation->Play("PunchComplete", 0, 0.0f);
    VibrationManager::Vibrate(HapticType::MediumImpact, false);
}

// ---- Motions ------------------------------------------------------------------------------------

float HammerMotion::ArmAngle(const std::string& state, float n, float impactTime) {
    if (state == "Beat") {
        if (n >= 1) return RaisedAngle;
        // The fall speeds up and the rise slows down: halfway in time, the arm has covered a
        // quarter of the way down, or three quarters of the way up. An impactTime of 0 or 1 skips
        // the branch that would divide by zero.
        if (n < impactTime) {
            float t = n / impactTime;
            return RaisedAngle + (HitAngle - RaisedAngle) * t * t;
        }
        float t = (n - impactTime) / (1 - impactTime);
        return HitAngle + (RaisedAngle - HitAngle) * (1 - (1 - t) * (1 - t));
    }
    if (state == "Success") return RaisedAngle - 18.0f + 6.0f * std::sin(n * 2 * Engine::Mathf::Pi);
    if (state == "Failure") return HitAngle - 6.0f;
    if (state == "Idle") return RaisedAngle * 0.6f;
    return RaisedAngle;
}

void HammerMotion::OnLateUpdate() {
    if (!_animator || !_arm) return;
    Engine::AnimatorStateInfo state = _animator->CurrentState(0);
    _arm->SetLocalEulerAngles({0, 0, ArmAngle(state.name, state.normalizedTime, _impactTime)});
}

Engine::Vector3 HandMotion::Offset(const std::string& state, float n, Engine::Vector3 reach) {
    if (state == "Beat") {
        if (n >= 1) return {0, 0, 0};
        constexpr float Lift = 0.07f;
        // Three phases: reach out, press at full reach, return. They join without a jump, since at
        // 0.3 and 0.7 x equals reach.x and y is 0.
        if (n < 0.3f) {
            float t = n / 0.3f;
            return {reach.x * t * (2 - t), Lift * std::sin(Engine::Mathf::Pi * t), 0};
        }
        if (n < 0.7f) return {reach.x, reach.y * Bump(n, 0.3f, 0.7f), 0};
        float t = (n - 0.7f) / 0.3f;
        return {reach.x * (1 - t * t), Lift * std::sin(Engine::Mathf::Pi * t), 0};
    }
    if (state == "Failure") return {-0.08f, 0.03f * std::sin(n * 20.0f), 0};
    if (state == "Success") return {0, 0.08f * std::fabs(std::sin(n * 2 * Engine::Mathf::Pi)), 0};
    if (state == "Idle") return {-0.05f, -0.03f, 0};
    return {0, 0, 0};
}

void HandMotion::OnLateUpdate() {
    if (!_animator || !_hand) return;
    Engine::AnimatorStateInfo state = _animator->CurrentState(0);
    // Added to the fixed rest position, not the current one, so offsets don't pile up from frame
    // to frame.
    _hand->SetLocalPosition(_rest + Offset(state.name, state.normalizedTime, _reach));
}

void CakeMotion::OnLateUpdate() {
    if (!_animator || !_dough) return;
    Engine::AnimatorStateInfo state = _animator->CurrentState(0);
    float squash = 0;
    // Peaks at 0.95, where the dough is 0.65 high and 1.175 wide.
    if (state.name == "PunchBegin") squash = 0.35f * Bump(state.normalizedTime, 0.9f, 1.0f);
    if (state.name == "PunchComplete") squash = 0.18f * Bump(state.normalizedTime, 0.0f, 1.0f);
    _dough->SetLocalScale({1 + squash * 0.5f, 1 - squash, 1 + squash * 0.5f});
}

}  // namespace Tablewise::Mochi
