/*
 * Couples a coroutine to the code that waits for it through a shared TaskState. The promise or a
 * TaskCompletionSource writes the outcome there and calls Finish, while awaiters queue their
 * promises in it and read the outcome on resumption. The state outlives the coroutine frame, which
 * is destroyed before waiters are resumed. Because Finish resumes them directly, the code after an
 * await runs inside the call that completed the task.
 */
#pragma once
// Task<T>: an eagerly started C++20 coroutine. Failures are stored and rethrown at the await;
// member coroutines of components, and coroutines given a lifetime token, are bound to that owner.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/runtime/cancellation.h"
#include "engine/runtime/promise_base.h"

namespace Engine {

template <class T = void>
class Task;

namespace detail {

// Gives TaskState<void> something to store, so that void tasks need no separate state type.
struct Unit {};

// Shared by the promise, the Task copies and the awaiters. The outcome must be written before
// Finish, as waiters read it during that call.
struct TaskStateBase {
    bool done = false;
    bool cancelled = false;
    // Set by Forget: an error is then logged by ReportForgottenFailure and not by the destructor.
    bool forgotten = false;
    // Set once the outcome has been fetched or reported, which silences the destructor.
    bool observed = false;
    std::exception_ptr error;
    std::string ownerName;
    // Raw pointers, kept valid by TaskAwaiter: its destructor removes the entry if the waiting
    // coroutine is destroyed first.
    std::vector<PromiseBase*> continuations;
    std::vector<std::function<void()>> onDone;
    ~TaskStateBase();
    void RemoveContinuation(PromiseBase* p);
    // Marks the state finished and resumes whoever waits, one at a time.
    void Finish();
    void ReportForgottenFailure();
};

template <class T>
struct TaskState : TaskStateBase {
    using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;
    std::optional<Stored> value;
};

// Lives in the frame of the awaiting coroutine and holds the state itself, so the Task it came
// from may go away during the wait.
template <class T>
struct TaskAwaiter {
    std::shared_ptr<TaskState<T>> state;
    PromiseBase* waiting = nullptr;

    bool await_ready() const noexcept { return state->done; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        PromiseBase& p = AsBase(h);
        // Returning true without joining the list leaves the coroutine suspended, and Finish will
        // not resume it.
        if (!p.OnSuspend()) return true;
        waiting = &p;
        state->continuations.push_back(&p);
        return true;
    }
    T await_resume() {
        waiting = nullptr;
        // Set before the throws below, since a failure delivered to an awaiter counts as seen.
        state->observed = true;
        if (state->cancelled) throw OperationCanceledException();
        if (state->error) std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) {
            // A copyable result stays in the state, so the task can be awaited repeatedly. A
            // move-only result is moved out and can be fetched once.
            if constexpr (std::is_copy_constructible_v<T>)
                return *state->value;
            else
                return std::move(*state->value);
        }
    }
    ~TaskAwaiter() {
        if (waiting) state->RemoveContinuation(waiting);
    }
    TaskAwaiter(std::shared_ptr<TaskState<T>> s) : state(std::move(s)) {}
    TaskAwaiter(const TaskAwaiter&) = delete;
    // The source gives up its registration, so that its destructor does not remove the entry the
    // new awaiter relies on.
    TaskAwaiter(TaskAwaiter&& o) noexcept
        : state(std::move(o.state)), waiting(std::exchange(o.waiting, nullptr)) {}
};

// Finds the owner a coroutine's arguments bind it to: the object of a component's member coroutine,
// or a lifetime token among the arguments.
struct OwnerFinder {
    std::shared_ptr<LifeBlock> life;
    std::string name;
    template <class A>
    void Consider(A&& arg, bool first) {
        using D = std::remove_cvref_t<A>;
        // For a member coroutine the object itself arrives as the first argument. A component in a
        // later position does not bind.
        if constexpr (std::is_base_of_v<Component, D>) {
            if (first && !life) {
                life = arg.Life();
                name = arg.Name();
            }
        } else if constexpr (std::is_same_v<D, CancellationToken>) {
            const auto& st = arg.State();
            // Ordinary tokens do not bind a coroutine. An owner found earlier wins, so a
            // component's own life takes precedence over a lifetime token.
            if (st && st->lifetime && !life) {
                life = st->owner.lock();
                name = st->ownerName;
                if (!life) {
                    // The owner is already gone: the coroutine must not run at all.
                    life = std::make_shared<LifeBlock>();
                    life->alive = false;
                }
            }
        }
    }
};

template <class T>
struct TaskPromiseBase : PromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

