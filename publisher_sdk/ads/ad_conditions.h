#pragma once
// Interstitial pacing: an interval after the last interstitial, chosen by remote configuration, and a
// grace period after a rewarded video that paid out. Times are seconds of unscaled time since start.
#include <cstdint>
#include <functional>

namespace Qez::Ads {

class AdConditions {
public:
    enum class AdIntervalConfig {
        Default = 0,
        TimeBased = 1,
        SessionBased = 2,
        AdsBased = 3,
        SessionAdBased = 4
    };

    // `unscaledNow` reads unscaled seconds since start, `utcNowMilliseconds` the wall clock; both
    // default to the engine's and the system's clocks.
    explicit AdConditions(std::function<double()> unscaledNow = {},
                          std::function<std::int64_t()> utcNowMilliseconds = {});

    bool AreConditionsMet();
    void InterstitialDisplayed();
    void RewardedVideoDisplayed(bool completed);
    // Seconds.
    int GetCurrentAdInterval();

    float LastInterstitialShownTime() const { return _lastInterstitialShownTime; }
    float LastRewardedShownTime() const { return _lastRewardedShownTime; }

private:
    int Fallback();

    std::function<double()> _now;
    std::function<std::int64_t()> _utcNow;
    float _lastInterstitialShownTime = 0;
    float _lastRewardedShownTime = 0;
};

}  // namespace Qez::Ads
