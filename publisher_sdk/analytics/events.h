/*
 * Defines the event objects that the analytics facade builds and hands to its server, along with
 * the plain records some of them are built from. A caller picks a class and passes its values to
 * the constructor, after which the server can treat the result as an EventBase and ask EventType
 * for the type text. Most type texts are fixed in the class; where the text depends on the
 * constructor's input, the object keeps it in a member. The records carry values from the native
 * side or the lifetime-value service and have defaults, so a caller can fill them field by field.
 */
#pragma once
// The event catalogue: each class fixes its type name and appends its own parameters, in order.
#include <cstdint>
#include <optional>
#include <string>

#include "publisher_sdk/ads/ad_unit_type.h"
#include "publisher_sdk/analytics/event_base.h"
#include "publisher_sdk/internal/game_config/game_config_records.h"

namespace Qez::Analytics::Events {

using Ads::AdUnitType;
using Data::Responses::Stepback::StepbackAdLoad;
using Data::Responses::Stepback::StepbackFillEvent;

// The ad-type texts of the waterfall records and native messages: "BANNER", "INTERSTITIAL",
// "REWARDED_VIDEO"; anything else counts as a banner.
AdUnitType NativeAdType(const std::string& text);

// The ad-mediation SDK's name as "mediation_mode" reports it.
inline constexpr const char* kMediationMode = "mediation";

// The native line-item-expired message.
struct AdExpired {
    // These defaults are what a record built by hand starts with: empty texts, zero and false.
    std::string Line;
    std::string Network;
    std::int32_t Stepback = 0;
    bool IsLat = false;
    // Kept as text here; NativeAdType turns such a text into an AdUnitType, and an empty one would
    // count as a banner.
    std::string AdType;

