// The start-up chain from the engine's hook to the ads, its manual start, the waterfall choice, the
// connectivity poll, VIP users, the review flow and the native side's messages.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/player_prefs.h"
#include "engine/runtime/time.h"
#include "publisher_sdk/ads/banner_background.h"
#include "publisher_sdk/consent/gdpr.h"
#include "publisher_sdk/consent/gdpr_ui.h"
#include "publisher_sdk/core/chain_world.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/platform/native_bridge.h"

using namespace Qez;
using Platform::ScriptedAdvertisingId;
using SdkTest::ChainWorld;
using TestSupport::EncryptedReply;

namespace {

// Finds the first hit that starts with the prefix, or -1 if there is none. The result is signed so
// that a missing hit compares below any real position.
std::ptrdiff_t IndexOf(const std::vector<std::string>& hits, const std::string& prefix) {
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (hits[i].rfind(prefix, 0) == 0) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

Internal::Storage::PrefsStorage& Storage() {
    return Internal::Storage::PrefsStorage::Instance();
}

}  // namespace

TEST(SdkChain, RunsFromTheStartupHookThroughEveryServiceToTheMediationInit) {
    ChainWorld sdk(nlohmann::json{{"AttributionAppToken", "token-1"}});
    sdk.device->deviceUniqueId = "dev-9";
    sdk.Boot();
    ASSERT_NE(Core::Qez::Current(), nullptr);
    EXPECT_EQ(sdk.Orchestrator().GetGameObject()->Name(), "Qez");
    // The mediation init is the last step the test waits for, so the requests whose order is
    // checked below have been made by then.
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.MediationInitialised(); }));

    auto hits = sdk.Hits();
    auto config = IndexOf(hits, "/ab/v1"), report = IndexOf(hits, "/report/v1"),
         firstOpen = IndexOf(hits, "/analytics/v3 first_open"), session = IndexOf(hits, "/analytics/v3 session_start"),
         consent = IndexOf(hits, "/consent/c"), waterfall = IndexOf(hits, "/ab/s/v3");
    SCOPED_TRACE(testing::PrintToString(hits));
    // Only the first hit needs a check for presence. Each later one must lie above a hit already
    // shown to exist, so a missing one, at -1, fails its own comparison. The two analytics events
    // and the consent request are ordered against the report but not against each other.
    ASSERT_GE(config, 0);
    EXPECT_GT(report, config);
    EXPECT_GT(firstOpen, report);
    EXPECT_GT(session, report);
    EXPECT_GT(consent, report);
    EXPECT_GT(waterfall, consent);
    EXPECT_EQ(sdk.Count("/ab/v1"), 1u);
    EXPECT_EQ(sdk.Count("/report/v1"), 1u);

    auto ga = sdk.Text("/report/v1");
    ASSERT_TRUE(ga);
    // The raw text is compared, so the order of the fields and the number sent as a string count
    // too. The fot value is kChainStart, because the test clock stands still unless a test moves
    // it.
    EXPECT_EQ(*ga, R"({"idfv":"dev-9","bundle_id":"com.example.kitchen","fot":"1772366400000",)"
                          R"("a":"38400000-8cf0-11bd-b23e-10b96e40000d","os":"android"})");
    // The configuration gives this id as the string "7"; the waterfall request must carry it as a
    // number.
    EXPECT_EQ((*sdk.Body("/ab/s/v3"))["config_id"], 7);
    ASSERT_EQ(sdk.waterfall->inits.size(), 1u);
    // The waterfall library is handed the service's answer as JSON text; 12 is the ad_timeout in
    // ChainWorld's default stepback answer.
    EXPECT_EQ(nlohmann::json::parse(sdk.waterfall->inits[0].first)["ad_timeout"], 12);
    EXPECT_FALSE(sdk.waterfall->inits[0].second);
    EXPECT_EQ(sdk.mediation->initOptions->initializationAdUnitId, "banner-1");
    ASSERT_EQ(sdk.attribution->starts.size(), 1u);
    EXPECT_EQ(sdk.attribution->starts[0].appToken, "token-1");
    EXPECT_EQ(sdk.attribution->starts[0].logLevel, Platform::AttributionConfig::LogLevel::Debug);
    EXPECT_EQ(sdk.social->inits, 1);
    EXPECT_EQ(sdk.social->activations, 1);
    EXPECT_FALSE(sdk.social->limitEventUsage);
    EXPECT_TRUE(Core::QezAnalytics::Instance()->DidInit());
    EXPECT_TRUE(sdk.world.Log().Contains("[INFO]Qez/InitInternal: Initializing Qez SDK v3.0.6"));
    EXPECT_TRUE(sdk.world.Log().Contains("GDPR Completed. Needs Consent: False Ads Consent: True"));
    EXPECT_TRUE(sdk.world.Log().Contains("Advertising ID Callback 38400000-8cf0-11bd-b23e-10b96e40000d LAT: False"));
    // The templates the hook instantiates.
    EXPECT_NE(UI::GDPR::GDPRUI::Current(), nullptr);
    EXPECT_NE(UI::BannerBackground::Current(), nullptr);
    EXPECT_NE(Engine::FindObject("AttributionSdk"), nullptr);
}

