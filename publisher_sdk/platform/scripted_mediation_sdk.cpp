/*
 * Requests are recorded as text, then answered from the script for their ad kind through After,
 * which either acts inside the call or hands a coroutine to the runner. A load marks an
 * interstitial or rewarded unit ready and raises its event, while a banner only raises one.
 * Showing clears readiness and raises nothing, so the events that follow a show must be raised by
 * the test.
 */
#include "publisher_sdk/platform/scripted_mediation_sdk.h"

#include <algorithm>

#include "engine/runtime/routine.h"
#include "publisher_sdk/components/coroutine_runner.h"

namespace Qez::Platform {

namespace {
// The unused-looking `keep` lives in the coroutine's frame and holds the double alive, since the
// actions capture a bare `this`.
Engine::Routine RunAfter(int frames, std::shared_ptr<ScriptedMediationSdk> keep,
                         std::function<void()> action) {
    co_await Engine::Frames(frames);
    action();
}
}  // namespace

void ScriptedMediationSdk::After(int frames, std::function<void()> action) {
    // With 0 frames the events fire before the request returns, so listeners must be attached
    // beforehand. Only the delayed path needs the double to be owned by a shared_ptr.
    if (frames <= 0) {
        action();
        return;
    }
    Components::CoroutineRunner::Instance()->Begin(RunAfter(frames, shared_from_this(), std::move(action)));
}

void ScriptedMediationSdk::LoadInterstitial(const std::string& unit) {
    // Ready is set before the event, so a listener may show the ad straight away.
    interstitialReady[unit] = true;
    InterstitialLoaded.Raise(unit);
}

void ScriptedMediationSdk::LoadRewarded(const std::string& unit) {
    rewardedReady[unit] = true;
    RewardedLoaded.Raise(unit);
}

int ScriptedMediationSdk::CallCount(const std::string& call) const {
    // Matches the whole recorded text, unit included: "ShowInterstitial inter-1" counts,
    // "ShowInterstitial" alone does not.
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

ImpressionData ScriptedMediationSdk::Impression(std::string format, std::optional<std::string> network,
                                                std::optional<std::string> placement,
                                                std::optional<double> revenue, std::string json) {
    return {std::move(format), std::move(network), std::move(placement), revenue, std::move(json)};
}

void ScriptedMediationSdk::RequestInterstitial(const std::string& unit, const std::string&) {
    calls.push_back("RequestInterstitial " + unit);
    // A copy, so editing the script afterwards affects later requests and not this pending one.
    Script s = interstitial;
    if (s.answer == Answer::None) return;
    After(s.afterFrames, [this, unit, s] {
        if (s.answer == Answer::Load)
            LoadInterstitial(unit);
        else
            InterstitialFailed.Raise(unit, s.error);
    });
}

void ScriptedMediationSdk::ShowInterstitial(const std::string& unit) {
    calls.push_back("ShowInterstitial " + unit);
    interstitialReady[unit] = false;
}

void ScriptedMediationSdk::RequestRewarded(const std::string& unit) {
    calls.push_back("RequestRewarded " + unit);
    Script s = rewarded;
    if (s.answer == Answer::None) return;
    After(s.afterFrames, [this, unit, s] {
        if (s.answer == Answer::Load)
            LoadRewarded(unit);
        else
            RewardedFailed.Raise(unit, s.error);
    });
}

void ScriptedMediationSdk::ShowRewarded(const std::string& unit) {
    calls.push_back("ShowRewarded " + unit);
    rewardedReady[unit] = false;
}

void ScriptedMediationSdk::RequestBanner(const std::string& unit, BannerPosition, int maxWidth,
                                         int maxHeight) {
    // The size is part of the text, as in "RequestBanner b-1 320x50", and CallCount needs it too.
    calls.push_back("RequestBanner " + unit + " " + std::to_string(maxWidth) + "x" +
                    std::to_string(maxHeight));
    Script s = banner;
    if (s.answer == Answer::None) return;
    After(s.afterFrames, [this, unit, s] {
        // Unlike the script, bannerHeight is read when the answer fires, so a change made during
        // the wait shows up.
        if (s.answer == Answer::Load)
            BannerLoaded.Raise(unit, bannerHeight);
        else
            BannerFailed.Raise(unit, s.error);
    });
}

}  // namespace Qez::Platform
