// The ads facade over the scripted SDKs: pacing, cool-down, completions, banners, impressions, consent.
#include <gtest/gtest.h>

#include "engine/platform/screen.h"
#include "engine/runtime/time.h"
#include "publisher_sdk/ads/ads_world.h"
#include "publisher_sdk/ads/banner_background.h"
#include "publisher_sdk/consent/gdpr.h"

using namespace Qez;
using Answer = Platform::ScriptedMediationSdk::Answer;
using Core::QezAds;
using SdkTest::AdsWorld;

namespace {
// Drives the facade's clocks by hand.
struct FakeClocks {
    // Seconds that ignore the time scale; the pacing interval and the rewarded grace are measured
    // on this clock.
    double unscaled = 0;
    // Milliseconds since the Unix epoch; the rewarded cool-down and the day count are measured on
    // this clock.
    std::int64_t utc = 1'700'000'000'000;
    // The lambdas read the fields through this, so assigning to a field moves the facade's time at
    // once. The object therefore has to stay in place while the facade reads its clocks.
    void Install(QezAds& ads) {
        ads.SetClocks([this] { return unscaled; }, [this] { return utc; });
    }
};
}  // namespace

TEST(SdkAds, PacingKeepsTheIntervalAfterStartAndAfterEachInterstitial) {
    struct Row {
        const char* name;
        std::optional<std::int64_t> platformDefault;  // the game's "qez_interstitial_interval_seconds"
        double now;
        bool passes;
    };
    for (const Row& row : {Row{"SDK default, early", std::nullopt, 29.9, false},
                           Row{"SDK default, boundary", std::nullopt, 30.0, false},
                           Row{"SDK default, after", std::nullopt, 30.01, true},
                           Row{"platform default, boundary", 15, 15.0, false},
                           Row{"platform default, after", 15, 15.5, true}}) {
        SCOPED_TRACE(row.name);
        AdsWorld sdk;
        if (row.platformDefault)
            sdk.remote->SetDefaults({{"qez_interstitial_interval_seconds", *row.platformDefault}});
        FakeClocks clocks;
        clocks.Install(sdk.Ads());
        auto& conditions = sdk.Ads().GetAdConditions();
        // No interstitial has been displayed yet, so the interval counts from zero on this clock.
        clocks.unscaled = row.now;
        EXPECT_EQ(conditions.AreConditionsMet(), row.passes);
        // After an interstitial the same interval starts again from its time.
        conditions.InterstitialDisplayed();
        // The clock moves on by the same amount again, so 30.01 becomes 60.02, which is 30.01 s
        // after the display. Measuring from the start instead would let the early rows pass here.
        clocks.unscaled += row.now;
        EXPECT_EQ(conditions.AreConditionsMet(), row.passes);
    }
}

