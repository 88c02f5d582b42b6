/*
 * Turns analytics calls into named events with typed parameters and hands them to the engine's
 * platform analytics. The log methods build their lists with Int, Real and Text, some append the
 * caller's extras through AddExtras, and all end in Send. No state is kept here, so the log calls
 * need no order among themselves. Init stands apart: with push notifications enabled it listens to
 * messaging events and reports a token's arrival through the QezAnalytics facade.
 */
#include "publisher_sdk/analytics/analytics_mirror.h"

#include "engine/platform/platform_analytics.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/data/settings.h"
#include "publisher_sdk/internal/utils/utils.h"

namespace Qez::Analytics {

using Engine::AnalyticsParameter;
using Internal::Utils::StringUtils;
using Params = std::vector<AnalyticsParameter>;

namespace {

void Send(const std::string& name, const Params& params) {
    Engine::PlatformAnalytics::Instance()->LogEvent(name, params);
}

AnalyticsParameter Int(std::string name, std::int64_t v) {
    return {std::move(name), v};
}
AnalyticsParameter Real(std::string name, double v) {
    return {std::move(name), v};
}
AnalyticsParameter Text(std::string name, std::string v) {
    return {std::move(name), std::move(v)};
}

// Appends the extras after the parameters already in the list without comparing names, so an extra
// called "level" is added beside a fixed "level" and does not replace it.
void AddExtras(Params& params, const ExtraParams& extras) {
    for (auto& [key, value] : extras) {
        // The key is copied into k because C++17 does not let a lambda capture a structured
        // binding.
        std::visit(
            [&, k = key](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // Both integer widths become a 64-bit integer and floating-point values become
                // double, so numbers stay numbers. Other types are sent as the text that
                // EventParameter makes of them.
                if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t>)
                    params.push_back(Int(k, v));
                else if constexpr (std::is_floating_point_v<V>)
                    params.push_back(Real(k, static_cast<double>(v)));
                else
                    params.push_back(Text(k, EventParameter(k, ExtraValue(v)).Value));
            },
            value);
    }
}

}  // namespace

void AnalyticsMirror::Init() {
    if (!Data::Settings::Instance().UsePushNotifications) return;
    auto platform = Engine::PlatformAnalytics::Instance();
    platform->TokenReceived.Subscribe([](const std::string&) {
        // The facade is looked up when the token arrives, and without one the event is skipped.
        // The token itself is not logged, just the fact that it came.
        if (auto* facade = Core::QezAnalytics::Current()) facade->LogGenericEvent(kMessagingTokenEvent);
    });
    platform->MessageReceived.Subscribe([](const std::string&) {});
}

// The status is sent as its enumerator's number, so reordering LevelStatus would change the
// meaning of the data. Without a time the duration is left out altogether, which keeps it apart
// from a real duration of 0.
void AnalyticsMirror::LogLevelEvent(int progress, int level, LevelStatus status, std::optional<double> time,
                                    const ExtraParams& extras) {
    Params p{Int("progress", progress), Int("level", level), Int("status", static_cast<int>(status))};
    if (time) p.push_back(Real("duration", *time));
    AddExtras(p, extras);
    Send("level_event", p);
}

// Uses the same event and parameter names as the overload above, but "level" carries text here, so
// one event can hold both kinds.
void AnalyticsMirror::LogLevelEvent(int progress, const std::string& level, LevelStatus status,
                                    std::optional<double> time, const ExtraParams& extras) {
    Params p{Int("progress", progress), Text("level", level), Int("status", static_cast<int>(status))};
    if (time) p.push_back(Real("duration", *time));
    AddExtras(p, extras);
    Send("level_event", p);
}

void AnalyticsMirror::LogMarketEvent(const std::string& type, int id, double cost) {
    Send("market", {Text("type", type), Int("id", id), Real("cost", cost)});
}

void AnalyticsMirror::LogMarketEvent(const std::string& type, const std::string& id, double cost) {
    Send("market", {Text("type", type), Text("id", id), Real("cost", cost)});
}

