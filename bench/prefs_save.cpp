// A preferences save on the game thread while the file's rewrite from an earlier save is still being
// flushed to disk: the save writes its journal into the system and hands the values over, never
// waiting for the disk. 64 KB of values (a block of parked analytics events and a few numbers).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/file_faults.h"
#include "engine/platform/player_prefs.h"
#include "engine/testing/test_world.h"

namespace {

using Clock = std::chrono::steady_clock;

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// `pace` between saves (a save every few milliseconds is faster than the disk flushes the file).
void SaveWhileACommitIsInFlight(benchmark::State& state, std::chrono::microseconds pace) {
    Engine::Testing::TestWorld world;
    using Engine::PlayerPrefs;
    PlayerPrefs::SetString("parked_events", std::string(64 * 1024 - 200, 'e'));
    for (int i = 0; i < 8; ++i) PlayerPrefs::SetInt("count_" + std::to_string(i), i);
    PlayerPrefs::Save();
    PlayerPrefs::Flush();
    // The seam only watches: a rewrite is in flight from the creation of its file to its rename.
    std::atomic<bool> inFlight{false};
    Engine::detail::SetFileFaultHook([&](Engine::detail::FileStep step, const std::string& path) {
        if (EndsWith(path, "prefs.json")) {
            if (step == Engine::detail::FileStep::Create) inFlight = true;
            if (step == Engine::detail::FileStep::Rename) inFlight = false;
        }
        return 0;
    });
    std::vector<double> micros, duringMicros;
    int value = 0;
    for (auto _ : state) {
        PlayerPrefs::SetInt("count_0", ++value);
        const bool during = inFlight.load();
        const auto started = Clock::now();
        const bool saved = PlayerPrefs::Save();
        const auto took = Clock::now() - started;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        micros.push_back(std::chrono::duration<double, std::micro>(took).count());
        if (during) duringMicros.push_back(micros.back());
        if (!saved) state.SkipWithError("a save failed");
        std::this_thread::sleep_for(pace);
    }
    Engine::detail::SetFileFaultHook(nullptr);
    if (!PlayerPrefs::Flush()) state.SkipWithError("the last save did not reach the disk");
    // The figure asked for is the median of the saves that found a rewrite in flight.
    auto at = [](std::vector<double>& v, double q) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
    };
    state.counters["in_flight"] = static_cast<double>(duringMicros.size()) / static_cast<double>(micros.size());
    state.counters["in_flight_median_us"] = at(duringMicros, 0.5);
    state.counters["in_flight_p90_us"] = at(duringMicros, 0.9);
    state.counters["median_us"] = at(micros, 0.5);
    state.counters["p90_us"] = at(micros, 0.9);
    state.counters["max_us"] = at(micros, 1.0);
}

void BM_PrefsSaveWhileCommitInFlight(benchmark::State& state) {
    SaveWhileACommitIsInFlight(state, std::chrono::microseconds(state.range(0)));
}
BENCHMARK(BM_PrefsSaveWhileCommitInFlight)
    ->Arg(1000)
    ->Arg(4000)
    ->Iterations(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
