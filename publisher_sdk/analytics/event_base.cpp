/*
 * Fills the envelope shared by the analytics events and turns parameter values into text.
 * Constructing an event takes a snapshot of the clock, device, app, user and attribution data, so
 * later changes to the facade do not reach an event already made. Derived constructors run after
 * that and add their own parameters through AppendData, then any caller extras through
 * AppendExtras. Both write to the same map, where the first value stored under a key stays.
 */
#include "publisher_sdk/analytics/event_base.h"

#include "engine/platform/device_info.h"
#include "publisher_sdk/analytics/analytics_clock.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/components/number_text.h"
#include "publisher_sdk/data/version.h"
#include "publisher_sdk/internal/analytics/device_data_util.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"
#include "publisher_sdk/internal/utils/utils.h"

namespace Qez::Analytics {

using Components::FormatGeneral;
using Internal::Analytics::DeviceDataUtil;
using Internal::GameConfig::QezGameConfig;
using Internal::Utils::DeviceUtils;

EventParameter::EventParameter(std::string key, std::int32_t value)
    : Key(std::move(key)), Value(std::to_string(value)) {}
EventParameter::EventParameter(std::string key, std::int64_t value)
    : Key(std::move(key)), Value(std::to_string(value)) {}
// Kept apart from the double overload because the digits differ: 0.1f is written as 0.1 here, but
// widened to double it would come out as 0.100000001490116.
EventParameter::EventParameter(std::string key, float value)
    : Key(std::move(key)), Value(FormatGeneral(value)) {}
EventParameter::EventParameter(std::string key, double value)
    : Key(std::move(key)), Value(FormatGeneral(value)) {}

namespace {
std::string ExtraText(const ExtraValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // The branch is picked at compile time for the type the variant holds. Flags need
            // their own branch before the last one, since std::to_string would promote a bool to
            // int and write 1 or 0 instead of True or False.
            if constexpr (std::is_same_v<V, std::string>)
                return v;
            else if constexpr (std::is_same_v<V, bool>)
                return v ? "True" : "False";
            else if constexpr (std::is_floating_point_v<V>)
                return FormatGeneral(v);
            else
                return std::to_string(v);
        },
        value);
}
}  // namespace

EventParameter::EventParameter(std::string key, const ExtraValue& value)
    : Key(std::move(key)), Value(ExtraText(value)) {}

// Reads the device afresh on each call, so the Wi-Fi state is that of the moment the event is
// made. The two flags are stored as the texts 1 and 0.
DeviceData DeviceData::Current() {
    auto info = Engine::DeviceInfo::Instance();
    DeviceData d;
    d.DeviceModel = info->DeviceModel();
    d.OperatingSystem = DeviceDataUtil::OperatingSystem();
    d.OperatingSystemVersion = DeviceDataUtil::OsVersion();
    d.DeviceLanguage = info->SystemLanguage();
    d.DeviceId = info->DeviceUniqueId();
    d.IsWifi = Internal::Utils::NetworkUtils::IsConnectedViaWifi() ? "1" : "0";
    d.Carrier = DeviceUtils::GetCarrier();
    d.Locale = DeviceUtils::GetLocale();
    d.IsTablet = DeviceUtils::IsTablet() ? "1" : "0";
    return d;
}

AppInfo AppInfo::Current() {
    AppInfo a;
    a.Id = DeviceDataUtil::BundleId();
    a.AppVersion = DeviceDataUtil::AppVersion();
    a.EngineVersion = DeviceDataUtil::EngineVersion();
    a.SdkVersion = Data::Version::Number;
    a.ZovGameId = DeviceDataUtil::GameId();
    return a;
}

// Each event made this way gets a new id. A copy keeps the id of its source, which matters to a
// transport that skips ids it has already handled.
EventBase::EventBase()
    : Id(Internal::Utils::NewGuid()),
      Time(AnalyticsClock::NowMs()),
      Device(DeviceData::Current()),
      App(AppInfo::Current()) {
    // The facade or its user data may not exist yet. The event is still valid then: the user id
    // stays absent, the first event timestamp stays 0 and no user properties are added.
    Core::QezAnalytics* facade = Core::QezAnalytics::Current();
    if (facade && facade->UserData) {
        const Analytics::UserData& user = *facade->UserData;
        UserId = user.UserId;
        FirstEventTimestamp = user.FirstTouchTimestamp;
        Location = user.Location.value_or(GeoLocation{});
        std::string advertisingId = user.AdvertisingIdentifier.value_or("");
        UserProperties.Add("session_id", std::to_string(facade->GetSessionId()));
        UserProperties.Add("session_number", std::to_string(user.AmountSession));
        // The optional itself is passed on here, not the defaulted copy made above.
        UserProperties.Add("advertising_id", user.AdvertisingIdentifier);
        UserProperties.Add("is_lat", advertisingId == "00000000-0000-0000-0000-000000000000" ? "1" : "0");
        UserProperties.Add("timezone_offset",
                           FormatGeneral(static_cast<double>(AnalyticsClock::TimezoneOffsetSeconds())));
        UserProperties.Add("free_diskspace", FormatGeneral(DeviceUtils::GetFreeDiskspace()));
        UserProperties.Add("total_diskspace", FormatGeneral(DeviceUtils::GetTotalDiskspace()));
        UserProperties.Add("push_notifications_status",
                           DeviceUtils::HasUserAllowedPushNotifications() ? "1" : "0");
        auto& config = QezGameConfig::Instance();
        UserProperties.Add("ad_interval_config_id",
                           std::to_string(config.GetIntValueWithOverride(
                               QezGameConfig::GlobalConfigKeys::AdIntervalConfigId,
                               QezGameConfig::OverrideGlobalConfigKeys::AdIntervalConfigId)));
    }
    // Tested apart from the user data, so attribution is filled in even when no user data is
    // loaded.
    if (facade && facade->UserAttribution) Attribution = *facade->UserAttribution;
}

bool EventBase::AppendData(const EventParameter& parameter) {
    return EventData.Add(parameter.Key, parameter.Value);
}

void EventBase::AppendExtras(const ExtraParams& extras) {
    for (auto& [key, value] : extras) {
        // A key repeated within the extras is dropped in the same way: with a=1 followed by a=2,
        // the event keeps 1. Event constructors call this method, so EventType() resolves to the
        // class whose constructor is running, and that class must have its name ready by then.
        if (!AppendData(EventParameter(key, value)))
            Components::Log::Instance().Warn(
                "Extra parameter " + key + " repeats a key of " + EventType() + "; the event's value is kept",
                "AppendData");
    }
}

}  // namespace Qez::Analytics