TEST(SdkChain, InitIsRefusedWithAutoInitAndAcceptedOnceWithout) {
    {
        // Each world has its own scope because it installs its scripted services as shared
        // instances; the first must be gone before the second sets its own.
        ChainWorld sdk;
        sdk.Boot();
        // The refused call must not disturb the automatic start: the chain still completes, with
        // one advertising id request and one configuration request.
        sdk.Orchestrator().Init();
        EXPECT_TRUE(sdk.world.Log().Contains("[ERROR]Qez/Init: Qez.Init cant be called if DisableAutoInit is false."));
        ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.MediationInitialised(); }));
        EXPECT_EQ(sdk.adId->requests, 1);
        EXPECT_EQ(sdk.Count("/ab/v1"), 1u);
    }
    {
        ChainWorld sdk(nlohmann::json{{"DisableAutoInit", true}});
        sdk.Boot();
        // With auto init off, booting alone must ask neither for the advertising id nor any
        // service, however many of these frames pass.
        sdk.world.RunFrames(5);
        EXPECT_EQ(sdk.adId->requests, 0);
        EXPECT_EQ(sdk.server.RequestCount(), 0u);
        sdk.Orchestrator().Init();
        // The second call only logs a warning. The counts below show that it did not start a
        // second chain, even after five more frames.
        sdk.Orchestrator().Init();
        EXPECT_TRUE(sdk.world.Log().Contains("[WARN]Qez/Init: Qez.Init was already called; this call is ignored."));
        ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.MediationInitialised(); }));
        sdk.world.RunFrames(5);
        EXPECT_EQ(sdk.adId->requests, 1);
        EXPECT_EQ(sdk.Count("/ab/v1"), 1u);
        EXPECT_EQ(sdk.Count("/report/v1"), 1u);
        EXPECT_EQ(sdk.Count("/consent/c"), 1u);
        EXPECT_EQ(sdk.Count("/ab/s/v3"), 1u);
        EXPECT_FALSE(sdk.world.Log().Contains("cant be called"));
    }
}

