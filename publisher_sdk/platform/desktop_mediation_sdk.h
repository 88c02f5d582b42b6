#pragma once
// The mediation SDK on a desktop: ads "load" in the next frame; an interstitial or a rewarded video is
// a card over the dimmed window that counts down two seconds of real time (a rewarded one then pays
// its reward), and a banner is a coloured strip at the bottom of the window. Every ad path can so be
// seen and played.
#include <map>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "publisher_sdk/platform/mediation_sdk.h"

namespace Engine {
class Label;
}

namespace Qez::Platform {

class DesktopMediationSdk : public MediationSdk, public std::enable_shared_from_this<DesktopMediationSdk> {
public:
    static constexpr double kFullscreenSeconds = 2.0;
    static constexpr float kBannerHeightDp = 50;

    void Initialize(const MediationInitOptions& options) override;
    void GrantConsent() override {}
    void RevokeConsent() override {}
    void LoadInterstitialSupport(const std::string&) override {}
    void RequestInterstitial(const std::string& unit, const std::string& keywords) override;
    bool IsInterstitialReady(const std::string& unit) override { return _ready[unit]; }
    void ShowInterstitial(const std::string& unit) override;
    void LoadRewardedSupport(const std::string&) override {}
    void RequestRewarded(const std::string& unit) override;
    bool HasRewardedVideo(const std::string& unit) override { return _ready[unit]; }
    void ShowRewarded(const std::string& unit) override;
    void LoadBannerSupport(const std::string&) override {}
    void RequestBanner(const std::string& unit, BannerPosition position, int maxWidth,
                       int maxHeight) override;
    void HideBanner(const std::string& unit) override;
    void DestroyBanner(const std::string& unit) override;

    // The placeholder shown now, if any (for the window's own checks).
    Engine::GameObject* Panel() const { return _panel.Get(); }

private:
    void ShowFullscreen(const std::string& unit, bool rewarded);
    // Counts the card's label down once a second of real time, from the whole seconds the ad lasts.
    static void Countdown(Engine::Ref<Engine::Label> label, std::string format);
    Engine::GameObject* MakeOverlay(const std::string& name, int sortingOrder);

    std::map<std::string, bool> _ready;
    std::map<std::string, Engine::Ref<Engine::GameObject>> _banners;
    Engine::Ref<Engine::GameObject> _panel;
};

}  // namespace Qez::Platform
