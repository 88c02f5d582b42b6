/*
 * Keeps the state of the interstitial, rewarded and banner wrappers and the retry timing behind
 * them. Network results come in through the callback methods, which update the flags and the retry
 * count and raise events for the game. For interstitial and rewarded ads a failed load raises the
 * count and, with auto-fetch on, schedules a new Request through StartBackoff; a successful load
 * resets it. Complete ends a show and fetches the next ad. Banners do not retry here and announce
 * showing and hiding through two events shared by all banner objects.
 */
#include "publisher_sdk/ads/ad_units.h"

#include <charconv>
#include <cmath>

#include "engine/runtime/engine_reset.h"
#include "publisher_sdk/components/coroutine_runner.h"
#include "publisher_sdk/components/log.h"

namespace Qez::Ads {

using Components::Log;

namespace {
// Shortest invariant text of a float ("0.6931472").
std::string FloatText(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}
}  // namespace

// ---- base

AdBase::AdBase(std::string adUnit, bool autoFetch) : _autoFetch(autoFetch), _adUnit(std::move(adUnit)) {}

// The waiting routine uses `this` and would call Request on a dead object, so it is stopped here.
// A show still pending is not reported by the destructor; Destroy does that.
AdBase::~AdBase() {
    if (_runner.IsValid())
        if (auto* runner = Components::CoroutineRunner::Current()) runner->End(_runner);
}

void AdBase::StartBackoff() {
    if (_runner.IsValid()) {
        if (auto* runner = Components::CoroutineRunner::Current()) runner->End(_runner);
        _runner = {};
    }
    // A count of 0 gives ln 1 = 0 and requests at once; 1 waits about 0.69 s, 2 about 1.10 s, 9
    // about 2.30 s. The wait grows ever more slowly and has no cap.
    float delay = std::log(static_cast<float>(_retryCount + 1));
    if (delay > 0) {
        _runner = Components::CoroutineRunner::Instance()->Begin(Backoff(delay));
    } else {
        Log::Instance().Debug("Requesting ad " + _adUnit, "Backoff");
        Request();
    }
}

void AdBase::ResetBackoff() {
    if (_runner.IsValid()) {
        if (auto* runner = Components::CoroutineRunner::Current()) runner->End(_runner);
        _runner = {};
    }
    _retryCount = 0;
}

Engine::Routine AdBase::Backoff(float delay) {
    Log::Instance().Debug("Backing off for " + FloatText(delay) + "s: " + _adUnit, "Backoff");
    co_await Engine::Delay(delay);
    Log::Instance().Debug("Requesting ad " + _adUnit + " after " + FloatText(delay) + "s", "Backoff");
    _runner = {};  // this routine ends here: a failure inside Request may start the next one
    Request();
}

// ---- interstitial

void InterstitialAd::DebugLog(const std::string& text) const {
    Log::Instance().Debug("InterstitialAd - AdUnit: " + _adUnit + " - " + text, "DebugLog");
}

void InterstitialAd::AutoRequest() {
    if (_autoFetch) StartBackoff();
}

void InterstitialAd::Show() {
    _showPending = true;
    OnShowing.Raise();
}

void InterstitialAd::UnregisterEvents() {
    OnAdLoaded.Clear();
    OnAdFailed.Clear();
    OnAdClicked.Clear();
    OnComplete.Clear();
    OnShowing.Clear();
}

void InterstitialAd::Destroy() {
    DebugLog("Destroy");
    // Raised before UnregisterEvents, which clears OnComplete, so a waiting caller still gets its
    // answer. The exchange lowers the flag first, so a handler that calls Destroy again does not
    // report the show twice.
    if (std::exchange(_showPending, false)) OnComplete.RaiseOnce(false);
    ResetBackoff();
    UnregisterEvents();
}

void InterstitialAd::OnAdLoadedCallback() {
    DebugLog("OnAdLoadedCallback");
    ResetBackoff();
    _isLoaded = true;
    OnAdLoaded.Raise();
}

void InterstitialAd::OnAdClickedCallback() {
    DebugLog("OnAdClickedCallback");
    OnAdClicked.Raise();
}

void InterstitialAd::OnAdClosedCallback() {
    DebugLog("OnAdClosedCallback");
    Complete(true);
}

void InterstitialAd::OnAdExpiredCallback() {
    DebugLog("OnAdExpiredCallback");
    AutoRequest();
}

void InterstitialAd::OnAdFailedCallback(const std::string& error) {
    DebugLog("OnAdFailedCallback, error: " + error);
    // Counted before AutoRequest, so the first failure already waits ln 2, about 0.69 s, instead
    // of requesting at once.
    ++_retryCount;
    AutoRequest();
    OnAdFailed.Raise();
}

void InterstitialAd::OnAdFailedToDisplayCallback(const std::string& error) {
    DebugLog("OnAdFailedToDisplayCallback, error: " + error);
    Complete(false);
}

// The flags fall before the handlers run, so a Show started by a handler keeps its own pending
// mark. The count is reset before AutoRequest, so the next ad is requested without delay.
void InterstitialAd::Complete(bool displayed) {
    _isLoaded = false;
    _showPending = false;
    OnComplete.RaiseOnce(displayed);
    ResetBackoff();
    AutoRequest();
}

// ---- rewarded

void RewardedAd::DebugLog(const std::string& text) const {
    Log::Instance().Debug("ZovRewardedAd - AdUnit: " + _adUnit + " - " + text, "ZovRewardedAd");
}

void RewardedAd::Request() {
    _isLoaded = false;
    IsFetching = true;
}

void RewardedAd::AutoRequest() {
    if (_autoFetch) StartBackoff();
}

void RewardedAd::Show() {
    _showPending = true;
    _isLoaded = false;
}

void RewardedAd::UnregisterEvents() {
    OnComplete.Clear();
}

void RewardedAd::Destroy() {
    DebugLog("Destroy");
    if (std::exchange(_showPending, false)) {
        OnComplete.RaiseOnce(false);
        VideoCompleted.Raise(false);
    }
    ResetBackoff();
    UnregisterEvents();
    // Cleared here and not in UnregisterEvents, so its subscribers outlast a plain
    // UnregisterEvents call.
    VideoCompleted.Clear();
}

void RewardedAd::OnAdLoadedCallback() {
    DebugLog("OnAdLoadedCallback");
    _isLoaded = true;
    ResetBackoff();
    IsFetching = false;
    OnAdLoaded.Raise();
}

void RewardedAd::OnAdFailedCallback(const std::string& error) {
    DebugLog("OnAdFailedCallback, error: " + error);
    // Must be down before the back-off calls Request, since MediationRewardedAd::Request does
    // nothing while a fetch is marked as running.
    IsFetching = false;
    ++_retryCount;
    AutoRequest();
    OnAdFailed.Raise();
}

void RewardedAd::OnAdFailedToPlayCallback(const std::string& error) {
    DebugLog("OnAdFailedToPlayCallback, error: " + error);
    Complete(false);
}

void RewardedAd::OnAdExpiredCallback() {
    DebugLog("OnAdExpiredCallback");
    AutoRequest();
}

void RewardedAd::OnAdReceivedRewardCallback() {
    DebugLog("OnAdReceivedRewardCallback");
    Complete(true);
}

void RewardedAd::OnAdClosedCallback() {
    DebugLog("OnAdClosedCallback");
    Complete(false);
}

void RewardedAd::Complete(bool reward) {
    _isLoaded = false;
    // A reward and then the close end one show: only the first reports it.
    bool pending = std::exchange(_showPending, false);
    OnComplete.RaiseOnce(reward);
    // With a reward followed by a close, the first call takes the pending mark and raises true;
    // the second finds the mark down, so no false follows the payout.
    if (pending) VideoCompleted.Raise(reward);
    AutoRequest();
}

// ---- banner

namespace {
struct BannerEvents {
    Engine::Event<> showing, hiding;
};
// Built on first use and never deleted, so the pointer held by the reset hook stays valid. The
// hook empties the two events but keeps the object, so references already handed out remain
// usable.
BannerEvents& Banners() {
    static auto* events = [] {
        auto* made = new BannerEvents();
        Engine::AddResetHook([made] {
            made->showing.Clear();
            made->hiding.Clear();
        });
        return made;
    }();
    return *events;
}
}  // namespace

Engine::Event<>& BannerAd::OnBannerShowing() {
    return Banners().showing;
}
Engine::Event<>& BannerAd::OnBannerHiding() {
    return Banners().hiding;
}

void BannerAd::DebugLog(const std::string& text) const {
    Log::Instance().Debug("ZovBannerAd - AdUnit: " + _adUnit + " - " + text, "DebugLog");
}

void BannerAd::Hide() {
    DebugLog("Hide");
    _isShowing = false;
    OnBannerHiding().Raise();
}

void BannerAd::Destroy() {
    DebugLog("Destroy");
    _isShowing = false;
    UnregisterEvents();
    // The hiding event is static and untouched by UnregisterEvents, so the backdrop still hears
    // that the banner went.
    OnBannerHiding().Raise();
}

void BannerAd::UnregisterEvents() {
    OnAdFailed.Clear();
    OnAdShown.Clear();
    OnAdClicked.Clear();
}

void BannerAd::OnAdLoadedCallback(float height) {
    DebugLog("OnAdLoadedCallback, height: " + FloatText(height));
    // RaiseOnce clears OnAdShown, so a later load of the same banner raises only the showing event
    // unless someone has subscribed again.
    OnAdShown.RaiseOnce(height);
    OnBannerShowing().Raise();
}

void BannerAd::OnAdFailedCallback(const std::string& error) {
    DebugLog("OnAdFailedCallback, error: " + error);
    OnAdFailed.Raise();
    OnBannerHiding().Raise();
}

void BannerAd::OnAdClickedCallback() {
    DebugLog("OnAdClickedCallback");
    OnAdClicked.Raise();
}

}  // namespace Qez::Ads
