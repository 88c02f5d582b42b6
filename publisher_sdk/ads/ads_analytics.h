#pragma once
// What the ads and the consent flow tell the analytics facade (`Core::QezAnalytics`) and read from it.
#include <cstdint>
#include <optional>
#include <string>

#include "publisher_sdk/ads/ad_unit_type.h"
#include "publisher_sdk/platform/attribution_sdk.h"

namespace Qez::Ads::AdsAnalytics {

void LogGenericEvent(const std::string& key);
void OnImpressionRequested(AdUnitType type);
void LogMissedOpportunity(AdUnitType type);
void LogImpression(AdUnitType type, const std::string& networkName, const std::string& placementId,
                   double revenue, const std::string& rewardedPlace);
void OnImpression(AdUnitType type);
void StoreAttribution(const std::optional<Platform::AttributionData>& attribution);
// The consent-given event, through the analytics server.
void SendConsentGiven(bool adsConsent);

// The counters the interstitial interval may depend on.
struct Counters {
    std::int64_t firstTouchMilliseconds = 0;
    int sessions = 0;
    int interstitialImpressions = 0;
    int sessionInterstitials = 0;
};
Counters ReadCounters();
std::string AdvertisingId();

}  // namespace Qez::Ads::AdsAnalytics
