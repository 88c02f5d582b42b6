/*
 * Each wrapper owns an SdkSubscriptions that holds the SDK and the means to undo every
 * subscription made through it. The wrapper's constructor registers its handlers, and
 * UnregisterEvents or the destructor drops them.
 */
#pragma once
// The wrappers bound to the mediation SDK: each subscribes to the SDK's events for its own unit and
// turns them into the wrapper's callbacks.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "publisher_sdk/ads/ad_units.h"
#include "publisher_sdk/platform/mediation_sdk.h"

namespace Qez::Ads::Mediation {

// Subscriptions to the mediation SDK's events, dropped together.
class SdkSubscriptions {
public:
    // The shared pointer keeps the SDK alive for as long as the subscriptions exist, which the
    // event references stored by Add rely on.
    explicit SdkSubscriptions(std::shared_ptr<Platform::MediationSdk> sdk) : _sdk(std::move(sdk)) {}
    ~SdkSubscriptions() { Clear(); }
    Platform::MediationSdk& Sdk() const { return *_sdk; }
    template <class E, class H>
    void Add(E& event, H handler) {
        auto token = event.Subscribe(std::move(handler));
        // Events differ in type, so each removal is stored as a plain function. The event is
        // captured by reference and must outlive this object or the next Clear.
        _drops.push_back([&event, token] { event.Unsubscribe(token); });
    }
    // Emptying the list makes a second call do nothing, so UnregisterEvents followed by the
    // destructor is fine.
    void Clear() {
        for (auto& drop : _drops) drop();
        _drops.clear();
    }

private:
    std::shared_ptr<Platform::MediationSdk> _sdk;
    std::vector<std::function<void()>> _drops;
};

using Clock = std::chrono::system_clock;

class MediationInterstitialAd : public InterstitialAd {
public:
    MediationInterstitialAd(std::string adUnit, bool autoFetch);
    // The handlers capture `this`, so they go before any part of the wrapper is destroyed.
    ~MediationInterstitialAd() override { _events.Clear(); }
    void Request() override;
    void Show() override;
    bool IsLoaded() override;
    void RegisterEvents() override;
    void UnregisterEvents() override;

private:
    SdkSubscriptions _events;
    Clock::time_point _adRequestStartTime{};
};

class MediationRewardedAd : public RewardedAd {
public:
    MediationRewardedAd(std::string adUnit, bool autoFetch);
    ~MediationRewardedAd() override { _events.Clear(); }
    void Request() override;
    void Show() override;
    bool IsLoaded() override;
    void RegisterEvents() override;
    void UnregisterEvents() override;

private:
    SdkSubscriptions _events;
    // Taken at each request and used only for the load time in the log.
    Clock::time_point _adRequestStartTime{};
};

class MediationBannerAd : public BannerAd {
public:
    MediationBannerAd(std::string adUnit, bool autoFetch);
    ~MediationBannerAd() override { _events.Clear(); }
    void Show() override;
    void Hide() override;
    void Destroy() override;
    void RegisterEvents() override;
    void UnregisterEvents() override;

    static constexpr int kMaxWidth = 320;
    static constexpr int kMaxHeight = 50;

private:
    SdkSubscriptions _events;
    Clock::time_point _adRequestStartTime{};
};

}  // namespace Qez::Ads::Mediation