TEST(SdkChain, OfflineItPollsOnceASecondOfRealTimeAndThenGoesOn) {
    ChainWorld sdk;
    sdk.device->reachability = Engine::NetworkReachability::NotReachable;
    Engine::Time::SetTimeScale(0);  // the poll waits on unscaled time
    sdk.Boot();
    // 29 frames of 0.1 s make 2.9 s, which covers the checks at about 0, 1 and 2 s and stops short
    // of the one at 3 s. That gives three warnings, while the opening log line appears once.
    for (int i = 0; i < 29; ++i) sdk.world.RunFrame(0.1, 0.1);
    EXPECT_EQ(sdk.world.Log().Count("[WARN]Qez/CheckInternetConnection: Not connected..."), 3u);
    EXPECT_EQ(sdk.world.Log().Count("Checking internet connection..."), 1u);
    EXPECT_EQ(sdk.adId->requests, 0);
    sdk.device->reachability = Engine::NetworkReachability::ViaCarrierDataNetwork;
    // Two more frames reach 3.1 s and so pass the check due at 3 s. It finds the carrier network,
    // logs no fourth warning and lets the chain ask for the advertising id.
    for (int i = 0; i < 2; ++i) sdk.world.RunFrame(0.1, 0.1);
    EXPECT_EQ(sdk.world.Log().Count("Not connected..."), 3u);
    EXPECT_TRUE(sdk.world.Log().Contains("Connected to the internet!"));
    EXPECT_EQ(sdk.adId->requests, 1);
    Engine::Time::SetTimeScale(1);
    EXPECT_TRUE(sdk.PumpUntil([&] { return sdk.MediationInitialised(); }));
}

// The rows fix the order of choice: a usable override comes first, then the sampling id 33 for a
// sampled user, then the plain configuration id 7. In the rows, -1 and text that is not a number
// do not count as overrides.
TEST(SdkChain, TheWaterfallIdComesFromTheOverrideTheSamplingOrTheConfig) {
    struct Row {
        const char* name;
        std::string sb;             // the platform's "sb"
        std::string configId;       // "stepback_config_id"
        std::string percentage;     // "stepback_sampling_percentage"
        // The user is sampled when the roll is below the percentage. At 40 percent a roll of 39 is
        // in and 40 is out; at 100 even 99 is in, and at 0 not even 0 is.
        int roll;
        bool storedSampling;        // "Qez.StepbackSamplingUser" from an earlier session
        // The roll is made in the first session only. A false here seeds stored user data with
        // three sessions, so even 100 percent with a roll of 0 leaves the user unsampled.
        bool firstSession;
        std::optional<int> request;  // the waterfall request's config id; none: no request
        // Whether the stored flag exists once the chain is done. An override decides the request
        // but leaves a flag from an earlier session in place.
        bool sampledAfter;
    };
    std::vector<Row> rows = {
        {"config id", "", "7", "0", 50, false, true, 7, false},
        {"override wins", "12", "7", "100", 0, true, true, 12, true},
        {"override -1 is none", "-1", "7", "0", 50, false, true, 7, false},
        {"override text is none", "abc", "7", "0", 50, false, true, 7, false},
        {"sampled at 100", "", "7", "100", 99, false, true, 33, true},
        {"not sampled at 0", "", "7", "0", 0, false, true, 7, false},
        {"roll below percentage", "", "7", "40", 39, false, true, 33, true},
        {"roll at percentage", "", "7", "40", 40, false, true, 7, false},
        {"sampled before", "", "7", "0", 99, true, false, 33, true},
        {"later session never rolls", "", "7", "100", 0, false, false, 7, false},
        {"negative id skips", "", "-1", "0", 50, false, true, std::nullopt, false},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        ChainWorld sdk;
        sdk.roll = row.roll;
        if (!row.sb.empty()) sdk.remote->SetDefaults({{"sb", row.sb}});
        // The stored state has to be in place before Boot, since the chain makes its choice from
        // it. In the row "sampled before" the flag alone gives 33, against a percentage of 0 and a
        // roll of 99.
        if (row.storedSampling) Storage().SetInt("Qez.StepbackSamplingUser", 1);
        if (!row.firstSession) Storage().SetString("Qez.AnalyticsUserData", R"({"user_id":"u-1","amount_session":3})");
        // The assignment replaces the whole default map, and it must come before Boot, which turns
        // the map into the scripted answer.
        sdk.config = {{"stepback_config_id", row.configId},
                      {"stepback_sampling_percentage", row.percentage},
                      {"stepback_sampling_config_id", "33"},
                      {"stepback_sampling_reset_in_sessions", "10"}};
        sdk.Boot();
        ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.MediationInitialised(); }));
        auto body = sdk.Body("/ab/s/v3");
        // Comparing presence on both sides catches a missing request as well as an unwanted one.
        // The mediation is already initialised here, so the waterfall step is over.
        EXPECT_EQ(body.has_value(), row.request.has_value());
        if (body && row.request) {
            EXPECT_EQ((*body)["config_id"], *row.request);
        }
        // Unsampled users must have no key at all; a stored 0 would fail this check.
        EXPECT_EQ(Storage().HasKey("Qez.StepbackSamplingUser"), row.sampledAfter);
        if (!row.request) {
            EXPECT_TRUE(sdk.world.Log().Contains("Skipping stepback path"));
        }
    }
}

