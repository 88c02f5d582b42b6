/*
 * Fetches the remote configuration and puts its values into the level list and the game config.
 * Init registers the current values as defaults and checks the client's dependencies, and an
 * available client leads to StartFetch. The answer arrives in OnFetched on a worker thread, which
 * posts ApplyFetchResult to the main thread. One shared state carries the progress flag, the
 * dependency status, the client and a generation number. Each request remembers the generation it
 * began in, and its answer is dropped if an engine reset has raised the number since.
 */
#include "shell/config/remote_config_controller.h"

#include <time.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/runtime/engine_reset.h"
#include "engine/runtime/thread_pool.h"
#include "shell/config/game_config.h"
#include "shell/config/game_mode_configs.h"
#include "shell/config/scene_loader.h"

namespace {

using Engine::RemoteConfig;

// The atomics are read and written from both worker and main threads without the lock; the mutex
// guards only the client pointer.
struct ControllerState {
    std::atomic<bool> inProgress{false};
    // -1 until the dependency check answers.
    std::atomic<int> dependencyStatus{-1};
    // Answers of an earlier run (before an engine reset) are dropped.
    std::atomic<std::uint64_t> generation{0};
    std::mutex mutex;
    std::shared_ptr<RemoteConfig> client;
};

// The state is allocated once and never destroyed, so a late answer on a worker thread still finds
// it. The reset hook restores the fields in place instead of replacing the object.
ControllerState& State() {
    static auto* state = [] {
        Engine::AddResetHook([] {
            auto& s = State();
            s.inProgress = false;
            s.dependencyStatus = -1;
            // A request begun in generation 0 finds 1 here after a reset, and its callbacks return
            // without touching the new run's state.
            ++s.generation;
            std::lock_guard lock(s.mutex);
            s.client.reset();
        });
        return new ControllerState();
    }();
    return *state;
}

// The client is obtained on first use and kept until a reset. Callers get their own shared
// pointer, so a reset during a request does not destroy the client under them.
std::shared_ptr<RemoteConfig> Client() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.client) s.client = RemoteConfig::Instance();
    return s.client;
}

