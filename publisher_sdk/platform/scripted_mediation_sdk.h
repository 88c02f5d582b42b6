#pragma once
// The mediation SDK's scriptable double: it keeps every call, answers requests as scripted (a load or a
// failure, at once or after some frames, or never), and fires any event on demand or after N frames.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "publisher_sdk/platform/mediation_sdk.h"

namespace Qez::Platform {

class ScriptedMediationSdk : public MediationSdk, public std::enable_shared_from_this<ScriptedMediationSdk> {
public:
    enum class Answer { Load, Fail, None };
    struct Script {
        Answer answer = Answer::None;  // None leaves the request unanswered
        int afterFrames = 0;
        std::string error = "No fill";
    };
    Script interstitial, rewarded, banner;
    float bannerHeight = 150;

    std::optional<MediationInitOptions> initOptions;
    std::vector<bool> consentCalls;  // true for a grant, false for a revoke
    std::vector<std::string> calls;  // "RequestInterstitial inter-1", ...
    std::map<std::string, bool> interstitialReady, rewardedReady;

    // Runs `action` now (0 frames) or after that many frames.
    void After(int frames, std::function<void()> action);
    // Marks the unit ready and raises its loaded event, as the real SDK does.
    void LoadInterstitial(const std::string& unit);
    void LoadRewarded(const std::string& unit);
    int CallCount(const std::string& call) const;
    static ImpressionData Impression(std::string format, std::optional<std::string> network,
                                     std::optional<std::string> placement, std::optional<double> revenue,
                                     std::string json = "{\"impression\":1}");

    void Initialize(const MediationInitOptions& options) override { initOptions = options; }
    void GrantConsent() override { consentCalls.push_back(true); }
    void RevokeConsent() override { consentCalls.push_back(false); }
    void LoadInterstitialSupport(const std::string& unit) override {
        calls.push_back("LoadInterstitialSupport " + unit);
    }
    void RequestInterstitial(const std::string& unit, const std::string& keywords) override;
    bool IsInterstitialReady(const std::string& unit) override { return interstitialReady[unit]; }
    void ShowInterstitial(const std::string& unit) override;
    void LoadRewardedSupport(const std::string& unit) override {
        calls.push_back("LoadRewardedSupport " + unit);
    }
    void RequestRewarded(const std::string& unit) override;
    bool HasRewardedVideo(const std::string& unit) override { return rewardedReady[unit]; }
    void ShowRewarded(const std::string& unit) override;
    void LoadBannerSupport(const std::string& unit) override { calls.push_back("LoadBannerSupport " + unit); }
    void RequestBanner(const std::string& unit, BannerPosition position, int maxWidth,
                       int maxHeight) override;
    void HideBanner(const std::string& unit) override { calls.push_back("HideBanner " + unit); }
    void DestroyBanner(const std::string& unit) override { calls.push_back("DestroyBanner " + unit); }
};

}  // namespace Qez::Platform
