/*
 * Connects the ad wrappers to the mediation SDK in both directions. Request, Show and the banner's
 * Hide and Destroy call the SDK with the unit id; RegisterEvents subscribes to SDK events, filters
 * them by unit and feeds them to the base class callbacks, which keep the state and raise the
 * game's events. Constructors register before they request anything, so no result of the first
 * request is missed. After UnregisterEvents a wrapper hears nothing more from the SDK until it
 * registers again.
 */
#include "publisher_sdk/ads/mediation/mediation_ads.h"

#include <charconv>

#include "publisher_sdk/ads/ads_analytics.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/data/settings.h"
#include "publisher_sdk/platform/attribution_sdk.h"

namespace Qez::Ads::Mediation {

using Components::Log;

namespace {
// Wall-clock seconds for the log only. 32 characters hold the shortest form of any double, so the
// conversion cannot run out of room.
std::string SecondsSince(Clock::time_point start) {
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    return std::string(buffer, end);
}
// Runs `then` only for events of this unit.
template <class F>
auto ForUnit(const std::string& unit, F then) {
    // The SDK's events carry every unit's traffic, so the id is compared first and then removed;
    // `then` gets only the remaining arguments, such as the error text or the height. The id is
    // copied into the handler, which therefore does not depend on the caller's string.
    return [unit, then](const std::string& eventUnit, auto&&... rest) {
        if (eventUnit == unit) then(rest...);
    };
}
}  // namespace

// ---- interstitial

MediationInterstitialAd::MediationInterstitialAd(std::string adUnit, bool autoFetch)
    : InterstitialAd(std::move(adUnit), autoFetch), _events(Platform::MediationSdk::Shared()) {
    Log::Instance().Debug("Creating interstitial ad for " + _adUnit, "MediationInterstitialAd");
    _events.Sdk().LoadInterstitialSupport(_adUnit);
    RegisterEvents();
    // Called directly, not through AutoRequest, so the first ad is requested even with auto-fetch
    // off. The retry count is still 0, so the delay is 0 and Request runs inside the constructor,
    // where the virtual call reaches this class's version.
    StartBackoff();
}

void MediationInterstitialAd::Request() {
    DebugLog("Request");
    InterstitialAd::Request();
    _events.Sdk().RequestInterstitial(_adUnit, "");
    _adRequestStartTime = Clock::now();
}

void MediationInterstitialAd::Show() {
    DebugLog("Show");
    // The pending mark goes up before the SDK is asked, so a display failure raised inside
    // ShowInterstitial can still lower it and complete the show.
    InterstitialAd::Show();
    _events.Sdk().ShowInterstitial(_adUnit);
}

bool MediationInterstitialAd::IsLoaded() {
    // The SDK is asked each time; the base class flag `_isLoaded` plays no part in the answer.
    return _events.Sdk().IsInterstitialReady(_adUnit);
}

void MediationInterstitialAd::RegisterEvents() {
    DebugLog("RegisterEvents");
    auto& sdk = _events.Sdk();
    _events.Add(sdk.InterstitialShown, ForUnit(_adUnit, [this] { DebugLog("OnAdShownCallback"); }));
    _events.Add(sdk.InterstitialLoaded, ForUnit(_adUnit, [this] {
                    Log::Instance().Debug("Interstitial loaded in " + SecondsSince(_adRequestStartTime),
                                          "MediationInterstitialAd");
                    OnAdLoadedCallback();
                }));
    _events.Add(sdk.InterstitialClicked, ForUnit(_adUnit, [this] {
                    OnAdClickedCallback();
                    const auto& token = Data::Settings::Instance().AttributionInterstitialClickEvent;
                    // An empty token in the settings turns off the attribution event alone; the
                    // generic click event below is logged either way.
                    if (!token.empty()) Platform::AttributionSdk::Instance().TrackEvent({token, {}, {}, {}});
                    AdsAnalytics::LogGenericEvent("inter_click");
                }));
    // A dismissal counts as displayed and completes the show with true; a failure to display,
    // below, completes it with false.
    _events.Add(sdk.InterstitialDismissed, ForUnit(_adUnit, [this] { OnAdClosedCallback(); }));
    _events.Add(sdk.InterstitialExpired, ForUnit(_adUnit, [this] { OnAdExpiredCallback(); }));
    _events.Add(sdk.InterstitialFailed,
                ForUnit(_adUnit, [this](const std::string& error) { OnAdFailedCallback(error); }));
    _events.Add(sdk.InterstitialFailedToDisplay,
                ForUnit(_adUnit, [this](const std::string& error) { OnAdFailedToDisplayCallback(error); }));
}

void MediationInterstitialAd::UnregisterEvents() {
    DebugLog("UnregisterEvents");
    // Dropping the SDK subscriptions comes on top of the base class step, which clears the game's
    // handlers. InterstitialAd::Destroy reaches this override through its virtual call.
    _events.Clear();
    InterstitialAd::UnregisterEvents();
}

// ---- rewarded

MediationRewardedAd::MediationRewardedAd(std::string adUnit, bool autoFetch)
    : RewardedAd(std::move(adUnit), autoFetch), _events(Platform::MediationSdk::Shared()) {
    Log::Instance().Debug("Creating rewarded ad for " + _adUnit, "MediationRewardedAd");
    _events.Sdk().LoadRewardedSupport(_adUnit);
    RegisterEvents();
    // Unlike the interstitial, the first request is made only with auto-fetch on; otherwise the
    // owner has to call Request.
    AutoRequest();
}

void MediationRewardedAd::Request() {
    // Keeps one fetch at a time. After a reward, Complete already starts the next fetch; the close
    // event then runs Complete again, and its request stops here while that fetch is running.
    if (IsFetching || _isLoaded) return;
    DebugLog("Request");
    // Marks the fetch as running before the SDK call, so a failure raised inside the call can
    // clear the mark and is not overwritten.
    RewardedAd::Request();
    _adRequestStartTime = Clock::now();
    _events.Sdk().RequestRewarded(_adUnit);
}

void MediationRewardedAd::Show() {
    DebugLog("Show");
    RewardedAd::Show();
    _events.Sdk().ShowRewarded(_adUnit);
}

bool MediationRewardedAd::IsLoaded() {
    return _events.Sdk().HasRewardedVideo(_adUnit);
}

void MediationRewardedAd::RegisterEvents() {
    DebugLog("RegisterEvents");
    auto& sdk = _events.Sdk();
    _events.Add(sdk.RewardedLoaded, ForUnit(_adUnit, [this] {
                    Log::Instance().Debug("Rewarded Ad loaded in " + SecondsSince(_adRequestStartTime),
                                          "MediationRewardedAd");
                    OnAdLoadedCallback();
                }));
    _events.Add(sdk.RewardedFailed,
                ForUnit(_adUnit, [this](const std::string& error) { OnAdFailedCallback(error); }));
    _events.Add(sdk.RewardedFailedToPlay,
                ForUnit(_adUnit, [this](const std::string& error) { OnAdFailedToPlayCallback(error); }));
    _events.Add(sdk.RewardedExpired, ForUnit(_adUnit, [this] { OnAdExpiredCallback(); }));
    _events.Add(sdk.RewardedShown, ForUnit(_adUnit, [this] { DebugLog("OnAdShownCallback"); }));
    _events.Add(sdk.RewardedClicked, ForUnit(_adUnit, [this] { DebugLog("OnAdClickedCallback"); }));
    _events.Add(sdk.RewardedLeftApplication,
                ForUnit(_adUnit, [this] { DebugLog("OnAdLeftApplicationCallback"); }));
    // The close completes the show without reward. When the reward event came first the show has
    // already been reported, so this one does not raise VideoCompleted again.
    _events.Add(sdk.RewardedClosed, ForUnit(_adUnit, [this] { OnAdClosedCallback(); }));
    _events.Add(sdk.RewardedReceivedReward, ForUnit(_adUnit, [this] { OnAdReceivedRewardCallback(); }));
}

void MediationRewardedAd::UnregisterEvents() {
    DebugLog("UnregisterEvents");
    _events.Clear();
    RewardedAd::UnregisterEvents();
}

// ---- banner

MediationBannerAd::MediationBannerAd(std::string adUnit, bool autoFetch)
    : BannerAd(std::move(adUnit), autoFetch), _events(Platform::MediationSdk::Shared()) {
    Log::Instance().Debug("Creating banner for " + _adUnit, "MediationBannerAd");
    _events.Sdk().LoadBannerSupport(_adUnit);
    // Nothing is requested yet: a banner is loaded by Show, so the handlers only need to be in
    // place by then.
    RegisterEvents();
}

void MediationBannerAd::Show() {
    DebugLog("Show");
    _isShowing = true;
    _adRequestStartTime = Clock::now();
    _events.Sdk().RequestBanner(_adUnit, Platform::BannerPosition::BottomCenter, kMaxWidth, kMaxHeight);
}

void MediationBannerAd::Hide() {
    // The SDK takes the banner off first; the base class then raises the shared hiding event that
    // removes the backdrop.
    _events.Sdk().HideBanner(_adUnit);
    BannerAd::Hide();
}

void MediationBannerAd::Destroy() {
    _events.Sdk().DestroyBanner(_adUnit);
    // BannerAd::Destroy calls the virtual UnregisterEvents, so the SDK subscriptions are dropped
    // here as well.
    BannerAd::Destroy();
}

void MediationBannerAd::RegisterEvents() {
    DebugLog("RegisterEvents");
    auto& sdk = _events.Sdk();
    _events.Add(sdk.BannerLoaded, ForUnit(_adUnit, [this](float height) {
                    Log::Instance().Info("Banner Ad loaded in " + SecondsSince(_adRequestStartTime),
                                         "MediationBannerAd");
                    // Restarted on each load, so if the banner loads again without a new Show, the
                    // log gives the time since the previous load.
                    _adRequestStartTime = Clock::now();
                    OnAdLoadedCallback(height);
                }));
    _events.Add(sdk.BannerFailed,
                ForUnit(_adUnit, [this](const std::string& error) { OnAdFailedCallback(error); }));
    _events.Add(sdk.BannerClicked, ForUnit(_adUnit, [this] { OnAdClickedCallback(); }));
}

void MediationBannerAd::UnregisterEvents() {
    DebugLog("UnregisterEvents");
    _events.Clear();
    BannerAd::UnregisterEvents();
}

}  // namespace Qez::Ads::Mediation
