// Analytics offline buffer: 1,000 parked level events written to storage when the game pauses
// (JSON text, the preferences file saved at once), and read back into events when it resumes.
#include <benchmark/benchmark.h>

#include "engine/platform/device_info.h"
#include "engine/platform/player_prefs.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "publisher_sdk/analytics/analytics_server_http.h"
#include "publisher_sdk/analytics/events.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"

namespace {

constexpr int kEvents = 1000;

struct ParkedWorld {
    ParkedWorld() {
        Engine::Resources::SetJson("QezSettings", {{"ZovGameId", "bench-game"}});
        Qez::Internal::GameConfig::QezGameConfig::Instance().Init();
        auto offline = std::make_shared<Engine::ScriptedDeviceInfo>();
        offline->reachability = Engine::NetworkReachability::NotReachable;
        Engine::DeviceInfo::SetInstance(offline);
        auto& facade = *Qez::Core::QezAnalytics::Instance();
        facade.SetAdvertisingIdentifier("5d8e2c1a-1b2c-4d5e-8f90-a1b2c3d4e5f6");
        const Qez::Analytics::ExtraParams extras = {{"mode", std::string("Chef")}};
        for (int i = 0; i < kEvents; ++i)
            http.Send(std::make_shared<Qez::Analytics::Events::LevelEvent>(
                i, Qez::Analytics::Events::LevelStatus::Success, 31.5f, i, extras));
    }
    Engine::Testing::TestWorld world;
    Qez::Analytics::AnalyticsServerHttpImpl http;
};

void BM_PersistParkedEventsAtPause(benchmark::State& state) {
    ParkedWorld w;
    for (auto _ : state) {
        w.http.OnAppPause(true);
        state.PauseTiming();
        Engine::PlayerPrefs::Flush();  // pauses are far apart: the last store is on disk
        w.http.OnAppPause(false);
        if (w.http.FailedEvents().size() != kEvents) state.SkipWithError("events went missing");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PersistParkedEventsAtPause)->Unit(benchmark::kMillisecond);

// The same store followed until the preferences are on disk (their flush finishes off the game's path).
void BM_PersistParkedEventsUntilOnDisk(benchmark::State& state) {
    ParkedWorld w;
    for (auto _ : state) {
        w.http.OnAppPause(true);
        if (!Engine::PlayerPrefs::Flush()) state.SkipWithError("the preferences did not reach the disk");
        state.PauseTiming();
        w.http.OnAppPause(false);
        if (w.http.FailedEvents().size() != kEvents) state.SkipWithError("events went missing");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PersistParkedEventsUntilOnDisk)->Unit(benchmark::kMillisecond);

void BM_LoadParkedEventsAtResume(benchmark::State& state) {
    ParkedWorld w;
    for (auto _ : state) {
        state.PauseTiming();
        w.http.OnAppPause(true);
        Engine::PlayerPrefs::Flush();
        state.ResumeTiming();
        w.http.OnAppPause(false);
        if (w.http.FailedEvents().size() != kEvents) state.SkipWithError("events went missing");
    }
}
BENCHMARK(BM_LoadParkedEventsAtResume)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
