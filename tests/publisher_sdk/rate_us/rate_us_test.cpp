// The SDK's rate-us prompt: the rule, the two kinds of prompt, what a shown prompt stores and sends,
// the panel's timelines, and the prompt in place of an interstitial.
#include <gtest/gtest.h>

#include "engine/core/format.h"
#include "engine/runtime/time.h"
#include "engine/scene/resources.h"
#include "publisher_sdk/ads/ads_world.h"
#include "publisher_sdk/core/auto_initialize.h"
#include "publisher_sdk/core/qez.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/platform/store_review.h"
#include "publisher_sdk/rate_us/qez_review.h"

using namespace Qez;
using Platform::ReviewErrorCode;

namespace {

// An ads world with the rate-us objects in the scene and a scripted store review. The script and
// its errors have to be installed before the templates are instantiated, because the first frames
// already request the review info.
struct RateUsWorld : SdkTest::AdsWorld {
    explicit RateUsWorld(std::vector<ReviewErrorCode> requestErrors = {})
        : AdsWorld(nlohmann::json{{"DisableAutoInit", true}, {"LogLevel", 3}}) {
        review = std::make_shared<Platform::ScriptedStoreReview>();
        review->requestErrors.assign(requestErrors.begin(), requestErrors.end());
        Platform::StoreReview::SetInstance(review);
        Components::AutoInitialize::RegisterTemplates();
        Engine::Resources::Instantiate(Components::AutoInitialize::kQezTemplate);
        Engine::Resources::Instantiate(Components::AutoInitialize::kRateUsTemplate);
        world.RunFrames(2);  // the review pre-fetch
    }
    // A level or session of -1 switches that condition off. Type 0 opens the SDK's own panel, and
    // type 1 launches the store's review prompt.
    void Values(int level, int session, int type) {
        remote->SetDefaults({{"rate_us_show_level", std::int64_t{level}},
                             {"rate_us_show_session", std::int64_t{session}},
                             {"rate_us_type", std::int64_t{type}}});
    }
    Core::QezReview& Review() { return *Core::QezReview::Current(); }
    UI::RateUS::RateUsPanelMiddle& Panel() { return *Review().RateUsPanel; }
    std::size_t CountOf(const std::string& type) const {
        auto types = Types();
        return std::count(types.begin(), types.end(), type);
    }
    bool Stored() { return Internal::Storage::PrefsStorage::Instance().HasKey("Qez.RateUsShown"); }

    std::shared_ptr<Platform::ScriptedStoreReview> review;
};

// Reads x only, which is enough to tell a hidden element at 0 from a shown one at 1.
float ScaleOf(Engine::Component* c) {
    return c->GetTransform()->LocalScale().x;
}

}  // namespace

// The level condition needs PlayCount to equal the configured level, so level 3 is due at 3 but no
// longer at 4. The session condition needs the configured session and exactly one completed level
// in it. With both set nothing is due, even though PlayCount 3, session 2 and a first win would
// meet each of them alone. An earlier prompt rules out any other.
TEST(SdkRateUs, TheRuleShowsThePromptOnceAtTheLevelOrTheSessionsFirstWin) {
    struct Row {
        const char* name;
        int level, session;
        int playCount, amountSession, completedInSession;
        bool shownBefore;
        bool due;
    };
    std::vector<Row> rows = {
        {"level 3 at 2", 3, -1, 2, 1, 1, false, false},
        {"level 3 at 3", 3, -1, 3, 1, 1, false, true},
        {"level 3 at 4", 3, -1, 4, 1, 1, false, false},
        {"level 3 at 3, shown before", 3, -1, 3, 1, 1, true, false},
        {"session 2, first win", -1, 2, 9, 2, 1, false, true},
        {"session 2, second win", -1, 2, 9, 2, 2, false, false},
        {"session 1, first win", -1, 2, 9, 1, 1, false, false},
        {"both set", 3, 2, 3, 2, 1, false, false},
        {"defaults", -1, -1, 0, 1, 1, false, false},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        RateUsWorld sdk;
        sdk.Values(row.level, row.session, 1);
        if (row.shownBefore) Internal::Storage::PrefsStorage::Instance().SetInt("Qez.RateUsShown", 1);
        auto& facade = sdk.Facade();
        facade.UserData->PlayCount = row.playCount;
        facade.UserData->AmountSession = row.amountSession;
        facade.SessionCompletedLevelCount = row.completedInSession;
        EXPECT_EQ(sdk.Review().ShouldShowThisLevel(), row.due);
        // The line is expected in each row, so it is logged for a prompt that is not due as well.
        EXPECT_TRUE(sdk.world.Log().Contains(Engine::Format(
            "Trying to show RateUS: ShowedBefore: {0} ShowType: 1 ShowLevel: {1} ShowSession: {2} PlayCount: {3} "
            "CurrentSession: {4}",
            row.shownBefore ? "True" : "False", row.level, row.session, row.playCount, row.amountSession)));
    }
}

