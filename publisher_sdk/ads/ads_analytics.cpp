/*
 * Passes ad and consent events on to the analytics facade and reads back the few values the ads
 * code needs. Calls reach the facade through a helper that looks the instance up anew, so no
 * pointer is cached here. User data and the server may be absent and are checked before use.
 */
#include "publisher_sdk/ads/ads_analytics.h"

#include <memory>

#include "publisher_sdk/analytics/events.h"
#include "publisher_sdk/analytics/qez_analytics.h"

namespace Qez::Ads::AdsAnalytics {

namespace {
Core::QezAnalytics& Facade() {
    return *Core::QezAnalytics::Instance();
}
}  // namespace

void LogGenericEvent(const std::string& key) {
    Facade().LogGenericEvent(key);
}
void OnImpressionRequested(AdUnitType type) {
    Facade().OnImpressionRequested(type);
}
void LogMissedOpportunity(AdUnitType type) {
    Facade().LogMissedOpportunity(type);
}
void LogImpression(AdUnitType type, const std::string& networkName, const std::string& placementId,
                   double revenue, const std::string& rewardedPlace) {
    Facade().LogImpression(type, networkName, placementId, revenue, rewardedPlace);
}
void OnImpression(AdUnitType type) {
    Facade().OnImpression(type);
}

void StoreAttribution(const std::optional<Platform::AttributionData>& attribution) {
    // No attribution leaves the value stored earlier in place; a present one replaces it as a
    // whole, not field by field.
    if (!attribution) return;
    Data::Attribution::UserAttribution stored;
    stored.AdId = attribution->adId;
    stored.Network = attribution->network;
    stored.AdGroup = attribution->adGroup;
    stored.Campaign = attribution->campaign;
    stored.Creative = attribution->creative;
    stored.ClickLabel = attribution->clickLabel;
    stored.TrackerName = attribution->trackerName;
    stored.TrackerToken = attribution->trackerToken;
    Facade().UserAttribution = std::move(stored);
}

void SendConsentGiven(bool adsConsent) {
    auto& facade = Facade();
    // Without a server the event is dropped here, not queued for later.
    if (facade.AnalyticsServer)
        facade.AnalyticsServer->Send(
            std::make_shared<Analytics::Events::GDPRGaveConsentEvent>(adsConsent ? 1 : 0));
}

Counters ReadCounters() {
    auto& facade = Facade();
    Counters counters;
    // Without user data the three counters read from it stay 0, while the session's interstitial
    // count is still filled in.
    if (facade.UserData) {
        counters.firstTouchMilliseconds = facade.UserData->FirstTouchTimestamp;
        counters.sessions = facade.UserData->AmountSession;
        counters.interstitialImpressions = facade.UserData->AmountInterstitialImpressions;
    }
    counters.sessionInterstitials = facade.SessionInterCount;
    return counters;
}

std::string AdvertisingId() {
    auto& facade = Facade();
    // An empty result means either that there is no user data or that it holds no identifier.
    return facade.UserData ? facade.UserData->AdvertisingIdentifier.value_or("") : std::string();
}

}  // namespace Qez::Ads::AdsAnalytics
