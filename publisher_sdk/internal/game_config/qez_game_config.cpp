/*
 * Answers configuration look-ups from two layers: a map received from the service is searched
 * first, then the compiled-in defaults. Init must run before any read and before Fetch, because it
 * fills the defaults and resets the received map. Fetch posts a description of the device and
 * user; the success handler swaps in the new map, then acts on the settings that take effect at
 * once, and each way out of Fetch shown here raises GameConfigFetched. The typed getters all go
 * through GetValue and turn bad text into a fixed fallback, while the override getters ask the
 * platform's configuration first.
 */
#include "publisher_sdk/internal/game_config/qez_game_config.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/format.h"
#include "engine/platform/remote_config.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/components/number_text.h"
#include "publisher_sdk/components/request_runner.h"
#include "publisher_sdk/cross_promo/cross_promotion_panel.h"
#include "publisher_sdk/cross_promo/qez_cross_promo.h"
#include "publisher_sdk/data/settings.h"
#include "publisher_sdk/data/version.h"
#include "publisher_sdk/internal/analytics/device_data_util.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/internal/utils/constants.h"

namespace Qez::Internal::GameConfig {

using Components::Log;
using Components::RequestRunner;
using Data::HTTP::RequestError;
using Data::HTTP::RequestType;
using Data::Requests::GameConfig::ConfigRequest;
using Data::Responses::GameConfig::ConfigResponse;
using Internal::Analytics::DeviceDataUtil;
using Keys = QezGameConfig::GlobalConfigKeys;
using Overrides = QezGameConfig::OverrideGlobalConfigKeys;

namespace {
// Carries the key and the offending text into the exception report. The typed getters build it and
// hand it to the log instead of throwing it, so a bad value does not unwind the caller.
class ValueFormatError : public std::runtime_error {
public:
    explicit ValueFormatError(const std::string& key, const std::string& value)
        : std::runtime_error("The value of " + key + " is not a number: \"" + value + "\"") {}
};
}  // namespace

// Both default containers are cleared first: the vector only appends, so a second call would
// otherwise list each default twice. Resetting the received map also means that a call after a
// fetch discards the fetched values.
void QezGameConfig::Init() {
    _defaults.clear();
    _defaultsInOrder.clear();
    _remoteData = std::map<std::string, std::string>{};
    AddDefaults();
}

void QezGameConfig::AddDefaults() {
    // Values are kept as text, in the form the service's map uses, so the same parsers serve both
    // layers. A key missing from this table has no fallback: GetValue then warns and returns empty
    // text.
    const std::pair<const char*, const char*> table[] = {
        {Keys::EnableDebugConsole, "0"},
        {Keys::FirstInterstitialDelaySeconds, "30"},
        {Keys::InterstitialIntervalSeconds, "30"},
        {Keys::RewardedGraceSeconds, "5"},
        {Keys::StepbackConfigId, "-1"},
        {Keys::ForceLogLevel, "0"},
        {Keys::LogLevel, "0"},
        {Keys::UseCrossPromotion, "0"},
        {Keys::LTVConversionType, "1"},
        {Keys::LTVTrigger, "0"},
        {Keys::LTVTriggerDelay, "2"},
        {Keys::LTVPredictionFirstNSeconds, "3600"},
        {Keys::EnableLTVPrediction, "0"},
        {Keys::LineItemSamplingPercentage, "0"},
        {Keys::StepbackSamplingPercentage, "0"},
        {Keys::StepbackSamplingConfigId, "-1"},
        {Keys::StepbackSamplingResetInSessions, "3"},
        {Keys::AdIntervalConfigId, "0"},
        {Keys::AdIntervalDaysConfig, "[30]"},
        {Keys::AdIntervalSessionsConfig, "[30]"},
        {Keys::AdIntervalAdsConfig, "[30]"},
        {Keys::AdIntervalSessionAdsConfig, "[30]"},
        {Keys::HttpServerImplementationProtocol, "0"},
        {Keys::RateUsTitleText, "Like the game?"},
        {Keys::RateUsText, "Please rate us"},
        {Keys::RateUsType, "1"},
        {Keys::RateUsShowLevel, "-1"},
        {Keys::RateUsShowSession, "-1"},
    };
    for (auto& [key, value] : table) {
        _defaults[key] = value;
        // The map serves look-ups but sorts by key; this list keeps the table order for
        // Defaults().
        _defaultsInOrder.emplace_back(key, value);
    }
}

void QezGameConfig::Fetch(const std::string& userAdvertisingId) {
    // Without the service the defaults stay, as after a failed fetch.
    if (RequestRunner::SkipWithoutAddress(RequestType::GetGameConfig, "Remote configuration", "Fetch")) {
        // Raised before Fetch returns on this path, so a listener has to be attached before Fetch
        // is called.
        GameConfigFetched();
        return;
    }
    ConfigRequest request;
    request.AdvertisingId = userAdvertisingId;
    request.BundleId = DeviceDataUtil::BundleId();
    request.Os = DeviceDataUtil::Platform();
    request.BuildNumber = DeviceDataUtil::BuildNumber();
    request.BundleVersion = DeviceDataUtil::AppVersion();
    request.SdkVersion = Data::Version::Number;
    request.DeviceId = DeviceDataUtil::DeviceId();
    request.GameId = DeviceDataUtil::GameId();
    // Current() may give null, so the user id is filled in only when analytics exists and already
    // holds user data.
    if (auto* analytics = Core::QezAnalytics::Current(); analytics && analytics->UserData)
        request.UserId = analytics->UserData->UserId;
    // Both handlers end by raising GameConfigFetched, so code waiting for it continues whichever
    // of them runs.
    RequestRunner::Post<ConfigResponse>(
        RequestType::GetGameConfig, request, false,
        [this](std::optional<ConfigResponse> response) { OnGetGameConfigSuccess(std::move(response)); },
        [this](const RequestError& error) { OnGetGameConfigError(error); });
}

void QezGameConfig::OnGetGameConfigSuccess(std::optional<ConfigResponse> response) {
    // The received map replaces the earlier one as a whole; keys absent from the new map fall back
    // to the defaults, not to the previous fetch. This must come first, since every read below
    // goes through it.
    _remoteData = response ? response->Data : std::nullopt;
    ApplyForcedLogLevel();
    // The local setting and the fetched flag must both be on. The flag defaults to "0", so
    // cross-promotion stays off unless the service sends 1.
    if (Data::Settings::Instance().UseCrossPromotion && GetBoolValue(GlobalConfigKeys::UseCrossPromotion) &&
        UI::CrossPromotion::CrossPromotionPanel::Current()) {
        auto* analytics = Core::QezAnalytics::Instance();
        // Missing user data and a missing identifier both end as empty text.
        std::string id = analytics->UserData ? analytics->UserData->AdvertisingIdentifier.value_or("") : "";
        Core::QezCrossPromo::Instance()->Init(id);
    }
    // Cross-promotion starts here once its panel exists in the game.
    Log::Instance().Debug(
        Engine::Format(
            "AdConditions: qez_interstitial_interval_seconds: {0} qez_rewarded_grace: {1} "
            "ad_interval_config_id: {2} ad_interval_days_config: {3} ad_interval_sessions_config: {4} "
            "ad_interval_ads_config: {5} ad_interval_session_ads_config: {6}",
            GetIntValueWithOverride(Keys::InterstitialIntervalSeconds,
                                    Overrides::InterstitialIntervalSeconds),
            GetIntValueWithOverride(Keys::RewardedGraceSeconds, Overrides::RewardedGraceSeconds),
            GetIntValueWithOverride(Keys::AdIntervalConfigId, Overrides::AdIntervalConfigId),
            GetStringValueWithOverride(Keys::AdIntervalDaysConfig, Overrides::AdIntervalDaysConfig),
            GetStringValueWithOverride(Keys::AdIntervalSessionsConfig, Overrides::AdIntervalSessionsConfig),
            GetStringValueWithOverride(Keys::AdIntervalAdsConfig, Overrides::AdIntervalAdsConfig),
            GetStringValueWithOverride(Keys::AdIntervalSessionAdsConfig,
                                       Overrides::AdIntervalSessionAdsConfig)),
        "OnGetGameConfigSuccess");
    // Raised last, so listeners already see the new values and the applied log level.
    GameConfigFetched();
}

// The received map is left as it was, so reads go on with the defaults or with an earlier fetch.
// The stored log level is not touched either.
void QezGameConfig::OnGetGameConfigError(const RequestError&) {
    GameConfigFetched();
}

// The level is also stored in the preferences, and the stored copy is removed as soon as a fetched
// configuration no longer forces one; otherwise an old forced level would stay behind in storage.
void QezGameConfig::ApplyForcedLogLevel() {
    auto& storage = Storage::PrefsStorage::Instance();
    if (GetBoolValue(Keys::ForceLogLevel)) {
        // Keeps the number within 0 to 3 before the cast to LogLevel: 7 becomes 3, and the -1 that
        // GetIntValue returns for unreadable text becomes 0.
        int level = std::clamp(GetIntValue(Keys::LogLevel), 0, 3);
        Log::Instance().SetLogLevel(static_cast<Components::LogLevel>(level), true);
        storage.SetInt(Utils::Constants::ConfigLogLevel, level);
    } else {
        storage.Delete(Utils::Constants::ConfigLogLevel);
    }
}

std::string QezGameConfig::GetValue(const std::string& key) {
    if (_remoteData) {
        // A key that is present wins even when its text is empty. If the service sends empty text
        // for interstitial_interval_seconds, GetIntValue gives -1 and not the default 30.
        if (auto it = _remoteData->find(key); it != _remoteData->end()) return it->second;
    }
    if (auto it = _defaults.find(key); it != _defaults.end()) return it->second;
    // A null map and a map without the key give the same result; only the warning tells them
    // apart.
    if (_remoteData)
        Log::Instance().Warn("Requested key " + key + " was neither in Remote or defaults", "GetValue");
    else
        Log::Instance().Warn("Remote Data was null and requested key " + key + " was not found in defaults",
                             "GetValue");
    return "";
}

// Text that does not parse also gives -1 without trying the default. Several keys have "-1" as
// their default, so the result alone does not tell a failure from a set value.
int QezGameConfig::GetIntValue(const std::string& key) {
    std::string value = GetValue(key);
    if (value.empty()) return -1;
    if (auto n = Components::ParseInt32(value)) return *n;
    Log::Instance().Exception(ValueFormatError(key, value), "GetIntValue");
    return -1;
}

bool QezGameConfig::GetBoolValue(const std::string& key) {
    std::string value = GetValue(key);
    if (value.empty()) return false;
    // Numbers other than 1 count as false, so "2" does not switch a flag on.
    if (auto n = Components::ParseInt32(value)) return *n == 1;
    Log::Instance().Exception(ValueFormatError(key, value), "GetBoolValue");
    return false;
}

// Uses the same -1 fallback as GetIntValue, for empty text and for text that does not parse.
double QezGameConfig::GetDoubleValue(const std::string& key) {
    std::string value = GetValue(key);
    if (value.empty()) return -1;
    if (auto n = Components::ParseDouble(value)) return *n;
    Log::Instance().Exception(ValueFormatError(key, value), "GetDoubleValue");
    return -1;
}

float QezGameConfig::GetFloatValue(const std::string& key) {
    return static_cast<float>(GetDoubleValue(key));
}

// An exception from the platform's configuration becomes empty text, which HasOverride reads as no
// override, so the callers fall back to the SDK's own value.
std::string QezGameConfig::PlatformValue(const std::string& overrideKey) {
    try {
        return Engine::RemoteConfig::Instance()->GetValue(overrideKey).StringValue();
    } catch (...) {
        return "";
    }
}

bool QezGameConfig::HasOverride(const std::string& overrideKey) {
    return !PlatformValue(overrideKey).empty();
}

int QezGameConfig::GetIntValueWithOverride(const std::string& key, const std::string& overrideKey) {
    if (HasOverride(overrideKey)) {
        std::string value = PlatformValue(overrideKey);
        // An override that parses is returned as it is, with no range check. One that does not
        // parse falls through to GetIntValue: with no received value,
        // interstitial_interval_seconds then gives 30.
        if (auto n = Components::ParseInt32(value)) return *n;
        // Callers are ad pacing and event building: a bad platform value must never throw into them.
        if (_reportedOverrides.insert(overrideKey).second)
            Log::Instance().Warn(
                "Override " + overrideKey + " is not a number (\"" + value + "\"); using " + key,
                "GetIntValueWithOverride");
    }
    return GetIntValue(key);
}

// Some override names equal the SDK key, such as ad_interval_days_config; they are still two
// look-ups in two separate stores. The text is not checked, so any non-empty override wins.
std::string QezGameConfig::GetStringValueWithOverride(const std::string& key,
                                                      const std::string& overrideKey) {
    if (HasOverride(overrideKey)) return PlatformValue(overrideKey);
    return GetValue(key);
}

// The callbacks are copied into the handlers because the reply can arrive after this call has
// returned. Either one may be empty and is tested before use.
void QezGameConfig::GetStepbackConfig(const std::string& idfa, int configId,
                                      std::function<void(const StepbackConfig&)> onSuccess,
                                      std::function<void(const RequestError&)> onError) {
    Data::Requests::Stepback::GetStepbackRequest request;
    request.UserAdvertisingId = idfa;
    request.BundleId = DeviceDataUtil::BundleId();
    request.OperatingSystem = DeviceDataUtil::Platform();
    request.AppVersion = DeviceDataUtil::AppVersion();
    request.SdkVersion = Data::Version::Number;
    request.DeviceId = DeviceDataUtil::DeviceId();
    request.ConfigId = configId;
    RequestRunner::Post<StepbackConfig>(
        RequestType::Stepback, request, false,
        [this, onSuccess](std::optional<StepbackConfig> config) {
            // A reply without a record leaves the cached one in place, and onSuccess is not
            // called.
            if (!config) return;
            Log::Instance().Debug("Stepback config: " + Json::Serialize(*config), "GetStepbackConfig");
            // Stored before the callback runs, so onSuccess can already read CachedStepbackConfig.
            CachedStepbackConfig = *config;
            if (onSuccess) onSuccess(*config);
        },
        [onError](const RequestError& error) {
            if (onError) onError(error);
        });
}

}  // namespace Qez::Internal::GameConfig
