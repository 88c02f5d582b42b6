// The level-event front: nothing before Init, then the SDK's level event with the status's number.
#include <gtest/gtest.h>

#include "publisher_sdk/analytics_world.h"
#include "shell/services/analytics.h"

using Tablewise::Analytics;

// Drives the level-event front against a fake SDK world and uses its list of sent events as the
// measure: a call before Init must leave the count as it was, and each later call must add to it
// and carry the level and the status as text.
TEST(AnalyticsFrontTest, ForwardsLevelEventsToTheSdkOnlyOnceInitialised) {
    SdkTest::AnalyticsWorld sdk;
    sdk.Started();
    std::size_t before = sdk.sent->events.size();
    Analytics::LogLevelEvent(100, 7, Vorlane::LevelStatus::Success, 12.5);
    EXPECT_EQ(sdk.sent->events.size(), before) << "no provider before Init";
    EXPECT_EQ(Analytics::Provider(), nullptr);

    Analytics::Init();
    struct Row {
        Vorlane::LevelStatus status;
        const char* number;
    };
    for (Row row : {Row{Vorlane::LevelStatus::Start, "2"}, Row{Vorlane::LevelStatus::Success, "1"},
                    Row{Vorlane::LevelStatus::Fail, "0"}}) {
        SCOPED_TRACE(row.number);
        Analytics::LogLevelEvent(100, 7, row.status, 12.5);
        // Growth is asserted before Last() is read, so a row cannot pass on the event left by the
        // row before it.
        ASSERT_GT(sdk.sent->events.size(), before);
        EXPECT_EQ(*sdk.Last().EventData.Find("level"), "7");
        EXPECT_EQ(*sdk.Last().EventData.Find("status"), row.number);
        before = sdk.sent->events.size();
    }
}
