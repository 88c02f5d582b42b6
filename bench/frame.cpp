// One frame with 10,000 behaviours receiving per-frame calls and 10,000 tasks suspended on the next frame.
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/engine_reset.h"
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
}  // namespace

BENCHMARK_MAIN();
