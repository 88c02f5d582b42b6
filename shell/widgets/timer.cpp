/*
 * Counts down to a fixed end time in a main-thread routine that wakes after each one-second delay
 * and subtracts the current clock reading. StartTimer launches Run, which raises Elapsed before
 * each wait and Tick after it; once the end time is reached, StopTimer resets the state through
 * Break and then raises the stop events. Halt, shared by Pause, Break and the destructor, drops
 * the routine and the focus subscription.
 */
#include "shell/widgets/timer.h"

#include "core/main_thread/main_thread_helper.h"
#include "engine/core/log.h"
#include "engine/runtime/awaitables.h"

namespace Tablewise {

Engine::EventToken Timer::TickEvent::Subscribe(std::function<void(TimeSpan)> handler) {
    Engine::EventToken token = _event.Subscribe(handler);
    // Only the new handler is called here; before the first start it gets zero.
    handler(_owner.TimeLeft());
    return token;
}

Timer::Timer(UtcNow utcNow) : _utcNow(std::move(utcNow)) {}

Timer::~Timer() {
    // The routine and the focus handler hold this timer.
    Halt();
}

void Timer::StartTimer(TimeSpan duration) {
    if (_isStarted) {
        Engine::Log::Error(AlreadyStartedMessage);
        return;
    }
    _timerCoroutine = Vorlane::MainThreadHelper::StartCoroutineFromMainThread(Run(duration));
}

void Timer::StartOrUpdate(TimeSpan duration) {
    if (!_isStarted)
        StartTimer(duration);
    else
        _timeLeft = duration;
}

void Timer::UpdateTimer(TimeSpan timeSpan) {
    _timeLeft = timeSpan;
}

void Timer::Pause() {
    _isStarted = false;
    // A routine left waiting would tick on beside the one a new start makes.
    Halt();
}

void Timer::StopTimer() {
    // The state is reset before the events go out, so a stop handler sees a stopped timer and can
    // call StartTimer without the already-started error.
    Break();
    StopOnce.Invoke();
    StopOnce.Clear();
    Stop.Invoke();
}

void Timer::Break() {
    _isStarted = false;
    _isElapsed = true;
    _timeLeft = TimeSpan{0};
    Halt();
}

void Timer::Halt() {
    if (_timerCoroutine.IsValid() && !_timerCoroutine.IsDone()) {
        Vorlane::MainThreadHelper::StopCoroutineFromMainThread(_timerCoroutine);
    }
    _timerCoroutine = {};
    if (_focusToken) {
        Vorlane::MainThreadHelper::ApplicationFocusChanged.Unsubscribe(_focusToken);
        _focusToken = 0;
    }
}

Engine::Routine Timer::Run(TimeSpan duration) {
    // A handler that starts the timer again starts a new run; this one then ends.
    const std::uint64_t run = ++_run;
    _focusToken = Vorlane::MainThreadHelper::ApplicationFocusChanged.Subscribe(
        [this](bool hasFocus) { OnFocusChanged(hasFocus); });
    _timeLeft = duration;
    _endTime = Now() + duration;
    _isStarted = true;
    _isElapsed = false;
    Tick._event.Invoke(duration);
    while (_isStarted && run == _run) {
        Elapsed.Invoke();
        co_await Engine::Delay(1.0f);
        Clock::time_point now = Now();
        // After 30 s in the background a 10 s countdown gives -20 s here; StopTimer sets it to
        // zero before Tick reads it.
        _timeLeft = _endTime - now;
        if (_endTime <= now) StopTimer();
        Tick._event.Invoke(_timeLeft);
    }
}

void Timer::OnFocusChanged(bool hasFocus) {
    if (!_isStarted) return;
    if (_timeLeft <= TimeSpan{0})
        StopTimer();
    else
        _timeLeft = _endTime - Now();
}

}  // namespace Tablewise
