/*
 * Passes the page's requests straight on to the ads, analytics, connection and rate-us code,
 * keeping no state of its own. A single process-wide slot holds the services in use. Instance()
 * fills an empty slot with the forwarding object, SetInstance() replaces what is there, and an
 * engine reset empties it, so the next Instance() builds the default again.
 */
#include "shell/gameplay/page_services.h"

#include "engine/core/log.h"
#include "engine/runtime/engine_reset.h"
#include "publisher_sdk/ads/qez_ads.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/core/qez.h"
#include "shell/services/connection_listener.h"
#include "shell/services/rate_us_manager.h"

namespace Tablewise {

namespace {

class GameServices final : public PageServices {
public:
    void ShowBanner(std::function<void(float)> onShown) override {
        Qez::Core::QezAds::Instance().ShowBanner(std::move(onShown));
    }
    bool IsInterstitialAvailable() override {
        return Qez::Core::QezAds::Instance().IsInterstitialAvailable();
    }
    void ShowInterstitial(std::function<void()> onComplete, bool ignoreConditions) override {
        Qez::Core::QezAds::Instance().ShowInterstitial(std::move(onComplete), ignoreConditions);
    }
    bool IsRewardedLoaded(bool logMissedOpportunity) override {
        return Qez::Core::QezAds::Instance().IsRewardedLoaded(logMissedOpportunity);
    }
    void ShowRewardedVideo(std::function<void(bool)> onComplete, const std::string& place) override {
        Qez::Core::QezAds::Instance().ShowRewardedVideo(std::move(onComplete), place);
    }
    void LogLevelEvent(int progress, int level, Qez::Analytics::Events::LevelStatus status,
                       std::optional<double> seconds) override {
        Qez::Core::QezAnalytics::Instance()->LogLevelEvent(progress, level, status, seconds);
    }
    // The orchestrator is made by the SDK's own start-up hook; without it there is nothing to start.
    void InitSdk() override {
        if (auto* qez = Qez::Core::Qez::Current()) qez->Init();
    }
    Engine::Task<bool> CheckConnection() override { return ConnectionListener::CheckConnection(); }
    bool TryShowRateUs(int level) override { return RateUsManager::TryShowPopup(level); }
    Clock::time_point Now() override { return Clock::now(); }
};

std::shared_ptr<PageServices>& Slot() {
    // Allocated once and not deleted, so the slot outlives static destruction. The hook calls
    // Slot() again, which is sound only once this initialiser has returned, since re-entering it
    // is undefined.
    static auto* slot = [] {
        Engine::AddResetHook([] { Slot().reset(); });
        return new std::shared_ptr<PageServices>();
    }();
    return *slot;
}

}  // namespace

// The slot owns the object behind the reference. A later SetInstance() or engine reset can destroy
// it, so ask again rather than keep the reference.
PageServices& PageServices::Instance() {
    auto& slot = Slot();
    // Also taken after SetInstance(nullptr), which therefore means "back to the default".
    if (!slot) slot = std::make_shared<GameServices>();
    return *slot;
}

void PageServices::SetInstance(std::shared_ptr<PageServices> services) {
    Slot() = std::move(services);
}

}  // namespace Tablewise
