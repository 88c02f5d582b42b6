#pragma once
// Awaitables of the frame: frames, delays, conditions, end of frame, physics steps and threads.
#include <coroutine>
#include <functional>
#include <memory>

#include "engine/runtime/cancellation.h"
#include "engine/runtime/promise_base.h"
#include "engine/runtime/task.h"
#include "engine/runtime/thread_pool.h"

namespace Engine {

enum class DelayType { GameTime, RealTime };

namespace detail {

enum class WaitQueue { Frame = 0, EndOfFrame = 1, FixedStep = 2 };

// A suspension registered with the scheduler; lives in the waiting coroutine's frame.
struct WaitNode {
    PromiseBase* promise = nullptr;
    WaitQueue queue = WaitQueue::Frame;
    long long registeredFrame = 0;
    long long registeredStep = 0;
    std::size_t slot = static_cast<std::size_t>(-1);
    bool registered = false;
    bool canceledByToken = false;
    CancellationToken token;

    virtual ~WaitNode();
    virtual bool Ready() = 0;
    bool Suspend(PromiseBase& p, WaitQueue q);
    void Unregister();
    void ThrowIfCanceled() const {
        if (canceledByToken) throw OperationCanceledException();
    }
};

class Scheduler {
public:
    static void Register(WaitNode* node);
    static void Unregister(WaitNode* node);
    static void Run(WaitQueue queue);
    static std::size_t Waiting(WaitQueue queue);
    static void Reset();
};

}  // namespace detail

// Resumes in phase 7 of a later frame.
struct Frames : detail::WaitNode {
    explicit Frames(long long count = 1, CancellationToken t = {}) : _count(count) { token = std::move(t); }
    bool await_ready() const noexcept { return _count <= 0; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        return Suspend(detail::AsBase(h), detail::WaitQueue::Frame);
    }
    void await_resume() const { ThrowIfCanceled(); }
    bool Ready() override;

private:
    long long _count;
};

inline Frames NextFrame(CancellationToken token = {}) {
    return Frames(1, std::move(token));
}

// Game time stands still at time scale 0; real time does not.
struct Delay : detail::WaitNode {
    explicit Delay(double seconds, DelayType type = DelayType::GameTime, CancellationToken t = {});
    Delay(double seconds, CancellationToken t) : Delay(seconds, DelayType::GameTime, std::move(t)) {}
    bool await_ready() const noexcept { return _seconds <= 0; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        _deadline = Now() + _seconds;
        return Suspend(detail::AsBase(h), detail::WaitQueue::Frame);
    }
    void await_resume() const { ThrowIfCanceled(); }
    bool Ready() override;

private:
    double Now() const;
    double _seconds;
    DelayType _type;
    double _deadline = 0;
};

// Checked once when awaited, then once per frame in phase 7.
struct WaitUntil : detail::WaitNode {
    explicit WaitUntil(std::function<bool()> condition, CancellationToken t = {}, bool whileMode = false)
        : _condition(std::move(condition)), _while(whileMode) {
        token = std::move(t);
    }
    bool await_ready() { return Check(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        return Suspend(detail::AsBase(h), detail::WaitQueue::Frame);
    }
    void await_resume() const { ThrowIfCanceled(); }
    bool Ready() override { return Check(); }

private:
    bool Check() { return _condition() != _while; }
    std::function<bool()> _condition;
    bool _while;
};

struct WaitWhile : WaitUntil {
    explicit WaitWhile(std::function<bool()> condition, CancellationToken t = {})
        : WaitUntil(std::move(condition), std::move(t), true) {}
};

// Resumes in phase 11 of this frame.
struct EndOfFrame : detail::WaitNode {
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        return Suspend(detail::AsBase(h), detail::WaitQueue::EndOfFrame);
    }
    void await_resume() const { ThrowIfCanceled(); }
    bool Ready() override { return true; }
};

// Resumes after the physics-step callbacks and the simulation of the next physics step.
struct NextFixedStep : detail::WaitNode {
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        return Suspend(detail::AsBase(h), detail::WaitQueue::FixedStep);
    }
    void await_resume() const { ThrowIfCanceled(); }
    bool Ready() override;
};

// Main thread and thread pool.
bool IsMainThread();

struct SwitchToMainThread {
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    bool await_ready() const noexcept { return IsMainThread(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        detail::PromiseBase& p = detail::AsBase(h);
        if (!p.OnSuspend()) return true;
        Post(&p);
        return true;
    }
    void await_resume() const noexcept {}
    ~SwitchToMainThread() {
        if (alive) *alive = false;
    }
    SwitchToMainThread() = default;
    SwitchToMainThread(SwitchToMainThread&&) = default;

private:
    void Post(detail::PromiseBase* p);
};

namespace detail {
// Cancels whoever awaits the task as a frame wait is cancelled (their frames destroyed where they are
// suspended, their own awaiters told), then marks the task cancelled.
void CancelAwaiters(TaskStateBase& state);

// A thread-pool job's result on its way to the main thread. An engine reset drops the main-thread
// queue unrun: the task is then cancelled rather than left waiting for ever.
template <class R>
struct PoolCompletion {
    TaskCompletionSource<R> source;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<R>, Unit, R>> result;
    bool delivered = false;

    void Deliver() {
        delivered = true;
        if (error)
            source.TrySetException(error);
        else if constexpr (std::is_void_v<R>)
            source.TrySetResult();
        else
            source.TrySetResult(std::move(*result));
    }
    ~PoolCompletion() {
        if (!delivered && !source.IsDone()) CancelAwaiters(*source.GetTask().StatePtr());
    }
};
}  // namespace detail

// Runs `job` on the thread pool; the task completes on the main thread (phase 5).
template <class F>
auto RunOnThreadPool(F job) -> Task<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    TaskCompletionSource<R> source;
    ThreadPool::Submit([source, job = std::move(job)]() mutable {
        auto done = std::make_shared<detail::PoolCompletion<R>>();
        done->source = std::move(source);
        try {
            if constexpr (std::is_void_v<R>) {
                job();
                done->result.emplace();
            } else {
                done->result.emplace(job());
            }
        } catch (...) {
            done->error = std::current_exception();
        }
        // The worker keeps no share of it, so its end (run or dropped) is on the main thread.
        MainThreadQueue::Post([done = std::move(done)] { done->Deliver(); });
    });
    return source.GetTask();
}
}  // namespace Engine