    TaskPromiseBase() = default;
    // The language passes the coroutine's arguments to this constructor, preceded by the object
    // for a member coroutine. That is how the owner is found without any call in the coroutine's
    // body.
    template <class First, class... Rest>
    TaskPromiseBase(First&& first, Rest&&... rest) {
        OwnerFinder finder;
        finder.Consider(first, true);
        (finder.Consider(rest, false), ...);
        if (finder.life) {
            // Kept in the state as well, because failures may be reported after the promise is
            // gone.
            state->ownerName = finder.name;
            Bind(finder.life, finder.name);
        }
    }

    struct InitialAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        bool await_suspend(std::coroutine_handle<P> h) noexcept {
            auto& p = h.promise();
            p.handle = h;
            // Marking the promise suspended makes Cancel destroy the frame at once instead of only
            // noting the request. The caller still receives a Task, already cancelled unless a
            // teardown delays its Finish. With a living owner, returning false below starts the
            // body immediately.
            if (p.OwnerDead()) {
                p.suspended = true;
                p.Cancel();
                return true;
            }
            return false;
        }
        void await_resume() const noexcept {}
    };
    InitialAwaiter initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            // The state is copied out because destroy frees the promise and this awaiter with it.
            // Finish comes last, so waiters resume when the frame and its arguments are gone. The
            // frame frees itself here, so nobody else may destroy the handle afterwards.
            auto state = h.promise().state;
            h.promise().Unbind();
            h.destroy();
            state->Finish();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception() noexcept {
        try {
            // Rethrown to sort it by type: a cancellation sets a flag and leaves error empty, so
            // it is not logged as a failure.
            throw;
        } catch (const OperationCanceledException&) {
            state->cancelled = true;
        } catch (...) {
            state->error = std::current_exception();
        }
    }

    void Cancel() override {
        // A running coroutine cannot be destroyed from within, so the request is only recorded.
        if (!suspended) {
            cancelPending = true;
            return;
        }
        // Keeps the state alive past the destruction of the promise. Destroying the frame also
        // runs the destructors of its awaiters, which take it off the lists it waits in. Finish
        // may resume other coroutines and is therefore put off during a teardown.
        auto st = state;
        Unbind();
        st->cancelled = true;
        auto h = handle;
        h.destroy();  // this promise is gone from here on
        DeferIfTearingDown([st] { st->Finish(); });
    }
};

}  // namespace detail

template <class T>
class Task {
public:
    using State = detail::TaskState<T>;

    struct promise_type : detail::TaskPromiseBase<T> {
        using detail::TaskPromiseBase<T>::TaskPromiseBase;
        Task get_return_object() { return Task(this->state); }
        template <class V>
        void return_value(V&& v) {
            this->state->value.emplace(std::forward<V>(v));
        }
    };

    Task() = default;
    explicit Task(std::shared_ptr<State> state) : _state(std::move(state)) {}

    bool IsValid() const { return _state != nullptr; }
    bool IsCompleted() const { return _state && _state->done; }
    bool IsCompletedSuccessfully() const { return IsCompleted() && !_state->error && !_state->cancelled; }
    bool IsFaulted() const { return IsCompleted() && _state->error != nullptr; }
    bool IsCanceled() const { return IsCompleted() && _state->cancelled; }
    std::exception_ptr Exception() const { return _state ? _state->error : nullptr; }

    // The result of a completed task; rethrows its failure.
    T GetResult() const {
        // Never registered as a waiter, so its destructor removes nothing. Going through
        // await_resume gives the same rules as an await: the failure counts as observed, and a
        // move-only result is moved out.
        detail::TaskAwaiter<T> a(_state);
        if (!_state->done) throw std::logic_error("task not completed");
        return a.await_resume();
    }

