// Lifetime-value prediction: the windows, the requests and their answers, the consumption of the
// highest conversion value, the stored state and the events it reports.
#include <gtest/gtest.h>

#include "publisher_sdk/analytics_world.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/ltv/ltv_prediction.h"

using namespace Qez;
using LTV = Scripts::Internal::LTVPrediction::LTVPrediction;
using TestSupport::EncryptedReply;
using TestSupport::Reply;

namespace {

// The test clock `now` counts milliseconds, so these constants are added to it directly.
constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::int64_t kHour = 60 * kMinute;

// Builds the plain text of a prediction or range answer. The amounts follow from `value`, so one
// number identifies an answer: value 5 gives ltv_range 50, ltv_prediction 7.5 and conversion_value
// 5. Both timestamps carry the same text, and model_version is null, which the consumption event
// later reports as empty text.
std::string Prediction(int value, const std::string& timestamp, int error = 0) {
    return nlohmann::json{{"ltv_range", value * 10},
                          {"ltv_prediction", value * 1.5},
                          {"model", "m1"},
                          {"model_version", nullptr},
                          {"prediction_timestamp", timestamp},
                          {"error_code", error},
                          {"conversion_value", value},
                          {"conversion_type", 1},
                          {"processed_timestamp", timestamp},
                          {"user_id", "u"}}
        .dump();
}

// A started SDK whose game config holds `values`. The order in the constructor matters: the config
// is fetched first, then the stored text is put in the prefs, and Init runs last, so it finds both
// in place. Without `stored` nothing is written to the key, which lets a test check that it stays
// absent.
struct LtvWorld : SdkTest::AnalyticsWorld {
    explicit LtvWorld(nlohmann::json values, std::optional<std::string> stored = std::nullopt) {
        values.update(nlohmann::json{{"server_implementation_protocol", "0"}});
        server.Script("ab/v1", EncryptedReply(nlohmann::json{{"data", values}}.dump()));
        auto& config = Internal::GameConfig::QezGameConfig::Instance();
        bool fetched = false;
        // Subscribed before Fetch so that the signal can't be missed. The handler refers to the
        // local `fetched`, so it has to be unsubscribed before the constructor returns.
        auto token = config.GameConfigFetched.Subscribe([&] { fetched = true; });
        config.Fetch("ad-1");
        PumpUntil([&] { return fetched; });
        config.GameConfigFetched.Unsubscribe(token);
        // Drops the config request, so the counts in the tests start at zero and front() is the
        // first prediction request.
        server.ClearRequests();
        if (stored) Internal::Storage::PrefsStorage::Instance().SetString("Qez.ConversionValueData", *stored);
        Started();
        LTV::Instance().Init();
    }
    LTV& Ltv() { return LTV::Instance(); }
    // Compares the whole path, so requests to /predict/v1/p and /predict/v1/d are counted apart.
    std::size_t Hits(const std::string& path) const {
        auto requests = server.Requests();
        return std::count_if(requests.begin(), requests.end(), [&](auto& r) { return r.path == path; });
    }
    // The pointers are borrowed from the events held by `sent` and must not be used after those
    // events are gone. The result is empty while there is no `sent`.
    std::vector<const Analytics::EventBase*> Of(const std::string& type) const {
        std::vector<const Analytics::EventBase*> out;
        if (sent)
            for (auto& e : sent->events)
                if (e->EventType() == type) out.push_back(e.get());
        return out;
    }
    // Waits until `count` requests reached the path and their answers were handled.
    void AwaitHits(const std::string& path, std::size_t count) {
        // The count is of all requests since the constructor, so a test waiting for its second
        // request passes 2. On a timeout the assertion ends this helper only, and the calling test
        // goes on.
        ASSERT_TRUE(PumpUntil([&] { return Hits(path) >= count; }));
        world.RunFrames(3);
        // The condition is never true, so this pumps for the full 100 ms. A request is counted
        // when it reaches the server, which is before its answer has been handled.
        PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    std::string Param(const Analytics::EventBase* e, const std::string& key) const {
        auto* v = e->EventData.Find(key);
        return v && *v ? **v : "<none>";
    }
};

// Config values are texts, even the numeric ones. The delay of "2" is in seconds: the level test
// sees no request after 1.9 s and one after 2.1 s.
const nlohmann::json kEnabled = {{"enable_ltv_prediction", "1"},
                                 {"ltv_conversion_type", "1"},
                                 {"ltv_trigger", "0"},
                                 {"ltv_trigger_delay", "2"}};

}  // namespace

// Only the exact text "1" enables the feature; "true" and a "1" with a leading space count as off.
// Each entry point is called once, and none may send a request, report an event or create the
// stored key.
TEST(SdkLtv, DisabledItSendsNothingAndStoresNothing) {
    for (auto text : {"0", "true", " 1"}) {
        SCOPED_TRACE(text);
        nlohmann::json values = kEnabled;
        values["enable_ltv_prediction"] = text;
        LtvWorld sdk(values);
        sdk.server.Script("predict", EncryptedReply(Prediction(5, "100")));
        EXPECT_FALSE(sdk.Ltv().Enabled());
        sdk.Facade().LogLevelEvent(1, Analytics::Events::LevelStatus::Success);
        sdk.Ltv().OnImpression(2.5);
        sdk.Ltv().TriggerConversion();
        sdk.Ltv().TriggerOnPause();
        sdk.Ltv().UpdateConversionValue();
        // Longer than the trigger delay of 2 s, so a request that was only postponed would show up
        // here.
        sdk.world.RunSeconds(3);
        EXPECT_EQ(sdk.server.RequestCount(), 0u);
        EXPECT_TRUE(sdk.Of("prediction_event").empty());
        EXPECT_TRUE(sdk.Of("conversion_value_event").empty());
        EXPECT_FALSE(Internal::Storage::PrefsStorage::Instance().HasKey("Qez.ConversionValueData"));
    }
}

TEST(SdkLtv, APredictionAfterALevelIsConsumedOnPauseAndALowerOneIsNot) {
    LtvWorld sdk(kEnabled);
    sdk.server.Script("predict/v1/p", EncryptedReply(Prediction(5, "1000")));
    // Ten minutes after the start is still inside the first hour, where conversion type "1" asks
    // for a prediction.
    sdk.now += 10 * kMinute;
    sdk.Facade().LogLevelEvent(1, Analytics::Events::LevelStatus::Success);
    sdk.world.RunSeconds(1.9);
    EXPECT_EQ(sdk.Hits("/predict/v1/p"), 0u);
    sdk.world.RunSeconds(0.2);
    sdk.AwaitHits("/predict/v1/p", 1);
    auto request = sdk.server.Requests().front();
    // Compared as raw text, so the order of the keys and the spacing are checked too. The
    // configured conversion type "1" goes out as 0.
    EXPECT_EQ(*request.plaintext, R"({"user_id":")" + sdk.Facade().UserData->UserId +
                                      R"(","bundle_id":"com.example.kitchen","conversion_type":0})");
    ASSERT_EQ(sdk.Of("prediction_event").size(), 1u);
    EXPECT_EQ(sdk.Param(sdk.Of("prediction_event")[0], "conversion_value"), "5");
    EXPECT_EQ(sdk.Ltv().Data()->Predictions.size(), 1u);
    EXPECT_TRUE(sdk.Of("conversion_value_event").empty());

    // Moves the clock between the answer and the pause, so that consume_timestamp can only match
    // if it is taken at consumption.
    sdk.now += kMinute;
    sdk.Ltv().TriggerOnPause();
    auto consumed = sdk.Of("conversion_value_event");
    ASSERT_EQ(consumed.size(), 1u);
    EXPECT_EQ(sdk.Param(consumed[0], "consume_result"), "1");
    EXPECT_EQ(sdk.Param(consumed[0], "consume_timestamp"), std::to_string(sdk.now));
    // Nothing was consumed before, so the three previous values are reported as -1. From the
    // second consumption on they come from LatestConsumedConversionValue.
    EXPECT_EQ(sdk.Param(consumed[0], "previous_ltv_range"), "-1");
    EXPECT_EQ(sdk.Param(consumed[0], "previous_ltv_prediction"), "-1");
    EXPECT_EQ(sdk.Param(consumed[0], "previous_conversion_value"), "-1");
    EXPECT_EQ(sdk.Param(consumed[0], "model_version"), "");
    EXPECT_EQ(sdk.Ltv().Data()->LatestConsumedConversionValue->ConversionValue, 5);
    EXPECT_TRUE(sdk.Ltv().Data()->Predictions.empty());
    auto stored = nlohmann::json::parse(Internal::Storage::PrefsStorage::Instance().GetString("Qez.ConversionValueData"));
    EXPECT_EQ(stored["LatestConsumedConversionValue"]["conversion_value"], 5);
    EXPECT_EQ(stored["UsedPredictionInFirstHour"], true);

    // The second answer is newer, 2000 against 1000, but its value 3 is below the consumed 5. It
    // is still reported, with result "0" and timestamp "0", and the 5 stays the latest consumed
    // value.
    sdk.server.Script("predict/v1/p", EncryptedReply(Prediction(3, "2000")));
    sdk.Ltv().TriggerConversion();
    sdk.AwaitHits("/predict/v1/p", 2);
    sdk.Ltv().TriggerOnPause();
    consumed = sdk.Of("conversion_value_event");
    ASSERT_EQ(consumed.size(), 2u);
    EXPECT_EQ(sdk.Param(consumed[1], "consume_result"), "0");
    EXPECT_EQ(sdk.Param(consumed[1], "consume_timestamp"), "0");
    EXPECT_EQ(sdk.Param(consumed[1], "conversion_value"), "3");
    EXPECT_EQ(sdk.Param(consumed[1], "previous_conversion_value"), "5");
    EXPECT_EQ(sdk.Ltv().Data()->LatestConsumedConversionValue->ConversionValue, 5);
}

