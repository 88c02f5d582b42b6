#include "engine/runtime/frame_loop.h"

#include <algorithm>
#include <array>
#include <vector>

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
    static LoopState* s = new LoopState();
    return *s;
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
    auto hooks = L().hooks[static_cast<size_t>(which)];
    size_t h = 0;
    for (const auto& step : steps) {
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
    auto at =
        std::upper_bound(list.begin(), list.end(), order, [](int o, const Hook& x) { return o < x.order; });
    list.insert(at, std::move(h));
    return token;
}

void FrameLoop::RemoveHook(FrameHook hook, EventToken token) {
    auto& list = L().hooks[static_cast<size_t>(hook)];
    list.erase(std::remove_if(list.begin(), list.end(), [token](const Hook& h) { return h.token == token; }),
               list.end());
}

bool FrameLoop::InFrame() {
    return L().inFrame;
}
void FrameLoop::RequestQuit() {
    L().quit = true;
}
bool FrameLoop::QuitRequested() {
    return L().quit;
}

void FrameLoop::Reset() {
    auto& s = L();
    for (auto& list : s.hooks) list.clear();
    s.accumulator = 0;
    s.quit = false;
    s.inFrame = false;
}

void FrameLoop::RunFrame(double delta, double realDelta) {
    auto& s = L();
    auto& world = detail::World::Get();
    s.inFrame = true;
    if (realDelta < 0) realDelta = delta;

    // 1. Time.
    Time::BeginFrame(delta, realDelta);

    // 2. Input.
    RunHooks(FrameHook::Input);

    // 3. Physics steps owed by the scaled time.
    s.accumulator += Time::DeltaTime();
    const double step = Time::FixedDeltaTime();
    while (s.accumulator + 1e-9 >= step) {
        s.accumulator -= step;
        world.RunStarts();
        Time::BeginFixedStep();
        world.RunFixedStep();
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
    world.RunStarts();
    world.RunUpdate();

    // 7. Routines and tasks.
    detail::Scheduler::Run(detail::WaitQueue::Frame);

    // 8. Tweens, timelines, animators, particles.
    RunHooks(FrameHook::Animation);

    // 9. Late per-frame calls.
    world.RunLateUpdate();

    // 10. Rendering.
    RunHooks(FrameHook::BeforeRender);
    RunHooks(FrameHook::Render);

    // 11. End of frame.
    detail::Scheduler::Run(detail::WaitQueue::EndOfFrame);

    // 12. Deferred destruction, then scene loads and unloads.
    world.ProcessPendingDestroys();
    RunHooks(FrameHook::SceneLoads);
    world.ProcessPendingDestroys();

    s.inFrame = false;
}

}  // namespace Engine