// The config id selects which counter indexes which list. Sessions count from 1, so session 2
// reads the second entry, 20; days, impressions and session interstitials count from 0, so 2
// impressions read the third entry, 35. A counter past the end takes the last entry, as session 9
// does with 10. A list that is empty, absent or malformed, or an unknown id, falls back to 30 s.
TEST(SdkAds, TheIntervalComesFromTheConfiguredListAndTheAnalyticsCounters) {
    constexpr std::int64_t kDay = 86'400'000;
    struct Row {
        const char* name;
        std::int64_t config;
        const char* listKey;
        std::string list;
        int counter;  // sessions, days, impressions or session interstitials, by config
        int interval;
    };
    std::vector<Row> rows = {
        {"sessions 1", 2, "ad_interval_sessions_config", "[30,20,10]", 1, 30},
        {"sessions 2", 2, "ad_interval_sessions_config", "[30,20,10]", 2, 20},
        {"sessions 3", 2, "ad_interval_sessions_config", "[30,20,10]", 3, 10},
        {"sessions 9", 2, "ad_interval_sessions_config", "[30,20,10]", 9, 10},
        {"sessions, empty list", 2, "ad_interval_sessions_config", "[]", 2, 30},
        {"sessions, no list", 2, "ad_interval_sessions_config", "", 2, 30},
        {"sessions, broken list", 2, "ad_interval_sessions_config", "[30,", 2, 30},
        {"day 0", 1, "ad_interval_days_config", "[40,25]", 0, 40},
        {"day 1", 1, "ad_interval_days_config", "[40,25]", 1, 25},
        {"day 5", 1, "ad_interval_days_config", "[40,25]", 5, 25},
        {"impressions 0", 3, "ad_interval_ads_config", "[50,45,35]", 0, 50},
        {"impressions 2", 3, "ad_interval_ads_config", "[50,45,35]", 2, 35},
        {"session interstitials 1", 4, "ad_interval_session_ads_config", "[60,55]", 1, 55},
        {"unknown config", 7, "ad_interval_sessions_config", "[1]", 1, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AdsWorld sdk;
        FakeClocks clocks;
        clocks.Install(sdk.Ads());
        Engine::RemoteDefaults defaults = {{"ad_interval_config_id", row.config}};
        // A row without list text leaves the key out of the defaults altogether, which is a
        // different case from the list "[]".
        if (!row.list.empty()) defaults[row.listKey] = row.list;
        sdk.remote->SetDefaults(defaults);
        auto& user = *sdk.Facade().UserData;
        switch (row.config) {
            case 1:
                // The extra half day puts the clock in the middle of the day, away from its edges:
                // a counter of 1 gives 1.5 days after the first touch, which counts as day 1.
                clocks.utc = user.FirstTouchTimestamp + row.counter * kDay + kDay / 2;
                break;
            case 2:
                user.AmountSession = row.counter;
                break;
            case 3:
                user.AmountInterstitialImpressions = row.counter;
                break;
            case 4:
                sdk.Facade().SessionInterCount = row.counter;
                break;
        }
        EXPECT_EQ(sdk.Ads().GetAdConditions().GetCurrentAdInterval(), row.interval);
    }
}

// The grace is a second condition beside the interval, and both have to pass. At 100 s the 30 s
// interval is long over, so each refusal below comes from the grace alone.
TEST(SdkAds, TheRewardedGraceFollowsOnlyAVideoThatPaidOut) {
    AdsWorld sdk;
    FakeClocks clocks;
    clocks.Install(sdk.Ads());
    auto& conditions = sdk.Ads().GetAdConditions();
    clocks.unscaled = 100;
    conditions.RewardedVideoDisplayed(false);
    EXPECT_TRUE(conditions.AreConditionsMet()) << "a video closed without reward starts no grace";
    conditions.RewardedVideoDisplayed(true);
    clocks.unscaled = 104.9;
    EXPECT_FALSE(conditions.AreConditionsMet()) << "interval passed, grace not";
    EXPECT_TRUE(sdk.world.Log().Contains("Rewarded Grace: "));
    // The grace lasts 5 s from the rewarded video at 100. Its end is inclusive, so 105 passes,
    // unlike the interval, which refuses its exact boundary.
    clocks.unscaled = 105;
    EXPECT_TRUE(conditions.AreConditionsMet());
}

// An accepted request blocks further ones for 5000 ms of UTC time. A refused request calls back
// with false within the call and does not reach the mediation SDK.
TEST(SdkAds, RewardedRequestsCoolDownForFiveSeconds) {
    AdsWorld sdk;
    sdk.mediation->rewarded.answer = Answer::Load;
    FakeClocks clocks;
    clocks.Install(sdk.Ads());
    sdk.InitAds();
    std::vector<bool> results;
    auto show = [&] { sdk.Ads().ShowRewardedVideo([&](bool r) { results.push_back(r); }, "SkipLevel"); };
    show();  // accepted
    ASSERT_EQ(sdk.mediation->CallCount("ShowRewarded rewarded-1"), 1);
    // The close ends the first show and leads to a new fetch, which the Load answer fills at once,
    // so the request at 5000 ms finds a video ready.
    sdk.mediation->RewardedClosed.Raise("rewarded-1");
    struct Row {
        std::int64_t after;
        bool accepted;
        const char* warning;
    };
    // The clock has not moved since the accepted request, so this is also the start of the
    // cool-down.
    std::int64_t start = clocks.utc;
    // The remaining time is rounded up to whole seconds: 3000 ms leaves 2, and 4999 ms leaves 1
    // ms, reported as 1. The last row also shows that refusals do not restart the cool-down,
    // because 5000 ms after the first request is accepted despite the two refusals in between.
    for (Row row : {Row{3000, false, "Please cool down! 2 seconds Remaining"},
                    Row{4999, false, "Please cool down! 1 seconds Remaining"}, Row{5000, true, nullptr}}) {
        SCOPED_TRACE(row.after);
        clocks.utc = start + row.after;
        int shows = sdk.mediation->CallCount("ShowRewarded rewarded-1");
        std::size_t before = results.size();
        show();
        EXPECT_EQ(sdk.mediation->CallCount("ShowRewarded rewarded-1"), shows + (row.accepted ? 1 : 0));
        if (row.warning) {
            EXPECT_TRUE(sdk.world.Log().Contains(row.warning));
            EXPECT_EQ(results.size(), before + 1) << "a refusal answers at once";
            EXPECT_FALSE(results.back());
        }
    }
}

// The callback passed to ShowRewardedVideo answers for that one request, refused or played.
// RewardedVideoCompleted hears only videos that were really started, and it stays subscribed
// across requests and units.
TEST(SdkAds, ARewardedVideoReportsItsRewardOnceAndStartsTheGrace) {
    AdsWorld sdk;
    sdk.mediation->rewarded.answer = Answer::Load;
    FakeClocks clocks;
    clocks.Install(sdk.Ads());
    sdk.InitAds();
    std::vector<bool> results, persistent;
    sdk.Ads().RewardedVideoCompleted += [&](bool r) { persistent.push_back(r); };
    clocks.unscaled = 200;
    sdk.Ads().ShowRewardedVideo([&](bool r) { results.push_back(r); }, "BubbleVideo");
    sdk.mediation->RewardedReceivedReward.Raise("rewarded-1");
    sdk.mediation->RewardedClosed.Raise("rewarded-1");
    EXPECT_EQ(results, std::vector<bool>{true});
    // The shown time is the unscaled clock at the completion, and it is the moment from which the
    // grace counts.
    EXPECT_EQ(sdk.Ads().GetAdConditions().LastRewardedShownTime(), 200.0f);

    // Not loaded: false at once; the persistent event heard only the video that played.
    sdk.mediation->rewarded.answer = Answer::None;
    // The fetch after the first video has already loaded another one, so changing the answer is
    // not enough; the ready mark has to be cleared as well.
    sdk.mediation->rewardedReady["rewarded-1"] = false;
    // Six seconds clear the 5 s cool-down, so the false below comes from the missing video and not
    // from a refusal for being too early.
    clocks.utc += 6000;
    sdk.Ads().ShowRewardedVideo([&](bool r) { results.push_back(r); }, "UpgradeVideo");
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_EQ(persistent, std::vector<bool>{true});

    // The persistent subscription survives the unit being made again.
    sdk.mediation->rewarded.answer = Answer::Load;
    // The new unit fetches as it is made and is loaded at once by the Load answer, so it can be
    // shown without running frames.
    sdk.Ads().SetAdUnit(Ads::AdUnitType::Rewarded, "rewarded-2");
    clocks.utc += 6000;
    sdk.Ads().ShowRewardedVideo([&](bool r) { results.push_back(r); }, "SkipLevel");
    sdk.mediation->RewardedFailedToPlay.Raise("rewarded-2", "broken");
    // A video that started but failed to play reports false to both listeners, whereas the one
    // that was not loaded reached only the callback.
    EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(persistent, (std::vector<bool>{true, false}));
}

// The caller waits for its completion before the game goes on, so each way an interstitial can end
// has to call it exactly once. A dismissal, a display failure and the loss of the unit are tried
// in turn.
TEST(SdkAds, AnInterstitialThatCannotDisplayStillCompletesOnce) {
    for (const char* path : {"display failure", "unit destroyed", "closed"}) {
        SCOPED_TRACE(path);
        AdsWorld sdk;
        sdk.mediation->interstitial.answer = Answer::Load;
        FakeClocks clocks;
        clocks.Install(sdk.Ads());
        sdk.InitAds();
        int completions = 0;
        // With false as its second argument the show is subject to pacing, and 100 s is past the
        // 30 s interval.
        clocks.unscaled = 100;
        // No frame runs between the show and the completion, so the callback must come straight
        // from the event and must not wait on game time.
        Engine::Time::SetTimeScale(0);  // the gameplay page waits at time scale 0
        sdk.Ads().ShowInterstitial([&] { ++completions; }, false);
        ASSERT_EQ(sdk.mediation->CallCount("ShowInterstitial inter-1"), 1);
        EXPECT_EQ(completions, 0);
        std::string p = path;
        if (p == "display failure")
            sdk.mediation->InterstitialFailedToDisplay.Raise("inter-1", "no activity");
        if (p == "unit destroyed") sdk.Ads().DestroyIntersitital();
        if (p == "closed") sdk.mediation->InterstitialDismissed.Raise("inter-1");
        EXPECT_EQ(completions, 1);
        // Only a displayed interstitial restarts the interval.
        EXPECT_EQ(sdk.Ads().GetAdConditions().LastInterstitialShownTime(), p == "closed" ? 100.0f : 0.0f);
        // Late events for the same unit find no completion left to call.
        sdk.mediation->InterstitialDismissed.Raise("inter-1");
        sdk.mediation->InterstitialFailedToDisplay.Raise("inter-1", "again");
        EXPECT_EQ(completions, 1);
        // The scale is global, so it goes back to 1 before the next path.
        Engine::Time::SetTimeScale(1);
    }
}

// Three refusals are reached in the order in which the checks come: no unit, pacing not met,
// nothing loaded. Each one calls the completion within the call, so a caller that waits for it is
// not left hanging.
TEST(SdkAds, RefusedInterstitialsCompleteAtOnce) {
    AdsWorld sdk;
    FakeClocks clocks;
    clocks.Install(sdk.Ads());
    int completions = 0;
    // The unit is made only after the mediation SDK reports itself initialised, so there is
    // nothing to show yet, even though true is passed here.
    sdk.Ads().ShowInterstitial([&] { ++completions; }, true);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(sdk.world.Log().Contains("No registered Insterstitial Unit!"));
    sdk.InitAds();
    // The clock still stands at 0, inside the first 30 s, so pacing refuses before the loaded
    // state matters.
    sdk.Ads().ShowInterstitial([&] { ++completions; }, false);
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(sdk.world.Log().Contains("Interstitial conditions are not ready yet!"));
    // One second past the interval, pacing passes and the only obstacle left is that no
    // interstitial has loaded.
    clocks.unscaled = 31;
    sdk.Ads().ShowInterstitial([&] { ++completions; }, false);  // nothing loaded
    EXPECT_EQ(completions, 3);
    EXPECT_TRUE(sdk.world.Log().Contains("Interstitial is not ready to be displayed"));
}

// A banner asked for too early is remembered and requested during initialisation, and HideBanner
// before that point withdraws the request. The height callback is kept along with it and fires
// once the banner loads.
TEST(SdkAds, BannersAskedForBeforeInitialisation) {
    struct Row {
        const char* name;
        bool hideBeforeInit;
        bool shownAfter;
    };
    for (Row row :
         {Row{"shown before init", false, true}, Row{"shown then hidden before init", true, false}}) {
        SCOPED_TRACE(row.name);
        AdsWorld sdk;
        sdk.mediation->banner.answer = Answer::Load;
        std::vector<float> heights;
        sdk.Ads().ShowBanner([&](float h) { heights.push_back(h); });
        if (row.hideBeforeInit) sdk.Ads().HideBanner();
        // The wish alone does not count as showing; that begins when the banner is really
        // requested.
        EXPECT_FALSE(sdk.Ads().IsBannerShowing());
        sdk.InitAds();
        EXPECT_EQ(sdk.Ads().IsBannerShowing(), row.shownAfter);
        EXPECT_EQ(sdk.mediation->CallCount("RequestBanner banner-1 320x50"), row.shownAfter ? 1 : 0);
        // 150 is the height that the scripted SDK reports for a loaded banner. In the withdrawn
        // case the callback is not called at all.
        EXPECT_EQ(heights, row.shownAfter ? std::vector<float>{150} : std::vector<float>{});
    }
}

// The mark follows the calls to ShowBanner and HideBanner and not the result of the load. A second
// ShowBanner after a failed load is therefore turned away, and HideBanner has to come first.
TEST(SdkAds, TheBannersShownMarkStaysAfterAFailedLoad) {
    AdsWorld sdk;
    sdk.mediation->banner.answer = Answer::Fail;
    sdk.InitAds();
    sdk.Ads().ShowBanner(nullptr);
    EXPECT_TRUE(sdk.Ads().IsBannerShowing());
    sdk.Ads().ShowBanner(nullptr);
    EXPECT_TRUE(sdk.world.Log().Contains("Banner is already showing!"));
    sdk.Ads().HideBanner();
    EXPECT_FALSE(sdk.Ads().IsBannerShowing());
    sdk.Ads().HideBanner();
    EXPECT_TRUE(sdk.world.Log().Contains("Banner is not showing!"));
}

// Initialisation runs in two steps. Init hands over the networks and the consent known so far; the
// SDK's Initialized event then creates the ad units, sets InitComplete and passes the ads consent
// on.
TEST(SdkAds, InitialisationHandsTheNetworksAndConsentToTheMediationSdk) {
    AdsWorld sdk({{"AdMobAndroidAppId", "admob-app"},
                  {"ApplovinSDKKey", "lovin"},
                  {"SmaatoPublisherId", "1100042525"}});
    // The consent result has to be in place before Init, which reads it into the options: the
    // first value arrives as legitimate interest, and the refused second value as an npa setting
    // of "1".
    Internal::GDPR::GDPR::Instance().SessionConsentResult = Internal::GDPR::SessionConsentResult{true, false};
    sdk.Ads().Init(QezAds::MediationMode::MediationSdk);
    ASSERT_TRUE(sdk.mediation->initOptions);
    auto& options = *sdk.mediation->initOptions;
    // The banner unit's id is the one chosen for initialisation when all three units are
    // configured.
    EXPECT_EQ(options.initializationAdUnitId, "banner-1");
    EXPECT_TRUE(options.legitimateInterestAllowed);
    std::vector<std::string> names;
    for (auto& n : options.networks) names.push_back(n.name);
    // The order matters to the checks below, which address AdMob as entry 0 and Smaato as entry 3.
    // SocialAudienceNetwork is listed although this test passes no setting for it.
    EXPECT_EQ(names, (std::vector<std::string>{"AdMob", "AppLovin", "SocialAudienceNetwork", "Smaato"}));
    EXPECT_EQ(options.networks[0].configuration.at("appid"), "admob-app");
    EXPECT_EQ(options.networks[0].mediationSettings.at("npa"), "1");
    EXPECT_EQ(options.networks[3].configuration.at("publisherId"), "1100042525");
    EXPECT_FALSE(sdk.Ads().InitComplete);
    EXPECT_EQ(sdk.Ads().Interstitial(), nullptr) << "no units before the SDK reports itself initialised";

    sdk.mediation->Initialized.Raise();
    EXPECT_TRUE(sdk.Ads().InitComplete);
    // Init alone makes no consent call; the first one follows the Initialized event and carries
    // the refusal.
    EXPECT_EQ(sdk.mediation->consentCalls, std::vector<bool>{false});
    EXPECT_TRUE(sdk.world.Log().Contains("Revoked ads consent"));

    // A later decision from the settings panel is passed on too.
    Internal::GDPR::GDPR::Instance().GiveConsent(true);
    Internal::GDPR::GDPR::Instance().GiveConsent(false);
    // Both later decisions are appended in order, so the facade stays subscribed to consent
    // changes after initialisation.
    EXPECT_EQ(sdk.mediation->consentCalls, (std::vector<bool>{false, true, false}));
}

// Without unit ids there is nothing to mediate, so Init logs the reason and does not start the
// mediation SDK, which leaves initOptions unset.
TEST(SdkAds, NoAdUnitsSkipTheMediationSdk) {
    AdsWorld sdk({{"AndroidBannerAdUnitId", ""},
                  {"AndroidInterstitialAdUnitId", ""},
                  {"AndroidRewardedVideoAdUnitId", ""}});
    sdk.Ads().Init(QezAds::MediationMode::MediationSdk);
    EXPECT_FALSE(sdk.mediation->initOptions);
    EXPECT_TRUE(sdk.world.Log().Contains("No ad units are set"));
}

// The format decides first, in either spelling of the rewarded one, which is why the unknown unit
// "x" does no harm. Only an unrecognised format such as "Native" falls back to comparing the unit
// id with the configured ones. If neither matches, the impression is logged as unknown and sends
// no attribution event.
TEST(SdkAds, ImpressionsAreTypedByFormatThenByUnit) {
    struct Row {
        const char* format;
        const char* unit;
        std::optional<std::string> token;  // the attribution event sent, if any
    };
    std::vector<Row> rows = {
        {"Fullscreen", "x", "inter-token"},         {"Rewarded video", "x", "rewarded-token"},
        {"Rewarded Video", "x", "rewarded-token"},  {"Banner", "x", "banner-token"},
        {"Native", "banner-1", "banner-token"},     {"Native", "inter-1", "inter-token"},
        {"Native", "rewarded-1", "rewarded-token"}, {"Native", "other", std::nullopt}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.format) + " " + row.unit);
        AdsWorld sdk({{"AttributionInterstitialImpressionEvent", "inter-token"},
                      {"AttributionRewardedImpressionEvent", "rewarded-token"},
                      {"AttributionBannerImpressionEvent", "banner-token"}});
        sdk.InitAds();
        sdk.mediation->ImpressionTracked.Raise(
            row.unit, Platform::ScriptedMediationSdk::Impression(row.format, "NetA", std::nullopt, 0.0125));
        ASSERT_EQ(sdk.attribution->adRevenue.size(), 1u);
        // The revenue text goes to the attribution SDK whatever the type turns out to be, so this
        // holds for the unknown row too.
        EXPECT_EQ(sdk.attribution->adRevenue[0].second, "{\"impression\":1}");
        if (!row.token) {
            EXPECT_TRUE(sdk.attribution->events.empty());
            EXPECT_EQ(sdk.Types().back(), "unknown_impression");
            EXPECT_TRUE(sdk.world.Log().Contains("Unknown impression: {\"impression\":1}"));
            continue;
        }
        ASSERT_EQ(sdk.attribution->events.size(), 1u);
        const auto& event = sdk.attribution->events[0];
        EXPECT_EQ(event.token, *row.token);
        // The impression was made without a placement, and the parameter carries the text "NULL"
        // in its place, so the list has the same three keys either way.
        EXPECT_EQ(event.callbackParameters,
                  (std::vector<std::pair<std::string, std::string>>{
                      {"network", "NetA"}, {"placement_id", "NULL"}, {"version", "3.0.6"}}));
        EXPECT_EQ(event.revenue, 0.0125);
        EXPECT_EQ(event.currency, "USD");
        auto types = sdk.Types();
        std::string impression = *row.token == "inter-token"      ? "interstitial_impression"
                                 : *row.token == "rewarded-token" ? "rewarded_impression"
                                                                  : "banner_impression";
        // The analytics side gets exactly one typed event for each impression, beside the
        // attribution event above.
        EXPECT_EQ(std::count(types.begin(), types.end(), impression), 1) << testing::PrintToString(types);
    }
    // Without the JSON text nothing is tracked; without a token the analytics impression is skipped too.
    AdsWorld sdk;
    // This world has no event tokens in its settings, so a typed impression sends its revenue text
    // and nothing else.
    sdk.InitAds();
    sdk.mediation->ImpressionTracked.Raise(
        "inter-1", Platform::ScriptedMediationSdk::Impression("Fullscreen", "NetA", "p", 0.5));
    auto types = sdk.Types();
    EXPECT_EQ(std::count(types.begin(), types.end(), "interstitial_impression"), 0);
    EXPECT_TRUE(sdk.attribution->events.empty());
    ASSERT_EQ(sdk.attribution->adRevenue.size(), 1u);
    // Clearing the list makes the check below speak for the second impression alone.
    sdk.attribution->adRevenue.clear();
    sdk.mediation->ImpressionTracked.Raise(
        "inter-1", Platform::ScriptedMediationSdk::Impression("Fullscreen", {}, {}, {}, ""));
    EXPECT_TRUE(sdk.attribution->adRevenue.empty());
    EXPECT_TRUE(sdk.world.Log().Contains("Impression JSON Representation is null or empty!"));
}

