// The start-up from the engine's boot to the gameplay page with the first level in play, on fake time:
// the splash, the loading page's steps and waits and the page's first level are frames of a fixed
// step, so only our own work is timed (building the views, loading the scenes, the frames between).
// A test mode plays the level; the SDK's side is scripted.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/log.h"
#include "tests/shell/gameplay/loop_world.h"

namespace {

void StartupToGamePlay(benchmark::State& state) {
    Engine::Log::SetConsoleEnabled(false);
    LoopTest::Options options;
    options.levels = {LoopTest::Entry{LoopTest::kModeA, 0}, LoopTest::Entry{LoopTest::kModeB, 1}};
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<LoopTest::LoopWorld>(options);
        state.ResumeTiming();
        bool ok = world->BootToGamePlay() && world->RunUntilPlaying();
        state.PauseTiming();
        frames = Engine::Time::FrameCount();
        world.reset();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the gameplay page did not open");
            break;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(StartupToGamePlay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
