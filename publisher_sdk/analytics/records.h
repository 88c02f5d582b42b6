/*
 * Maps five plain structs to JSON through static tables that pair each key with a member pointer;
 * the JSON helpers walk the same table to write and to read. The order inside make_tuple, not the
 * order of the members, decides the order of keys in the text. A member missing from its table is
 * neither written nor read, and nothing reports it. The structs hold no logic of their own, so a
 * change of key or member type is a change of format.
 */
#pragma once
// The analytics records: the user record kept across runs, and the envelope's blocks.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "publisher_sdk/components/json_record.h"

namespace Qez::Analytics {

// Unset parts are still written: with only Country set to "DE" the text is
// {"continent":null,"country":"DE","region":null,"city":null}.
struct GeoLocation {
    std::optional<std::string> Continent, Country, Region, City;

    static constexpr auto Fields() {
        using R = GeoLocation;
        return std::make_tuple(Json::Field("continent", &R::Continent), Json::Field("country", &R::Country),
                               Json::Field("region", &R::Region), Json::Field("city", &R::City));
    }
};

// Stored as JSON under "Qez.AnalyticsUserData", written whole after every change.
struct UserData {
    std::string UserId;
    std::int64_t FirstTouchTimestamp = 0;
    std::int32_t AmountSession = 0;
    std::int32_t PlayCount = 0;
    std::int32_t SuccessfulLevels = 0;
    std::optional<std::string> AdvertisingIdentifier;
    std::int32_t AmountInterstitialImpressions = 0;
    std::int32_t AmountRewardedImpressions = 0;
    std::int32_t AmountBannerImpressions = 0;
    // Without a value the whole "geo" entry is null, which reads back as no location rather than
    // as one with four empty parts.
    std::optional<GeoLocation> Location;

    // Renaming a key drops the value from text already stored: the old key is ignored and the
    // member keeps its initial value, 0 for a counter. A stored null clears UserId and the
    // optional members, but for a number it raises RecordFormatError, as does a count that does
    // not fit 32 bits.
    static constexpr auto Fields() {
        using R = UserData;
        using Json::Field;
        return std::make_tuple(
            Field("user_id", &R::UserId), Field("first_touch_timestamp", &R::FirstTouchTimestamp),
            Field("amount_session", &R::AmountSession), Field("PlayCount", &R::PlayCount),
            Field("SuccessfulLevels", &R::SuccessfulLevels),
            Field("advertising_id", &R::AdvertisingIdentifier),
            Field("amount_inter_impressions", &R::AmountInterstitialImpressions),
            Field("amount_rewarded_impressions", &R::AmountRewardedImpressions),
            Field("amount_banner_impressions", &R::AmountBannerImpressions), Field("geo", &R::Location));
    }
};

// IsWifi and IsTablet are strings despite their names, so they are written in quotes, and a JSON
// true or false under those keys fails to read.
struct DeviceData {
    std::string DeviceModel, OperatingSystem, OperatingSystemVersion, DeviceLanguage, DeviceId, IsWifi,
        Carrier, Locale, IsTablet;

    // Filled from the platform.
    static DeviceData Current();

    static constexpr auto Fields() {
        using R = DeviceData;
        using Json::Field;
        return std::make_tuple(Field("model", &R::DeviceModel),
                               Field("operating_system", &R::OperatingSystem),
                               Field("operating_system_version", &R::OperatingSystemVersion),
                               Field("language", &R::DeviceLanguage), Field("device_id", &R::DeviceId),
                               Field("wifi_state", &R::IsWifi), Field("carrier", &R::Carrier),
                               Field("locale", &R::Locale), Field("is_tablet", &R::IsTablet));
    }
};

// Plain strings have no null form: an unset one is written as "", and null is read back as empty.
struct AppInfo {
    std::string Id, AppVersion, EngineVersion, SdkVersion, ZovGameId;

    static AppInfo Current();

    static constexpr auto Fields() {
        using R = AppInfo;
        using Json::Field;
        return std::make_tuple(Field("id", &R::Id), Field("app_version", &R::AppVersion),
                               Field("engine_version", &R::EngineVersion),
                               Field("sdk_version", &R::SdkVersion), Field("game_id", &R::ZovGameId));
    }
};

}  // namespace Qez::Analytics

namespace Qez::Data::Attribution {

// What the attribution SDK reported; every field null until then.
struct UserAttribution {
    // Being optional keeps a value that was not reported (null) apart from one reported as empty
    // text ("").
    std::optional<std::string> AdId, Network, AdGroup, Campaign, Creative, ClickLabel, TrackerName,
        TrackerToken;

    static constexpr auto Fields() {
        using R = UserAttribution;
        using Json::Field;
        return std::make_tuple(Field("ad_id", &R::AdId), Field("network", &R::Network),
                               Field("ad_group", &R::AdGroup), Field("campaign", &R::Campaign),
                               Field("creative", &R::Creative), Field("click_label", &R::ClickLabel),
                               Field("tracker_name", &R::TrackerName),
                               Field("tracker_token", &R::TrackerToken));
    }
};

}  // namespace Qez::Data::Attribution
