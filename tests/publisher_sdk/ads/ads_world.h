#pragma once
// A test world for the ads: the SDK world with the scripted mediation and attribution SDKs, the SDK's
// remote configuration with its defaults, and ad units in the settings.
#include <memory>

#include "publisher_sdk/ads/qez_ads.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"
#include "publisher_sdk/platform/attribution_sdk.h"
#include "publisher_sdk/platform/scripted_mediation_sdk.h"
#include "publisher_sdk/analytics_world.h"

namespace SdkTest {

struct AdsWorld : AnalyticsWorld {
    AdsWorld() : AdsWorld(nlohmann::json::object()) {}
    explicit AdsWorld(nlohmann::json settings) : AnalyticsWorld(WithUnits(std::move(settings))) {
        mediation = std::make_shared<Qez::Platform::ScriptedMediationSdk>();
        Qez::Platform::MediationSdk::SetInstance(mediation);
        attribution = std::make_shared<Qez::Platform::ScriptedAttributionSdk>();
        Qez::Platform::AttributionSdk::SetInstance(attribution);
        Started();
    }
    static nlohmann::json WithUnits(nlohmann::json settings) {
        nlohmann::json units = {{"AndroidBannerAdUnitId", "banner-1"},
                                {"AndroidInterstitialAdUnitId", "inter-1"},
                                {"AndroidRewardedVideoAdUnitId", "rewarded-1"}};
        units.update(settings);
        return units;
    }

    Qez::Core::QezAds& Ads() { return Qez::Core::QezAds::Instance(); }
    // Init, then the mediation SDK reports itself initialised.
    void InitAds() {
        Ads().Init(Qez::Core::QezAds::MediationMode::MediationSdk);
        mediation->Initialized.Raise();
    }

    std::shared_ptr<Qez::Platform::ScriptedMediationSdk> mediation;
    std::shared_ptr<Qez::Platform::ScriptedAttributionSdk> attribution;
};

}  // namespace SdkTest