TEST(SdkChain, AWaterfallErrorCodeOrFailureStillStartsTheAdsWithoutTheWaterfallInit) {
    // One answer arrives intact but reports error code 3, the other is an HTTP 500. Both must let
    // the ads start, and neither may reach the waterfall library.
    for (auto answer : {EncryptedReply(R"({"error_code":3})"), TestSupport::Reply(500, "down")}) {
        ChainWorld sdk;
        sdk.stepback = answer;
        sdk.Boot();
        ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.MediationInitialised(); }));
        EXPECT_TRUE(sdk.waterfall->inits.empty());
        // Both answers share this loop body, so either log line will do: the first belongs to the
        // error code, the second to the failed request.
        EXPECT_TRUE(sdk.world.Log().Contains("SS Error Code: 3") || sdk.world.Log().Contains("Error fetching stepback"));
    }
}

// The replacement has to happen before the id is handed out, because each service sends it under
// its own field: advertising_id, a or idfa. The analytics user data and the orchestrator must hold
// the same value.
TEST(SdkChain, AnEmptyAdvertisingIdIsTheZeroIdEverywhere) {
    ChainWorld sdk;
    sdk.adId->id = "";
    sdk.Boot();
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.MediationInitialised(); }));
    const std::string zero = "00000000-0000-0000-0000-000000000000";
    EXPECT_EQ((*sdk.Body("/ab/v1"))["advertising_id"], zero);
    EXPECT_EQ((*sdk.Body("/report/v1"))["a"], zero);
    EXPECT_EQ((*sdk.Body("/ab/s/v3"))["idfa"], zero);
    auto consent = sdk.server.Requests();
    auto it = std::find_if(consent.begin(), consent.end(), [](auto& r) { return r.path == "/consent/c"; });
    ASSERT_NE(it, consent.end());
    EXPECT_EQ(nlohmann::json::parse(*it->plaintext)["idfa"], zero);
    EXPECT_EQ(Core::QezAnalytics::Instance()->UserData->AdvertisingIdentifier, zero);
    EXPECT_EQ(sdk.Orchestrator().AdvertisingIdentifier(), zero);
}

TEST(SdkChain, AnUnsupportedAdvertisingIdIsANewGuidAndNoAnswerStopsTheChain) {
    {
        ChainWorld sdk;
        sdk.adId->mode = ScriptedAdvertisingId::Mode::Unsupported;
        sdk.Boot();
        ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.MediationInitialised(); }));
        std::string id = sdk.Orchestrator().AdvertisingIdentifier();
        // A GUID in text form has 32 hex digits and 4 hyphens, hence 36. The configuration request
        // must carry the very id the orchestrator reports, not a second new one.
        EXPECT_EQ(id.size(), 36u);
        EXPECT_NE(id, "00000000-0000-0000-0000-000000000000");
        EXPECT_EQ((*sdk.Body("/ab/v1"))["advertising_id"], id);
    }
    {
        ChainWorld sdk;
        sdk.adId->mode = ScriptedAdvertisingId::Mode::Never;
        sdk.Boot();
        // There is no end state to pump for, so the test lets two seconds pass and then checks
        // that the chain still waits at its single id request, with no service contacted and
        // analytics not initialised.
        sdk.world.RunSeconds(2);
        EXPECT_EQ(sdk.adId->requests, 1);
        EXPECT_EQ(sdk.server.RequestCount(), 0u);
        EXPECT_FALSE(Core::QezAnalytics::Instance()->DidInit());
        EXPECT_FALSE(sdk.MediationInitialised());
    }
}

