/*
 * Plain data records for remote configuration and stepback messages. Each record carries its own
 * Fields table, a tuple built with Json::Field that pairs JSON keys with member pointers. The keys
 * are the wire contract and often differ from the member names, so renaming a member is a local
 * change while renaming a key is not. A new member needs an entry in its table too, or it has no
 * JSON key.
 */
#pragma once
// Requests and answers of the SDK's remote configuration and of the ad-waterfall configuration.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "publisher_sdk/components/json_record.h"

namespace Qez::Data::Requests::GameConfig {

// Every field is text, the build number included, and starts empty; the record itself does not
// check that the sender filled them.
struct ConfigRequest {
    std::string AdvertisingId;
    std::string BundleId;
    std::string Os;
    std::string BuildNumber;
    std::string BundleVersion;
    std::string SdkVersion;
    std::string DeviceId;
    std::string GameId;
    std::string UserId;

    // The body of a member function sees its class as complete, which is what lets the table take
    // pointers to members of its own class.
    static constexpr auto Fields() {
        using R = ConfigRequest;
        // The app fields are keyed "app_bundle_id" and "app_bundle_version" here, while
        // GetStepbackRequest uses "bundle_id" and "app_version"; the two tables are not
        // interchangeable.
        return std::make_tuple(
            Json::Field("advertising_id", &R::AdvertisingId), Json::Field("app_bundle_id", &R::BundleId),
            Json::Field("os", &R::Os), Json::Field("build_number", &R::BuildNumber),
            Json::Field("app_bundle_version", &R::BundleVersion), Json::Field("sdk_version", &R::SdkVersion),
            Json::Field("device_id", &R::DeviceId), Json::Field("game_id", &R::GameId),
            Json::Field("user_id", &R::UserId));
    }
};

}  // namespace Qez::Data::Requests::GameConfig

namespace Qez::Data::Responses::GameConfig {

// The map's values are text, so a number or flag needs converting by its reader. Absent and empty
// are different states: test the optional before looking at the map.
struct ConfigResponse {
    // The server's values; it may send null.
    std::optional<std::map<std::string, std::string>> Data;

    static constexpr auto Fields() { return std::make_tuple(Json::Field("data", &ConfigResponse::Data)); }
};

}  // namespace Qez::Data::Responses::GameConfig

namespace Qez::Data::Requests::Stepback {

// Overlaps with ConfigRequest but uses keys of its own: the advertising id is "idfa" here and
// "advertising_id" there.
struct GetStepbackRequest {
    std::string UserAdvertisingId;
    std::string BundleId;
    std::string OperatingSystem;
    std::string AppVersion;
    std::string SdkVersion;
    std::string DeviceId;
    // Preset to the version that also appears in the path HttpPaths::Stepback, "/s/v3"; SdkVersion
    // is a separate field.
    std::string Version = "v3";
    int ConfigId = 0;

    static constexpr auto Fields() {
        using R = GetStepbackRequest;
        return std::make_tuple(
            Json::Field("idfa", &R::UserAdvertisingId), Json::Field("bundle_id", &R::BundleId),
            Json::Field("os", &R::OperatingSystem), Json::Field("app_version", &R::AppVersion),
            Json::Field("sdk_version", &R::SdkVersion), Json::Field("device_id", &R::DeviceId),
            Json::Field("version", &R::Version), Json::Field("config_id", &R::ConfigId));
    }
};

}  // namespace Qez::Data::Requests::Stepback

namespace Qez::Data::Responses::Stepback {

// Not interpreted by the SDK: logged, checked for ErrorCode 0 and handed on whole.
struct StepbackConfig {
    // Starts at -1, so a record nothing was read into fails the check for 0 instead of passing as
    // a good answer.
    int ErrorCode = -1;
    int BannerStepback = 0, InterstitialStepback = 0, RewardedStepback = 0;
    int BannerStepbackAfterScan = 0, InterstitialStepbackAfterScan = 0, RewardedStepbackAfterScan = 0;
    bool EnableStepback = false;
    bool SendPlatformEvents = false;
    int ResetTimer = 0;
    // Text, not int, here and in the first-skip and first-scan fields: convert before comparing,
    // since as strings "10" sorts before "9".
    std::string BannerAdmobStepdown = "0", InterstitialAdmobStepdown = "0", RewardedAdmobStepdown = "0";
    std::string BannerAdmobStepup = "0", InterstitialAdmobStepup = "0", RewardedAdmobStepup = "0";
    int AdmobMaxPlacementsCount = 100;
    std::string BannerFirstSkip = "0", InterstitialFirstSkip = "0", RewardedFirstSkip = "0";
    // Members spell AdMob in two ways, BannerAdmobStepdown but BannerFirstSkipAdMob; the keys use
    // "admob" for both.
    std::string BannerFirstSkipAdMob = "0", InterstitialFirstSkipAdMob = "0", RewardedFirstSkipAdMob = "0";
    std::string BannerFirstScanGeneral = "0", InterstitialFirstScanGeneral = "0",
                RewardedFirstScanGeneral = "0";
    std::string BannerFirstScanNetwork = "0", InterstitialFirstScanNetwork = "0",
                RewardedFirstScanNetwork = "0";
    bool IsUserLat = false;
    // One list for each ad type, empty by default; ExcludeNetworks below has no such split.
    std::vector<std::string> BannerLatRestrictedNetworks, InterstitialLatRestrictedNetworks,
        RewardedLatRestrictedNetworks;
    std::vector<std::string> ExcludeNetworks;
    int AdTimeout = 30;

