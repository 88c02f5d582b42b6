#pragma once
// A circuit breaker shared by concurrent calls, and an endless retry around it that a cancellation
// ends. Both read time through an injectable clock, so tests need not wait out real seconds.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Qez::Components {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// Thrown instead of running a call while the circuit is open.
class BrokenCircuitException : public std::runtime_error {
public:
    BrokenCircuitException() : std::runtime_error("The circuit is now open and is not allowing calls.") {}
};

class CircuitBreaker {
public:
    enum class State { Closed, Open, HalfOpen };

    // Opens after `threshold` failures in a row and stays open `openFor`; then one trial call goes
    // through: its success closes the circuit, its failure opens it again.
    CircuitBreaker(int threshold, std::chrono::milliseconds openFor, SteadyClock clock = {});

    // Runs `call` (any exception counts as a failure and is thrown on), or throws
    // BrokenCircuitException without running it.
    void Execute(const std::function<void()>& call);
    State CurrentState() const;

private:
    void Admit();
    void OnSuccess();
    void OnFailure();

    const int _threshold;
    const std::chrono::milliseconds _openFor;
    SteadyClock _clock;
    mutable std::mutex _mutex;
    State _state = State::Closed;
    int _failures = 0;
    bool _trialRunning = false;
    std::chrono::steady_clock::time_point _openedAt{};
};

// Cancels the waits and calls of the retries given its token. Shared between threads.
class RetryCancellation {
public:
    void Cancel();
    bool IsCancelled() const;
    // Sleeps `wait` or until cancelled; false when cancelled.
    bool WaitFor(std::chrono::milliseconds wait) const;
    // Runs when cancelled (at once if already), under the lock: it must not call back in. After
    // Forget(id) returns, the action is not running and never will.
    int OnCancel(std::function<void()> action);
    void Forget(int id);

private:
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    bool _cancelled = false;
    int _nextId = 0;
    std::vector<std::pair<int, std::function<void()>>> _actions;
};

enum class RetryOutcome { Succeeded, Cancelled };

// Retries `attempt` through `breaker` without end, waiting `wait` before each retry, until an attempt
// succeeds or `cancellation` is cancelled. `onRetry(error, retryCount)` runs before each wait.
RetryOutcome RetryForever(const std::function<void()>& attempt, CircuitBreaker& breaker,
                          std::chrono::milliseconds wait, const RetryCancellation& cancellation,
                          const std::function<void(std::exception_ptr, int)>& onRetry);

}  // namespace Qez::Components
