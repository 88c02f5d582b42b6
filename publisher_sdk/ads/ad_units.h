#pragma once
// The ad-unit wrappers: one object per ad format bound to one ad unit id, with a loaded flag,
// automatic re-fetching and a logarithmic back-off after failed loads (on game time, so it stands
// still while the game is paused at time scale 0).
#include <string>

#include "engine/core/event.h"
#include "engine/runtime/routine.h"

namespace Qez::Ads {

class AdBase {
public:
    AdBase(std::string adUnit, bool autoFetch);
    virtual ~AdBase();
    AdBase(const AdBase&) = delete;
    AdBase& operator=(const AdBase&) = delete;

    Engine::Event<> OnAdLoaded;
    Engine::Event<> OnAdFailed;

    virtual void Request() {}
    // Starts the back-off with a delay of ln(retries + 1) seconds; a back-off already waiting is
    // stopped first, so there is never more than one.
    void StartBackoff();
    // Stops a waiting back-off and sets the retry count to 0.
    void ResetBackoff();

    const std::string& AdUnit() const { return _adUnit; }
    int RetryCount() const { return _retryCount; }
    bool BackoffPending() const { return _runner.IsRunning(); }

protected:
    virtual void DebugLog(const std::string& text) const = 0;

    bool _autoFetch;
    std::string _adUnit;
    bool _isLoaded = false;
    int _retryCount = 0;
    Engine::RoutineHandle _runner;

private:
    Engine::Routine Backoff(float delay);
};

class InterstitialAd : public AdBase {
public:
    using AdBase::AdBase;

    Engine::Event<> OnAdClicked;
    // One-shot: raised once when a show ends, with whether the ad was displayed, then cleared.
    Engine::Event<bool> OnComplete;
    Engine::Event<> OnShowing;

    void Request() override { _isLoaded = false; }
    virtual void AutoRequest();
    virtual void Show();
    virtual bool IsLoaded() { return _isLoaded; }
    virtual bool IsShowing() { return false; }
    virtual void RegisterEvents() {}
    virtual void UnregisterEvents();
    // A show still pending completes (not displayed) before the unit goes.
    void Destroy();

    void OnAdLoadedCallback();
    void OnAdClickedCallback();
    void OnAdClosedCallback();
    void OnAdExpiredCallback();
    void OnAdFailedCallback(const std::string& error);
    void OnAdFailedToDisplayCallback(const std::string& error);

protected:
    void DebugLog(const std::string& text) const override;

private:
    void Complete(bool displayed);
    bool _showPending = false;
};

class RewardedAd : public AdBase {
public:
    using AdBase::AdBase;

    // One-shot: raised once when a show ends, with the reward result, then cleared.
    Engine::Event<bool> OnComplete;
    // Raised at the end of every show with the reward result; kept until the unit is destroyed.
    Engine::Event<bool> VideoCompleted;
    bool IsFetching = false;

    void Request() override;
    virtual void AutoRequest();
    virtual void Show();
    virtual bool IsShowing() { return false; }
    virtual bool IsLoaded() { return _isLoaded; }
    virtual void RegisterEvents() {}
    virtual void UnregisterEvents();
    // A show still pending completes without reward before the unit goes.
    void Destroy();

    void OnAdLoadedCallback();
    void OnAdFailedCallback(const std::string& error);
    void OnAdFailedToPlayCallback(const std::string& error);
    void OnAdExpiredCallback();
    void OnAdReceivedRewardCallback();
    void OnAdClosedCallback();

protected:
    void DebugLog(const std::string& text) const override;

private:
    void Complete(bool reward);
    bool _showPending = false;
};

class BannerAd : public AdBase {
public:
    using AdBase::AdBase;

    // One-shot: the loaded banner's height.
    Engine::Event<float> OnAdShown;
    Engine::Event<> OnAdClicked;
    // Shared by every banner wrapper (an engine reset clears them).
    static Engine::Event<>& OnBannerShowing();
    static Engine::Event<>& OnBannerHiding();

    virtual void Show() { _isShowing = true; }
    virtual void Hide();
    virtual void Destroy();
    virtual void RegisterEvents() {}
    virtual void UnregisterEvents();
    bool IsShowing() const { return _isShowing; }

    void OnAdLoadedCallback(float height);
    void OnAdFailedCallback(const std::string& error);
    void OnAdClickedCallback();

protected:
    void DebugLog(const std::string& text) const override;
    bool _isShowing = false;
};

}  // namespace Qez::Ads