    static constexpr auto Fields() {
        using R = StepbackConfig;
        using Json::Field;
        // Many keys come in threes, for banner, interstitial and rewarded. An entry copied with
        // the wrong member still compiles when the types agree, so check key and pointer together.
        return std::make_tuple(
            Field("error_code", &R::ErrorCode), Field("banner_stepback", &R::BannerStepback),
            Field("interstitial_stepback", &R::InterstitialStepback),
            Field("rewarded_stepback", &R::RewardedStepback),
            Field("banner_stepback_after_scan", &R::BannerStepbackAfterScan),
            Field("interstitial_stepback_after_scan", &R::InterstitialStepbackAfterScan),
            Field("rewarded_stepback_after_scan", &R::RewardedStepbackAfterScan),
            Field("enable_stepback", &R::EnableStepback),
            Field("send_platform_events", &R::SendPlatformEvents), Field("reset_timer", &R::ResetTimer),
            Field("banner_admob_stepdown", &R::BannerAdmobStepdown),
            Field("interstitial_admob_stepdown", &R::InterstitialAdmobStepdown),
            Field("rewarded_admob_stepdown", &R::RewardedAdmobStepdown),
            Field("banner_admob_stepup", &R::BannerAdmobStepup),
            Field("interstitial_admob_stepup", &R::InterstitialAdmobStepup),
            Field("rewarded_admob_stepup", &R::RewardedAdmobStepup),
            Field("admob_max_placements_count", &R::AdmobMaxPlacementsCount),
            Field("banner_first_skip", &R::BannerFirstSkip),
            Field("interstitial_first_skip", &R::InterstitialFirstSkip),
            Field("rewarded_first_skip", &R::RewardedFirstSkip),
            Field("banner_first_skip_admob", &R::BannerFirstSkipAdMob),
            Field("interstitial_first_skip_admob", &R::InterstitialFirstSkipAdMob),
            Field("rewarded_first_skip_admob", &R::RewardedFirstSkipAdMob),
            Field("banner_first_scan_general", &R::BannerFirstScanGeneral),
            Field("interstitial_first_scan_general", &R::InterstitialFirstScanGeneral),
            Field("rewarded_first_scan_general", &R::RewardedFirstScanGeneral),
            Field("banner_first_scan_network", &R::BannerFirstScanNetwork),
            Field("interstitial_first_scan_network", &R::InterstitialFirstScanNetwork),
            Field("rewarded_first_scan_network", &R::RewardedFirstScanNetwork),
            Field("is_user_lat", &R::IsUserLat),
            Field("banner_lat_restricted_networks", &R::BannerLatRestrictedNetworks),
            Field("interstitial_lat_restricted_networks", &R::InterstitialLatRestrictedNetworks),
            Field("rewarded_lat_restricted_networks", &R::RewardedLatRestrictedNetworks),
            Field("exclude_networks", &R::ExcludeNetworks), Field("ad_timeout", &R::AdTimeout));
    }
};

// A line item filled or failed, as the native side reports it.
struct StepbackFillEvent {
    std::string AdType;
    int Stepback = 0;
    int FillIndex = 0;
    int PreviousFillIndex = 0;
    bool IsLat = false;
    std::string Network;
    std::string LineItemName;
    // Both floors are text, so comparing their size needs a conversion first.
    std::string CurrentFloor;
    std::string PreviousFloor;
    // Wider than the int fields above: it holds values beyond 2147483647, the limit of a 32-bit
    // int.
    std::int64_t Duration = 0;

    static constexpr auto Fields() {
        using R = StepbackFillEvent;
        using Json::Field;
        // LineItemName goes under the short key "line".
        return std::make_tuple(Field("ad_type", &R::AdType), Field("stepback", &R::Stepback),
                               Field("fill_index", &R::FillIndex),
                               Field("previous_fill_index", &R::PreviousFillIndex),
                               Field("is_lat", &R::IsLat), Field("network", &R::Network),
                               Field("line", &R::LineItemName), Field("current_floor", &R::CurrentFloor),
                               Field("previous_floor", &R::PreviousFloor), Field("duration", &R::Duration));
    }
};

// Ad load statistics: the same fields, the duration under "total_duration".
struct StepbackAdLoad {
    // A separate type that repeats the members instead of sharing a base, so a field added to
    // StepbackFillEvent has to be added here by hand to keep the two alike.
    std::string AdType;
    int Stepback = 0;
    int FillIndex = 0;
    int PreviousFillIndex = 0;
    bool IsLat = false;
    std::string Network;
    std::string LineItemName;
    std::string CurrentFloor;
    std::string PreviousFloor;
    std::int64_t Duration = 0;

    static constexpr auto Fields() {
        using R = StepbackAdLoad;
        using Json::Field;
        // Reading one record's JSON through the other's table would match the other keys but miss
        // the duration: "total_duration" here, "duration" in StepbackFillEvent.
        return std::make_tuple(
            Field("ad_type", &R::AdType), Field("stepback", &R::Stepback), Field("fill_index", &R::FillIndex),
            Field("previous_fill_index", &R::PreviousFillIndex), Field("is_lat", &R::IsLat),
            Field("network", &R::Network), Field("line", &R::LineItemName),
            Field("current_floor", &R::CurrentFloor), Field("previous_floor", &R::PreviousFloor),
            Field("total_duration", &R::Duration));
    }
};

}  // namespace Qez::Data::Responses::Stepback