// Both types must leave the same traces: one impression with the configured values, the stored
// flag and the level, taken from PlayCount. Once the flag is set, the rule refuses the same level.
TEST(SdkRateUs, EachTypeOfPromptSendsOneImpressionAndStoresTheFlag) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        RateUsWorld sdk;
        sdk.Values(3, -1, type);
        sdk.Facade().UserData->PlayCount = 3;
        sdk.Review().Show();
        sdk.world.RunFrames(3);
        EXPECT_EQ(sdk.Panel().IsOpen(), type == 0);
        EXPECT_EQ(sdk.review->launches, type == 1 ? 1 : 0);
        EXPECT_EQ(sdk.CountOf("rate_us_impression"), 1u);
        // A copy of the list, so both iterators of the search belong to the same container.
        auto impressions = sdk.sent->events;
        auto it = std::find_if(impressions.begin(), impressions.end(),
                               [](auto& e) { return e->EventType() == "rate_us_impression"; });
        EXPECT_EQ(SdkTest::DataOf((*it)->EventData),
                  (SdkTest::Pairs{{"config_show_level", "3"}, {"config_show_session", "-1"},
                                  {"config_show_type", std::to_string(type)}}));
        EXPECT_TRUE(sdk.Stored());
        EXPECT_EQ(sdk.Review().LastShowedLevel(), 3);
        EXPECT_FALSE(sdk.Review().ShouldShowThisLevel());
    }
}

// The scripted error is used up by the request made in the constructor's frames, which leaves no
// review info. Show then stops before it stores the flag, so the prompt stays due and can be tried
// again.
TEST(SdkRateUs, WithoutReviewInfoTheStorePromptStoresAndSendsNothing) {
    RateUsWorld sdk({ReviewErrorCode::StoreUnavailable});
    ASSERT_FALSE(Core::Qez::Current()->HasReviewInfo());
    sdk.Values(3, -1, 1);
    sdk.Facade().UserData->PlayCount = 3;
    sdk.Review().Show();
    sdk.world.RunFrames(3);
    EXPECT_TRUE(sdk.world.Log().Contains("StartReview - No Review Info"));
    EXPECT_EQ(sdk.review->launches, 0);
    EXPECT_EQ(sdk.CountOf("rate_us_impression"), 0u);
    EXPECT_FALSE(sdk.Stored());
    EXPECT_TRUE(sdk.Review().ShouldShowThisLevel());
}

