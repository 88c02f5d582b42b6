#pragma once
// What the gameplay page and the start-up ask of the world beyond the views: the publisher SDK's ads,
// its level event and its start, the connection check, the rate-us rule and the wall clock. The
// game's own services by default; tests put in a double that scripts each answer.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/runtime/task.h"
#include "publisher_sdk/analytics/analytics_types.h"

namespace Tablewise {

class PageServices {
public:
    using Clock = std::chrono::system_clock;

    virtual ~PageServices() = default;

    virtual void ShowBanner(std::function<void(float)> onShown) = 0;
    virtual bool IsInterstitialAvailable() = 0;
    // `onComplete` runs once, when the ad closes or at once when none is shown.
    virtual void ShowInterstitial(std::function<void()> onComplete, bool ignoreConditions) = 0;
    virtual bool IsRewardedLoaded(bool logMissedOpportunity) = 0;
    // `onComplete(rewarded)` runs once, when the video closes.
    virtual void ShowRewardedVideo(std::function<void(bool)> onComplete, const std::string& place) = 0;
    virtual void LogLevelEvent(int progress, int level, Qez::Analytics::Events::LevelStatus status,
                               std::optional<double> seconds) = 0;
    // Starts the SDK's chain when its self-start is off (the SDK refuses otherwise).
    virtual void InitSdk() = 0;

    // True when connected.
    virtual Engine::Task<bool> CheckConnection() = 0;
    // True when the rate-us box was asked for at this list position (counted from 1).
    virtual bool TryShowRateUs(int level) = 0;

    virtual Clock::time_point Now() = 0;

    // The services in use: the game's own unless others were set (an engine reset puts them back).
    static PageServices& Instance();
    static void SetInstance(std::shared_ptr<PageServices> services);
};

}  // namespace Tablewise
