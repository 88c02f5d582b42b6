/*
 * Drives a frame by calling the clock, the world, the coroutine scheduler and the main-thread
 * queue in a fixed order. Between those calls it runs callback phases, each merging two sorted
 * lists: the engine's steps, sorted once for the process, and the game's hooks, kept in the engine
 * context and so gone after a reset. A callback that throws is logged and the rest still run.
 * Physics runs zero or more times a frame, paid for by an accumulator of scaled time.
 */
#include "engine/runtime/frame_loop.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/thread_pool.h"
#include "engine/runtime/time.h"

namespace Engine {

namespace {
struct Hook {
    EventToken token;
    int order;
    std::function<void()> action;
};
struct LoopState {
    std::array<std::vector<Hook>, static_cast<size_t>(FrameHook::Count)> hooks;
    EventToken next = 0;
    double accumulator = 0;
    bool inFrame = false;
    bool quit = false;
};
LoopState& L() {
    return Context::Get<LoopState>();
}

// The engine's steps of each phase, sorted by order once (stable: list order at equal orders).
const std::vector<detail::EngineStep>& StepsOf(FrameHook which) {
    static const auto byPhase = [] {
        std::array<std::vector<detail::EngineStep>, static_cast<size_t>(FrameHook::Count)> out;
        for (const auto& step : detail::EngineSteps()) out[static_cast<size_t>(step.phase)].push_back(step);
        for (auto& list : out)
            std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.order < b.order; });
        return out;
    }();
    return byPhase[static_cast<size_t>(which)];
}

template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (...) {
        Log::Exception(std::current_exception(), nullptr, what);
    }
}

void RunHooks(FrameHook which) {
    const auto& steps = StepsOf(which);
    // Runs from a copy, because a hook may add or remove hooks or reset the engine; such changes
    // show the next time this phase runs.
    auto hooks = L().hooks[static_cast<size_t>(which)];
    size_t h = 0;
    for (const auto& step : steps) {
        // Only strictly lower hooks go ahead of a step, so a tie goes to the engine. With steps at
        // 0 and 10 and hooks at 0 and 5, the order is step 0, hook 0, hook 5, step 10.
        for (; h < hooks.size() && hooks[h].order < step.order; ++h) Guarded("frame hook", hooks[h].action);
        Guarded(step.what, step.run);
    }
    for (; h < hooks.size(); ++h) Guarded("frame hook", hooks[h].action);
}
}  // namespace

EventToken FrameLoop::AddHook(FrameHook hook, std::function<void()> action, int order) {
    auto& list = L().hooks[static_cast<size_t>(hook)];
    EventToken token = ++L().next;
    Hook h{token, order, std::move(action)};
    // Lands after hooks of equal order, so ties run in the order they were added.
    auto at =
        std::upper_bound(list.begin(), list.end(), order, [](int o, const Hook& x) { return o < x.order; });
    list.insert(at, std::move(h));
    return token;
}

// The phase must be the one given to AddHook; an unknown token changes nothing.
void FrameLoop::RemoveHook(FrameHook hook, EventToken token) {
    auto& list = L().hooks[static_cast<size_t>(hook)];
    list.erase(std::remove_if(list.begin(), list.end(), [token](const Hook& h) { return h.token == token; }),
               list.end());
}

bool FrameLoop::InFrame() {
    return L().inFrame;
}
// RunFrame does not look at this flag, so the phases left in the current frame still run.
void FrameLoop::RequestQuit() {
    L().quit = true;
}
bool FrameLoop::QuitRequested() {
    return L().quit;
}

void FrameLoop::RunFrame(double delta, double realDelta) {
    // The loop's state is looked up afresh after each phase: the app may reset the engine from one.
    L().inFrame = true;
    if (realDelta < 0) realDelta = delta;

    // 1. Time.
    Time::BeginFrame(delta, realDelta);

    // 2. Input.
    RunHooks(FrameHook::Input);

    // 3. Physics steps owed by the scaled time.
    L().accumulator += Time::DeltaTime();
    const double step = Time::FixedDeltaTime();
    // The tolerance keeps rounding from pushing a due step into the next frame. With a step of
    // 0.02 and 0.05 owed, two steps run and 0.01 carries over.
    while (L().accumulator + 1e-9 >= step) {
        L().accumulator -= step;
        detail::World::Get().RunStarts();
        Time::BeginFixedStep();
        detail::World::Get().RunFixedStep();
        RunHooks(FrameHook::PhysicsSimulation);
        RunHooks(FrameHook::PhysicsMessages);
        detail::Scheduler::Run(detail::WaitQueue::FixedStep);
        Time::EndFixedStep();
    }

    // 4. Pointer messages on colliders.
    RunHooks(FrameHook::PointerMessages);

    // 5. Main-thread queue.
    MainThreadQueue::Drain();

    // 6. First runs, then per-frame calls.
    detail::World::Get().RunStarts();
    detail::World::Get().RunUpdate();

    // 7. Routines and tasks.
    detail::Scheduler::Run(detail::WaitQueue::Frame);

    // 8. Tweens, timelines, animators, particles.
    RunHooks(FrameHook::Animation);

    // 9. Late per-frame calls.
    detail::World::Get().RunLateUpdate();

    // 10. Rendering.
    RunHooks(FrameHook::BeforeRender);
    RunHooks(FrameHook::Render);

    // 11. End of frame.
    detail::Scheduler::Run(detail::WaitQueue::EndOfFrame);

    // 12. Deferred destruction, then scene loads and unloads.
    detail::World::Get().ProcessPendingDestroys();
    RunHooks(FrameHook::SceneLoads);
    // Handles destruction queued during the scene loads in this frame rather than the next.
    detail::World::Get().ProcessPendingDestroys();

    L().inFrame = false;
}

}  // namespace Engine