    // Nobody awaits this task: a failure is logged with its owner and goes no further.
    void Forget() {
        if (!_state) return;
        // For a task still running, Finish sees this flag and reports; one already finished is
        // reported on the next line.
        _state->forgotten = true;
        if (_state->done) _state->ReportForgottenFailure();
    }

    detail::TaskAwaiter<T> operator co_await() const { return detail::TaskAwaiter<T>(_state); }

    // Called once when the task finishes (at once when it already has).
    void OnCompleted(std::function<void()> callback) const {
        if (_state->done)
            callback();
        else
            _state->onDone.push_back(std::move(callback));
    }

    template <class V = T>
    requires(!std::is_void_v<V>) static Task FromResult(V value) {
        auto s = std::make_shared<State>();
        s->value.emplace(std::move(value));
        // Set directly without Finish, as nobody can be waiting on a state just created.
        s->done = true;
        return Task(s);
    }
    static Task FromException(std::exception_ptr e) {
        auto s = std::make_shared<State>();
        s->error = e;
        s->done = true;
        return Task(s);
    }

    const std::shared_ptr<State>& StatePtr() const { return _state; }

private:
    std::shared_ptr<State> _state;
};

// Void needs its own promise, since a promise type may not declare both return_void and
// return_value.
template <>
struct Task<void>::promise_type : detail::TaskPromiseBase<void> {
    using detail::TaskPromiseBase<void>::TaskPromiseBase;
    Task get_return_object() { return Task(this->state); }
    void return_void() { this->state->value.emplace(); }
};

inline Task<> CompletedTask() {
    auto s = std::make_shared<detail::TaskState<void>>();
    s->value.emplace();
    s->done = true;
    return Task<>(s);
}

// A task completed by code rather than by a coroutine (callbacks, tweens, worker results).
template <class T = void>
class TaskCompletionSource {
public:
    // Copies of the source share this state, so the first copy to complete it wins and later
    // attempts return false.
    TaskCompletionSource() : _state(std::make_shared<detail::TaskState<T>>()) {}
    Task<T> GetTask() const { return Task<T>(_state); }
    bool IsDone() const { return _state->done; }

    template <class V = T>
    bool TrySetResult(V&& v) requires(!std::is_void_v<T>) {
        if (_state->done) return false;
        // Stored before Finish, which may resume a waiter that reads it at once.
        _state->value.emplace(std::forward<V>(v));
        _state->Finish();
        return true;
    }
    bool TrySetResult() requires(std::is_void_v<T>) {
        if (_state->done) return false;
        _state->value.emplace();
        _state->Finish();
        return true;
    }
    bool TrySetException(std::exception_ptr e) {
        if (_state->done) return false;
        _state->error = e;
        _state->Finish();
        return true;
    }
    bool TrySetCanceled() {
        if (_state->done) return false;
        _state->cancelled = true;
        _state->Finish();
        return true;
    }

private:
    std::shared_ptr<detail::TaskState<T>> _state;
};

// Completes when every task has; the first failure (or cancellation) is rethrown after all finish.
Task<> WhenAll(std::vector<Task<>> tasks);
template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    std::vector<T> results;
    std::exception_ptr first;
    for (auto& t : tasks) {
        try {
            // Results keep the order of the list, whatever the order of completion. A failed task
            // adds no entry, but then the vector is not returned either.
            results.push_back(co_await t);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
    co_return results;
}
template <class... Ts>
Task<> WhenAll(Task<Ts>... tasks) {
    // Wraps tasks of different types as Task<>. The lambda captures nothing and takes the task by
    // value, so the coroutine frame owns all it needs after the temporary lambda is gone.
    std::vector<Task<>> list;
    (list.push_back([](Task<Ts> t) -> Task<> { co_await t; }(tasks)), ...);
    return WhenAll(std::move(list));
}
// Completes with the index of the first task to finish.
Task<int> WhenAny(std::vector<Task<>> tasks);

}  // namespace Engine
