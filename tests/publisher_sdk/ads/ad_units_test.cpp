// The ad-unit wrappers over the scripted mediation SDK: fetching, the back-off, completions.
#include <gtest/gtest.h>

#include "engine/runtime/time.h"
#include "publisher_sdk/ads/ads_world.h"
#include "publisher_sdk/ads/mediation/mediation_ads.h"

using namespace Qez;
using Ads::Mediation::MediationInterstitialAd;
using Ads::Mediation::MediationRewardedAd;
using Answer = Platform::ScriptedMediationSdk::Answer;
using SdkTest::AdsWorld;

// Each failure raises RetryCount by one and starts a wait of ln(count + 1) seconds, so the three
// waits are about 0.69, 1.10 and 1.39 s. The fetch made by the constructor has no wait and is the
// first request, which is why request k + 1 belongs to failure k.
TEST(SdkAdUnits, TheFirstFetchStartsAtOnceAndFailuresBackOffByTheLogOfTheirCount) {
    AdsWorld sdk;
    MediationInterstitialAd ad("inter-1", true);
    EXPECT_EQ(sdk.mediation->CallCount("RequestInterstitial inter-1"), 1);
    EXPECT_FALSE(sdk.world.Log().Contains("Backing off"));

    // Failures in a row: each next request waits ln(k + 1) s of game time.
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        sdk.mediation->InterstitialFailed.Raise("inter-1", "No fill");
        EXPECT_EQ(ad.RetryCount(), k);
        ASSERT_TRUE(ad.BackoffPending());
        double wait = std::log(k + 1.0);
        double start = Engine::Time::TimeSinceStart();
        ASSERT_TRUE(sdk.world.RunUntil(
            [&] { return sdk.mediation->CallCount("RequestInterstitial inter-1") == k + 1; }));
        double waited = Engine::Time::TimeSinceStart() - start;
        EXPECT_GE(waited, wait - 1e-6);
        // Requests go out on frames, so the wait may overrun ln(k + 1) by a part of a step; two
        // steps are the limit. The lower bound only leaves room for rounding.
        EXPECT_LT(waited, wait + 2 * sdk.world.Step());
    }
    EXPECT_TRUE(sdk.world.Log().Contains("Backing off for 1.3862944s: inter-1"));
    EXPECT_TRUE(sdk.world.Log().Contains("Requesting ad inter-1 after 1.3862944s"));

    // A load resets the count: the next failure waits ln 2 again.
    sdk.mediation->LoadInterstitial("inter-1");
    EXPECT_EQ(ad.RetryCount(), 0);
    EXPECT_TRUE(ad.IsLoaded());
}

TEST(SdkAdUnits, ABackOffStandsStillAtTimeScaleZero) {
    AdsWorld sdk;
    MediationRewardedAd ad("rewarded-1", true);
    ASSERT_EQ(sdk.mediation->CallCount("RequestRewarded rewarded-1"), 1);
    sdk.mediation->RewardedFailed.Raise("rewarded-1", "No fill");
    // The back-off counts scaled time. Its first wait is ln 2, about 0.69 s, so the five real
    // seconds below would release the request long before their end if real time counted.
    Engine::Time::SetTimeScale(0);
    for (int i = 0; i < 300; ++i) sdk.world.RunFrame(0, 1.0 / 60);  // five seconds of real time
    EXPECT_EQ(sdk.mediation->CallCount("RequestRewarded rewarded-1"), 1);
    Engine::Time::SetTimeScale(1);
    // With the scale back at 1 the same back-off runs out and sends the second request, without
    // another event from the mediation SDK.
    EXPECT_TRUE(
        sdk.world.RunUntil([&] { return sdk.mediation->CallCount("RequestRewarded rewarded-1") == 2; }, 60));
}

