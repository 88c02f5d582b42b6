// Each mode's scripted playthrough, headless: the median and the 99th percentile of the engine frame
// (our own work: scripts, tweens, input, physics, the null backend's draw lists) over a whole level.
// Each frame is timed by this thread's CPU time, so other processes preempting it do not count.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/runtime/thread_pool.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/player.h"
#include "minigames/cutting/fruit_peel/fruit_peel_flow.h"
#include "minigames/cutting/fruit_peel/testing/fruit_peel_player.h"
#include "minigames/kitchen/juicing/testing/juicing_player.h"
#include "minigames/puzzles/mochi/testing/mochi_player.h"
#include "minigames/serving/chef/testing/chef_player.h"
#include "minigames/serving/waiters/testing/waiters_player.h"
#include "minigames/testing/mode_session.h"

namespace {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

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

using Tablewise::Minigames::Testing::ModeSession;
using Tablewise::Minigames::Testing::Player;

// Plays option `state.range(0)` of a mode once per iteration, timing every engine frame; `play` wins
// the level through its player (false when it did not). With `waitForPool` the frames wait for the
// thread pool, untimed, so that every run plays the same.
template <class Mode, class Play>
void PlayMode(benchmark::State& state, Tablewise::GameModes gameMode, const char* name, Play play,
              bool waitForPool = false) {
    Engine::Log::SetConsoleEnabled(false);
    Frames frames;
    for (auto _ : state) {
        Engine::Testing::TestWorld world;
        auto frame = [&] {
            double start = ThreadCpuMs();
            world.RunFrame();
            frames.ms.push_back(ThreadCpuMs() - start);
            if (waitForPool) Engine::ThreadPool::WaitIdle();
        };
        ModeSession session(gameMode, frame);
        auto* mode = dynamic_cast<Mode*>(session.Load(static_cast<int>(state.range(0))));
        if (!mode) {
            state.SkipWithError((std::string(name) + " did not load").c_str());
            return;
        }
        Player player(Engine::Camera::Main(), frame);
        if (!play(mode, player, session)) {
            state.SkipWithError((std::string(name) + " was not won").c_str());
            return;
        }
    }
    frames.Report(state);
}

bool Won(const ModeSession& session) {
    return session.CompletedCount() > 0;
}

void Chef(benchmark::State& state) {
    PlayMode<Tablewise::Chef::GameController>(state, Tablewise::GameModes::Chef, "Chef",
                                              [](auto* mode, Player& player, ModeSession& session) {
                                                  Tablewise::Chef::Testing::ChefPlayer chef(player, mode);
                                                  if (!chef.PlayUntil([&] { return Won(session); }, 120))
                                                      return false;
                                                  player.Wait(3);  // the last customer's animations
                                                  return true;
                                              });
}
BENCHMARK(Chef)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

void Mochi(benchmark::State& state) {
    PlayMode<Tablewise::Mochi::GameController>(state, Tablewise::GameModes::Mochi, "Mochi",
                                               [](auto* mode, Player& player, ModeSession& session) {
                                                   Tablewise::Mochi::Testing::MochiPlayer mochi(player, mode);
                                                   if (!mochi.PlayUntil([&] { return Won(session); }, 90))
                                                       return false;
                                                   player.Wait(1);
                                                   return true;
                                               });
}
BENCHMARK(Mochi)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

// The workers' share (removal queries, strip copies) runs beside the frame and is not timed.
void FruitPeel(benchmark::State& state) {
    PlayMode<Tablewise::FruitPeel::FruitPeelSceneManager>(
        state, Tablewise::GameModes::FruitPeel, "FruitPeel",
        [](auto* mode, Player& player, ModeSession& session) {
            Tablewise::FruitPeel::Testing::FruitPeelPlayer peeler(player, mode);
            if (!peeler.PlayUntil([&] { return Won(session); }, 120)) return false;
            player.Wait(1.5);  // the last strip falls away
            return true;
        },
        true);
}
BENCHMARK(FruitPeel)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

void Juicing(benchmark::State& state) {
    PlayMode<Tablewise::Juicing::GameController>(
        state, Tablewise::GameModes::Juicer, "Juicing", [](auto* mode, Player& player, ModeSession& session) {
            Tablewise::Juicing::Testing::JuicingPlayer juicer(player, mode);
            if (!juicer.PlayToWin(120) || !player.WaitUntil([&] { return Won(session); }, 2)) return false;
            player.Wait(2);  // the vegetable hides
            return true;
        });
}
BENCHMARK(Juicing)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(3)->Unit(benchmark::kMillisecond);

void Waiters(benchmark::State& state) {
    PlayMode<Tablewise::Waiters::WaitersSceneManager>(
        state, Tablewise::GameModes::Waiters, "Waiters",
        [](auto* mode, Player& player, ModeSession& session) {
            player.WaitUntil([&] { return mode->GameManager()->CanPlay(); }, 1.0);
            Tablewise::Waiters::Testing::WaitersPlayer waiters(player, mode);
            if (!waiters.PlayUntil([&] { return Won(session); }, 30)) return false;
            player.Wait(1);
            return true;
        });
}
BENCHMARK(Waiters)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