    // Pairs the message's JSON keys with the members they fill. A member can be renamed freely,
    // but a changed key text no longer matches what the native side sends.
    static constexpr auto Fields() {
        using R = AdExpired;
        return std::make_tuple(Json::Field("line", &R::Line), Json::Field("network", &R::Network),
                               Json::Field("stepback", &R::Stepback), Json::Field("is_lat", &R::IsLat),
                               Json::Field("ad_type", &R::AdType));
    }
};

// Can be built from a decoded record or, through FromJson, straight from the native text. It is
// copyable, which the facade relies on when it is handed a finished event by const reference.
class AdExpiredEvent : public EventBase {
public:
    explicit AdExpiredEvent(const AdExpired& expired);
    // Parses the native message; throws when it is not an AdExpired record.
    static AdExpiredEvent FromJson(const std::string& json);
    std::string EventType() const override { return "ad_expired"; }
};

// The ad type is passed beside the load record because the record holds it as text; the facade
// converts it with NativeAdType first and uses the same value for its own counters.
class AdLoadEvent : public EventBase {
public:
    AdLoadEvent(AdUnitType type, const StepbackAdLoad& load);
    std::string EventType() const override { return "ad_load"; }
};

class AdRequestEvent : public EventBase {
public:
    explicit AdRequestEvent(AdUnitType type);
    std::string EventType() const override { return "ad_request"; }
};

// Sent when the version stored on the device differs from the running one: `from` is the stored
// version, `to` the running one. A device with no stored version sends none.
class AppUpdateEvent : public EventBase {
public:
    AppUpdateEvent(const std::string& from, const std::string& to);
    std::string EventType() const override { return "app_update"; }
};

// What the lifetime-value service knows of one consumed conversion value.
struct ConversionValueFields {
    std::int32_t LtvRange = 0;
    double LtvPrediction = 0;
    // Optional rather than 0, so that a missing previous prediction can be told apart from a
    // previous range of 0.
    std::optional<std::int32_t> PreviousLtvRange;  // none without a previous prediction
    std::optional<double> PreviousLtvPrediction;
    std::string Model, ModelVersion, ModelResponseTime, PredictionTimestamp;
    std::int32_t ConversionValue = 0;
    // Follows the same rule as the previous range: 0 is a value in its own right, and an empty
    // optional means there was none.
    std::optional<std::int32_t> PreviousConversionValue;
    std::int32_t ConversionType = 0;
    std::string ConversionValueBinaryFormat;
    std::string ProcessedTimestamp;
    bool Consumed = false;
    std::int64_t ConsumeTimestamp = 0;  // Unix ms
    std::int32_t TriggerConfig = 0;
    std::string RangeFormat;
};

// Takes one record instead of a long argument list, since many neighbouring values share a type
// and could be swapped unnoticed in a call.
class ConversionValueConsumeEvent : public EventBase {
public:
    explicit ConversionValueConsumeEvent(const ConversionValueFields& fields);
    std::string EventType() const override { return "conversion_value_event"; }
};

class CrossPromoClickEvent : public EventBase {
public:
    CrossPromoClickEvent(const std::string& gameId, const std::string& gameName, const std::string& creative);
    std::string EventType() const override { return "cross_promo_click"; }
};

class CrossPromoImpressionEvent : public EventBase {
public:
    CrossPromoImpressionEvent(const std::string& gameId, const std::string& gameName,
                              const std::string& creative);
    std::string EventType() const override { return "cross_promo_impression"; }
};

// A prediction answer of the lifetime-value service.
struct PredictionFields {
    std::int32_t LtvRange = 0;
    double LtvPrediction = 0;
    std::string Model, ModelVersion, ModelResponseTime, PredictionTimestamp;
    std::int32_t ConversionValue = 0;
    std::int32_t ConversionType = 0;
    std::string ConversionValueBinaryFormat;
    std::string ProcessedTimestamp;
    std::int32_t TriggerConfig = 0;
    std::string RangeFormat;
};

// Built from the same record as PredictionEvent; the type text is what tells the two apart for
// whoever receives them.
class D0RangeEvent : public EventBase {
public:
    explicit D0RangeEvent(const PredictionFields& fields);
    std::string EventType() const override { return "d0_range_event"; }
};

class PredictionEvent : public EventBase {
public:
    explicit PredictionEvent(const PredictionFields& fields);
    std::string EventType() const override { return "prediction_event"; }
};

// The facade passes the user record's first-touch time in Unix milliseconds, not the time of
// sending, so the value stays right even if the event goes out later.
class FirstOpenEvent : public EventBase {
public:
    explicit FirstOpenEvent(std::int64_t firstOpenTime);
    std::string EventType() const override { return "first_open"; }
};

class GDPRGaveConsentEvent : public EventBase {
public:
    explicit GDPRGaveConsentEvent(std::int32_t consent);
    std::string EventType() const override { return "gdpr_gave_consent"; }
};

// An event with a name chosen by the caller and no parameters from its constructor. The name is
// moved in and returned unchanged as the event type, so nothing here stops it from matching one of
// the fixed type texts.
class GenericEvent : public EventBase {
public:
    explicit GenericEvent(std::string name) : _name(std::move(name)) {}
    std::string EventType() const override { return _name; }

private:
    std::string _name;
};

// Like GenericEvent, but with the caller's extra parameters. The type is held as a member because
// it is known only at run time.
class GenericEventWithParams : public EventBase {
public:
    GenericEventWithParams(std::string type, const ExtraParams& extras);
    std::string EventType() const override { return _type; }

private:
    std::string _type;
};

// The type text is a member here, unlike in the other ad events, so EventType reports what was
// stored at construction. The facade may still append a parameter after construction, which then
// follows those the constructor added.
class ImpressionEvent : public EventBase {
public:
    // `engagementTimeMs` is given for banners.
    ImpressionEvent(AdUnitType type, const std::string& networkName, const std::string& placementId,
                    double revenue, std::optional<std::int64_t> engagementTimeMs);
    std::string EventType() const override { return _type; }

private:
    std::string _type;
};

class InAppPurchaseEvent : public EventBase {
public:
    // `validated` tells whether the caller regards the purchase as validated; the facade passes it
    // on without checking it.
    InAppPurchaseEvent(const std::string& product, const std::string& currency, double price, bool validated);
    std::string EventType() const override { return "iap"; }
};

class LevelEvent : public EventBase {
public:
    // `duration` is in seconds and is 0 unless the level ended. `playCount` already includes the
    // attempt that just ended: a player with 4 finished attempts who fails again is reported with
    // 5.
    LevelEvent(std::int32_t level, LevelStatus status, float duration, std::int32_t playCount,
               const ExtraParams& extras);
    LevelEvent(const std::string& level, LevelStatus status, float duration, std::int32_t playCount,
               const ExtraParams& extras);
    std::string EventType() const override { return "level_event"; }

private:
    // Shared by both constructors, which differ just in whether the level is a number or a text,
    // so that the remaining parameters are the same for either.
    void Fill(LevelStatus status, float duration, std::int32_t playCount, const ExtraParams& extras);
};

class MarketEvent : public EventBase {
public:
    // Two overloads let an item be identified by number or by text; the facade has a matching pair
    // and picks the same form.
    MarketEvent(const std::string& type, std::int32_t id, double cost);
    MarketEvent(const std::string& type, const std::string& id, double cost);
    std::string EventType() const override { return "market_purchase"; }
};

class MissedOpportunityEvent : public EventBase {
public:
    explicit MissedOpportunityEvent(AdUnitType type);
    std::string EventType() const override { return "missed_opportunity"; }
};

class RateUsChoiceEvent : public EventBase {
public:
    // The three `show` values are configuration settings read when the choice is logged, so the
    // answer can be judged against the rules in force at that moment.
    RateUsChoiceEvent(std::int32_t session, std::int32_t level, bool choice, std::int32_t showLevel,
                      std::int32_t showSession, std::int32_t showType);
    std::string EventType() const override { return "rate_us_choice"; }
};

class RateUsImpressionEvent : public EventBase {
public:
    RateUsImpressionEvent();
    std::string EventType() const override { return "rate_us_impression"; }
};

class SessionStartEvent : public EventBase {
public:
    // `sessionNumber` is the user's running count, 1 in the first session; `sessionId` is
    // generated when the facade is created and tells single sessions apart.
    SessionStartEvent(std::int64_t sessionId, std::int32_t sessionNumber);
    std::string EventType() const override { return "session_start"; }
};

// The facade sends this for sampled users only. Note that the type text is about line items and
// does not follow the class name.
class StepbackFill : public EventBase {
public:
    StepbackFill(const StepbackFillEvent& fill, bool success);
    std::string EventType() const override { return "line_item_request"; }
};

class UserEngagement : public EventBase {
public:
    // The time is in milliseconds, unlike the seconds of LevelEvent. `origin` names what caused
    // the report; the facade uses "bg" when the app goes to the background.
    UserEngagement(double engagementTimeMs, const std::string& origin);
    std::string EventType() const override { return "engagement"; }
};

}  // namespace Qez::Analytics::Events
