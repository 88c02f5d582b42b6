/*
 * Decides whether an interstitial may be shown now. AreConditionsMet compares the current time
 * with the moments recorded by InterstitialDisplayed and RewardedVideoDisplayed. The required
 * interval comes from GetCurrentAdInterval, which uses a player counter as the index into a
 * configured list and turns to Fallback when no list can be used. Spacing is measured in seconds
 * on one clock, while days since the first touch are counted in UTC milliseconds on another.
 */
#include "publisher_sdk/ads/ad_conditions.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/runtime/time.h"
#include "publisher_sdk/ads/ads_analytics.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"

namespace Qez::Ads {

using Components::Log;
using Internal::GameConfig::QezGameConfig;
using Keys = QezGameConfig::GlobalConfigKeys;
using Overrides = QezGameConfig::OverrideGlobalConfigKeys;

namespace {
// Narrowing to float gives the shortest text that reads back as the same float, so
// 0.30000000000000004 is logged as 0.3. The buffer has ample room for that form.
std::string Text(double value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    return std::string(buffer, end);
}
// Needs n of at least 1, as std::clamp is undefined when the upper bound is below the lower. With
// n = 3, index 5 gives 2 and -1 gives 0. The long long parameter keeps a large day count intact
// until it is clamped.
int Clamp(long long index, int n) {
    return static_cast<int>(std::clamp<long long>(index, 0, n - 1));
}
}  // namespace

// Either clock may be passed empty; the engine's unscaled time and the system clock then take its
// place.
AdConditions::AdConditions(std::function<double()> unscaledNow,
                           std::function<std::int64_t()> utcNowMilliseconds)
    : _now(unscaledNow ? std::move(unscaledNow) : [] { return Engine::Time::UnscaledTime(); }),
      _utcNow(utcNowMilliseconds ? std::move(utcNowMilliseconds) : [] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
              .count();
      }) {}

bool AdConditions::AreConditionsMet() {
    double now = _now();
    int interval = GetCurrentAdInterval();
    int grace = QezGameConfig::Instance().GetIntValueWithOverride(Keys::RewardedGraceSeconds,
                                                                  Overrides::RewardedGraceSeconds);
    auto& log = Log::Instance();
    log.Debug("Checking Ad Conditions: Interval: " + std::to_string(interval) + " Now: " + Text(now) +
                  " Last Interstitial Time: " + Text(_lastInterstitialShownTime) +
                  " Last Rewarded Time: " + Text(_lastRewardedShownTime),
              "AreConditionsMet");
    // The grace ends exactly on its last second: with a video at 100 and a grace of 30, 129 is
    // refused and 130 gets past this check.
    if (now < _lastRewardedShownTime + grace) {
        log.Debug("Rewarded Grace: " + Text(_lastRewardedShownTime + grace - now) + "/" +
                      std::to_string(grace) + " seconds left",
                  "AreConditionsMet");
        return false;
    }
    // Here the limit itself is still refused: with an interstitial at 100 and an interval of 60,
    // 160 fails and only a later time passes.
    if (now <= _lastInterstitialShownTime + interval) {
        log.Debug("Inter Interval: " + Text(_lastInterstitialShownTime + interval - now) + "/" +
                      std::to_string(interval) + " seconds left",
                  "AreConditionsMet");
        return false;
    }
    log.Debug("Ad conditions pass", "AreConditionsMet");
    return true;
}

void AdConditions::InterstitialDisplayed() {
    _lastInterstitialShownTime = static_cast<float>(_now());
}

void AdConditions::RewardedVideoDisplayed(bool completed) {
    // A video that was not completed starts no grace period.
    if (completed) _lastRewardedShownTime = static_cast<float>(_now());
}

// The single interval used when the kind is unknown or its list is empty or unreadable.
int AdConditions::Fallback() {
    return QezGameConfig::Instance().GetIntValueWithOverride(Keys::InterstitialIntervalSeconds,
                                                             Overrides::InterstitialIntervalSeconds);
}

int AdConditions::GetCurrentAdInterval() {
    auto& config = QezGameConfig::Instance();
    // The configured number is cast unchecked; one that matches no kind reaches the default branch
    // below.
    auto kind = static_cast<AdIntervalConfig>(
        config.GetIntValueWithOverride(Keys::AdIntervalConfigId, Overrides::AdIntervalConfigId));
    const char* key = nullptr;
    switch (kind) {
        case AdIntervalConfig::TimeBased:
            key = Keys::AdIntervalDaysConfig;
            break;
        case AdIntervalConfig::SessionBased:
            key = Keys::AdIntervalSessionsConfig;
            break;
        case AdIntervalConfig::AdsBased:
            key = Keys::AdIntervalAdsConfig;
            break;
        case AdIntervalConfig::SessionAdBased:
            key = Keys::AdIntervalSessionAdsConfig;
            break;
        default:
            return Fallback();
    }
    // Each list key is its own override key.
    std::string text = config.GetStringValueWithOverride(key, key);
    // An unset list goes straight to the plain interval, without an exception or a log line.
    if (text.empty()) return Fallback();
    auto& log = Log::Instance();
    try {
        // A value that is not an array, or that holds strings, makes get throw, which ends in the
        // catch below.
        auto list = Json::Parse(text).get<std::vector<int>>();
        int n = static_cast<int>(list.size());
        // Keeps n at 1 or more, which both Clamp and the final list access rely on.
        if (n == 0) throw std::out_of_range("the interval list is empty");
        auto counters = AdsAnalytics::ReadCounters();
        int index = 0;
        switch (kind) {
            case AdIntervalConfig::TimeBased: {
                std::int64_t now = _utcNow();
                // A first touch that is not in the past, as after the device clock was set back,
                // keeps index 0.
                if (counters.firstTouchMilliseconds < now) {
                    // Whole days, rounded down: 216,000,000 ms is 2.5 days and gives 2, so the
                    // list [120, 90, 60] yields 60.
                    long long days = (now - counters.firstTouchMilliseconds) / 86'400'000;
                    log.Debug("TimeBased: Days since first_open: " + std::to_string(days),
                              "GetCurrentAdInterval");
                    index = Clamp(days, n);
                }
                break;
            }
            case AdIntervalConfig::SessionBased:
                log.Debug("SessionBased: Number of Sessions: " + std::to_string(counters.sessions),
                          "GetCurrentAdInterval");
                // Sessions count from 1, so the first one takes entry 0; a count of 0 becomes -1
                // and is clamped to 0 as well.
                index = Clamp(counters.sessions - 1LL, n);
                break;
            case AdIntervalConfig::AdsBased:
                log.Debug("AdsBased: Number of inters: " + std::to_string(counters.interstitialImpressions),
                          "GetCurrentAdInterval");
                // No subtraction here: before any impression the count is 0 and takes the first
                // entry. Once the count passes the end of the list, the last entry stays in force.
                index = Clamp(counters.interstitialImpressions, n);
                break;
            // Only SessionAdBased gets here, since the first switch has already returned for
            // unknown kinds.
            default:
                log.Debug(
                    "SessionAdBased: Number of inters: " + std::to_string(counters.sessionInterstitials),
                    "GetCurrentAdInterval");
                index = Clamp(counters.sessionInterstitials, n);
                break;
        }
        return list[static_cast<std::size_t>(index)];
    } catch (const std::exception& e) {
        // A bad list costs only the graduated interval; the check goes on with the plain one.
        log.Debug(std::string("Ad interval list not used: ") + e.what(), "GetCurrentAdInterval");
        return Fallback();
    }
}

}  // namespace Qez::Ads
