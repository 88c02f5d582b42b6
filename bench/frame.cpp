// One frame with 10,000 behaviours receiving per-frame calls and 10,000 tasks suspended on the next
// frame; the world position of a transform ten parents deep; destroying 40,000 objects in one frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/runtime/awaitables.h"
#include "engine/engine.h"
#include "engine/runtime/frame_loop.h"

namespace {
struct Spinner : Engine::Behaviour {
    float angle = 0;
    void OnUpdate() override { angle += 1.0f; }
};

Engine::Task<> Waiter(const bool* stop) {
    while (!*stop) co_await Engine::NextFrame();
}

void BM_Frame(benchmark::State& state) {
    Engine::ResetEngine();
    for (int i = 0; i < state.range(0); ++i) Engine::GameObject::Create("spinner")->AddComponent<Spinner>();
    bool stop = false;
    std::vector<Engine::Task<>> tasks;
    tasks.reserve(10000);
    for (int i = 0; i < state.range(1); ++i) tasks.push_back(Waiter(&stop));
    Engine::FrameLoop::RunFrame(1.0 / 60.0);
    for (auto _ : state) Engine::FrameLoop::RunFrame(1.0 / 60.0);
    stop = true;
    Engine::FrameLoop::RunFrame(1.0 / 60.0);
    Engine::ResetEngine();
}
BENCHMARK(BM_Frame)
    ->Unit(benchmark::kMicrosecond)
    ->Args({10000, 10000})
    ->Args({10000, 0})
    ->Args({0, 10000})
    ->Args({0, 0});
// Reading the position of the deepest of 11 nested transforms (depth 10), as it stands, or after the
// root moved (the whole chain is worked out again).
void BM_PositionAtDepth10(benchmark::State& state) {
    Engine::ResetEngine();
    Engine::Transform* root = Engine::GameObject::Create("0")->GetTransform();
    Engine::Transform* t = root;
    for (int depth = 1; depth <= 10; ++depth) {
        t = Engine::GameObject::Create(std::to_string(depth), t)->GetTransform();
        t->SetLocalPosition(Engine::Vector3(1, 0, 0));
        t->SetLocalEulerAngles(Engine::Vector3(0, 10, 0));
    }
    const bool rootMoves = state.range(0) != 0;
    float x = 0;
    for (auto _ : state) {
        if (rootMoves) root->SetLocalPosition(Engine::Vector3(x += 0.001f, 0, 0));
        benchmark::DoNotOptimize(t->Position());
    }
    Engine::ResetEngine();
}
BENCHMARK(BM_PositionAtDepth10)->ArgName("root moves")->Arg(0)->Arg(1);

// Destroy on 40,000 root objects (each with a behaviour), and the frame that tears them down.
void BM_Destroy40000InOneFrame(benchmark::State& state) {
    Engine::ResetEngine();
    std::vector<Engine::GameObject*> objects;
    for (auto _ : state) {
        state.PauseTiming();
        objects.clear();
        for (int i = 0; i < 40000; ++i) {
            auto* go = Engine::GameObject::Create("doomed");
            go->AddComponent<Spinner>();
            objects.push_back(go);
        }
        Engine::FrameLoop::RunFrame(1.0 / 60.0);
        state.ResumeTiming();
        for (auto* go : objects) Engine::Destroy(go);
        Engine::FrameLoop::RunFrame(1.0 / 60.0);
    }
    Engine::ResetEngine();
}
BENCHMARK(BM_Destroy40000InOneFrame)->Unit(benchmark::kMillisecond);

// 40,000 children of one parent destroyed, deferred (the frame that tears them down is timed too) or
// with DestroyImmediate in a loop.
void BM_Destroy40000ChildrenOfOneParent(benchmark::State& state) {
    const bool immediate = state.range(0) != 0;
    Engine::ResetEngine();
    std::vector<Engine::GameObject*> objects;
    Engine::Transform* parent = Engine::GameObject::Create("parent")->GetTransform();
    for (auto _ : state) {
        state.PauseTiming();
        objects.clear();
        for (int i = 0; i < 40000; ++i) {
            auto* go = Engine::GameObject::Create("doomed", parent);
            go->AddComponent<Spinner>();
            objects.push_back(go);
        }
        Engine::FrameLoop::RunFrame(1.0 / 60.0);
        state.ResumeTiming();
        if (immediate) {
            for (auto* go : objects) Engine::DestroyImmediate(go);
        } else {
            for (auto* go : objects) Engine::Destroy(go);
            Engine::FrameLoop::RunFrame(1.0 / 60.0);
        }
        state.PauseTiming();
        if (parent->ChildCount() != 0) state.SkipWithError("children left");
        state.ResumeTiming();
    }
    Engine::ResetEngine();
}
BENCHMARK(BM_Destroy40000ChildrenOfOneParent)->Unit(benchmark::kMillisecond)->ArgName("immediate")->Arg(0)->Arg(1);
}  // namespace

BENCHMARK_MAIN();
