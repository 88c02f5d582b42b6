// Analytics offline buffers: 1,000 parked events made sure of in storage when the game pauses and read
// back into events when it resumes (near-identical level events, and events that differ from each
// other), and one more event parked over gRPC while 1,000 wait (the game thread's part of it).
#include <benchmark/benchmark.h>

#include "engine/platform/device_info.h"
#include "engine/platform/player_prefs.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "publisher_sdk/analytics/analytics_server_grpc.h"
#include "publisher_sdk/analytics/analytics_server_http.h"
#include "publisher_sdk/analytics/qez_grpc.h"
#include "publisher_sdk/analytics/events.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"

namespace {

constexpr int kEvents = 1000;

// The `i`th of a run of events that differ from each other: types, parameters (escapes and non-ASCII
// among them) and the user's counters change from one event to the next.
std::shared_ptr<const Qez::Analytics::EventBase> VariedEvent(int i) {
    using namespace Qez::Analytics;
    auto& user = *Qez::Core::QezAnalytics::Instance()->UserData;
    user.PlayCount = i;
    user.SuccessfulLevels = i / 2;
    user.AmountInterstitialImpressions = i % 13;
    user.AmountSession = 1 + i / 100;
    ExtraParams extras;
    for (int k = 0; k < i % 6; ++k)
        extras.emplace_back("param_" + std::to_string((i * 7 + k) % 31),
                            std::string("value \"") + std::to_string(i * 31 + k) + (k % 2 ? "\" é\n" : "") +
                                std::string(static_cast<std::size_t>((i + k) % 40), static_cast<char>('a' + k)));
    switch (i % 4) {
        case 0:
            return std::make_shared<Events::LevelEvent>(i % 97, i % 3 ? Events::LevelStatus::Success
                                                                      : Events::LevelStatus::Fail,
                                                        0.5f + static_cast<float>(i) * 1.37f, i, extras);
        case 1:
            return std::make_shared<Events::GenericEventWithParams>("tap_" + std::to_string(i % 17), extras);
        case 2:
            return std::make_shared<Events::InAppPurchaseEvent>("pack_" + std::to_string(i % 9), "EUR",
                                                                0.99 + i % 20, i % 2 == 0);
        default:
            return std::make_shared<Events::ImpressionEvent>(Qez::Ads::AdUnitType::Interstitial, "network_" +
                                                                 std::to_string(i % 5),
                                                             "placement_" + std::to_string(i % 11),
                                                             0.0001 * i, std::nullopt);
    }
}

struct ParkedWorld {
    explicit ParkedWorld(bool varied = false) {
        Engine::Resources::SetJson("QezSettings", {{"ZovGameId", "bench-game"}});
        Qez::Internal::GameConfig::QezGameConfig::Instance().Init();
        auto offline = std::make_shared<Engine::ScriptedDeviceInfo>();
        offline->reachability = Engine::NetworkReachability::NotReachable;
        Engine::DeviceInfo::SetInstance(offline);
        auto& facade = *Qez::Core::QezAnalytics::Instance();
        facade.SetAdvertisingIdentifier("5d8e2c1a-1b2c-4d5e-8f90-a1b2c3d4e5f6");
        const Qez::Analytics::ExtraParams extras = {{"mode", std::string("Chef")}};
        for (int i = 0; i < kEvents; ++i) {
            if (varied)
                http.Send(VariedEvent(i));
            else
                http.Send(std::make_shared<Qez::Analytics::Events::LevelEvent>(
                    i, Qez::Analytics::Events::LevelStatus::Success, 31.5f, i, extras));
        }
        http.FlushStorage();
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

void LoadAtResume(benchmark::State& state, bool varied) {
    ParkedWorld w(varied);
    for (auto _ : state) {
        state.PauseTiming();
        w.http.OnAppPause(true);
        Engine::PlayerPrefs::Flush();
        state.ResumeTiming();
        w.http.OnAppPause(false);
        if (w.http.FailedEvents().size() != kEvents) state.SkipWithError("events went missing");
    }
}
void BM_LoadParkedEventsAtResume(benchmark::State& state) {
    LoadAtResume(state, false);
}
BENCHMARK(BM_LoadParkedEventsAtResume)->Unit(benchmark::kMillisecond);
void BM_LoadVariedParkedEventsAtResume(benchmark::State& state) {
    LoadAtResume(state, true);
}
BENCHMARK(BM_LoadVariedParkedEventsAtResume)->Unit(benchmark::kMillisecond);

// One event handed to the gRPC transport offline, with 1,000 (and then the events of the earlier
// iterations) already parked: the game thread's time; the store writes them behind it.
void BM_ParkOneEventOverGrpcWith1000Parked(benchmark::State& state) {
    Engine::Testing::TestWorld world;
    Engine::Resources::SetJson("QezSettings", {{"ZovGameId", "bench-game"}});
    Qez::Internal::GameConfig::QezGameConfig::Instance().Init();
    auto offline = std::make_shared<Engine::ScriptedDeviceInfo>();
    offline->reachability = Engine::NetworkReachability::NotReachable;
    Engine::DeviceInfo::SetInstance(offline);
    Qez::QezGRPC::SetConfig(Qez::QezGRPC::Config{});  // no address: nothing is dialled
    Qez::Core::QezAnalytics::Instance()->SetAdvertisingIdentifier("5d8e2c1a-1b2c-4d5e-8f90-a1b2c3d4e5f6");
    Qez::Analytics::AnalyticsServergRPCImpl grpc;
    grpc.Init();
    const Qez::Analytics::ExtraParams extras = {{"mode", std::string("Chef")}};
    auto level = [&](int i) {
        return std::make_shared<Qez::Analytics::Events::LevelEvent>(
            i, Qez::Analytics::Events::LevelStatus::Success, 31.5f, i, extras);
    };
    for (int i = 0; i < kEvents; ++i) grpc.Send(level(i));
    Qez::QezGRPC::Instance()->FlushStorage();
    std::vector<std::shared_ptr<const Qez::Analytics::EventBase>> next;
    for (int i = 0; i < 2000; ++i) next.push_back(level(kEvents + i));
    std::size_t at = 0;
    for (auto _ : state) {
        if (at == next.size()) {
            state.SkipWithError("more iterations than events made");
            break;
        }
        grpc.Send(next[at++]);
    }
    state.counters["parked_at_end"] = static_cast<double>(Qez::QezGRPC::Instance()->FailedEvents().size());
    Qez::QezGRPC::Instance()->FlushStorage();
    Qez::QezGRPC::SetConfig(std::nullopt);
}
BENCHMARK(BM_ParkOneEventOverGrpcWith1000Parked)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