// Both kinds of failure take the same way: a warning is logged, no prediction event is sent, and a
// request for the first-day range follows without another trigger. An answer counts as failed by
// its error code even when its HTTP request succeeded.
TEST(SdkLtv, AnErrorAnswerOrAFailedRequestFallsBackToTheFirstDayRange) {
    struct Row {
        const char* name;
        TestSupport::ScriptedAnswer answer;
        const char* logged;
    };
    std::vector<Row> rows = {
        {"error code 2", EncryptedReply(Prediction(5, "1", 2)), "[WARN]Qez/OnLtvRangeError: Received error: PredictionError"},
        {"HTTP 500", Reply(500, "down"), "[WARN]Qez/OnLtvRangeError: Received error: HttpError"},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        LtvWorld sdk(kEnabled);
        sdk.server.Script("predict/v1/p", row.answer);
        sdk.server.Script("predict/v1/d", EncryptedReply(Prediction(4, "50")));
        // Recorded before the trigger because the range request carries the revenue summed so far,
        // checked below as revenue_sum 0.25.
        sdk.Ltv().OnImpression(0.25);
        sdk.Ltv().TriggerConversion();
        sdk.AwaitHits("/predict/v1/d", 1);
        EXPECT_TRUE(sdk.world.Log().Contains(row.logged));
        EXPECT_TRUE(sdk.Of("prediction_event").empty());
        ASSERT_EQ(sdk.Of("d0_range_event").size(), 1u);
        // The failed prediction request comes first, so the range request is the last one.
        auto requests = sdk.server.Requests();
        EXPECT_EQ(nlohmann::json::parse(*requests.back().plaintext)["revenue_sum"], 0.25);
        // Nothing was consumed in the prediction window, so the range is.
        sdk.Ltv().UpdateConversionValue();
        auto consumed = sdk.Of("conversion_value_event");
        ASSERT_EQ(consumed.size(), 1u);
        EXPECT_EQ(sdk.Param(consumed[0], "conversion_value"), "4");
        EXPECT_EQ(sdk.Param(consumed[0], "consume_result"), "1");
    }
}

