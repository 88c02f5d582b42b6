// The chain in a build without publisher services (the desktop program's settings): every step whose
// service has no address is skipped with one info line, the ads still start, analytics park their
// events as while offline, and nothing is logged as an error.
#include <gtest/gtest.h>

#include "publisher_sdk/analytics/analytics_server_http.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/core/chain_world.h"

using SdkTest::ChainWorld;

TEST(SdkChainWithoutServices, SkipsEachStepWithOneInfoLineAndStartsTheAdsWithoutAnError) {
    ChainWorld sdk(nlohmann::json{{"Services", nlohmann::json::object()}});
    sdk.review->requestErrors.push_back(Qez::Platform::ReviewErrorCode::StoreUnavailable);
    // A waterfall id from the platform, so the waterfall step would ask its service.
    sdk.remote->SetDefaults({{"sb", "7"}});
    sdk.Boot();
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.MediationInitialised(); }));
    sdk.world.RunFrames(30);

    EXPECT_TRUE(sdk.Hits().empty()) << testing::PrintToString(sdk.Hits());
    for (const char* line : {"[INFO]Qez/Fetch: Remote configuration: no service address is set; skipped.",
                             "[INFO]Qez/OnGameConfigFetched: Start-up report: no service address is set; skipped.",
                             "[INFO]Qez/Start: Consent: no service address is set; skipped.",
                             "[INFO]Qez/OnGDPRFlowComplete: Waterfall configuration: no service address is set; "
                             "skipped.",
                             "[INFO]Qez/Send: Analytics: no service address is set; skipped.",
                             "[INFO]Qez/GetReviewInfoAndroid: No store review on this platform; nothing to "
                             "pre-fetch."})
        EXPECT_EQ(sdk.world.Log().Count(line), 1u) << line;
    EXPECT_TRUE(sdk.world.Log().Contains("GDPR Completed. Needs Consent: False Ads Consent: True"));

    auto* analytics = Qez::Core::QezAnalytics::Instance();
    ASSERT_TRUE(analytics->DidInit());
    auto* http = dynamic_cast<Qez::Analytics::AnalyticsServerHttpImpl*>(analytics->AnalyticsServer.get());
    ASSERT_NE(http, nullptr);
    EXPECT_FALSE(http->FailedEvents().empty()) << "the start's events wait in the offline buffer";
    EXPECT_EQ(sdk.world.Log().CountAtLeast(Engine::LogLevel::Error), 0u)
        << testing::PrintToString(sdk.world.Log().Messages(Engine::LogLevel::Error));
}
