#pragma once
// A test world for the start-up chain: the SDK world with the real analytics transport against the
// loopback server, every platform service scripted, and answers for each service the chain calls.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/platform_analytics.h"
#include "engine/runtime/startup.h"
#include "publisher_sdk/analytics/analytics_clock.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/core/auto_initialize.h"
#include "publisher_sdk/core/qez.h"
#include "publisher_sdk/platform/advertising_id.h"
#include "publisher_sdk/platform/attribution_sdk.h"
#include "publisher_sdk/platform/scripted_mediation_sdk.h"
#include "publisher_sdk/platform/social_sdk.h"
#include "publisher_sdk/platform/store_review.h"
#include "publisher_sdk/platform/waterfall_library.h"
#include "publisher_sdk/sdk_world.h"

namespace SdkTest {

// 2026-03-01T12:00:00Z
inline constexpr std::int64_t kChainStart = 1772366400000;

// Puts the values under "data", so the default map becomes {"data":{"stepback_config_id":"7"}}.
inline std::string ConfigAnswer(const nlohmann::json& values) {
    return nlohmann::json{{"data", values}}.dump();
}
// The text is null because these answers are meant for flows that show no screen.
inline std::string ConsentAnswer(bool needs, bool has, bool ads) {
    return nlohmann::json{{"needs_consent", needs}, {"has_consent", has}, {"ads_consent", ads}, {"text", nullptr}}
        .dump();
}

struct ChainWorld : SdkWorld {
    explicit ChainWorld(nlohmann::json settings = nlohmann::json::object())
        : SdkWorld(false, WithUnits(std::move(settings))) {
        using Qez::Analytics::AnalyticsClock;
        // The lambda reads the member on each call, so a test moves the clock with a plain sdk.now
        // += 4000.
        AnalyticsClock::SetNow([this] { return now; });
        AnalyticsClock::SetTimezoneOffset([] { return std::int64_t{0}; });
        AnalyticsClock::SetRoll([this] { return roll; });
        Engine::PlatformAnalytics::SetInstance(std::make_shared<Engine::RecordingPlatformAnalytics>());
        // The world and the SDK share one object, so a test can script it and later inspect what
        // the SDK did with it.
        mediation = std::make_shared<Qez::Platform::ScriptedMediationSdk>();
        Qez::Platform::MediationSdk::SetInstance(mediation);
        attribution = std::make_shared<Qez::Platform::ScriptedAttributionSdk>();
        Qez::Platform::AttributionSdk::SetInstance(attribution);
        adId = std::make_shared<Qez::Platform::ScriptedAdvertisingId>();
        Qez::Platform::AdvertisingId::SetInstance(adId);
        review = std::make_shared<Qez::Platform::ScriptedStoreReview>();
        Qez::Platform::StoreReview::SetInstance(review);
        social = std::make_shared<Qez::Platform::ScriptedSocialSdk>();
        Qez::Platform::SocialSdk::SetInstance(social);
        waterfall = std::make_shared<Qez::Platform::RecordingWaterfallLibrary>();
        Qez::Platform::WaterfallLibrary::SetInstance(waterfall);
    }
    // Static because it runs before the base class is built. The test's settings win over these
    // defaults, and update replaces whole top-level keys: an empty "Services" object removes every
    // address under it.
    static nlohmann::json WithUnits(nlohmann::json settings) {
        nlohmann::json units = {{"LogLevel", 3},
                                {"AndroidBannerAdUnitId", "banner-1"},
                                {"AndroidInterstitialAdUnitId", "inter-1"},
                                {"AndroidRewardedVideoAdUnitId", "rewarded-1"}};
        units.update(settings);
        return units;
    }

    // Answers for every service of the chain, from the members below.
    void ScriptServices() {
        server.Script("ab/v1", TestSupport::EncryptedReply(ConfigAnswer(config)));
        server.Script("report/v1", TestSupport::EncryptedReply(R"({"t":"1"})"));
        server.Script("analytics/v3", TestSupport::EncryptedReply(R"({"ok":true})"));
        // No consent is needed and ads are allowed, so the chain passes this step without a
        // player.
        server.Script("consent/c", TestSupport::EncryptedReply(ConsentAnswer(false, true, true)));
        server.Script("ab/s/v3", stepback);
    }

    // The engine's start-up before the first scene, with the SDK's hook registered.
    void Boot() {
        // The answers and the hook must both be in place before the start-up phase runs, since
        // that phase is what sets off the chain.
        ScriptServices();
        Qez::Components::AutoInitialize::RegisterStartupHooks();
        Engine::Startup::Run(Engine::StartupPhase::BeforeFirstScene);
    }
    // Dereferences the current instance, so it may be called only after Boot has created it.
    Qez::Core::Qez& Orchestrator() { return *Qez::Core::Qez::Current(); }
    bool MediationInitialised() const { return mediation->initOptions.has_value(); }

    // The path of each request in arrival order, and for analytics the event type.
    std::vector<std::string> Hits() const {
        std::vector<std::string> out;
        for (auto& r : server.Requests()) {
            std::string hit = r.path;
            if (r.path == "/analytics/v3" && r.plaintext) {
                // Parsing without exceptions keeps a malformed body from ending the test: it is
                // not an object, so the hit stays the bare path. An event without a type is shown
                // as "?".
                auto event = nlohmann::json::parse(*r.plaintext, nullptr, false);
                if (event.is_object()) hit += " " + event.value("event_type", std::string("?"));
            }
            out.push_back(hit);
        }
        return out;
    }
    // Returns the first request to the path that has a plaintext; later ones to the same path are
    // not seen. Body builds on it and so shares this limit.
    std::optional<std::string> Text(const std::string& path) const {
        for (auto& r : server.Requests())
            if (r.path == path && r.plaintext) return *r.plaintext;
        return std::nullopt;
    }
    std::optional<nlohmann::json> Body(const std::string& path) const {
        if (auto text = Text(path)) return nlohmann::json::parse(*text);
        return std::nullopt;
    }
    // Matches the exact path, so "/analytics/v3" counts events of all types together.
    std::size_t Count(const std::string& path) const {
        auto requests = server.Requests();
        return std::count_if(requests.begin(), requests.end(), [&](auto& r) { return r.path == path; });
    }

    // The SDK's remote map and the waterfall answer the services give.
    nlohmann::json config = {{"stepback_config_id", "7"}};
    TestSupport::ScriptedAnswer stepback = TestSupport::EncryptedReply(R"({"error_code":0,"ad_timeout":12})");
    std::int64_t now = kChainStart;
    // In the middle of the range, so percentages of 0 and 100 decide the sampling without a test
    // setting the roll.
    int roll = 50;
    std::shared_ptr<Qez::Platform::ScriptedMediationSdk> mediation;
    std::shared_ptr<Qez::Platform::ScriptedAttributionSdk> attribution;
    std::shared_ptr<Qez::Platform::ScriptedAdvertisingId> adId;
    std::shared_ptr<Qez::Platform::ScriptedStoreReview> review;
    std::shared_ptr<Qez::Platform::ScriptedSocialSdk> social;
    std::shared_ptr<Qez::Platform::RecordingWaterfallLibrary> waterfall;
};

}  // namespace SdkTest