// The height is a base in density units, times dpi / 160, plus the inset in pixels. The base is 54
// on phones, 32 where the screen is at most 400 units high, and 60 on tablets. At 480 dpi the
// scale is 3: 2340 px are 780 units, giving 54 * 3 = 162, while 1200 px are exactly 400 units,
// giving 32 * 3 = 96. An inset of 66 turns 162 into 228.
TEST(SdkAds, TheBannerBackdropsHeight) {
    struct Row {
        float dpi, screenHeight;
        bool tablet;
        float inset, height;
    };
    for (Row row : {Row{160, 800, false, 0, 54}, Row{160, 400, false, 0, 32}, Row{160, 399, false, 0, 32},
                    Row{480, 2340, false, 0, 162}, Row{480, 1200, false, 0, 96}, Row{320, 2560, true, 0, 120},
                    Row{480, 2340, false, 66, 228}}) {
        SCOPED_TRACE(testing::Message()
                     << row.dpi << " " << row.screenHeight << " " << row.tablet << " " << row.inset);
        EXPECT_FLOAT_EQ(
            UI::BannerBackground::CalculateHeight(row.dpi, row.screenHeight, row.tablet, row.inset),
            row.height);
    }

    // The backdrop itself: hidden until a banner loads, sized from the screen, kept for height 0.
    AdsWorld sdk;
    sdk.device->screenDpi = 480;
    Engine::Screen::SetResolution(1080, 2340);
    // The safe area starts 66 px above the bottom edge, and that is the inset: 54 * 3 + 66 = 228,
    // as in the last row above.
    Engine::Screen::SetSafeArea(Engine::Rect(0, 66, 1080, 2200));
    sdk.mediation->banner.answer = Answer::Load;
    sdk.InitAds();
    sdk.world.RunFrame();
    auto* backdrop = UI::BannerBackground::Current();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_FALSE(backdrop->GetGameObject()->ActiveSelf());
    // The height is worked out from the screen, so it can be read while the backdrop is still
    // hidden.
    EXPECT_FLOAT_EQ(backdrop->GetBannerHeight(), 228);
    // A reported height of 0 still activates the backdrop but skips the sizing, so it keeps the
    // zero size it was made with.
    sdk.mediation->bannerHeight = 0;
    sdk.Ads().ShowBanner(nullptr);
    EXPECT_TRUE(backdrop->GetGameObject()->ActiveSelf());
    EXPECT_EQ(backdrop->Rect()->SizeDelta(), Engine::Vector2(0, 0)) << "height 0 leaves the size";
    sdk.Ads().HideBanner();
    EXPECT_FALSE(backdrop->GetGameObject()->ActiveSelf());
    sdk.mediation->bannerHeight = 150;
    sdk.Ads().ShowBanner(nullptr);
    // The reported 150 only triggers the sizing; the height set is the calculated 228.
    EXPECT_EQ(backdrop->Rect()->SizeDelta(), Engine::Vector2(0, 228));
    // The vertical position is half the height, 228 / 2 = 114, so both values have to change
    // together.
    EXPECT_EQ(backdrop->Rect()->AnchoredPosition(), Engine::Vector2(0, 114));
}
