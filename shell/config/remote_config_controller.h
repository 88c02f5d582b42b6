#pragma once
// The game's front of remote configuration: registers the current level list, game data, interstitial
// interval, social data and A/B data as defaults, fetches, and replaces them with the served values.
// The client answers on worker threads; the values are applied on the main thread, in that order, and
// only then does the fetch stop counting as in progress.
#include <optional>
#include <string>

#include "engine/platform/remote_config.h"

class RemoteConfigController {
public:
    static constexpr const char* kLevelsKey = "levels_config";
    static constexpr const char* kGameConfigKey = "game_config";
    static constexpr const char* kInterstitialIntervalKey = "qez_interstitial_interval_seconds";
    static constexpr const char* kSocialKey = "social_config";
    static constexpr const char* kAbTestKey = "ab_test_config";
    static constexpr int kDefaultInterstitialIntervalSeconds = 15;
    static constexpr int kCacheAgeHours = 12;

    // True from Init until a fetch ends in success or failure (and its values are in place).
    static bool IsInitInProgress();

    static void Init();
    static void FetchData();

    // The last dependency status the client answered; none before it has.
    static std::optional<Engine::RemoteConfigDependencyStatus> DependencyStatus();
};
