// Each mode's scripted playthrough, headless: the median and the 99th percentile of the engine frame
// (our own work: scripts, tweens, input, physics, the null backend's draw lists) over a whole level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/mode_session.h"
#include "engine/runtime/thread_pool.h"
#include "minigames/common/testing/player.h"
#include "minigames/cutting/fruit_peel/fruit_peel_flow.h"
#include "minigames/cutting/fruit_peel/testing/fruit_peel_player.h"
#include "minigames/kitchen/juicing/testing/juicing_player.h"
#include "minigames/puzzles/mochi/testing/mochi_player.h"
#include "minigames/serving/chef/testing/chef_player.h"
#include "minigames/serving/waiters/testing/waiters_player.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Frames {
    std::vector<double> ms;
    void Report(benchmark::State& state) {
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        state.counters["frames"] = static_cast<double>(ms.size());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        state.counters["max_ms"] = ms.back();
    }
};

void Chef(benchmark::State& state) {
    Engine::Log::SetConsoleEnabled(false);
    Frames frames;
    for (auto _ : state) {
        Engine::Testing::TestWorld world;
        auto frame = [&] {
            auto start = Clock::now();
            world.RunFrame();
            frames.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        };
        Tablewise::Minigames::Testing::ModeSession session(Tablewise::GameModes::Chef, frame);
        auto* mode =
            dynamic_cast<Tablewise::Chef::GameController*>(session.Load(static_cast<int>(state.range(0))));
        if (!mode) {
            state.SkipWithError("Chef did not load");
            return;
        }
        Tablewise::Minigames::Testing::Player player(Engine::Camera::Main(), frame);
        Tablewise::Chef::Testing::ChefPlayer chef(player, mode);
        if (!chef.PlayUntil([&] { return session.CompletedCount() > 0; }, 120)) {
            state.SkipWithError("Chef was not won");
            return;
        }
        player.Wait(3);  // the last customer's animations
    }
    frames.Report(state);
}
BENCHMARK(Chef)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

void Mochi(benchmark::State& state) {
    Engine::Log::SetConsoleEnabled(false);
    Frames frames;
    for (auto _ : state) {
        Engine::Testing::TestWorld world;
        auto frame = [&] {
            auto start = Clock::now();
            world.RunFrame();
            frames.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        };
        Tablewise::Minigames::Testing::ModeSession session(Tablewise::GameModes::Mochi, frame);
        auto* mode =
            dynamic_cast<Tablewise::Mochi::GameController*>(session.Load(static_cast<int>(state.range(0))));
        if (!mode) {
            state.SkipWithError("Mochi did not load");
            return;
        }
        Tablewise::Minigames::Testing::Player player(Engine::Camera::Main(), frame);
        Tablewise::Mochi::Testing::MochiPlayer mochi(player, mode);
        if (!mochi.PlayUntil([&] { return session.CompletedCount() > 0; }, 90)) {
            state.SkipWithError("Mochi was not won");
            return;
        }
        player.Wait(1);
    }
    frames.Report(state);
}
BENCHMARK(Mochi)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

// The workers' share (removal queries, strip copies) runs beside the frame and is not timed; the
// pool is waited for between frames so that every run plays the same.
void FruitPeel(benchmark::State& state) {
    Engine::Log::SetConsoleEnabled(false);
    Frames frames;
    for (auto _ : state) {
        Engine::Testing::TestWorld world;
        auto frame = [&] {
            auto start = Clock::now();
            world.RunFrame();
            frames.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            Engine::ThreadPool::WaitIdle();
        };
        Tablewise::Minigames::Testing::ModeSession session(Tablewise::GameModes::FruitPeel, frame);
        auto* mode = dynamic_cast<Tablewise::FruitPeel::FruitPeelSceneManager*>(
            session.Load(static_cast<int>(state.range(0))));
        if (!mode) {
            state.SkipWithError("FruitPeel did not load");
            return;
        }
        Tablewise::Minigames::Testing::Player player(Engine::Camera::Main(), frame);
        Tablewise::FruitPeel::Testing::FruitPeelPlayer peeler(player, mode);
        if (!peeler.PlayUntil([&] { return session.CompletedCount() > 0; }, 120)) {
            state.SkipWithError("FruitPeel was not won");
            return;
        }
        player.Wait(1.5);  // the last strip falls away
    }
    frames.Report(state);
}
BENCHMARK(FruitPeel)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

void Juicing(benchmark::State& state) {
    Engine::Log::SetConsoleEnabled(false);
    Frames frames;
    for (auto _ : state) {
        Engine::Testing::TestWorld world;
        auto frame = [&] {
            auto start = Clock::now();
            world.RunFrame();
            frames.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        };
        Tablewise::Minigames::Testing::ModeSession session(Tablewise::GameModes::Juicer, frame);
        auto* mode =
            dynamic_cast<Tablewise::Juicing::GameController*>(session.Load(static_cast<int>(state.range(0))));
        if (!mode) {
            state.SkipWithError("Juicing did not load");
            return;
        }
        Tablewise::Minigames::Testing::Player player(Engine::Camera::Main(), frame);
        Tablewise::Juicing::Testing::JuicingPlayer juicer(player, mode);
        if (!juicer.PlayToWin(120) || !player.WaitUntil([&] { return session.CompletedCount() > 0; }, 2)) {
            state.SkipWithError("Juicing was not won");
            return;
        }
        player.Wait(2);  // the vegetable hides
    }
    frames.Report(state);
}
BENCHMARK(Juicing)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(3)->Unit(benchmark::kMillisecond);

void Waiters(benchmark::State& state) {
    Engine::Log::SetConsoleEnabled(false);
    Frames frames;
    for (auto _ : state) {
        Engine::Testing::TestWorld world;
        auto frame = [&] {
            auto start = Clock::now();
            world.RunFrame();
            frames.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        };
        Tablewise::Minigames::Testing::ModeSession session(Tablewise::GameModes::Waiters, frame);
        auto* mode = dynamic_cast<Tablewise::Waiters::WaitersSceneManager*>(
            session.Load(static_cast<int>(state.range(0))));
        if (!mode) {
            state.SkipWithError("Waiters did not load");
            return;
        }
        Tablewise::Minigames::Testing::Player player(Engine::Camera::Main(), frame);
        player.WaitUntil([&] { return mode->GameManager()->CanPlay(); }, 1.0);
        Tablewise::Waiters::Testing::WaitersPlayer waiters(player, mode);
        if (!waiters.PlayUntil([&] { return session.CompletedCount() > 0; }, 30)) {
            state.SkipWithError("Waiters was not won");
            return;
        }
        player.Wait(1);
    }
    frames.Report(state);
}
BENCHMARK(Waiters)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
