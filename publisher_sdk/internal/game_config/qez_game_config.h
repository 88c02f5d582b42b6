#pragma once
// The SDK's own remote configuration: text defaults compiled in, replaced key by key by the map the
// A/B-configuration service returns at start, read through typed look-ups; some keys may be overridden
// by the platform's remote configuration under a second name. Also fetches the ad-waterfall record.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "publisher_sdk/components/auto_singleton.h"
#include "publisher_sdk/components/json_record.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/data/http/request_type.h"
#include "publisher_sdk/internal/game_config/game_config_records.h"

namespace Qez::Internal::GameConfig {

using Data::Responses::Stepback::StepbackConfig;

class QezGameConfig : public Components::AutoSingleton<QezGameConfig> {
public:
    struct GlobalConfigKeys {
        static constexpr const char* EnableDebugConsole = "enable_debug_console";
        static constexpr const char* FirstInterstitialDelaySeconds = "first_interstitial_delay_seconds";
        static constexpr const char* InterstitialIntervalSeconds = "interstitial_interval_seconds";
        static constexpr const char* RewardedGraceSeconds = "rewarded_grace_seconds";
        static constexpr const char* StepbackConfigId = "stepback_config_id";
        static constexpr const char* ForceLogLevel = "force_log_level";
        static constexpr const char* LogLevel = "log_level";
        static constexpr const char* UseCrossPromotion = "use_cross_promotion";
        static constexpr const char* LTVConversionType = "ltv_conversion_type";
        static constexpr const char* LTVTrigger = "ltv_trigger";
        static constexpr const char* LTVTriggerDelay = "ltv_trigger_delay";
        static constexpr const char* LTVPredictionFirstNSeconds = "ltv_prediction_first_n_seconds";
        static constexpr const char* EnableLTVPrediction = "enable_ltv_prediction";
        static constexpr const char* LineItemSamplingPercentage = "line_item_sampling_percentage";
        static constexpr const char* StepbackSamplingPercentage = "stepback_sampling_percentage";
        static constexpr const char* StepbackSamplingConfigId = "stepback_sampling_config_id";
        static constexpr const char* StepbackSamplingResetInSessions = "stepback_sampling_reset_in_sessions";
        static constexpr const char* AdIntervalConfigId = "ad_interval_config_id";
        static constexpr const char* AdIntervalDaysConfig = "ad_interval_days_config";
        static constexpr const char* AdIntervalSessionsConfig = "ad_interval_sessions_config";
        static constexpr const char* AdIntervalAdsConfig = "ad_interval_ads_config";
        static constexpr const char* AdIntervalSessionAdsConfig = "ad_interval_session_ads_config";
        static constexpr const char* HttpServerImplementationProtocol = "server_implementation_protocol";
        static constexpr const char* RateUsTitleText = "rate_us_title_text";
        static constexpr const char* RateUsText = "rate_us_text";
        static constexpr const char* RateUsType = "rate_us_type";
        static constexpr const char* RateUsShowLevel = "rate_us_show_level";
        static constexpr const char* RateUsShowSession = "rate_us_show_session";
    };
    struct OverrideGlobalConfigKeys {
        static constexpr const char* FirstInterstitialDelaySeconds = "qez_first_interstitial_delay_seconds";
        static constexpr const char* InterstitialIntervalSeconds = "qez_interstitial_interval_seconds";
        static constexpr const char* RewardedGraceSeconds = "qez_rewarded_grace";
        static constexpr const char* StepbackConfigId = "sb";
        static constexpr const char* AdIntervalConfigId = "ad_interval_config_id";
        static constexpr const char* AdIntervalDaysConfig = "ad_interval_days_config";
        static constexpr const char* AdIntervalSessionsConfig = "ad_interval_sessions_config";
        static constexpr const char* AdIntervalAdsConfig = "ad_interval_ads_config";
        static constexpr const char* AdIntervalSessionAdsConfig = "ad_interval_session_ads_config";
        static constexpr const char* RateUsTitleText = "rate_us_title_text";
        static constexpr const char* RateUsText = "rate_us_text";
        static constexpr const char* RateUsType = "rate_us_type";
        static constexpr const char* RateUsShowLevel = "rate_us_show_level";
        static constexpr const char* RateUsShowSession = "rate_us_show_session";
    };

    // Raised once the start-up fetch has finished, with or without success.
    Engine::Event<> GameConfigFetched;
    // The last waterfall record received.
    std::optional<StepbackConfig> CachedStepbackConfig;

    // Fills the defaults; called once before any read.
    void Init();
    void Fetch(const std::string& userAdvertisingId);

    // The remote value, else the default, else empty text with a warning.
    std::string GetValue(const std::string& key);
    std::string GetStringValue(const std::string& key) { return GetValue(key); }
    // -1 for an empty or unparsable value (the latter with an exception report).
    int GetIntValue(const std::string& key);
    // True exactly when the value reads as the integer 1.
    bool GetBoolValue(const std::string& key);
    double GetDoubleValue(const std::string& key);
    float GetFloatValue(const std::string& key);
    template <Json::Record T>
    std::optional<T> GetJsonObject(const std::string& key);

    // The platform's remote configuration holds a non-empty text for the key.
    bool HasOverride(const std::string& overrideKey);
    // The platform's value when it has one that reads as an integer; an override that does not read
    // counts as none (logged once per key) and the SDK's value is used.
    int GetIntValueWithOverride(const std::string& key, const std::string& overrideKey);
    std::string GetStringValueWithOverride(const std::string& key, const std::string& overrideKey);

    void GetStepbackConfig(const std::string& idfa, int configId,
                           std::function<void(const StepbackConfig&)> onSuccess,
                           std::function<void(const Data::HTTP::RequestError&)> onError);

    // The defaults in table order.
    const std::vector<std::pair<std::string, std::string>>& Defaults() const { return _defaultsInOrder; }

private:
    friend class Components::AutoSingleton<QezGameConfig>;
    QezGameConfig() = default;

    void AddDefaults();
    void OnGetGameConfigSuccess(std::optional<Data::Responses::GameConfig::ConfigResponse> response);
    void OnGetGameConfigError(const Data::HTTP::RequestError& error);
    void ApplyForcedLogLevel();
    std::string PlatformValue(const std::string& overrideKey);

    std::map<std::string, std::string> _defaults;
    std::vector<std::pair<std::string, std::string>> _defaultsInOrder;
    // Empty until the fetch succeeds; then the server's map, which may be null.
    std::optional<std::map<std::string, std::string>> _remoteData = std::map<std::string, std::string>{};
    std::set<std::string> _reportedOverrides;
};

template <Json::Record T>
std::optional<T> QezGameConfig::GetJsonObject(const std::string& key) {
    std::string value = GetValue(key);
    if (value.empty()) return std::nullopt;
    try {
        return Json::Deserialize<T>(value);
    } catch (const std::exception& e) {
        Components::Log::Instance().Exception(e, "GetJsonObject");
        return std::nullopt;
    }
}

}  // namespace Qez::Internal::GameConfig
