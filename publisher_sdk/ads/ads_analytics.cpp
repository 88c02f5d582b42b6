#include "publisher_sdk/ads/ads_analytics.h"

#include "publisher_sdk/components/log.h"

// WIRE-ANALYTICS: forwards to the analytics facade once it is on main.
namespace Qez::Ads::AdsAnalytics {

void LogGenericEvent(const std::string& key) {
    Components::Log::Instance().Debug("event " + key, "AdsAnalytics");
}
void OnImpressionRequested(AdUnitType) {}
void LogMissedOpportunity(AdUnitType) {}
void LogImpression(AdUnitType, const std::string&, const std::string&, double, const std::string&) {}
void OnImpression(AdUnitType) {}
void StoreAttribution(const std::optional<Platform::AttributionData>&) {}
void SendConsentGiven(bool) {}
Counters ReadCounters() {
    return {};
}
std::string AdvertisingId() {
    return {};
}

}  // namespace Qez::Ads::AdsAnalytics
