/*
 * Carries out how tasks finish, fail and get cancelled, and how coroutines are tied to the life of
 * an owner. A finishing task runs its callbacks and then resumes its waiters, whose own tasks may
 * finish in turn, so a whole chain can run inside one Finish call. When an owner goes, its
 * lifetime token is cancelled before its bound promises.
 */
#include "engine/runtime/task.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/core/lifetime_hooks.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/routine.h"

namespace Engine {

namespace detail {

namespace {
// The objects hear of coroutines only through these hooks.
const bool g_lifetimeHooked = [] {
    auto& hooks = Lifetime();
    hooks.ownerGone = &CancelBoundPromises;
    hooks.hostGone = &DestroyHostedRoutines;
    hooks.hostDeactivated = &StopHostedRoutines;
    return true;
}();
}  // namespace

void PromiseBase::Bind(std::shared_ptr<LifeBlock> life, std::string name) {
    Unbind();
    owner = std::move(life);
    ownerName = std::move(name);
    // A dead owner is remembered but gets no entry in its list, so Unbind has nothing to remove.
    if (owner && owner->alive) {
        owner->boundPromises.push_back(this);
        bound = true;
    }
}

void PromiseBase::Unbind() {
    if (!bound || !owner) return;
    auto& list = owner->boundPromises;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    bound = false;
}

void PromiseBase::ResumeNow() {
    if (OwnerDead()) {
        Cancel();
        return;
    }
    if (HoldResume()) return;
    // Cleared before resuming, so that a Cancel arriving while the body runs is only noted and
    // does not destroy a running frame. The coroutine may end and free this promise inside resume,
    // so no member may be used after it.
    suspended = false;
    handle.resume();
}

void DeferIfTearingDown(std::function<void()> action) {
    auto& world = World::Get();
    if (world.InTeardown())
        world.AfterTeardown(std::move(action));
    else
        action();
}

TaskStateBase::~TaskStateBase() {
    // A cancelled coroutine stores no error, so it stays silent here.
    if (error && !observed && !forgotten) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Log::Error(std::string("Unobserved task failure: ") + e.what());
        } catch (...) {
            Log::Error("Unobserved task failure");
        }
    }
}

void TaskStateBase::RemoveContinuation(PromiseBase* p) {
    continuations.erase(std::remove(continuations.begin(), continuations.end(), p), continuations.end());
}

void TaskStateBase::Finish() {
    // Set first, so that callbacks and waiters see a completed task and an OnCompleted call made
    // from them runs at once.
    done = true;
    if (forgotten) ReportForgottenFailure();
    auto callbacks = std::move(onDone);
    onDone.clear();
    for (auto& c : callbacks) {
        try {
            c();
        } catch (...) {
            Log::Exception(std::current_exception(), nullptr, "task completion callback");
        }
    }
    // One at a time: resuming one waiter may destroy another, which then takes itself off the list.
    while (!continuations.empty()) {
        PromiseBase* next = continuations.front();
        continuations.erase(continuations.begin());
        next->ResumeNow();
    }
}

void TaskStateBase::ReportForgottenFailure() {
    if (!error || observed) return;
    // Limits the report to one and keeps the destructor from logging the same error again.
    observed = true;
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "non-standard exception";
    }
    LogRecord record{LogLevel::Error, "Task failed: " + text, ownerName};
    Log::WriteRecord(record);
}

void CancelAwaiters(TaskStateBase& state) {
    if (state.done) return;
    // One at a time: cancelling one waiter may end another, which then takes itself off the list.
    while (!state.continuations.empty()) {
        // Waiters are cancelled themselves instead of being resumed with an exception; the Finish
        // below then has only callbacks left to run.
        PromiseBase* next = state.continuations.front();
        state.continuations.erase(state.continuations.begin());
        next->Cancel();
    }
    state.cancelled = true;
    state.Finish();
}

