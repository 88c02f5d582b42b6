#pragma once
// The game's one entry point into ads: initialises the mediation SDK with the settings' ad units, the
// mediated networks' keys and the session's consent, owns one wrapper per ad format, paces
// interstitials, guards rewarded videos with a cool-down and forwards every tracked impression.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "publisher_sdk/ads/ad_conditions.h"
#include "publisher_sdk/ads/ad_unit_type.h"
#include "publisher_sdk/ads/ad_units.h"
#include "publisher_sdk/components/auto_singleton.h"
#include "publisher_sdk/platform/mediation_sdk.h"

namespace Qez::Core {

using Ads::AdUnitType;

class QezAds : public Components::AutoSingleton<QezAds> {
public:
    enum class MediationMode { MediationSdk = 0, Admob = 1 };

    ~QezAds();

    std::unique_ptr<Ads::RewardedAd> RewardedAd;
    // Raised after the units are (re)created.
    Engine::Event<> AdsRequested;
    // Raised at the end of every rewarded video with its reward result; unlike the one-shot
    // completion of a single show, subscriptions stay (across unit re-creation too).
    Engine::Event<bool> RewardedVideoCompleted;
    bool InitComplete = false;

    void ShowBanner(std::function<void(float)> onBannerDisplayed);
    void HideBanner();
    bool IsBannerShowing() const { return _bannerShown; }
    // onComplete runs exactly once: at once when nothing is shown, else when the interstitial ends
    // (closed, failed to display, or its unit destroyed).
    void ShowInterstitial(std::function<void()> onComplete, bool ignoreConditions);
    bool IsInterstitialAvailable();
    bool IsInterstitialShowing() const { return false; }
    void ShowRewardedVideo(std::function<void(bool)> onComplete, const std::string& rewardedPlace);
    bool IsRewardedLoaded(bool logMissedOpportunity);
    bool IsRewardedShowing() const { return false; }
    void DestroyIntersitital();
    void DestroyRewarded();
    void DestroyBanner();
    Ads::AdConditions& GetAdConditions();
    void SetAdUnit(AdUnitType type, const std::string& adUnit);

    void Init(MediationMode mode);
    bool HasRemoteAdConditionsOverride(const std::string& key);
    // The settings' unit of a type for a mediation mode.
    static std::string GetAdUnitId(MediationMode mode, AdUnitType type);

    void OnImpressionTracked(const std::string& adUnitId, const Platform::ImpressionData& impression);

    // Tests set the clocks: unscaled seconds since start (pacing) and UTC milliseconds (cool-down).
    void SetClocks(std::function<double()> unscaledNow, std::function<std::int64_t()> utcNowMilliseconds);

    Ads::InterstitialAd* Interstitial() const { return _interstitialAd.get(); }
    Ads::BannerAd* Banner() const { return _bannerAd.get(); }
    MediationMode Mode() const { return _mediationMode; }

    static constexpr std::int64_t kRewardedCooldownMilliseconds = 5000;

private:
    friend class Components::AutoSingleton<QezAds>;
    QezAds();

    void InitializeMediation();
    void OnMediationSdkInitialized();
    void PassConsent();
    void RequestAds();
    void CreateUnit(AdUnitType type);

    std::unique_ptr<Ads::InterstitialAd> _interstitialAd;
    std::unique_ptr<Ads::BannerAd> _bannerAd;
    std::unique_ptr<Ads::AdConditions> _adConditions;
    std::string _interstitialAdUnit, _bannerAdUnit, _rewardedAdUnit;
    bool _bannerShouldShow = false;
    bool _bannerShown = false;
    std::function<void(float)> _bannerCallback;
    std::string _lastRewardedPlace;
    std::int64_t _lastRewardedCalledFromClient = 0;
    MediationMode _mediationMode = MediationMode::MediationSdk;

    std::function<double()> _unscaledNow;
    std::function<std::int64_t()> _utcNow;
    std::shared_ptr<Platform::MediationSdk> _sdk;
    Engine::EventToken _initializedToken = 0, _impressionToken = 0, _consentToken = 0;
    bool _consentSubscribed = false;
};

}  // namespace Qez::Core