TEST(SdkChain, AVipUserRunsTheChainButNeverInitialisesAds) {
    ChainWorld sdk;
    Storage().SetInt("Zov.VIPUser", 1);
    sdk.Boot();
    // MediationInitialised never turns true for this user, so the warning marks the end of the
    // chain. The five frames after it give a wrongly started init time to show.
    ASSERT_TRUE(sdk.PumpUntil(
        [&] { return sdk.world.Log().Contains("[WARN]Qez/InitAds: Not initializing Ads because user is set VIP"); }));
    sdk.world.RunFrames(5);
    EXPECT_EQ(sdk.Count("/ab/s/v3"), 1u);
    EXPECT_FALSE(sdk.MediationInitialised());
    EXPECT_TRUE(sdk.Orchestrator().IsVIPUser());
}

// Only the interstitial and the banner go away; the rewarded ad has to survive, since VIP users
// keep it.
TEST(SdkChain, SetVipUserIsSavedAtOnceAndDropsTheInterstitialAndBanner) {
    ChainWorld sdk;
    sdk.Boot();
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.MediationInitialised(); }));
    // The initialized event is raised by hand, and the ad objects are checked only after it.
    // Without the two assertions that follow, the null checks after SetVIPUser could pass with
    // nothing ever created.
    sdk.mediation->Initialized.Raise();
    auto& ads = Core::QezAds::Instance();
    ASSERT_NE(ads.Interstitial(), nullptr);
    ASSERT_NE(ads.Banner(), nullptr);
    sdk.Orchestrator().SetVIPUser();
    EXPECT_EQ(ads.Interstitial(), nullptr);
    EXPECT_EQ(ads.Banner(), nullptr);
    EXPECT_NE(ads.RewardedAd, nullptr);
    // What is on disk, not what waits for the end of the frame.
    Engine::PlayerPrefs::Reload();
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Zov.VIPUser", 0), 1);
    sdk.Orchestrator().SetVIPUser();
    EXPECT_TRUE(sdk.world.Log().Contains("[WARN]Qez/SetVIPUser: User is already VIP!"));
}

// The lookups are static and read the settings the world installs, so no Boot is needed. The mode
// picks the set of ids: the AdMob banner comes from this test's setting, the mediation one from
// WithUnits.
TEST(SdkChain, AdUnitIdsByModeAndUnit) {
    ChainWorld sdk(nlohmann::json{{"AndroidAdMobBannerAdUnitId", "am-banner"}});
    using Mode = Core::Qez::MediationMode;
    EXPECT_EQ(Core::Qez::GetAdUnitId(Mode::MediationSdk, Ads::AdUnitType::Rewarded), "rewarded-1");
    EXPECT_EQ(Core::Qez::GetAdUnitId(Mode::Admob, Ads::AdUnitType::Banner), "am-banner");
    EXPECT_EQ(Core::Qez::GetMediationMode(), Mode::MediationSdk);
    try {
        // 3 is cast to a unit type the lookup does not accept. The try block is there to compare
        // the exact message, which a bare check for a throw would not do.
        Core::Qez::GetAdUnitId(Mode::MediationSdk, static_cast<Ads::AdUnitType>(3));
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Invalid Ad Unit");
    }
}

