// Analytics: building one level event with its whole envelope (device, app, location, attribution
// blocks and the user properties) and writing it as JSON text, as the HTTP transport does.
#include <benchmark/benchmark.h>

#include "engine/platform/device_info.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "publisher_sdk/analytics/events.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"

namespace {

void BM_LevelEventWithEnvelope(benchmark::State& state) {
    Engine::Testing::TestWorld world;
    // The machine's own device answers (its network interfaces among them), not a scripted stand-in.
    Engine::DeviceInfo::SetInstance(std::make_shared<Engine::DesktopDeviceInfo>());
    Engine::Resources::SetJson("QezSettings", {{"ZovGameId", "bench-game"}});
    Qez::Internal::GameConfig::QezGameConfig::Instance().Init();
    auto& facade = *Qez::Core::QezAnalytics::Instance();
    facade.SetAdvertisingIdentifier("5d8e2c1a-1b2c-4d5e-8f90-a1b2c3d4e5f6");
    const Qez::Analytics::ExtraParams extras = {{"mode", std::string("Chef")}};
    std::size_t bytes = 0;
    for (auto _ : state) {
        Qez::Analytics::Events::LevelEvent event(12, Qez::Analytics::Events::LevelStatus::Success, 31.5f,
                                                 facade.UserData->PlayCount, extras);
        std::string text = event.Serialize();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LevelEventWithEnvelope);

}  // namespace

BENCHMARK_MAIN();
