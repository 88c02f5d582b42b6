/*
 * Hosts coroutines on behaviours. Starting one files a shared state under its host in the engine
 * context and runs the body up to its first suspension. The frame then ends by running out or by
 * Cancel; both clear the state's handle, destroy the frame and call Finish, which resumes the
 * waiters. Stopping only sets a flag: a wake-up that falls due meanwhile is remembered and
 * delivered when the routine is started again.
 */
#include "engine/runtime/routine.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/core/context.h"

namespace Engine {

namespace detail {

namespace {
// The routines each behaviour hosts, kept here rather than on the behaviour.
struct HostedRoutines {
    std::unordered_map<const Behaviour*, std::vector<std::shared_ptr<RoutineState>>> byHost;
};
std::vector<std::shared_ptr<RoutineState>>* RoutinesOf(const Behaviour* host) {
    auto& map = Context::Get<HostedRoutines>().byHost;
    auto it = map.find(host);
    return it == map.end() ? nullptr : &it->second;
}
}  // namespace

Routine RoutinePromise::get_return_object() {
    return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
}

void RoutinePromise::unhandled_exception() {
    // An exception ends only this routine: once it is logged, the final suspension resumes the
    // waiters as after a normal end.
    Behaviour* host = state ? state->host.Get() : nullptr;
    Log::Exception(std::current_exception(), host, "routine");
}

void RoutinePromise::FinalAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
    RoutineState* s = h.promise().state;
    // Keep the state alive while it is taken off its host.
    std::shared_ptr<RoutineState> keep = std::move(h.promise().keepAlive);
    if (!s) {
        h.destroy();
        return;
    }
    if (auto* list = RoutinesOf(s->host.Get())) {
        // The erase below may drop the last share of the state, which Finish still needs.
        for (auto& r : *list)
            if (r.get() == s) keep = r;
        list->erase(std::remove_if(list->begin(), list->end(), [s](auto& r) { return r.get() == s; }),
                    list->end());
    }
    // Cleared before the destroy, or the state's destructor would destroy the frame a second time.
    s->handle = {};
    h.destroy();
    s->Finish();
}

void RoutinePromise::Cancel() {
    // A running frame cannot be destroyed under itself; OnSuspend sees the mark and calls Cancel
    // again at the next suspension.
    if (!suspended) {
        cancelPending = true;
        return;
    }
    // The promise dies with its frame, so what is needed afterwards is copied to locals first.
    RoutineState* s = state;
    auto keep = std::move(keepAlive);
    auto h = std::coroutine_handle<RoutinePromise>::from_promise(*this);
    if (s) s->handle = {};
    h.destroy();
    if (s) s->Finish();
}

bool RoutinePromise::HoldResume() {
    if (state && state->stopped) {
        state->resumeHeld = true;
        return true;
    }
    return false;
}

RoutineState::~RoutineState() {
    if (handle) {
        auto h = handle;
        handle = {};
        // Destructors of the frame's locals run in the destroy and must not reach this dying
        // state.
        h.promise().state = nullptr;
        h.destroy();
    }
}

void RoutineState::Finish() {
    DeferIfTearingDown([self = shared_from_this()] { self->FinishNow(); });
}

void RoutineState::FinishNow() {
    done = true;
    // One at a time: resuming one waiter may destroy another, which then takes itself off the list.
    while (!waiters.empty()) {
        PromiseBase* next = waiters.front();
        // Taken off before resuming, since the resumed coroutine may change the list or be
        // destroyed.
        waiters.erase(waiters.begin());
        next->ResumeNow();
    }
}

void DestroyHostedRoutines(Behaviour* host) {
    auto& map = Context::Get<HostedRoutines>().byHost;
    auto it = map.find(host);
    if (it == map.end()) return;
    // Detached from the map first, because destroying frames runs destructors that may come back
    // to it.
    auto routines = std::move(it->second);
    map.erase(it);
    for (auto& s : routines) {
        if (s->handle && s->handle.promise().suspended) {
            s->handle.promise().Cancel();
        } else if (s->handle) {
            // Running right now (it destroyed its own host): it ends at its next suspension.
            s->handle.promise().cancelPending = true;
            // The local list's share ends with this function; without this one the running frame
            // would be freed.
            s->handle.promise().keepAlive = s;
        }
    }
}

void StopHostedRoutines(Behaviour* host) {
    if (auto* list = RoutinesOf(host))
        for (auto& s : *list) s->stopped = true;
}

}  // namespace detail

RoutineHandle::Awaiter::~Awaiter() {
    // Still set only when the waiting frame is destroyed mid-wait; FinishNow would otherwise
    // resume a dead coroutine.
    if (waiting && state) {
        auto& w = state->waiters;
        w.erase(std::remove(w.begin(), w.end(), waiting), w.end());
    }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    auto h = routine.Release();
    if (!h) return {};
    if (!IsAlive() || !GetGameObject()->ActiveInHierarchy()) {
        Log::Warning("A routine cannot start on an inactive object.", this);
        h.destroy();
        return {};
    }
    auto state = std::make_shared<detail::RoutineState>();
    state->handle = h;
    state->host = Ref<Behaviour>(this);
    state->started = true;
    h.promise().state = state.get();
    h.promise().handle = h;
    h.promise().owner = Life();
    h.promise().ownerName = Name();
    Context::Get<detail::HostedRoutines>().byHost[this].push_back(state);
    RoutineHandle handle(state);
    // The initial suspension bypasses OnSuspend, so the flag is set by hand. The body may finish,
    // or destroy this behaviour, before ResumeNow returns; only the local handle is used after it.
    h.promise().suspended = true;
    h.promise().ResumeNow();
    return handle;
}

void Behaviour::StartRoutine(const RoutineHandle& stopped) {
    auto& s = stopped.State();
    if (!s || s->done || !s->stopped) return;
    if (s->host.Get() != this) {
        Log::Warning("A routine can only be started again on its own host.", this);
        return;
    }
    if (!GetGameObject()->ActiveInHierarchy()) {
        Log::Warning("A routine cannot start on an inactive object.", this);
        return;
    }
    s->stopped = false;
    // Stopped 0.2 s into a 0.5 s delay and restarted at 0.4, it just keeps waiting; restarted at
    // 0.8, the held wake-up runs it at once.
    if (s->resumeHeld && s->handle) {
        s->resumeHeld = false;
        s->handle.promise().ResumeNow();
    }
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
    auto& s = handle.State();
    if (s && s->host.Get() == this) s->stopped = true;
}

void Behaviour::StopAllRoutines() {
    detail::StopHostedRoutines(this);
}

}  // namespace Engine