// A range answer with an error code is reported as d0_range_event but never enters D0Ranges, so
// there is nothing to consume. Unlike a failed prediction, it leads to no further request.
TEST(SdkLtv, ARangeAnswerWithAnErrorCodeIsNotConsumed) {
    LtvWorld sdk(nlohmann::json{{"enable_ltv_prediction", "1"}, {"ltv_conversion_type", "4"}, {"ltv_trigger", "2"}});
    sdk.server.Script("predict/v1/d", EncryptedReply(Prediction(9, "50", 1)));
    // Two hours is past the first hour but within the first day, so type "4" still asks for a
    // range. With trigger "2" the pause itself starts the request.
    sdk.now += 2 * kHour;
    sdk.Ltv().TriggerOnPause();
    sdk.AwaitHits("/predict/v1/d", 1);
    EXPECT_EQ(sdk.Of("d0_range_event").size(), 1u);
    EXPECT_TRUE(sdk.world.Log().Contains("D0 range answer with error code 1 is not used"));
    EXPECT_TRUE(sdk.Ltv().Data()->D0Ranges.empty());
    EXPECT_TRUE(sdk.Of("conversion_value_event").empty());
    EXPECT_FALSE(sdk.Ltv().Data()->LatestConsumedConversionValue.has_value());
}

