/*
 * Guards calls with a circuit breaker and repeats them until they succeed or are cancelled.
 * RetryForever sends each attempt through CircuitBreaker::Execute, which asks Admit first and
 * reports the result to OnSuccess or OnFailure. Between attempts it sleeps in RetryCancellation,
 * so a cancel from another thread cuts the wait short. Each class guards its state with its own
 * mutex.
 */
#include "publisher_sdk/components/resilience.h"

#include "publisher_sdk/components/log.h"

namespace Qez::Components {

CircuitBreaker::CircuitBreaker(int threshold, std::chrono::milliseconds openFor, SteadyClock clock)
    : _threshold(threshold < 1 ? 1 : threshold), _openFor(openFor), _clock(std::move(clock)) {
    if (!_clock) _clock = [] { return std::chrono::steady_clock::now(); };
}

CircuitBreaker::State CircuitBreaker::CurrentState() const {
    std::lock_guard lock(_mutex);
    return _state;
}

void CircuitBreaker::Admit() {
    std::lock_guard lock(_mutex);
    if (_state == State::Open) {
        // With openFor at 1000 ms, a call 999 ms after opening is refused and one at exactly 1000
        // ms becomes the trial.
        if (_clock() - _openedAt < _openFor) throw BrokenCircuitException();
        _state = State::HalfOpen;
        _trialRunning = false;
        Log::Instance().Warn("RPC: Half-open: Next call decides if we continue", "CircuitBreaker");
    }
    if (_state == State::HalfOpen) {
        // While the trial runs, other callers are refused as if the circuit were open.
        if (_trialRunning) throw BrokenCircuitException();
        _trialRunning = true;
    }
}

void CircuitBreaker::OnSuccess() {
    std::lock_guard lock(_mutex);
    if (_state == State::HalfOpen) {
        _state = State::Closed;
        _trialRunning = false;
        Log::Instance().Warn("RPC: Closing the circuit", "CircuitBreaker");
    }
    _failures = 0;
}

void CircuitBreaker::OnFailure() {
    std::lock_guard lock(_mutex);
    if (_state == State::HalfOpen) {
        _state = State::Open;
        _trialRunning = false;
        _openedAt = _clock();
        return;
    }
    // Calls admitted earlier may still fail after the circuit has opened. Without the state test,
    // each of them would move _openedAt and prolong the opening.
    if (++_failures >= _threshold && _state == State::Closed) {
        _state = State::Open;
        _openedAt = _clock();
    }
}

void CircuitBreaker::Execute(const std::function<void()>& call) {
    // Stands outside the try so that a refusal is not counted as a failure. No lock is held while
    // the call runs.
    Admit();
    try {
        call();
    } catch (...) {
        OnFailure();
        throw;
    }
    OnSuccess();
}

void RetryCancellation::Cancel() {
    {
        // The actions run under the lock: Forget then waits, so what an action touches (a call's
        // context) is not gone while it runs.
        std::lock_guard lock(_mutex);
        if (_cancelled) return;
        _cancelled = true;
        for (auto& [id, action] : _actions) action();
        _actions.clear();
    }
    _changed.notify_all();
}

bool RetryCancellation::IsCancelled() const {
    std::lock_guard lock(_mutex);
    return _cancelled;
}

bool RetryCancellation::WaitFor(std::chrono::milliseconds wait) const {
    std::unique_lock lock(_mutex);
    // wait_for returns the predicate's value, true when cancelled, hence the negation. The
    // predicate also covers spurious wake-ups and a cancel made before the wait.
    return !_changed.wait_for(lock, wait, [&] { return _cancelled; });
}

int RetryCancellation::OnCancel(std::function<void()> action) {
    {
        std::lock_guard lock(_mutex);
        if (!_cancelled) {
            _actions.emplace_back(++_nextId, std::move(action));
            return _nextId;
        }
    }
    action();
    // Real ids start at 1, so passing this 0 to Forget removes nothing.
    return 0;
}

void RetryCancellation::Forget(int id) {
    std::lock_guard lock(_mutex);
    std::erase_if(_actions, [&](auto& a) { return a.first == id; });
}

RetryOutcome RetryForever(const std::function<void()>& attempt, CircuitBreaker& breaker,
                          std::chrono::milliseconds wait, const RetryCancellation& cancellation,
                          const std::function<void(std::exception_ptr, int)>& onRetry) {
    for (int retry = 1;; ++retry) {
        if (cancellation.IsCancelled()) return RetryOutcome::Cancelled;
        try {
            breaker.Execute(attempt);
            return RetryOutcome::Succeeded;
        } catch (...) {
            // A failure that comes with a cancel is not reported as a retry. A refusal by the open
            // circuit does count as one: it goes to onRetry and waits like any other failure.
            if (cancellation.IsCancelled()) return RetryOutcome::Cancelled;
            if (onRetry) onRetry(std::current_exception(), retry);
        }
        if (!cancellation.WaitFor(wait)) return RetryOutcome::Cancelled;
    }
}

}  // namespace Qez::Components