// Opening fades and scales the elements in from zero. The Yes timeline then hides the buttons,
// fades the review text in, moves it back into place, waits, closes the panel and launches the
// store prompt.
TEST(SdkRateUs, ThePanelOpensFromNothingAndItsYesTimelineRunsOnGameAndRealTime) {
    RateUsWorld sdk;
    sdk.Values(3, -1, 0);
    sdk.remote->SetDefaults({{"rate_us_show_level", std::int64_t{3}},
                             {"rate_us_show_session", std::int64_t{-1}},
                             {"rate_us_type", std::int64_t{0}},
                             {"rate_us_title_text", std::string("Enjoying it?")}});
    auto& panel = sdk.Panel();
    bool opened = false;
    panel.Open([&] { opened = true; });
    EXPECT_EQ(panel.TitleText()->Text(), "Enjoying it?");
    // No text is configured for this one, so the built-in default appears.
    EXPECT_EQ(panel.ReviewText()->Text(), "Please rate us");
    EXPECT_EQ(ScaleOf(panel.YesButton()), 0.0f);
    EXPECT_EQ(panel.Background()->GetColor().a, 0.0f);
    // The background reaches its alpha of 0.4 by 0.2 s, while the callback waits for the whole
    // opening and comes by 0.45 s.
    sdk.world.RunSeconds(0.2);
    EXPECT_NEAR(panel.Background()->GetColor().a, 0.4f, 1e-4);
    EXPECT_FALSE(opened);
    sdk.world.RunSeconds(0.25);
    EXPECT_TRUE(opened);
    EXPECT_EQ(ScaleOf(panel.TitleText()), 1.0f);
    EXPECT_EQ(ScaleOf(panel.NoButton()), 1.0f);
    EXPECT_EQ(ScaleOf(panel.ReviewText()), 0.0f);

    auto* reviewRect = panel.ReviewText()->GetGameObject()->GetComponent<Engine::RectTransform>();
    Engine::Vector2 start = reviewRect->AnchoredPosition();
    // At half speed game time and real time drift apart, which shows which clock each step
    // follows.
    Engine::Time::SetTimeScale(0.5f);
    sdk.Review().OnYesButtonClicked();
    EXPECT_EQ(sdk.CountOf("rate_us_choice"), 1u);
    // The text is put 100 units lower at once, and the later move brings it back to `start`.
    EXPECT_NEAR(reviewRect->AnchoredPosition().y, start.y - 100, 1e-3);
    auto run = [&](double unscaled) {
        // Adding 0.5 rounds to the nearest number of frames, so a quotient slightly below a whole
        // number loses none: 0.3 / 0.05 gives 6 frames.
        for (int i = 0; i < static_cast<int>(unscaled / 0.05 + 0.5); ++i) sdk.world.RunFrame(0.05, 0.05);
    };
    run(0.3);  // 0.15 s of game time: the buttons are gone
    EXPECT_EQ(ScaleOf(panel.YesButton()), 0.0f);
    EXPECT_EQ(ScaleOf(panel.ReviewText()), 1.0f);
    run(0.4);  // the review text has faded in
    EXPECT_NEAR(panel.ReviewText()->GetColor().a, 1.0f, 1e-4);
    run(0.6);  // and moved back
    EXPECT_NEAR(reviewRect->AnchoredPosition().y, start.y, 1e-3);
    run(0.55);  // 0.625 s of real time after the move
    EXPECT_TRUE(panel.IsOpen());
    EXPECT_EQ(sdk.review->launches, 0);
    // Three more frames bring the real time since the move to about 0.775 s. Game time is then
    // only half of that, so the closing wait can't be running on it.
    run(0.15);
    EXPECT_FALSE(panel.IsOpen());
    sdk.world.RunFrames(2);
    EXPECT_EQ(sdk.review->launches, 1);
    // The time scale is global and would slow down the tests that follow.
    Engine::Time::SetTimeScale(1);
}

// The No button reports choice "0" with the level at which the prompt was shown. The event is read
// as the last one sent, so nothing may be sent between the click and the check.
TEST(SdkRateUs, NoClosesThePanelAndReportsTheChoice) {
    RateUsWorld sdk;
    sdk.Values(3, -1, 0);
    sdk.Facade().UserData->PlayCount = 3;
    sdk.Review().Show();
    ASSERT_TRUE(sdk.Panel().IsOpen());
    sdk.Review().OnNoButtonClicked();
    EXPECT_FALSE(sdk.Panel().IsOpen());
    auto& choice = *sdk.sent->events.back();
    EXPECT_EQ(choice.EventType(), "rate_us_choice");
    EXPECT_EQ(choice.EventData.Find("choice")->value(), "0");
    EXPECT_EQ(choice.EventData.Find("showed_level")->value(), "3");
}

TEST(SdkRateUs, ADuePromptTakesTheInterstitialsPlace) {
    RateUsWorld sdk;
    sdk.Values(3, -1, 0);
    // An ad is ready to show, so the missing ShowInterstitial call below is due to the prompt and
    // not to a lack of ads.
    sdk.mediation->interstitial.answer = Platform::ScriptedMediationSdk::Answer::Load;
    double unscaled = 100;
    sdk.Ads().SetClocks([&] { return unscaled; }, [] { return std::int64_t{1'700'000'000'000}; });
    sdk.InitAds();
    sdk.Facade().UserData->PlayCount = 3;
    int completions = 0;
    sdk.Ads().ShowInterstitial([&] { ++completions; }, false);
    // The caller's completion runs while the panel is still open, so the game doesn't wait for the
    // player's choice.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(sdk.Panel().IsOpen());
    EXPECT_EQ(sdk.mediation->CallCount("ShowInterstitial inter-1"), 0);
    // Level 4 is not due, so the interstitial is shown as usual.
    sdk.Facade().UserData->PlayCount = 4;
    sdk.Ads().ShowInterstitial([&] { ++completions; }, false);
    EXPECT_EQ(sdk.mediation->CallCount("ShowInterstitial inter-1"), 1);
}
