#pragma once
// The one entry point of the SDK's analytics: each Log operation builds one event, sends it to the
// transport chosen at Init and, for most, mirrors it to the platform's analytics SDK. It also keeps the
// user record across runs (under "Qez.AnalyticsUserData"), the session id and the session counters.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "publisher_sdk/ads/ad_unit_type.h"
#include "publisher_sdk/analytics/analytics_mirror.h"
#include "publisher_sdk/analytics/analytics_server.h"
#include "publisher_sdk/analytics/analytics_types.h"
#include "publisher_sdk/analytics/events.h"
#include "publisher_sdk/analytics/records.h"
#include "publisher_sdk/components/auto_singleton.h"

namespace Qez::Core {

using Ads::AdUnitType;
using Analytics::Events::LevelStatus;

// What the ads facade tells analytics about loaded ads (for the missed-opportunity counters).
class AdAvailability {
public:
    virtual ~AdAvailability() = default;
    // False also when there is no interstitial unit.
    virtual bool IsInterstitialLoaded() const = 0;
    virtual bool IsRewardedLoaded(bool log) const = 0;
};

class QezAnalytics : public Components::AutoSingletonBehaviour<QezAnalytics> {
public:
    // The key the text of an unreadable user record is kept under before a fresh record replaces it.
    static constexpr const char* kUserDataBackupKey = "Qez.AnalyticsUserData.Unreadable";

    QezAnalytics();

    std::optional<Analytics::UserData> UserData;
    std::optional<Data::Attribution::UserAttribution> UserAttribution;
    std::unique_ptr<Analytics::IAnalyticsServer> AnalyticsServer;
    bool SamplingUser = false;
    bool StepbackSamplingUser = false;
    bool IsFirstSession = false;
    std::int32_t SessionBannerCount = 0, SessionInterCount = 0, SessionRewardedCount = 0;
    std::int32_t SessionMissedInterCount = 0, SessionMissedRewardedCount = 0;
    std::int32_t SessionCompletedLevelCount = 0;

    void Init();
    bool DidInit() const { return _didInit; }

    void LogLevelEvent(int level, LevelStatus status, const Analytics::ExtraParams& extras = {});
    void LogLevelEvent(const std::string& level, LevelStatus status,
                       const Analytics::ExtraParams& extras = {});
    // Deprecated: please use LogLevelEvent(level, status, extraParams) instead. Progress is not used;
    // `time` only stands in for the duration when no level start was recorded in this process.
    void LogLevelEvent(int progress, int level, LevelStatus status, std::optional<double> time,
                       const Analytics::ExtraParams& extras = {});
    void LogLevelEvent(int progress, const std::string& level, LevelStatus status, std::optional<double> time,
                       const Analytics::ExtraParams& extras = {});
    void LogGenericEvent(const std::string& key);
    void LogGenericEventWithParams(const std::string& key, const Analytics::ExtraParams& extras);
    void LogMarketEvent(const std::string& type, int id, double cost);
    void LogMarketEvent(const std::string& type, const std::string& id, double cost);
    // Sends "market_click" and mirrors it a second time (kept as it is: nothing calls it).
    void LogMarketClick();
    void LogInAppPurchase(const std::string& productName, const std::string& currency, double price,
                          bool validated);
    void LogImpression(AdUnitType type, const std::string& networkName, const std::string& placementId,
                       double revenue, const std::string& rewardedPlace);
    void OnImpression(AdUnitType type);
    void OnImpressionRequested(AdUnitType type);
    void OnAdLoad(AdUnitType type);
    void LogMissedOpportunity(AdUnitType type);
    void LogAdRequest(AdUnitType type);
    void LogAdStatistics(const Data::Responses::Stepback::StepbackAdLoad& adLoad);
    void LogLineItemEvent(const Data::Responses::Stepback::StepbackFillEvent& fill, bool success);
    void LogAdExpiredEvent(const Analytics::Events::AdExpiredEvent& event);
    void LogCrossPromoImpression(const std::string& gameId, const std::string& gameName,
                                 const std::string& creative);
    void LogCrossPromoClick(const std::string& gameId, const std::string& gameName,
                            const std::string& creative);
    void LogRateUsChoice(int session, int level, bool choice);
    void SetAdvertisingIdentifier(const std::string& id);

    std::int64_t GetSessionId() const { return _sessionId; }
    std::int64_t CalculateEngagementTime(std::int64_t now) const { return now - _lastEngagementSentTime; }

    void HandleApplicationOnBackground(bool pause);
    void OnApplicationResign();
    void ApplicationWillEnterForeground();
    void OnApplicationPause(bool paused) override;

    // Set by the ads facade; without it no ad counts as loaded.
    void SetAdAvailability(std::shared_ptr<const AdAvailability> availability) {
        _ads = std::move(availability);
    }

protected:
    void OnSingletonCreate() override;

private:
    template <class E>
    void Send(E&& event);
    void SaveUserData();
    void LoadUserData();
    void OnGameConfigFetched();
    template <class Level>
    void LevelEventImpl(const Level& level, LevelStatus status, const Analytics::ExtraParams& extras,
                        std::optional<double> callerTime);

    std::int64_t _sessionId = 0;
    std::int64_t _lastEngagementSentTime = 0;
    std::optional<std::int64_t> _lastAppWentIntoBackgroundTime;  // none: no pause since the last return
    std::int64_t _lastTimeSpentInBackground = 0;
    std::int64_t _lastBackgroundTimeLostLevelEvent = 0;
    std::optional<std::int64_t> _lastLevelStartTime;  // none: no level start in this process
    Analytics::AnalyticsMirror _mirror;
    bool _didInit = false;
    std::shared_ptr<const AdAvailability> _ads;
};

}  // namespace Qez::Core