std::string TimeText(Engine::RemoteClock::time_point t) {
    std::time_t seconds = Engine::RemoteClock::to_time_t(t);
    std::tm utc{};
    // gmtime_r writes into the local struct, so no static buffer is shared between threads.
    gmtime_r(&seconds, &utc);
    // The text takes 23 characters for a four-digit year, plus the terminator, so 32 leaves room.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

// A remote interval in seconds: a finite number from 0 up that a float holds; none for anything else.
std::optional<float> UsableInterval(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // from_chars does not accept a leading plus, so " +15 " is cut down to "15" before parsing.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be consumed: "15s" stops at the s and gives none. An empty text fails
    // with an error code.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // from_chars also accepts "inf" and "nan", hence the test for a finite value. The upper bound
    // keeps the narrowing to float in range.
    if (!std::isfinite(value) || value < 0 || value > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(value);
}

// Main thread: everything the fetch's answer changes.
// False for a level list in which no entry can be played ("[]" among them): the page would be left
// without a level. A text that is no list at all goes to the level list, which logs it and keeps its own.
bool HasPlayableEntry(const std::string& text) {
    std::optional<std::vector<Tablewise::SceneLoader::Entry>> levels;
    try {
        levels = Tablewise::SceneLoader::ParseLevels(nlohmann::json::parse(text));
    } catch (const std::exception&) {
        // An exception from either the JSON parser or ParseLevels counts as a pass, so the level
        // list receives the text and deals with it.
        return true;
    }
    if (!levels) return true;
    // One playable entry is enough, and empty entries are passed over. PlayableConfig returns null
    // rather than throwing for an unknown mode, so such an entry simply does not count.
    for (const auto& entry : *levels)
        if (entry && Tablewise::GameModeConfigs::PlayableConfig(entry->Mode, entry->OptionIndex)) return true;
    return false;
}

void ApplyFetchResult(const std::shared_ptr<RemoteConfig>& client) {
    auto& s = State();
    // The decision rests on the client's own fetch status, not on the outcome passed to the
    // callback, which is only logged.
    const Engine::RemoteFetchInfo info = client->Info();
    switch (info.LastFetchStatus) {
        case Engine::RemoteFetchStatus::Pending:
            // The flag stays up because a fetch is still under way; success and failure are the
            // cases that lower it.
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

    // Activation comes before the reads, and all five values are read and logged before the first
    // one is applied.
    client->Activate();
    Engine::Log::Info(
        Engine::Format("Remote data loaded and ready (last fetch time {0}).", TimeText(info.FetchTime)));
    const std::string levels = client->GetValue(RemoteConfigController::kLevelsKey).StringValue();
    const std::string gameData = client->GetValue(RemoteConfigController::kGameConfigKey).StringValue();
    const Engine::RemoteConfigValue intervalValue =
        client->GetValue(RemoteConfigController::kInterstitialIntervalKey);
    // This number serves only the log. The interval that is applied comes from the value's text
    // through UsableInterval, which can tell an unusable text from a real 0.
    const double interval = intervalValue.DoubleValue();
    const std::string social = client->GetValue(RemoteConfigController::kSocialKey).StringValue();
    const std::string abTest = client->GetValue(RemoteConfigController::kAbTestKey).StringValue();
    Engine::Log::Info("JSON: " + levels);
    Engine::Log::Info("Game config: " + gameData);
    Engine::Log::Info("Interstitial interval: " + Engine::ToInvariant(interval));
    Engine::Log::Info("Social data: " + social);
    Engine::Log::Info("AB Test data: " + abTest);

    auto& levelList = Tablewise::SceneLoader::Instance();
    // A text equal to the current list skips the playability check, as applying it brings in no
    // other list. A rejected list does not hold up the other values, which are still applied
    // below.
    if (levels == levelList.GetCurrentLevelsData() || HasPlayableEntry(levels))
        levelList.SetLevelsData(levels);
    else
        Engine::Log::Error("[RemoteConfigController] The remote level list has no playable entry; the "
                           "previous list is kept.");
    auto& config = Tablewise::GameConfig::Instance();
    config.SetData(gameData);
    // An unusable interval leaves the one in force unchanged; 0 is usable.
    if (auto usable = UsableInterval(intervalValue.StringValue())) {
        config.SetInterstitialInterval(*usable);
    } else {
        Engine::Log::Warning("Interstitial interval \"" + intervalValue.StringValue() +
                             "\" is not a number of seconds from 0 up; it stays " +
                             Engine::ToInvariant(config.InterstitialIntervalSeconds()));
    }
    config.SetSocialData(social);
    config.SetABTestData(abTest);
    // Lowered last, so that code waiting on IsInitInProgress finds every value already handled.
    s.inProgress = false;
}

// Worker thread: the answer of the fetch.
void OnFetched(const std::shared_ptr<RemoteConfig>& client, std::uint64_t generation,
               Engine::RemoteRequestOutcome outcome) {
    // The outcome only picks the log line. Even a canceled or faulted request goes on to the post
    // below, where ApplyFetchResult acts on the client's status.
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
        // Compared when the task runs, not when it is posted, so a reset that falls between the
        // two still discards the answer.
        if (State().generation != generation) return;
        ApplyFetchResult(client);
    });
}

// The callback holds a copy of the client pointer, which keeps the client alive until the answer
// has been handled.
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
    // Negative is the mark for no answer yet, so the cast below only sees a status that the client
    // gave.
    if (status < 0) return std::nullopt;
    return static_cast<Engine::RemoteConfigDependencyStatus>(status);
}

void RemoteConfigController::Init() {
    auto& s = State();
    s.inProgress = true;
    auto client = Client();
    // Taken before any request is made, so both the dependency answer and the fetch that follows
    // belong to this run.
    const std::uint64_t generation = s.generation;

    auto& config = Tablewise::GameConfig::Instance();
    // Four defaults are the values in use now, so getting one of them back changes nothing. The
    // interval's default is the fixed 15 seconds, not the interval currently set.
    client->SetDefaults({
        {kLevelsKey, Tablewise::SceneLoader::Instance().GetCurrentLevelsData()},
        {kGameConfigKey, config.GetCurrentData()},
        {kInterstitialIntervalKey, std::int64_t{kDefaultInterstitialIntervalSeconds}},
        {kSocialKey, config.GetCurrentSocialData()},
        {kAbTestKey, config.GetCurrentABTestData()},
    });

    client->CheckDependencies([client, generation](Engine::RemoteConfigDependencyStatus status) {
        auto& state = State();
        // Checked before the status is stored; otherwise an answer from before a reset would
        // overwrite the fresh -1 and start a fetch for the old run.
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

// Repeats only the fetch, without registering defaults or checking dependencies again. It takes
// the current generation, so a later reset drops this answer too.
void RemoteConfigController::FetchData() {
    StartFetch(Client(), State().generation);
}