TEST(SdkAdUnits, ASecondFailureWhileABackOffWaitsReplacesIt) {
    AdsWorld sdk;
    MediationInterstitialAd ad("inter-1", true);
    sdk.mediation->InterstitialFailed.Raise("inter-1", "No fill");
    sdk.mediation->InterstitialExpired.Raise("inter-1");  // while the first back-off waits
    sdk.mediation->InterstitialFailed.Raise("inter-1", "No fill");
    // The expiry starts a fetch of its own but is not counted as a failure, so three events leave
    // the count at 2.
    EXPECT_EQ(ad.RetryCount(), 2);
    // Three seconds outlast the waits of both failures even end to end, ln 2 + ln 3 being about
    // 1.79 s, so a routine left over from an earlier event would show up as a third request.
    sdk.world.RunSeconds(3);
    // One waiting routine at a time: a single request came of the three events.
    EXPECT_EQ(sdk.mediation->CallCount("RequestInterstitial inter-1"), 2);
}

// Destroy cancels the pending wait, sets the count back to zero and drops the subscriptions to the
// mediation events, so a failure raised afterwards no longer reaches the unit.
TEST(SdkAdUnits, EventsOfOtherUnitsAreIgnoredAndDestroyStopsEverything) {
    AdsWorld sdk;
    auto ad = std::make_unique<MediationInterstitialAd>("inter-1", true);
    sdk.mediation->LoadInterstitial("inter-2");
    EXPECT_FALSE(ad->IsLoaded());
    sdk.mediation->InterstitialFailed.Raise("inter-1", "No fill");
    ASSERT_TRUE(ad->BackoffPending());
    ad->Destroy();
    EXPECT_FALSE(ad->BackoffPending());
    EXPECT_EQ(ad->RetryCount(), 0);
    sdk.mediation->InterstitialFailed.Raise("inter-1", "No fill");
    EXPECT_EQ(ad->RetryCount(), 0) << "unregistered";
    // Two seconds exceed the 0.69 s wait that was pending, so the count staying at 1 shows that
    // the cancelled back-off does not fire.
    sdk.world.RunSeconds(2);
    EXPECT_EQ(sdk.mediation->CallCount("RequestInterstitial inter-1"), 1);
    ad.reset();
    sdk.mediation->InterstitialFailed.Raise("inter-1", "No fill");  // nobody listens, nothing breaks
}

// Each show ends in one completion, true if the reward came before the close and false if the ad
// closed without it, failed to play or was destroyed. OnComplete loses its listeners once it has
// fired, while VideoCompleted keeps them for the next video.
TEST(SdkAdUnits, RewardedCompletionsOnEveryPath) {
    struct Row {
        const char* name;
        std::vector<std::string> events;  // raised after the show, in order
        std::vector<bool> completions;
    };
    for (const Row& row :
         {Row{"reward then close", {"reward", "close"}, {true}}, Row{"close only", {"close"}, {false}},
          Row{"failed to play", {"fail-play"}, {false}},
          Row{"destroyed while showing", {"destroy"}, {false}}}) {
        SCOPED_TRACE(row.name);
        AdsWorld sdk;
        // With this answer the request made by the constructor loads within the call, so the ad is
        // ready before any frame runs. The fetch that follows a show is answered in the same way.
        sdk.mediation->rewarded.answer = Answer::Load;
        MediationRewardedAd ad("rewarded-1", true);
        ASSERT_TRUE(ad.IsLoaded());
        std::vector<bool> once, every;
        ad.OnComplete += [&](bool r) { once.push_back(r); };
        ad.VideoCompleted += [&](bool r) { every.push_back(r); };
        ad.Show();
        for (auto& e : row.events) {
            if (e == "reward") sdk.mediation->RewardedReceivedReward.Raise("rewarded-1");
            if (e == "close") sdk.mediation->RewardedClosed.Raise("rewarded-1");
            if (e == "fail-play") sdk.mediation->RewardedFailedToPlay.Raise("rewarded-1", "broken");
            if (e == "destroy") ad.Destroy();
        }
        EXPECT_EQ(once, row.completions);
        EXPECT_EQ(every, row.completions);
        // A destroyed unit no longer listens to the mediation SDK, so the second show is left to
        // the other rows.
        if (row.events.back() == "destroy") continue;
        // The next video: the one-shot completion is gone, the persistent event stays.
        EXPECT_TRUE(ad.IsLoaded()) << "fetched again after the show";
        ad.Show();
        sdk.mediation->RewardedClosed.Raise("rewarded-1");
        EXPECT_EQ(once.size(), row.completions.size());
        EXPECT_EQ(every.size(), row.completions.size() + 1);
    }
}