// Review info is good for one launch. After a successful launch a new one is fetched, after a
// failed launch none is, and without info a start only logs a warning.
TEST(SdkChain, TheReviewFlowIsPrefetchedLaunchedOnceAndPrefetchedAgainOnSuccess) {
    using Platform::ReviewErrorCode;
    // Auto init is off, yet the info is there two frames after Boot: the prefetch does not wait
    // for the chain.
    ChainWorld sdk(nlohmann::json{{"DisableAutoInit", true}});
    sdk.review->requestErrors = {ReviewErrorCode::NoError};
    // The first launch succeeds and the second fails, so the request count goes from 1 to 2 after
    // the first and must stay at 2 after the second.
    sdk.review->launchErrors = {ReviewErrorCode::NoError, ReviewErrorCode::OperationFailed};
    sdk.Boot();
    sdk.world.RunFrames(2);
    auto& qez = sdk.Orchestrator();
    ASSERT_TRUE(qez.HasReviewInfo());
    // StartReview is a routine, so it needs the frames that follow to run to its end.
    qez.StartRoutine(qez.StartReview());
    sdk.world.RunFrames(3);
    EXPECT_EQ(sdk.review->launches, 1);
    EXPECT_EQ(sdk.review->requests, 2);
    ASSERT_TRUE(qez.HasReviewInfo());
    qez.StartRoutine(qez.StartReview());
    sdk.world.RunFrames(3);
    EXPECT_EQ(sdk.review->launches, 2);
    EXPECT_TRUE(sdk.world.Log().Contains("[INFO]Qez/StartReview: StartReview - OperationFailed"));
    EXPECT_EQ(sdk.review->requests, 2);
    EXPECT_FALSE(qez.HasReviewInfo());
    qez.StartRoutine(qez.StartReview());
    sdk.world.RunFrames(2);
    EXPECT_TRUE(sdk.world.Log().Contains("[WARN]Qez/StartReview: StartReview - No Review Info"));
    EXPECT_EQ(sdk.review->launches, 2);
}

TEST(SdkChain, NativeMessagesReachOnlyTheirHandlersAndBadJsonIsDropped) {
    ChainWorld sdk;
    // A percentage of 100 puts this user, whose roll is 50, in the line item sample, which the
    // assertion on SamplingUser confirms before any message is sent.
    sdk.config["line_item_sampling_percentage"] = "100";
    sdk.Boot();
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.MediationInitialised(); }));
    auto* analytics = Core::QezAnalytics::Instance();
    ASSERT_TRUE(analytics->SamplingUser);
    auto before = sdk.server.RequestCount();
    auto& log = sdk.world.Log();

    struct Row {
        const char* method;
        const char* argument;
        // True means that a handler exists for the method, not that its argument was usable.
        // Broken JSON, or a fill_index of the wrong type, is still handled but sends no event.
        bool handled;
        const char* event;  // the analytics event it sends; none for a dropped message
    };
    std::vector<Row> rows = {
        {"OnAdLoad", "{not json", true, nullptr},
        {"OnAdLoad", R"({"ad_type":"BANNER","stepback":1,"total_duration":5})", true, "ad_load"},
        {"OnLineItemFilled", R"({"ad_type":"INTERSTITIAL","fill_index":"wrong type"})", true, nullptr},
        {"OnLineItemFailed", R"({"ad_type":"INTERSTITIAL","fill_index":2})", true, "line_item_request"},
        {"OnLineItemExpired", "[1,2", true, nullptr},
        {"OnLineItemExpired", R"({"line":"l","network":"n","stepback":0,"is_lat":false,"ad_type":"BANNER"})", true,
         "ad_expired"},
        {"OnDestroy", "", false, nullptr},
        {"SetVIPUser", "", false, nullptr},
    };
    // Running total of requests the server should have seen; it grows by one for each row that
    // names an event.
    std::size_t expected = before;
    for (auto& row : rows) {
        SCOPED_TRACE(std::string(row.method) + " " + row.argument);
        bool handled = false;
        EXPECT_NO_THROW(handled = Platform::NativeBridge::Send("Qez", row.method, row.argument));
        EXPECT_EQ(handled, row.handled);
        if (row.event) ++expected;
        // For a dropped message this condition already holds, so the three frames after it are
        // what gives an unwanted request the chance to appear. The exact count is then checked for
        // both kinds of row.
        sdk.PumpUntil([&] { return sdk.server.RequestCount() >= expected; }, std::chrono::milliseconds(3000));
        sdk.world.RunFrames(3);
        EXPECT_EQ(sdk.server.RequestCount(), expected);
        if (row.event) {
            EXPECT_EQ(sdk.Hits().back(), std::string("/analytics/v3 ") + row.event);
        }
    }
    // SetVIPUser and OnDestroy exist as names but must not be callable from the native side. They
    // account for the two "No handler" lines counted next.
    EXPECT_FALSE(sdk.Orchestrator().IsVIPUser());
    EXPECT_EQ(log.Count("No handler for native message Qez."), 2u);
    EXPECT_FALSE(Platform::NativeBridge::Send("Other", "TriggerOnPause", ""));
}

