/*
 * Builds the concrete analytics events: each constructor turns its arguments into named text
 * parameters on top of the envelope that EventBase has already filled. Most data comes from the
 * caller, but some events also read the analytics facade or the remote config while being built,
 * so their values are those of that moment. Parameters are appended in the order written, and
 * caller extras come last so that they cannot replace an event's own values. The parameter names
 * are what receivers see, so renaming one changes the data sent.
 */
#include "publisher_sdk/analytics/events.h"

#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"
#include "publisher_sdk/internal/utils/utils.h"

namespace Qez::Analytics::Events {

using Internal::GameConfig::QezGameConfig;
using Internal::Utils::StringUtils;
using P = EventParameter;

namespace {
// Flags go out as the texts 1 and 0, unlike flags among the caller's extras, which become True and
// False.
std::string Bit(bool b) {
    return b ? "1" : "0";
}
// The same key names both the global value and its override, whereas the ad interval setting in
// the envelope uses a separate override key.
int RemoteWithOverride(const char* key) {
    return QezGameConfig::Instance().GetIntValueWithOverride(key, key);
}
}  // namespace

// The match is exact and case-sensitive. An unknown or empty text, or a lower-case "interstitial",
// counts as a banner rather than as an error.
AdUnitType NativeAdType(const std::string& text) {
    if (text == "INTERSTITIAL") return AdUnitType::Interstitial;
    if (text == "REWARDED_VIDEO") return AdUnitType::Rewarded;
    return AdUnitType::Banner;
}

AdExpiredEvent::AdExpiredEvent(const AdExpired& e) {
    // The native text is mapped to the enum and back to a name, so this event uses the same ad
    // type names as events built from an AdUnitType.
    AppendData(P("type", StringUtils::GetAdType(NativeAdType(e.AdType))));
    AppendData(P("line_item_name", e.Line));
    AppendData(P("network", e.Network));
    AppendData(P("stepback", e.Stepback));
    AppendData(P("is_lat", Bit(e.IsLat)));
}

// Goes through the constructor above, so an expiry reported as JSON carries the same parameters as
// one given as a record.
AdExpiredEvent AdExpiredEvent::FromJson(const std::string& json) {
    return AdExpiredEvent(Json::Deserialize<AdExpired>(json));
}

// Reports one ad load together with the stepback settings and session counters in force for its ad
// type. It works without a facade, in which case the counters are 0 and sampled is 0, and without
// a cached config, in which case the four scan settings are left out.
AdLoadEvent::AdLoadEvent(AdUnitType type, const StepbackAdLoad& load) {
    Core::QezAnalytics* facade = Core::QezAnalytics::Current();
    AppendData(P("type", StringUtils::GetAdType(type)));
    AppendData(P("load_time", load.Duration));
    AppendData(P("stepback", load.Stepback));
    AppendData(P("previous_fill_index", load.PreviousFillIndex));
    AppendData(P("fill_index", load.FillIndex));
    AppendData(P("is_lat", Bit(load.IsLat)));
    AppendData(P("network", load.Network));
    AppendData(P("line_item_name", load.LineItemName));
    AppendData(P("current_floor", load.CurrentFloor));
    AppendData(P("previous_floor", load.PreviousFloor));
    AppendData(P("sampled", Bit(facade && facade->StepbackSamplingUser)));
    // Bound by reference and read only during this constructor, so nothing of the config is kept
    // by the event.
    const auto& cached = QezGameConfig::Instance().CachedStepbackConfig;
    // Gives the three ad types the same four parameter names, so only the source fields differ
    // between the cases below.
    auto configFields = [&](const std::string& skip, const std::string& general, const std::string& network,
                            int afterScan) {
        if (!cached) return;
        AppendData(P("first_skip", skip));
        AppendData(P("first_scan_general", general));
        AppendData(P("first_scan_network", network));
        AppendData(P("stepback_after_scan", afterScan));
    };
    switch (type) {
        case AdUnitType::Banner:
            // The test has to come before the call, because the arguments themselves are read
            // through cached.
            if (cached)
                configFields(cached->BannerFirstSkip, cached->BannerFirstScanGeneral,
                             cached->BannerFirstScanNetwork, cached->BannerStepbackAfterScan);
            // Banners carry an impression count but no missed_count, which only the interstitial
            // and rewarded cases add.
            AppendData(P("impression_count", facade ? facade->SessionBannerCount : 0));
            break;
        case AdUnitType::Interstitial:
            if (cached)
                configFields(cached->InterstitialFirstSkip, cached->InterstitialFirstScanGeneral,
                             cached->InterstitialFirstScanNetwork, cached->InterstitialStepbackAfterScan);
            AppendData(P("impression_count", facade ? facade->SessionInterCount : 0));
            AppendData(P("missed_count", facade ? facade->SessionMissedInterCount : 0));
            break;
        case AdUnitType::Rewarded:
            if (cached)
                configFields(cached->RewardedFirstSkip, cached->RewardedFirstScanGeneral,
                             cached->RewardedFirstScanNetwork, cached->RewardedStepbackAfterScan);
            AppendData(P("impression_count", facade ? facade->SessionRewardedCount : 0));
            AppendData(P("missed_count", facade ? facade->SessionMissedRewardedCount : 0));
            break;
    }
}

AdRequestEvent::AdRequestEvent(AdUnitType type) {
    AppendData(P("type", StringUtils::GetAdType(type)));
}

AppUpdateEvent::AppUpdateEvent(const std::string& from, const std::string& to) {
    AppendData(P("from", from));
    AppendData(P("to", to));
}

// Reports a conversion value together with the prediction behind it, the values that came before
// it, and whether it was consumed.
ConversionValueConsumeEvent::ConversionValueConsumeEvent(const ConversionValueFields& f) {
    AppendData(P("ltv_range", f.LtvRange));
    AppendData(P("ltv_prediction", f.LtvPrediction));
    // On a first prediction there is nothing earlier to report, so -1 stands for an absent value.
    // The parameter is always present, and the double -1.0 below is written as -1 too.
    AppendData(P("previous_ltv_range", f.PreviousLtvRange.value_or(-1)));
    AppendData(P("previous_ltv_prediction", f.PreviousLtvPrediction.value_or(-1.0)));
    AppendData(P("model", f.Model));
    AppendData(P("model_version", f.ModelVersion));
    AppendData(P("model_response_time", f.ModelResponseTime));
    AppendData(P("prediction_timestamp", f.PredictionTimestamp));
    AppendData(P("conversion_value", f.ConversionValue));
    AppendData(P("previous_conversion_value", f.PreviousConversionValue.value_or(-1)));
    AppendData(P("conversion_type", f.ConversionType));
    AppendData(P("conversion_value_binary_format", f.ConversionValueBinaryFormat));
    AppendData(P("prediction_type", 0));
    AppendData(P("processed_timestamp", f.ProcessedTimestamp));
    AppendData(P("consume_result", f.Consumed ? 1 : 0));
    // The timestamp counts only when the value was consumed. With Consumed false the event carries
    // consume_result 0 and consume_timestamp 0, whatever ConsumeTimestamp holds. Both branches
    // yield text, so the number is converted here.
    AppendData(P("consume_timestamp", f.Consumed ? std::to_string(f.ConsumeTimestamp) : "0"));
    AppendData(P("trigger_config", f.TriggerConfig));
    AppendData(P("range_format", f.RangeFormat));
}

CrossPromoClickEvent::CrossPromoClickEvent(const std::string& gameId, const std::string& gameName,
                                           const std::string& creative) {
    AppendData(P("game_id", gameId));
    AppendData(P("game_name", gameName));
    AppendData(P("creative", creative));
}

CrossPromoImpressionEvent::CrossPromoImpressionEvent(const std::string& gameId, const std::string& gameName,
                                                     const std::string& creative) {
    AppendData(P("game_id", gameId));
    AppendData(P("game_name", gameName));
    AppendData(P("creative", creative));
}

namespace {
// Shared by the two prediction events below so that their parameters and order stay the same; a
// parameter added here appears in both. It is a free function, so it works through the public
// AppendData.
void AppendPrediction(EventBase& e, const PredictionFields& f) {
    e.AppendData(P("ltv_range", f.LtvRange));
    e.AppendData(P("ltv_prediction", f.LtvPrediction));
    e.AppendData(P("model", f.Model));
    e.AppendData(P("model_version", f.ModelVersion));
    e.AppendData(P("model_response_time", f.ModelResponseTime));
    e.AppendData(P("prediction_timestamp", f.PredictionTimestamp));
    e.AppendData(P("conversion_value", f.ConversionValue));
    e.AppendData(P("conversion_type", f.ConversionType));
    e.AppendData(P("conversion_value_binary_format", f.ConversionValueBinaryFormat));
    e.AppendData(P("processed_timestamp", f.ProcessedTimestamp));
    e.AppendData(P("trigger_config", f.TriggerConfig));
    e.AppendData(P("range_format", f.RangeFormat));
}
}  // namespace

D0RangeEvent::D0RangeEvent(const PredictionFields& fields) {
    AppendPrediction(*this, fields);
}

PredictionEvent::PredictionEvent(const PredictionFields& fields) {
    AppendPrediction(*this, fields);
}

FirstOpenEvent::FirstOpenEvent(std::int64_t firstOpenTime) {
    // Passed as a 64-bit integer, so the time is written in full decimal digits and not in the
    // rounded floating-point format.
    AppendData(P("first_open_time", firstOpenTime));
}

GDPRGaveConsentEvent::GDPRGaveConsentEvent(std::int32_t consent) {
    AppendData(P("consent", consent));
}

// The type is set in the initialiser list, before AppendExtras runs, because the warning about a
// repeated key asks for the event's type. No own parameters are added first, so an extra is
// dropped only when it repeats an earlier extra.
GenericEventWithParams::GenericEventWithParams(std::string type, const ExtraParams& extras)
    : _type(std::move(type)) {
    AppendExtras(extras);
}

// The event name depends on the ad type: the type's name followed by _impression, so each ad type
// is reported as an event of its own.
ImpressionEvent::ImpressionEvent(AdUnitType type, const std::string& networkName,
                                 const std::string& placementId, double revenue,
                                 std::optional<std::int64_t> engagementTimeMs)
    : _type(StringUtils::GetAdType(type) + "_impression") {
    AppendData(P("network", networkName));
    AppendData(P("placement_id", placementId));
    AppendData(P("revenue", revenue));
    AppendData(P("mediation_mode", kMediationMode));
    // Only banners carry the engagement time. For other ad types a value passed in is ignored, and
    // for a banner without one the parameter is left out instead of being sent as 0.
    if (type == AdUnitType::Banner && engagementTimeMs)
        AppendData(P("engagement_time_msec", *engagementTimeMs));
}

InAppPurchaseEvent::InAppPurchaseEvent(const std::string& product, const std::string& currency, double price,
                                       bool validated) {
    AppendData(P("product", product));
    AppendData(P("currency", currency));
    AppendData(P("price", price));
    // Written as 1 or 0. A purchase that failed validation is still reported, so receivers have to
    // look at this parameter before counting revenue.
    AppendData(P("valid", validated ? 1 : 0));
}

// Takes the level as a number. The text overload below gives the same parameter for the same
// digits: 12 and "12" both arrive as 12.
LevelEvent::LevelEvent(std::int32_t level, LevelStatus status, float duration, std::int32_t playCount,
                       const ExtraParams& extras) {
    AppendData(P("level", level));
    Fill(status, duration, playCount, extras);
}

LevelEvent::LevelEvent(const std::string& level, LevelStatus status, float duration, std::int32_t playCount,
                       const ExtraParams& extras) {
    AppendData(P("level", level));
    Fill(status, duration, playCount, extras);
}

// Adds what both constructors share. It must run after the level has been appended, so that an
// extra named level meets the existing key and is dropped.
void LevelEvent::Fill(LevelStatus status, float duration, std::int32_t playCount, const ExtraParams& extras) {
    AppendData(P("progress", playCount));
    AppendData(P("duration", duration));
    // Sent as the enum's number, so Fail is 0, Success is 1 and Start is 2. Renumbering
    // LevelStatus would change the meaning of the data sent.
    AppendData(P("status", static_cast<std::int32_t>(status)));
    AppendData(P("play_count", playCount));
    AppendExtras(extras);
}

MarketEvent::MarketEvent(const std::string& type, std::int32_t id, double cost) {
    AppendData(P("type", type));
    AppendData(P("id", id));
    // Formatted with up to 15 significant digits, so a cost of 0.99 is written as 0.99 without
    // binary rounding noise.
    AppendData(P("cost", cost));
}

// For items known by a text id, which is passed on unchanged under the same parameter name as a
// numeric one.
MarketEvent::MarketEvent(const std::string& type, const std::string& id, double cost) {
    AppendData(P("type", type));
    AppendData(P("id", id));
    AppendData(P("cost", cost));
}

MissedOpportunityEvent::MissedOpportunityEvent(AdUnitType type) {
    AppendData(P("type", StringUtils::GetAdType(type)));
}

// The three config values come from the caller, unlike in the impression event below, which reads
// them itself. The caller should therefore pass the settings under which the prompt was shown.
RateUsChoiceEvent::RateUsChoiceEvent(std::int32_t session, std::int32_t level, bool choice,
                                     std::int32_t showLevel, std::int32_t showSession,
                                     std::int32_t showType) {
    AppendData(P("showed_session", session));
    AppendData(P("showed_level", level));
    AppendData(P("choice", Bit(choice)));
    AppendData(P("config_show_level", showLevel));
    AppendData(P("config_show_session", showSession));
    AppendData(P("config_show_type", showType));
}

// Reads the settings from the remote config at the moment of construction, with overrides applied,
// so the event should be made when the prompt is shown.
RateUsImpressionEvent::RateUsImpressionEvent() {
    AppendData(P("config_show_level", RemoteWithOverride(QezGameConfig::GlobalConfigKeys::RateUsShowLevel)));
    AppendData(
        P("config_show_session", RemoteWithOverride(QezGameConfig::GlobalConfigKeys::RateUsShowSession)));
    AppendData(P("config_show_type", RemoteWithOverride(QezGameConfig::GlobalConfigKeys::RateUsType)));
}

// The envelope may already hold session_id and session_number among the user properties. These go
// into the event data, a separate map, so the keys do not clash and the caller's values are kept.
SessionStartEvent::SessionStartEvent(std::int64_t sessionId, std::int32_t sessionNumber) {
    AppendData(P("session_id", sessionId));
    AppendData(P("session_number", sessionNumber));
}

// Covers both outcomes of a fill attempt: the record supplies the details and the success argument
// alone decides status. The ad type goes out as ad_type here, where the other ad events use type.
StepbackFill::StepbackFill(const StepbackFillEvent& fill, bool success) {
    AppendData(P("ad_type", StringUtils::GetAdType(NativeAdType(fill.AdType))));
    AppendData(P("is_lat", Bit(fill.IsLat)));
    AppendData(P("network", fill.Network));
    AppendData(P("line_item_name", fill.LineItemName));
    AppendData(P("duration", fill.Duration));
    AppendData(P("status", Bit(success)));
    AppendData(P("fill_index", fill.FillIndex));
    AppendData(P("previous_fill_index", fill.PreviousFillIndex));
    AppendData(P("current_floor", fill.CurrentFloor));
    AppendData(P("previous_floor", fill.PreviousFloor));
}

UserEngagement::UserEngagement(double engagementTimeMs, const std::string& origin) {
    // Shares its name with the banner impression parameter but is a double here: 1500.0 is written
    // as 1500, while 1500.5 keeps its fraction.
    AppendData(P("engagement_time_msec", engagementTimeMs));
    AppendData(P("origin", origin));
}

}  // namespace Qez::Analytics::Events
