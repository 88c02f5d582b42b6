#pragma once
// The ad-mediation SDK as the SDK's ad units see it: initialisation with the mediated networks,
// consent, and per unit the interstitial, rewarded and banner calls and events. The desktop stand-in
// shows placeholder ads in the window; tests install the scripted double.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace Qez::Platform {

struct MediatedNetwork {
    std::string name;
    std::map<std::string, std::string> configuration;
    std::map<std::string, std::string> mediationSettings;
};

struct MediationInitOptions {
    std::string initializationAdUnitId;
    std::vector<MediatedNetwork> networks;
    bool legitimateInterestAllowed = false;
    bool debugLogging = false;
};

// One tracked impression as the mediation SDK reports it.
struct ImpressionData {
    std::string adFormat;  // "Fullscreen", "Rewarded video", "Banner", ...
    std::optional<std::string> networkName;
    std::optional<std::string> networkPlacementId;
    std::optional<double> publisherRevenue;
    std::string jsonRepresentation;
};

enum class BannerPosition { BottomCenter };

class MediationSdk {
public:
    virtual ~MediationSdk() = default;

    virtual void Initialize(const MediationInitOptions& options) = 0;
    virtual void GrantConsent() = 0;
    virtual void RevokeConsent() = 0;

    virtual void LoadInterstitialSupport(const std::string& unit) = 0;
    virtual void RequestInterstitial(const std::string& unit, const std::string& keywords) = 0;
    virtual bool IsInterstitialReady(const std::string& unit) = 0;
    virtual void ShowInterstitial(const std::string& unit) = 0;

    virtual void LoadRewardedSupport(const std::string& unit) = 0;
    virtual void RequestRewarded(const std::string& unit) = 0;
    virtual bool HasRewardedVideo(const std::string& unit) = 0;
    virtual void ShowRewarded(const std::string& unit) = 0;

    virtual void LoadBannerSupport(const std::string& unit) = 0;
    virtual void RequestBanner(const std::string& unit, BannerPosition position, int maxWidth,
                               int maxHeight) = 0;
    virtual void HideBanner(const std::string& unit) = 0;
    virtual void DestroyBanner(const std::string& unit) = 0;

    using UnitEvent = Engine::Event<const std::string&>;
    using UnitErrorEvent = Engine::Event<const std::string&, const std::string&>;

    Engine::Event<> Initialized;
    Engine::Event<const std::string&, const ImpressionData&> ImpressionTracked;

    UnitEvent InterstitialLoaded, InterstitialShown, InterstitialClicked, InterstitialDismissed,
        InterstitialExpired;
    UnitErrorEvent InterstitialFailed, InterstitialFailedToDisplay;

    UnitEvent RewardedLoaded, RewardedExpired, RewardedShown, RewardedClicked, RewardedLeftApplication,
        RewardedClosed, RewardedReceivedReward;
    UnitErrorEvent RewardedFailed, RewardedFailedToPlay;

    Engine::Event<const std::string&, float> BannerLoaded;  // unit, height in pixels
    UnitErrorEvent BannerFailed;
    UnitEvent BannerClicked;

    // The SDK in use: the desktop stand-in unless one was set (an engine reset puts it back).
    static MediationSdk& Instance();
    static std::shared_ptr<MediationSdk> Shared();
    static void SetInstance(std::shared_ptr<MediationSdk> sdk);
};

}  // namespace Qez::Platform