TEST(SdkChain, PauseAndForegroundMessagesReachAnalyticsOnceItRuns) {
    ChainWorld sdk;
    sdk.Boot();
    // Sent right after Boot, before the chain has run; the message must already be accepted and
    // logged.
    Platform::NativeBridge::Send("Qez", "TriggerOnPause", "");
    EXPECT_TRUE(sdk.world.Log().Contains("--> applicationWillResignActive"));
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.MediationInitialised(); }));
    auto before = sdk.Count("/analytics/v3");
    sdk.now += 1000;
    Platform::NativeBridge::Send("Qez", "TriggerOnPause", "");
    // The clock counts milliseconds. The pause is stamped at +1000 and the return at +5000, so the
    // background time is 4 seconds, without the second that passed before the pause.
    sdk.now += 4000;
    Platform::NativeBridge::Send("Qez", "ApplicationWillEnterForeground", "");
    Platform::NativeBridge::Send("Qez", "ApplicationWillTerminate", "");
    EXPECT_TRUE(sdk.world.Log().Contains("Time spent in background: 4 seconds"));
    EXPECT_TRUE(sdk.world.Log().Contains("--> applicationWillTerminate"));
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.Count("/analytics/v3") > before; }));
    EXPECT_EQ(sdk.Hits().back(), "/analytics/v3 engagement");
}

TEST(SdkChain, TheDesktopStandInsAnswerAsADesktopCan) {
    // The plain SDK world is enough, because the desktop classes are created here directly and not
    // through the shared instances ChainWorld scripts.
    SdkTest::SdkWorld sdk;
    std::vector<std::string> ids;
    // Each round makes a new object, so the second can return the same id only by reading what the
    // first stored in the data path.
    for (int i = 0; i < 2; ++i) {
        Platform::DesktopAdvertisingId desktop;
        ASSERT_TRUE(desktop.Request([&](const std::string& id, bool tracking, const std::string&) {
            EXPECT_TRUE(tracking);
            ids.push_back(id);
        }));
        EXPECT_EQ(ids.size(), static_cast<std::size_t>(i));  // answered in a later frame
        sdk.world.RunFrames(2);
    }
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0].size(), 36u);
    EXPECT_EQ(ids[0], ids[1]);
    std::ifstream stored(sdk.world.DataPath() + "/advertising_id");
    std::string line;
    std::getline(stored, line);
    EXPECT_EQ(line, ids[0]);

    Platform::DesktopStoreReview review;
    auto flow = review.RequestReviewFlow();
    // The flow is complete as soon as it is returned, with an error and no info, so a caller has
    // no frame to wait for.
    EXPECT_TRUE(flow->isDone);
    EXPECT_EQ(flow->error, Platform::ReviewErrorCode::StoreUnavailable);
    EXPECT_EQ(flow->info, nullptr);

    auto social = std::make_shared<Platform::DesktopSocialSdk>();
    int inits = 0;
    social->Init([&] { ++inits; });
    // Init must not finish inside the call: the SDK reports itself initialised, and runs the
    // callback once, only after frames have passed.
    EXPECT_FALSE(social->IsInitialized());
    sdk.world.RunFrames(2);
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(social->IsInitialized());
}