void CancelBoundPromises(LifeBlock& life) {
    if (life.lifetimeToken) life.lifetimeToken->Cancel();
    // Copied after the token's callbacks have run, so a promise that was unbound by them is not in
    // the copy.
    auto bound = life.boundPromises;
    life.boundPromises.clear();
    for (PromiseBase* p : bound) {
        p->bound = false;
        p->Cancel();
    }
}

}  // namespace detail

// Cancellation

void CancellationState::Cancel() {
    std::vector<std::pair<int, std::function<void()>>> run;
    {
        std::lock_guard lock(mutex);
        if (cancelled) return;
        cancelled = true;
        // Taken out under the lock but run outside it, since a callback may use this same token,
        // whose methods take the mutex.
        run = std::move(callbacks);
        callbacks.clear();
    }
    for (auto& [id, cb] : run) {
        try {
            cb();
        } catch (...) {
            Log::Exception(std::current_exception(), nullptr, "cancellation callback");
        }
    }
}

bool CancellationToken::IsCancellationRequested() const {
    if (!_state) return false;
    std::lock_guard lock(_state->mutex);
    return _state->cancelled;
}

int CancellationToken::Register(std::function<void()> callback) const {
    // A result of 0 means there is nothing to unregister: either the token has no state and the
    // callback is dropped, or it was already cancelled and the callback has run before the return.
    if (!_state) return 0;
    {
        std::lock_guard lock(_state->mutex);
        if (!_state->cancelled) {
            int id = ++_state->nextId;
            _state->callbacks.emplace_back(id, std::move(callback));
            return id;
        }
    }
    callback();
    return 0;
}

void CancellationToken::Unregister(int id) const {
    if (!_state || id == 0) return;
    // A callback that Cancel has already taken out can no longer be stopped here.
    std::lock_guard lock(_state->mutex);
    auto& cbs = _state->callbacks;
    cbs.erase(std::remove_if(cbs.begin(), cbs.end(), [id](auto& p) { return p.first == id; }), cbs.end());
}

bool CancellationTokenSource::IsCancellationRequested() const {
    std::lock_guard lock(_state->mutex);
    return _state->cancelled;
}

CancellationTokenSource CancellationTokenSource::CreateLinked(const std::vector<CancellationToken>& tokens) {
    CancellationTokenSource source;
    // Held weakly, so the callbacks left in long-lived tokens do not keep the linked state alive.
    // A token that is already cancelled cancels the new source during the loop.
    std::weak_ptr<CancellationState> weak = source._state;
    for (auto& t : tokens) {
        t.Register([weak] {
            if (auto s = weak.lock()) s->Cancel();
        });
    }
    return source;
}

CancellationToken LifetimeToken(const Object* owner) {
    if (!owner) return {};
    auto& life = owner->Life();
    // Created on first request and then shared by later callers. For a dead owner the token starts
    // out cancelled.
    if (!life->lifetimeToken) {
        auto state = std::make_shared<CancellationState>();
        state->lifetime = true;
        state->owner = life;
        state->ownerName = owner->Name();
        if (!life->alive) state->cancelled = true;
        life->lifetimeToken = state;
    }
    return CancellationToken(life->lifetimeToken);
}

// Combinators

Task<> WhenAll(std::vector<Task<>> tasks) {
    std::exception_ptr first;
    for (auto& t : tasks) {
        try {
            co_await t;
        } catch (...) {
            // First means first in the list, not in time: the tasks are awaited in turn, and the
            // later ones are still awaited after a failure.
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

Task<int> WhenAny(std::vector<Task<>> tasks) {
    for (size_t i = 0; i < tasks.size(); ++i)
        if (tasks[i].IsCompleted()) co_return static_cast<int>(i);
    if (tasks.empty()) co_return -1;
    TaskCompletionSource<int> first;
    for (size_t i = 0; i < tasks.size(); ++i) {
        // Each callback shares the state of the completion source. If task 1 finishes before task
        // 0, the result is 1, and the later TrySetResult(0) returns false. A failed or cancelled
        // task counts as finished too.
        tasks[i].OnCompleted([first, i]() mutable { first.TrySetResult(static_cast<int>(i)); });
    }
    co_return co_await first.GetTask();
}

}  // namespace Engine