// Two limits are checked on either side. A type "1" prediction goes out at 59 minutes and a type
// "2" one does not at 61, while ranges and revenue run to the end of the first day: 23 hours
// counts and 25 does not. Type "0" sends nothing, yet its revenue is still summed.
TEST(SdkLtv, WindowsDecideWhichRequestGoesAndWhenRevenueCounts) {
    struct Row {
        const char* name;
        const char* type;
        std::int64_t after;
        const char* path;  // none: no request
        bool revenueCounts;
    };
    std::vector<Row> rows = {
        {"prediction in the first hour", "1", 59 * kMinute, "/predict/v1/p", true},
        {"prediction after the first hour", "2", 61 * kMinute, nullptr, true},
        {"range in the first day", "4", 23 * kHour, "/predict/v1/d", true},
        {"range after the first day", "4", 25 * kHour, nullptr, false},
        {"prediction after the first day", "3", 25 * kHour, nullptr, false},
        {"type none", "0", kMinute, nullptr, true},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        LtvWorld sdk(nlohmann::json{{"enable_ltv_prediction", "1"}, {"ltv_conversion_type", row.type}});
        sdk.server.Script("predict", EncryptedReply(Prediction(1, "1")));
        sdk.now += row.after;
        sdk.Ltv().OnImpression(1.5);
        EXPECT_EQ(sdk.Ltv().Data()->RevenueSum, row.revenueCounts ? 1.5 : 0.0);
        sdk.Ltv().TriggerConversion();
        sdk.world.RunFrames(3);
        // Where a request is expected, the wait ends as soon as it arrives, with 5 s as the limit.
        // Where none is, the full 300 ms pass, to catch one that should not have been sent.
        sdk.PumpUntil([&] { return sdk.server.RequestCount() > 0; }, std::chrono::milliseconds(row.path ? 5000 : 300));
        auto requests = sdk.server.Requests();
        ASSERT_EQ(requests.size(), row.path ? 1u : 0u);
        if (row.path) {
            EXPECT_EQ(requests[0].path, row.path);
        }
    }
}

// Entries are ranked by timestamp, not by conversion value: in the second row 7 is the highest
// value, but its timestamp is the text "later", so the entry with value 2 at "150" wins. When no
// timestamp is a number, the first entry is taken, 6 and not 8. The same rule holds for
// predictions and ranges.
TEST(SdkLtv, TheLatestEntryWinsAndATimestampThatIsNotANumberRanksLowest) {
    // Takes the timestamp as JSON and not as a string, so that a row can also store null.
    auto entry = [](int value, nlohmann::json timestamp) {
        auto e = nlohmann::json::parse(Prediction(value, "0"));
        e["prediction_timestamp"] = timestamp;
        e["processed_timestamp"] = timestamp;
        return e;
    };
    struct Row {
        const char* name;
        nlohmann::json predictions;
        int consumed;
    };
    std::vector<Row> rows = {
        {"greatest number", {entry(1, "100"), entry(2, "300"), entry(3, "200")}, 2},
        {"text ranks lowest", {entry(7, "later"), entry(2, "150"), entry(3, "120")}, 2},
        {"null ranks lowest", {entry(7, nullptr), entry(4, "5")}, 4},
        {"only text: the first", {entry(6, "x"), entry(8, "y")}, 6},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* list : {"Predictions", "D0Ranges"}) {
            SCOPED_TRACE(list);
            // The other list stays empty, so the consumed value can only come from the list under
            // test.
            nlohmann::json stored = {{"Predictions", nlohmann::json::array()}, {"D0Ranges", nlohmann::json::array()}};
            stored[list] = row.predictions;
            LtvWorld sdk(nlohmann::json{{"enable_ltv_prediction", "1"}}, stored.dump());
            EXPECT_NO_THROW(sdk.Ltv().UpdateConversionValue());
            auto consumed = sdk.Of("conversion_value_event");
            ASSERT_EQ(consumed.size(), 1u);
            EXPECT_EQ(sdk.Param(consumed[0], "conversion_value"), std::to_string(row.consumed));
        }
    }
}

TEST(SdkLtv, StoredStateIsKeptAcrossRunsAndABadTextStartsEmpty) {
    {
        LtvWorld sdk(kEnabled);
        sdk.Ltv().OnImpression(0.5);
        sdk.Ltv().OnImpression(0.25);
        EXPECT_TRUE(sdk.world.Log().Contains("[DEBUG]Qez/OnImpression: Current Revenue Sum: 0.75"));
        // Init runs again after the restart, as at a real start, and has to find the sum 0.5 +
        // 0.25 in the prefs.
        sdk.Restart();
        LTV::Instance().Init();
        EXPECT_EQ(LTV::Instance().Data()->RevenueSum, 0.75);
    }
    {
        LtvWorld sdk(kEnabled, "{broken");
        EXPECT_EQ(sdk.Ltv().Data()->RevenueSum, 0.0);
        // Loading a text that can't be parsed leaves it in the prefs. It is replaced only when the
        // state next changes, here by the impression.
        EXPECT_EQ(Internal::Storage::PrefsStorage::Instance().GetString("Qez.ConversionValueData"), "{broken");
        sdk.Ltv().OnImpression(1);
        EXPECT_NE(Internal::Storage::PrefsStorage::Instance().GetString("Qez.ConversionValueData"), "{broken");
    }
}
