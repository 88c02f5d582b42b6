#pragma once
// Frame routines: coroutines hosted on a behaviour. They start when handed to StartRoutine, stop when
// their host is destroyed or its object deactivated, and a stopped routine started again goes on
// where it stopped. They await the same things as tasks (awaitables.h), other routines and tasks.
#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/promise_base.h"

namespace Engine {

class Routine;

namespace detail {

struct RoutineState;

// What a teardown and a deactivation do to the routines a behaviour hosts (registered with the
// objects' lifetime hooks).
void DestroyHostedRoutines(Behaviour* host);
void StopHostedRoutines(Behaviour* host);

struct RoutinePromise : PromiseBase {
    RoutineState* state = nullptr;
    // Set while the routine runs after its host was torn down under it, so that nothing frees the
    // state (and with it the running frame) before the routine reaches its next suspension.
    std::shared_ptr<RoutineState> keepAlive;
    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept;
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    void Cancel() override;
    bool HoldResume() override;
};

struct RoutineState : std::enable_shared_from_this<RoutineState> {
    std::coroutine_handle<RoutinePromise> handle;
    Ref<Behaviour> host;
    bool started = false;
    bool stopped = false;
    bool done = false;
    bool resumeHeld = false;
    std::vector<PromiseBase*> waiters;
    ~RoutineState();
    // Marks the routine done and resumes its waiters; during a teardown, after it (the waiters may
    // belong to the same batch and be gone by then).
    void Finish();
    void FinishNow();
};

}  // namespace detail

// The coroutine type of a routine body: `Routine Blink() { for (;;) { ...; co_await Delay(0.5); } }`.
class Routine {
public:
    using promise_type = detail::RoutinePromise;
    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : _handle(h) {}
    Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    ~Routine() {
        if (_handle) _handle.destroy();
    }
    std::coroutine_handle<promise_type> Release() { return std::exchange(_handle, {}); }

private:
    std::coroutine_handle<promise_type> _handle;
};

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : _state(std::move(s)) {}
    bool IsValid() const { return _state != nullptr; }
    bool IsDone() const { return !_state || _state->done; }
    bool IsRunning() const { return _state && !_state->done && !_state->stopped; }
    bool IsStopped() const { return _state && !_state->done && _state->stopped; }
    const std::shared_ptr<detail::RoutineState>& State() const { return _state; }
    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) { return a._state == b._state; }

    // Awaiting a routine waits for its end.
    struct Awaiter {
        std::shared_ptr<detail::RoutineState> state;
        detail::PromiseBase* waiting = nullptr;
        bool await_ready() const noexcept { return !state || state->done; }
        template <class P>
        bool await_suspend(std::coroutine_handle<P> h) {
            detail::PromiseBase& p = detail::AsBase(h);
            if (!p.OnSuspend()) return true;
            waiting = &p;
            state->waiters.push_back(&p);
            return true;
        }
        void await_resume() noexcept { waiting = nullptr; }
        ~Awaiter();
        explicit Awaiter(std::shared_ptr<detail::RoutineState> s) : state(std::move(s)) {}
        Awaiter(Awaiter&& o) noexcept
            : state(std::move(o.state)), waiting(std::exchange(o.waiting, nullptr)) {}
    };
    Awaiter operator co_await() const { return Awaiter(_state); }

private:
    std::shared_ptr<detail::RoutineState> _state;
};

}  // namespace Engine