// The completion carries whether the ad was displayed: true after a dismissal, false after a
// display failure or Destroy.
TEST(SdkAdUnits, AnInterstitialCompletesOnceWhenItClosesFailsToDisplayOrGoes) {
    for (const char* path : {"close", "display failure", "destroy"}) {
        SCOPED_TRACE(path);
        AdsWorld sdk;
        MediationInterstitialAd ad("inter-1", true);
        sdk.mediation->LoadInterstitial("inter-1");
        std::vector<bool> completions;
        ad.OnComplete += [&](bool displayed) { completions.push_back(displayed); };
        ad.Show();
        std::string p = path;
        if (p == "close") sdk.mediation->InterstitialDismissed.Raise("inter-1");
        if (p == "display failure")
            sdk.mediation->InterstitialFailedToDisplay.Raise("inter-1", "no activity");
        if (p == "destroy") ad.Destroy();
        EXPECT_EQ(completions, std::vector<bool>{p == "close"});
        // A later close of another interstitial does not raise it again.
        sdk.mediation->InterstitialDismissed.Raise("inter-1");
        // The count stays at 1 on all three paths: the first completion used up the one-shot
        // listener.
        EXPECT_EQ(completions.size(), 1u);
    }
}

TEST(SdkAdUnits, BannersAskForTheirSizeAndRaiseTheSharedEvents) {
    AdsWorld sdk;
    Ads::Mediation::MediationBannerAd banner("banner-1", true);
    EXPECT_EQ(sdk.mediation->CallCount("LoadBannerSupport banner-1"), 1);
    EXPECT_TRUE(std::none_of(sdk.mediation->calls.begin(), sdk.mediation->calls.end(), [](auto& c) {
        return c.rfind("RequestBanner", 0) == 0;
    })) << "no fetch until shown";
    int showing = 0, hiding = 0;
    std::vector<float> heights;
    // The showing and hiding events are reached through the BannerAd type, while OnAdShown belongs
    // to this one banner.
    Ads::BannerAd::OnBannerShowing() += [&] { ++showing; };
    Ads::BannerAd::OnBannerHiding() += [&] { ++hiding; };
    banner.OnAdShown += [&](float h) { heights.push_back(h); };
    banner.Show();
    EXPECT_EQ(sdk.mediation->CallCount("RequestBanner banner-1 320x50"), 1);
    sdk.mediation->BannerLoaded.Raise("banner-1", 140);
    sdk.mediation->BannerLoaded.Raise("banner-1", 150);
    EXPECT_EQ(heights, std::vector<float>{140}) << "the height callback is one-shot";
    // Each load raises the shared showing event, so two loads count twice although only the first
    // reported its height.
    EXPECT_EQ(showing, 2);
    sdk.mediation->BannerFailed.Raise("banner-1", "No fill");
    EXPECT_EQ(hiding, 1);
    banner.Hide();
    EXPECT_EQ(sdk.mediation->CallCount("HideBanner banner-1"), 1);
    banner.Destroy();
    EXPECT_EQ(sdk.mediation->CallCount("DestroyBanner banner-1"), 1);
    // The failed load accounts for the first hiding event; Hide and Destroy bring the other two.
    EXPECT_EQ(hiding, 3);
}
