#include "shell/config/remote_config_controller.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/runtime/engine_reset.h"
#include "engine/runtime/thread_pool.h"
#include "shell/config/game_config.h"
#include "shell/config/scene_loader.h"

namespace {

using Engine::RemoteConfig;

struct ControllerState {
    std::atomic<bool> inProgress{false};
    // -1 until the dependency check answers.
    std::atomic<int> dependencyStatus{-1};
    // Answers of an earlier run (before an engine reset) are dropped.
    std::atomic<std::uint64_t> generation{0};
    std::mutex mutex;
    std::shared_ptr<RemoteConfig> client;
};

ControllerState& State() {
    static auto* state = [] {
        Engine::AddResetHook([] {
            auto& s = State();
            s.inProgress = false;
            s.dependencyStatus = -1;
            ++s.generation;
            std::lock_guard lock(s.mutex);
            s.client.reset();
        });
        return new ControllerState();
    }();
    return *state;
}

std::shared_ptr<RemoteConfig> Client() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.client) s.client = RemoteConfig::Instance();
    return s.client;
}

std::string TimeText(Engine::RemoteClock::time_point t) {
    std::time_t seconds = Engine::RemoteClock::to_time_t(t);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

// Main thread: everything the fetch's answer changes.
void ApplyFetchResult(const std::shared_ptr<RemoteConfig>& client) {
    auto& s = State();
    const Engine::RemoteFetchInfo info = client->Info();
    switch (info.LastFetchStatus) {
        case Engine::RemoteFetchStatus::Pending:
            s.inProgress = true;
            Engine::Log::Info("Latest Fetch call still pending.");
            return;
        case Engine::RemoteFetchStatus::Failure:
            if (info.LastFetchFailureReason == Engine::RemoteFetchFailureReason::Throttled)
                Engine::Log::Warning("Fetch throttled until " + TimeText(info.ThrottledEndTime));
            else
                Engine::Log::Warning("Fetch failed for unknown reason");
            s.inProgress = false;
            return;
        case Engine::RemoteFetchStatus::Success:
            break;
    }

    client->Activate();
    Engine::Log::Info(
        Engine::Format("Remote data loaded and ready (last fetch time {0}).", TimeText(info.FetchTime)));
    const std::string levels = client->GetValue(RemoteConfigController::kLevelsKey).StringValue();
    const std::string gameData = client->GetValue(RemoteConfigController::kGameConfigKey).StringValue();
    const double interval = client->GetValue(RemoteConfigController::kInterstitialIntervalKey).DoubleValue();
    const std::string social = client->GetValue(RemoteConfigController::kSocialKey).StringValue();
    const std::string abTest = client->GetValue(RemoteConfigController::kAbTestKey).StringValue();
    Engine::Log::Info("JSON: " + levels);
    Engine::Log::Info("Game config: " + gameData);
    Engine::Log::Info("Interstitial interval: " + Engine::ToInvariant(interval));
    Engine::Log::Info("Social data: " + social);
    Engine::Log::Info("AB Test data: " + abTest);

    Tablewise::SceneLoader::Instance().SetLevelsData(levels);
    auto& config = Tablewise::GameConfig::Instance();
    config.SetData(gameData);
    config.SetInterstitialInterval(static_cast<float>(interval));
    config.SetSocialData(social);
    config.SetABTestData(abTest);
    s.inProgress = false;
}

// Worker thread: the answer of the fetch.
void OnFetched(const std::shared_ptr<RemoteConfig>& client, std::uint64_t generation,
               Engine::RemoteRequestOutcome outcome) {
    switch (outcome) {
        case Engine::RemoteRequestOutcome::Canceled:
            Engine::Log::Info("Fetch canceled.");
            break;
        case Engine::RemoteRequestOutcome::Faulted:
            Engine::Log::Info("Fetch encountered an error.");
            break;
        case Engine::RemoteRequestOutcome::Completed:
            Engine::Log::Info("Fetch completed successfully!");
            break;
    }
    Engine::MainThreadQueue::Post([client, generation] {
        if (State().generation != generation) return;
        ApplyFetchResult(client);
    });
}

void StartFetch(const std::shared_ptr<RemoteConfig>& client, std::uint64_t generation) {
    Engine::Log::Info("Fetching data...");
    client->Fetch(std::chrono::hours(RemoteConfigController::kCacheAgeHours),
                  [client, generation](Engine::RemoteRequestOutcome outcome) {
                      OnFetched(client, generation, outcome);
                  });
}

}  // namespace

bool RemoteConfigController::IsInitInProgress() {
    return State().inProgress;
}

std::optional<Engine::RemoteConfigDependencyStatus> RemoteConfigController::DependencyStatus() {
    int status = State().dependencyStatus;
    if (status < 0) return std::nullopt;
    return static_cast<Engine::RemoteConfigDependencyStatus>(status);
}

void RemoteConfigController::Init() {
    auto& s = State();
    s.inProgress = true;
    auto client = Client();
    const std::uint64_t generation = s.generation;

    auto& config = Tablewise::GameConfig::Instance();
    client->SetDefaults({
        {kLevelsKey, Tablewise::SceneLoader::Instance().GetCurrentLevelsData()},
        {kGameConfigKey, config.GetCurrentData()},
        {kInterstitialIntervalKey, std::int64_t{kDefaultInterstitialIntervalSeconds}},
        {kSocialKey, config.GetCurrentSocialData()},
        {kAbTestKey, config.GetCurrentABTestData()},
    });

    client->CheckDependencies([client, generation](Engine::RemoteConfigDependencyStatus status) {
        auto& state = State();
        if (state.generation != generation) return;
        state.dependencyStatus = static_cast<int>(status);
        if (status == Engine::RemoteConfigDependencyStatus::Available) {
            StartFetch(client, generation);
        } else {
            Engine::Log::Error("Could not resolve all remote configuration client dependencies: " +
                               Engine::ToString(status));
        }
    });
}

void RemoteConfigController::FetchData() {
    StartFetch(Client(), State().generation);
}