void AnalyticsMirror::LogInAppPurchase(const std::string& productName, const std::string& currency,
                                       double price, bool validated) {
    Send("iap", {Text("product", productName), Text("currency", currency), Real("price", price),
                 Int("valid", validated ? 1 : 0)});
}

// The key itself becomes the event name, with no prefix and no parameters.
void AnalyticsMirror::LogGenericEvent(const std::string& key) {
    Send(key, {});
}

void AnalyticsMirror::LogGenericEventWithParams(const std::string& key, const ExtraParams& extras) {
    Params p;
    AddExtras(p, extras);
    Send(key, p);
}

void AnalyticsMirror::LogAdImpression(AdUnitType type, const std::string& networkName,
                                      const std::string& placementId, double revenue,
                                      const std::string& rewardedPlace) {
    Params p{Text("network", networkName), Real("revenue", revenue), Text("placement_id", placementId)};
    // The place is added just for a rewarded ad and just when it is known; for other types a given
    // place is ignored.
    if (type == AdUnitType::Rewarded && !rewardedPlace.empty())
        p.push_back(Text("rewarded_place", rewardedPlace));
    // The ad type is part of the event name here, while requests and missed opportunities use one
    // name and carry the type as a parameter.
    Send(StringUtils::GetAdType(type) + "_impression", p);
}

void AnalyticsMirror::LogAdRequest(AdUnitType type) {
    Send("ad_request", {Text("type", StringUtils::GetAdType(type))});
}

// The two flags, is_lat and sampled, go out as the texts "1" and "0", unlike the integer used for
// "valid" in the purchase event. Changing the kind would split the collected data.
void AnalyticsMirror::LogAdStatistics(AdUnitType type, const Data::Responses::Stepback::StepbackAdLoad& fill,
                                      bool sampled) {
    Send("ad_load", {Text("type", StringUtils::GetAdType(type)), Int("load_time", fill.Duration),
                     Int("stepback", fill.Stepback), Int("previous_fill_index", fill.PreviousFillIndex),
                     Int("fill_index", fill.FillIndex), Text("is_lat", fill.IsLat ? "1" : "0"),
                     Text("network", fill.Network), Text("line_item_name", fill.LineItemName),
                     Text("current_floor", fill.CurrentFloor), Text("previous_floor", fill.PreviousFloor),
                     Text("sampled", sampled ? "1" : "0")});
}

void AnalyticsMirror::LogMissedOpportunity(AdUnitType type) {
    Send("missed_opportunity", {Text("type", StringUtils::GetAdType(type))});
}

void AnalyticsMirror::LogCrossPromoImpression(const std::string& gameId, const std::string& gameName,
                                              const std::string& creative) {
    Send("cross_promo_impression",
         {Text("game_id", gameId), Text("game_name", gameName), Text("creative", creative)});
}

void AnalyticsMirror::LogCrossPromoClick(const std::string& gameId, const std::string& gameName,
                                         const std::string& creative) {
    Send("cross_promo_click",
         {Text("game_id", gameId), Text("game_name", gameName), Text("creative", creative)});
}

// Reports one line item's attempt, with success sent as the text "1" or "0" under "status". In
// level events the same name holds an integer.
void AnalyticsMirror::LogLineItemEvent(const Data::Responses::Stepback::StepbackFillEvent& fill,
                                       bool success) {
    Send("line_item_request",
         {Text("ad_type", fill.AdType), Int("stepback", fill.Stepback),
          Int("previous_fill_index", fill.PreviousFillIndex), Int("fill_index", fill.FillIndex),
          Text("is_lat", fill.IsLat ? "1" : "0"), Text("network", fill.Network),
          Text("line_item_name", fill.LineItemName), Text("current_floor", fill.CurrentFloor),
          Text("previous_floor", fill.PreviousFloor), Int("duration", fill.Duration),
          Text("status", success ? "1" : "0")});
}

// The session and level are those passed in by the caller, and the choice becomes 1 for true and 0
// for false.
void AnalyticsMirror::LogRateUsChoice(int session, int level, bool choice) {
    Send("rate_us_choice",
         {Int("showed_session", session), Int("showed_level", level), Int("choice", choice ? 1 : 0)});
}

}  // namespace Qez::Analytics
