#pragma once
// The SDK's configuration: the asset "QezSettings" (shipped without any key or service address), then
// a settings file over it, field by field: the file named by TABLEWISE_SDK_SETTINGS, else
// "sdk_settings.json" in the data folder. Fields a source leaves out stay empty, false or 0.
#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "publisher_sdk/components/log.h"

namespace Qez::Data {

namespace Attribution {
enum class AttributionEnvironment { Sandbox = 0, Production = 1 };
}

struct BannerColor {
    float r = 0, g = 0, b = 0, a = 0;
};

// Base addresses of the publisher's services; empty means the service is not configured, and every
// request to it fails at once without traffic.
struct ServiceAddresses {
    std::string Consent;
    std::string AbConfiguration;
    std::string Analytics;
    std::string IdentityGeoLocation;
    std::string CrossPromotion;
    std::string Prediction;
    std::string StartupReport;
    // The publisher's privacy site (https), whose pages the consent screens link to.
    std::string PrivacySite;
};

struct Settings {
    std::string ZovGameId;
    std::string ZovGameIdChina;
    std::string GameName;
    int HTTPRequestTimeout = 0;
    // The largest answer a service call takes, in bytes; 0: 4 MiB.
    int MaxAnswerBytes = 0;
    bool DisableAutoInit = false;
    bool DebugMode = false;
    bool DevelopmentMode = false;
    bool UsePushNotifications = false;
    bool GDPRTestMode = false;
    bool UseCrossPromotion = false;
    bool UseCloudBuild = false;
    bool UseChinaBuild = false;
    std::string AndroidKeystorePath;
    std::string iosProvisionProfile;
    std::string iOSTeamId;
    std::string CloudBuildEngineVersion;
    Components::LogLevel LogLevel = Components::LogLevel::Error;
    BannerColor BannerBackgroundColor;
    std::string AndroidBannerAdUnitId, AndroidInterstitialAdUnitId, AndroidRewardedVideoAdUnitId;
    std::string iOSBannerAdUnitId, iOSInterstitialAdUnitId, iOSRewardedVideoAdUnitId;
    std::string iOSAdMobBannerAdUnitId, iOSAdMobInterstitialAdUnitId, iOSAdMobRewardedVideoAdUnitId;
    std::string AndroidAdMobBannerAdUnitId, AndroidAdMobInterstitialAdUnitId,
        AndroidAdMobRewardedVideoAdUnitId;
    std::string SocialAppId;
    std::string AttributionAppToken;
    Attribution::AttributionEnvironment AttributionEnvironment = Attribution::AttributionEnvironment::Sandbox;
    std::string AttributionInterstitialClickEvent, AttributionInterstitialImpressionEvent,
        AttributionRewardedImpressionEvent, AttributionBannerImpressionEvent;
    std::string AdMobAndroidAppId, AdMobIosAppId, ApplovinSDKKey, TikTokIosAppId, TikTokAndroidAppId,
        IronIosKey, IronAndroidKey, VungleIosAppId, VungleAndroidAppId, FyberAndroidAppId, FyberIosAppId,
        VideoNetworkAndroidGameId, VideoNetworkIosGameId;
    // The Smaato network's 10-digit publisher id, handed to the mediation SDK.
    std::string SmaatoPublisherId;

    // Configuration only, never in the repository: the payload cipher's key (32 ASCII characters;
    // never logged) and the services' base addresses ("Services" object in a settings source).
    std::string CipherKey;
    ServiceAddresses Services;

    // The settings in effect: loaded on first use, dropped by an engine reset.
    static const Settings& Instance();
    // Replaces the fields a JSON object names; a field of the wrong type is skipped with a warning.
    void Apply(const nlohmann::json& source);

    static constexpr const char* kResourcePath = "QezSettings";
    static constexpr const char* kFileSetting = "TABLEWISE_SDK_SETTINGS";
    static constexpr const char* kDataFileName = "sdk_settings.json";
};

}  // namespace Qez::Data
