#pragma once
// Repeats selected events to the platform's analytics SDK under the SDK's own names, with typed
// parameters (64-bit integers, reals, texts).
#include <optional>
#include <string>

#include "publisher_sdk/ads/ad_unit_type.h"
#include "publisher_sdk/analytics/analytics_types.h"
#include "publisher_sdk/internal/game_config/game_config_records.h"

namespace Qez::Analytics {

// The generic event sent when the messaging SDK reports a new token.
inline constexpr const char* kMessagingTokenEvent = "push_token_received";

class AnalyticsMirror {
public:
    using LevelStatus = Events::LevelStatus;
    using AdUnitType = Ads::AdUnitType;

    // With the settings' UsePushNotifications: a new messaging token sends the token event through the
    // analytics facade (so to the server and here); received messages are ignored.
    void Init();

    void LogLevelEvent(int progress, int level, LevelStatus status, std::optional<double> time,
                       const ExtraParams& extras);
    void LogLevelEvent(int progress, const std::string& level, LevelStatus status, std::optional<double> time,
                       const ExtraParams& extras);
    void LogMarketEvent(const std::string& type, int id, double cost);
    void LogMarketEvent(const std::string& type, const std::string& id, double cost);
    void LogInAppPurchase(const std::string& productName, const std::string& currency, double price,
                          bool validated);
    void LogGenericEvent(const std::string& key);
    void LogGenericEventWithParams(const std::string& key, const ExtraParams& extras);
    void LogAdImpression(AdUnitType type, const std::string& networkName, const std::string& placementId,
                         double revenue, const std::string& rewardedPlace);
    void LogAdRequest(AdUnitType type);
    void LogAdStatistics(AdUnitType type, const Data::Responses::Stepback::StepbackAdLoad& fill,
                         bool sampled);
    void LogMissedOpportunity(AdUnitType type);
    void LogCrossPromoImpression(const std::string& gameId, const std::string& gameName,
                                 const std::string& creative);
    void LogCrossPromoClick(const std::string& gameId, const std::string& gameName,
                            const std::string& creative);
    void LogLineItemEvent(const Data::Responses::Stepback::StepbackFillEvent& fill, bool success);
    void LogRateUsChoice(int session, int level, bool choice);
};

}  // namespace Qez::Analytics
