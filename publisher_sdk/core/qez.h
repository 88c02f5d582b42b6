#pragma once
// The SDK's orchestrator, on the object "Qez": starts every SDK service in one chain (advertising id,
// remote configuration, start-up report, analytics with attribution and the social SDK, consent,
// waterfall choice, ads), by itself once created unless the settings' DisableAutoInit defers it to
// Init(); answers the native side's messages to "Qez"; runs the store review flow.
#include <memory>
#include <optional>
#include <string>

#include "engine/runtime/routine.h"
#include "publisher_sdk/ads/ad_unit_type.h"
#include "publisher_sdk/ads/qez_ads.h"
#include "publisher_sdk/components/auto_singleton.h"
#include "publisher_sdk/consent/consent_records.h"
#include "publisher_sdk/internal/game_config/game_config_records.h"
#include "publisher_sdk/platform/store_review.h"

namespace Qez {
class QezGRPC;
}

namespace Qez::Core {

class Qez : public Components::AutoSingletonBehaviour<Qez> {
public:
    using MediationMode = QezAds::MediationMode;

    static constexpr const char* kObjectName = "Qez";
    static constexpr const char* kZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

    // The gRPC tracker client, once the gRPC transport made it.
    ::Qez::QezGRPC* GRPC() const;

    // The manual start, for settings with DisableAutoInit; accepted once.
    void Init();
    bool IsVIPUser() const;
    void SetVIPUser();
    static std::string GetAdUnitId(MediationMode mode, AdUnitType unit);
    static MediationMode GetMediationMode() { return MediationMode::MediationSdk; }
    // The store's review flow with the pre-fetched info (none: a warning and nothing else).
    Engine::Routine StartReview();
    void ShowRateUs(bool force) {}

    // The native side's messages (also reached through the bridge on "Qez").
    void TriggerOnPause(const std::string& message);
    void ApplicationWillEnterForeground(const std::string& message);
    void ApplicationWillTerminate(const std::string& message);
    void OnLineItemFilled(const std::string& json);
    void OnLineItemFailed(const std::string& json);
    void OnLineItemExpired(const std::string& json);
    void OnAdLoad(const std::string& json);

    void InitAttribution();
    void OnGDPRFlowComplete(::Qez::Internal::GDPR::Data::SessionConsentResult result);
    void InitAds(MediationMode mode);

    // What the chain reached, for the game's debug tools and tests.
    const std::string& AdvertisingIdentifier() const { return _advertisingId; }
    bool HasReviewInfo() const { return _reviewInfo != nullptr; }

    void OnDestroy() override;

protected:
    void OnSingletonCreate() override;

private:
    void StartChain();
    Engine::Routine CheckInternetConnection();
    void RequestAdvertisingId();
    void OnAdvertisingId(std::string id, bool trackingEnabled);
    void OnGameConfigFetched();
    void InitAnalytics();
    void InitInternal();
    int ChooseStepbackConfigId();
    void OnGetStepbackComplete(const ::Qez::Data::Responses::Stepback::StepbackConfig& config);
    Engine::Routine GetReviewInfoAndroid();
    void LineItem(const std::string& json, bool filled);
    void RegisterNativeHooks();

    bool _initCalled = false;
    bool _chainStarted = false;
    bool _advertisingIdReceived = false;
    bool _reportSent = false;
    bool _analyticsStarted = false;
    std::string _advertisingId;
    std::shared_ptr<Platform::StoreReview> _reviewManager;
    std::shared_ptr<Platform::ReviewInfo> _reviewInfo;
    Engine::EventToken _fetchedToken = 0;
};

}  // namespace Qez::Core
