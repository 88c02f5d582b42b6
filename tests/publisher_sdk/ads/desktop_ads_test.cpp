// The desktop stand-in of the mediation SDK under the facade: every ad path plays in the window.
#include <gtest/gtest.h>

#include "engine/runtime/time.h"
#include "publisher_sdk/ads/ads_world.h"
#include "publisher_sdk/platform/desktop_mediation_sdk.h"

using namespace Qez;
using SdkTest::AdsWorld;

TEST(SdkDesktopAds, PlaceholderAdsLoadShowForTwoSecondsOfRealTimeAndComplete) {
    AdsWorld sdk;
    auto desktop = std::make_shared<Platform::DesktopMediationSdk>();
    Platform::MediationSdk::SetInstance(desktop);
    auto& ads = sdk.Ads();
    ads.Init(Core::QezAds::MediationMode::MediationSdk);
    ASSERT_TRUE(sdk.world.RunUntil([&] { return ads.InitComplete; }, 5));
    ASSERT_TRUE(
        sdk.world.RunUntil([&] { return ads.IsInterstitialAvailable() && ads.IsRewardedLoaded(false); }, 5));

    // The game pauses its time while an interstitial shows; the placeholder runs on real time.
    int interstitials = 0;
    Engine::Time::SetTimeScale(0);
    ads.ShowInterstitial([&] { ++interstitials; }, true);
    ASSERT_NE(desktop->Panel(), nullptr);
    sdk.world.RunFrames(60);  // one second
    EXPECT_EQ(interstitials, 0);
    EXPECT_TRUE(sdk.world.RunUntil([&] { return interstitials == 1; }, 70));
    sdk.world.RunFrame();
    EXPECT_EQ(desktop->Panel(), nullptr);
    Engine::Time::SetTimeScale(1);
    EXPECT_TRUE(sdk.world.Log().Contains("Tracked Interstitial impression event."));

    std::vector<bool> rewards;
    ads.ShowRewardedVideo([&](bool r) { rewards.push_back(r); }, "SkipLevel");
    EXPECT_TRUE(sdk.world.RunUntil([&] { return !rewards.empty(); }, 200));
    EXPECT_EQ(rewards, std::vector<bool>{true});

    float height = -1;
    ads.ShowBanner([&](float h) { height = h; });
    EXPECT_TRUE(sdk.world.RunUntil([&] { return height >= 0; }, 5));
    EXPECT_FLOAT_EQ(height, 50 * sdk.device->screenDpi / 160);
    ads.HideBanner();
    ads.DestroyBanner();
    sdk.world.RunFrame();
}
