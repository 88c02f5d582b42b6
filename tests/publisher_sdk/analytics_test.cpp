/*
 * Checks that the analytics code turns game calls into correctly typed, ordered and counted
 * events. Most tests build an AnalyticsWorld, which supplies a hand-moved millisecond clock, a
 * device description, a scripted configuration server and a platform mirror. A call on the facade
 * updates its counters and user record, then the resulting event is read back from the world's
 * server log as ordered key and text pairs, or from the mirror as typed parameters. Device values,
 * stored preferences and the configuration fetch have to be in place before the facade is started,
 * because start-up reads them. Tests of restarts rely on preferences outliving the facade.
 */
#include <gtest/gtest.h>

#include "analytics_world.h"
#include "engine/platform/player_prefs.h"
#include "publisher_sdk/analytics/events.h"
#include "publisher_sdk/analytics/snowflake.h"
#include "publisher_sdk/components/number_text.h"

using namespace Qez;
using namespace Qez::Analytics::Events;
using Analytics::ExtraParams;
using Core::QezAnalytics;
using Engine::AnalyticsParameter;
using SdkTest::AnalyticsWorld;
using SdkTest::DataOf;
using SdkTest::Pairs;

// Floats are written with up to 7 significant digits and doubles with up to 15, trailing zeros
// dropped. Exponent form takes over once the whole part needs more digits than that, so 1234567
// stays plain as a float while 12345678 becomes 1.234568E+07. At the small end 0.0001 stays plain
// and 0.00001 becomes 1E-05. The exponent has a sign and at least two digits.
TEST(AnalyticsNumbers, GeneralFormatTable) {
    using Components::FormatGeneral;
    struct Row {
        double value;
        bool single;
        std::string text;
    };
    const Row rows[] = {
        {0.5, true, "0.5"},
        {12.5, true, "12.5"},
        {1.0 / 3.0, true, "0.3333333"},
        {1.0 / 3.0, false, "0.333333333333333"},
        {0.1f, true, "0.1"},  // the float nearest 0.1, to 7 digits
        {0.1f, false, "0.100000001490116"},
        {1234567, true, "1234567"},
        {12345678, true, "1.234568E+07"},
        {123456789012345.0, false, "123456789012345"},
        {1234567890123456.0, false, "1.23456789012346E+15"},
        {0.0001, false, "0.0001"},
        {0.000123, true, "0.000123"},
        {0.00001, false, "1E-05"},
        {-2.5e-7, true, "-2.5E-07"},
        {1e100, false, "1E+100"},
        {-0.0, false, "-0"},
        {0.0, true, "0"},
        {-1, false, "-1"},
        {1.7e9, true, "1.7E+09"},
        {std::numeric_limits<double>::quiet_NaN(), false, "NaN"},
        {std::numeric_limits<double>::infinity(), true, "Infinity"},
        {-std::numeric_limits<double>::infinity(), false, "-Infinity"},
    };
    for (const Row& row : rows) {
        // The cast selects the float overload, and with it the 7-digit limit. The same stored
        // value can therefore give two texts: 0.1f held in a double prints as 0.1 through the cast
        // and as 0.100000001490116 without it.
        std::string text =
            row.single ? FormatGeneral(static_cast<float>(row.value)) : FormatGeneral(row.value);
        EXPECT_EQ(text, row.text) << row.value << (row.single ? " as float" : " as double");
    }
    // 1 << 40 does not fit in 32 bits, so this value would come out wrong if the parameter were
    // narrowed to int on its way to text.
    EXPECT_EQ(Analytics::EventParameter("k", std::int64_t{1} << 40).Value, "1099511627776");
    EXPECT_EQ(Analytics::EventParameter("k", 3).Value, "3");
}

// An id holds the time from bit 22 upward, ten bits of generator number from bit 12, and a
// twelve-bit sequence at the bottom. Keeping the time on top makes later ids compare greater.
TEST(AnalyticsSnowflake, LayoutAndSequenceWithinOneMillisecond) {
    AnalyticsWorld sdk;
    auto& ids = Crypto::Snowflake::Instance();
    // The clock stands still between these two calls, so a and b share a millisecond and can
    // differ only in the sequence. The third id is taken one millisecond later.
    std::int64_t a = ids.Generate();
    std::int64_t b = ids.Generate();
    sdk.now += 1;
    std::int64_t c = ids.Generate();
    EXPECT_GT(a, 0) << "the sign bit is zero";
    // Shifting out the 22 low bits leaves the clock reading less a fixed offset, so a change to
    // that offset would shift newly made ids against those already sent.
    EXPECT_EQ(a >> 22, AnalyticsWorld::kStart - 1420070400000);
    EXPECT_EQ((a >> 12) & 1023, 0) << "generator number 0";
    EXPECT_EQ(a & 4095, 0);
    EXPECT_EQ(b, a + 1) << "next in the same millisecond";
    EXPECT_EQ(c >> 22, (a >> 22) + 1);
    EXPECT_EQ(c & 4095, 0) << "the sequence starts again in a new millisecond";
    // The clock now reads four milliseconds before the time used for a and b. An id built straight
    // from that reading would be smaller than c, so the generator has to keep its order without
    // trusting the clock.
    sdk.now -= 5;
    EXPECT_GT(ids.Generate(), c) << "a clock that steps back never repeats an id";
}

// Pins the whole serialized envelope as text, so key order, null for unset values and numbers sent
// as strings are part of the contract. A renamed or moved field fails here.
TEST(AnalyticsEnvelope, GoldenEnvelope) {
    AnalyticsWorld sdk;
    sdk.device->deviceModel = "Pixel Test";
    sdk.device->deviceUniqueId = "dev-1";
    sdk.device->localeCountry = "DE";
    sdk.device->systemLanguage = "German";
    sdk.device->engineVersion = "1.0";
    // Facade() yields a facade that has its user record but has not been through Init. That is
    // enough here, since the event is only constructed and serialized, not logged.
    auto& facade = sdk.Facade();
    facade.SetAdvertisingIdentifier("00000000-0000-0000-0000-000000000000");
    std::string userId = facade.UserData->UserId;

    GenericEvent event("golden");
    Json::Value json = Json::Value::parse(event.Serialize());
    // The length is checked before the next line overwrites the id. The event id and session id
    // differ from run to run, so they are replaced with fixed text; assigning to an existing key
    // leaves its position unchanged, which the text comparison depends on.
    ASSERT_EQ(json["event_id"].get<std::string>().size(), 36u);
    json["event_id"] = "ID";
    json["user_properties"]["session_id"] = "SID";
    // The user id is the one varying value spliced in rather than masked. Both timestamps are
    // equal because the user record and the event were created without the clock moving. The two
    // timestamps are bare numbers, while entries of user_properties are strings even when they
    // hold numbers.
    std::string expected =
        R"({"event_id":"ID","event_timestamp":1772366400000,"event_type":"golden","user_id":")" + userId +
        R"(","first_event_timestamp":1772366400000,)"
        R"("device":{"model":"Pixel Test","operating_system":"Android OS 13 / API-33",)"
        R"("operating_system_version":"Android API-33","language":"German","device_id":"dev-1","wifi_state":"1",)"
        R"("carrier":"unknown","locale":"DE","is_tablet":"0"},)"
        R"("location":{"continent":null,"country":null,"region":null,"city":null},)"
        R"("app_info":{"id":"com.example.kitchen","app_version":"2.4.1","engine_version":"1.0",)"
        R"("sdk_version":"3.0.6","game_id":"game-42"},"platform":"android",)"
        R"("attribution":{"ad_id":null,"network":null,"ad_group":null,"campaign":null,"creative":null,)"
        R"("click_label":null,"tracker_name":null,"tracker_token":null},"event_data":{},)"
        R"("user_properties":{"session_id":"SID","session_number":"1",)"
        R"("advertising_id":"00000000-0000-0000-0000-000000000000","is_lat":"1","timezone_offset":"3600",)"
        R"("free_diskspace":"-1","total_diskspace":"-1","push_notifications_status":"0",)"
        R"("ad_interval_config_id":"0"}})";
    EXPECT_EQ(json.dump(), expected);
    // The session id was masked in the text above, so its real value is compared with the facade's
    // here.
    EXPECT_EQ(*event.UserProperties.Find("session_id"), std::to_string(facade.GetSessionId()));

    // An event copies the facade's state when it is constructed. The identifier and attribution
    // set from here on show up in an event built afterwards, and attribution fields that were not
    // given stay unset.
    facade.SetAdvertisingIdentifier("a1b2c3d4-0000-0000-0000-000000000000");
    Data::Attribution::UserAttribution attribution;
    attribution.Network = "Organic";
    facade.UserAttribution = attribution;
    GenericEvent later("later");
    EXPECT_EQ(*later.UserProperties.Find("is_lat"), "0");
    EXPECT_EQ(later.Attribution.Network, "Organic");
    EXPECT_FALSE(later.Attribution.Campaign);
}

// An event can be built before any facade exists. Its user id is then unset, its first timestamp
// is 0 and its user properties are empty, so constructors must cope with having no facade to read.
TEST(AnalyticsEnvelope, WithoutAFacadeTheUserPartsStayUnset) {
    AnalyticsWorld sdk;
    GenericEvent event("early");
    EXPECT_FALSE(event.UserId);
    EXPECT_EQ(event.FirstEventTimestamp, 0);
    EXPECT_TRUE(event.UserProperties.Empty());
    // Two events with the same name still get different ids.
    EXPECT_NE(event.Id, GenericEvent("early").Id);
}

// Holds one or more rows for the event classes with their type name and exact data. Order matters
// in the comparison, so a new field has to be added to the row at the position where the class
// writes it.
TEST(AnalyticsCatalogue, EveryEventClassTypeAndOrderedData) {
    AnalyticsWorld sdk;
    auto& facade = sdk.Started();
    // The counters have five different values, so an event that reads the wrong one shows it. The
    // interstitial ad_load row, for instance, must report impression_count 2 and missed_count 1,
    // not the banner's 4 or the rewarded 3 and 5.
    facade.SessionBannerCount = 4;
    facade.SessionInterCount = 2;
    facade.SessionMissedInterCount = 1;
    facade.SessionRewardedCount = 3;
    facade.SessionMissedRewardedCount = 5;
    // This flag is what turns the sampled field of ad_load into 1; without it the field reads 0.
    facade.StepbackSamplingUser = true;

    StepbackAdLoad load;
    load.AdType = "INTERSTITIAL";
    load.Stepback = 2;
    load.FillIndex = 3;
    load.PreviousFillIndex = 1;
    load.IsLat = true;
    load.Network = "net";
    load.LineItemName = "li";
    load.CurrentFloor = "0.5";
    load.PreviousFloor = "0.2";
    load.Duration = 1500;
    StepbackFillEvent fill;
    fill.AdType = "REWARDED_VIDEO";
    fill.Network = "net";
    fill.LineItemName = "li";
    fill.Duration = 70;
    fill.FillIndex = 2;
    fill.PreviousFillIndex = 1;
    fill.CurrentFloor = "1";
    fill.PreviousFloor = "0";
    // The previous_* values and several texts are left at their defaults on purpose of coverage:
    // the expected row shows -1 for the previous range, prediction and conversion value, and empty
    // text for the unset strings.
    ConversionValueFields cv;
    cv.LtvRange = 3;
    cv.LtvPrediction = 0.25;
    cv.Model = "m";
    cv.ConversionValue = 12;
    cv.ConversionType = 1;
    cv.ProcessedTimestamp = "p";
    cv.Consumed = true;
    cv.ConsumeTimestamp = 99;
    cv.TriggerConfig = 1;
    cv.RangeFormat = "r";
    PredictionFields pf;
    pf.LtvRange = 2;
    pf.LtvPrediction = 1.5;
    pf.ModelVersion = "v";
    pf.ConversionValue = 7;
    pf.RangeFormat = "r";
    // Shared by the d0_range_event and prediction_event rows, which carry the same fields and
    // differ in type name alone. Fields not set on pf are still sent, as empty text or 0.
    const Pairs predictionData = {
        {"ltv_range", "2"},          {"ltv_prediction", "1.5"},   {"model", ""},
        {"model_version", "v"},      {"model_response_time", ""}, {"prediction_timestamp", ""},
        {"conversion_value", "7"},   {"conversion_type", "0"},    {"conversion_value_binary_format", ""},
        {"processed_timestamp", ""}, {"trigger_config", "0"},     {"range_format", "r"}};
    // Covers the int, float, string, 64-bit and bool forms of an extra. The bool is written as
    // True, unlike the built-in flags, which are written as 1 or 0. The quote, newline and
    // accented letter make the two serializers escape the same text.
    ExtraParams extras = {
        {"a", 3}, {"b", 0.5f}, {"c", std::string("say \"hi\"\n\u00e9")}, {"d", std::int64_t{9}}, {"e", true}};

    struct Row {
        std::shared_ptr<Analytics::EventBase> event;
        std::string type;
        Pairs data;
    };
    // Some rows cover edge cases. An ad unit type outside the known values gives an empty prefix,
    // hence _impression. An absent engagement time leaves its key out instead of sending 0. Level
    // events send the play count twice, as progress and as play_count, and put extras last.
    // REWARDED_VIDEO in the input is sent as rewarded. The rows are built after the counters above
    // are set, since ad_load reads them in its constructor.
    const std::vector<Row> rows = {
        {std::make_shared<AdExpiredEvent>(AdExpiredEvent::FromJson(
             R"({"line":"L","network":"N","stepback":4,"is_lat":true,"ad_type":"REWARDED_VIDEO"})")),
         "ad_expired",
         {{"type", "rewarded"},
          {"line_item_name", "L"},
          {"network", "N"},
          {"stepback", "4"},
          {"is_lat", "1"}}},
        {std::make_shared<AdLoadEvent>(AdUnitType::Interstitial, load),
         "ad_load",
         {{"type", "interstitial"},
          {"load_time", "1500"},
          {"stepback", "2"},
          {"previous_fill_index", "1"},
          {"fill_index", "3"},
          {"is_lat", "1"},
          {"network", "net"},
          {"line_item_name", "li"},
          {"current_floor", "0.5"},
          {"previous_floor", "0.2"},
          {"sampled", "1"},
          {"impression_count", "2"},
          {"missed_count", "1"}}},
        {std::make_shared<AdRequestEvent>(AdUnitType::Rewarded), "ad_request", {{"type", "rewarded"}}},
        {std::make_shared<AppUpdateEvent>("1.0", "1.1"), "app_update", {{"from", "1.0"}, {"to", "1.1"}}},
        {std::make_shared<ConversionValueConsumeEvent>(cv),
         "conversion_value_event",
         {{"ltv_range", "3"},
          {"ltv_prediction", "0.25"},
          {"previous_ltv_range", "-1"},
          {"previous_ltv_prediction", "-1"},
          {"model", "m"},
          {"model_version", ""},
          {"model_response_time", ""},
          {"prediction_timestamp", ""},
          {"conversion_value", "12"},
          {"previous_conversion_value", "-1"},
          {"conversion_type", "1"},
          {"conversion_value_binary_format", ""},
          {"prediction_type", "0"},
          {"processed_timestamp", "p"},
          {"consume_result", "1"},
          {"consume_timestamp", "99"},
          {"trigger_config", "1"},
          {"range_format", "r"}}},
        {std::make_shared<CrossPromoClickEvent>("g", "Game", "c"),
         "cross_promo_click",
         {{"game_id", "g"}, {"game_name", "Game"}, {"creative", "c"}}},
        {std::make_shared<CrossPromoImpressionEvent>("g", "Game", "c"),
         "cross_promo_impression",
         {{"game_id", "g"}, {"game_name", "Game"}, {"creative", "c"}}},
        {std::make_shared<D0RangeEvent>(pf), "d0_range_event", predictionData},
        {std::make_shared<FirstOpenEvent>(1234567890123),
         "first_open",
         {{"first_open_time", "1234567890123"}}},
        {std::make_shared<GDPRGaveConsentEvent>(1), "gdpr_gave_consent", {{"consent", "1"}}},
        {std::make_shared<GenericEvent>("custom_name"), "custom_name", {}},
        {std::make_shared<GenericEventWithParams>("with_params", extras),
         "with_params",
         {{"a", "3"}, {"b", "0.5"}, {"c", "say \"hi\"\n\u00e9"}, {"d", "9"}, {"e", "True"}}},
        {std::make_shared<ImpressionEvent>(AdUnitType::Banner, "net", "pl", 0.0125, 4200),
         "banner_impression",
         {{"network", "net"},
          {"placement_id", "pl"},
          {"revenue", "0.0125"},
          {"mediation_mode", "mediation"},
          {"engagement_time_msec", "4200"}}},
        {std::make_shared<ImpressionEvent>(AdUnitType::Interstitial, "", "", 1, std::nullopt),
         "interstitial_impression",
         {{"network", ""}, {"placement_id", ""}, {"revenue", "1"}, {"mediation_mode", "mediation"}}},
        {std::make_shared<ImpressionEvent>(static_cast<AdUnitType>(9), "n", "p", 2, std::nullopt),
         "_impression",
         {{"network", "n"}, {"placement_id", "p"}, {"revenue", "2"}, {"mediation_mode", "mediation"}}},
        {std::make_shared<InAppPurchaseEvent>("gems", "EUR", 4.99, true),
         "iap",
         {{"product", "gems"}, {"currency", "EUR"}, {"price", "4.99"}, {"valid", "1"}}},
        {std::make_shared<LevelEvent>(12, LevelStatus::Success, 30.25f, 7,
                                      ExtraParams{{"mode", std::string("Chef")}}),
         "level_event",
         {{"level", "12"},
          {"progress", "7"},
          {"duration", "30.25"},
          {"status", "1"},
          {"play_count", "7"},
          {"mode", "Chef"}}},
        {std::make_shared<LevelEvent>("boss", LevelStatus::Fail, 0.1f, 2, ExtraParams{}),
         "level_event",
         {{"level", "boss"}, {"progress", "2"}, {"duration", "0.1"}, {"status", "0"}, {"play_count", "2"}}},
        {std::make_shared<MarketEvent>("coins", 5, 1.5),
         "market_purchase",
         {{"type", "coins"}, {"id", "5"}, {"cost", "1.5"}}},
        {std::make_shared<MarketEvent>("coins", "sku", 2),
         "market_purchase",
         {{"type", "coins"}, {"id", "sku"}, {"cost", "2"}}},
        {std::make_shared<MissedOpportunityEvent>(AdUnitType::Interstitial),
         "missed_opportunity",
         {{"type", "interstitial"}}},
        {std::make_shared<PredictionEvent>(pf), "prediction_event", predictionData},
        {std::make_shared<RateUsChoiceEvent>(3, 10, false, 5, 2, 1),
         "rate_us_choice",
         {{"showed_session", "3"},
          {"showed_level", "10"},
          {"choice", "0"},
          {"config_show_level", "5"},
          {"config_show_session", "2"},
          {"config_show_type", "1"}}},
        {std::make_shared<RateUsImpressionEvent>(),
         "rate_us_impression",
         {{"config_show_level", "-1"}, {"config_show_session", "-1"}, {"config_show_type", "1"}}},
        {std::make_shared<SessionStartEvent>(std::int64_t{1} << 50, 4),
         "session_start",
         {{"session_id", "1125899906842624"}, {"session_number", "4"}}},
        {std::make_shared<StepbackFill>(fill, true),
         "line_item_request",
         {{"ad_type", "rewarded"},
          {"is_lat", "0"},
          {"network", "net"},
          {"line_item_name", "li"},
          {"duration", "70"},
          {"status", "1"},
          {"fill_index", "2"},
          {"previous_fill_index", "1"},
          {"current_floor", "1"},
          {"previous_floor", "0"}}},
        {std::make_shared<UserEngagement>(61000.0, "bg"),
         "engagement",
         {{"engagement_time_msec", "61000"}, {"origin", "bg"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(row.event->EventType(), row.type);
        EXPECT_EQ(DataOf(row.event->EventData), row.data);
        EXPECT_EQ(row.event->ToJson()["event_type"], row.type);
        // Serialize and ToJson are separate routes to the same output, so a field added to one
        // must be added to the other with the same order and escaping.
        EXPECT_EQ(row.event->Serialize(), row.event->ToJson().dump())
            << "the text writer and the document agree";
    }
}

TEST(AnalyticsCatalogue, AdLoadCarriesTheCachedWaterfallFieldsOfItsType) {
    AnalyticsWorld sdk;
    auto& facade = sdk.Started();
    facade.SessionBannerCount = 6;
    Data::Responses::Stepback::StepbackConfig config;
    config.BannerFirstSkip = "s";
    config.BannerFirstScanGeneral = "g";
    config.BannerFirstScanNetwork = "n";
    config.BannerStepbackAfterScan = 8;
    // The configuration must be cached before the event is built, because the constructor reads it
    // from this singleton. The load passed in carries none of these fields.
    Internal::GameConfig::QezGameConfig::Instance().CachedStepbackConfig = config;
    StepbackAdLoad load;
    AdLoadEvent event(AdUnitType::Banner, load);
    Pairs data = DataOf(event.EventData);
    // Takes the last six pairs; the fields before them are covered by the catalogue. The four
    // waterfall fields sit between sampled and impression_count, and a banner has no missed_count
    // after it.
    Pairs tail(data.end() - 6, data.end());
    EXPECT_EQ(tail, (Pairs{{"sampled", "0"},
                           {"first_skip", "s"},
                           {"first_scan_general", "g"},
                           {"first_scan_network", "n"},
                           {"stepback_after_scan", "8"},
                           {"impression_count", "6"}}));
}

// Two starts over the same stored preferences. The first creates the user and sends first_open;
// the second finds the old version stored, sends app_update instead, and counts session 2.
TEST(AnalyticsFacade, FirstRunThenASecondRunWithANewAppVersion) {
    AnalyticsWorld sdk;
    sdk.device->appVersion = "1.0";
    auto& first = sdk.Started();
    EXPECT_TRUE(first.IsFirstSession);
    EXPECT_EQ(first.UserData->AmountSession, 1);
    EXPECT_EQ(sdk.Types(), (std::vector<std::string>{"first_open", "session_start"}));
    EXPECT_EQ(DataOf(sdk.sent->events[0]->EventData), (Pairs{{"first_open_time", std::to_string(sdk.now)}}));
    EXPECT_EQ(DataOf(sdk.sent->events[1]->EventData),
              (Pairs{{"session_id", std::to_string(first.GetSessionId())}, {"session_number", "1"}}));
    EXPECT_EQ(Engine::PlayerPrefs::GetString("Qez.AppVersion"), "1.0");
    EXPECT_EQ(sdk.sent->inits, 1);
    // Copied out before the restart so that they can be compared with the second facade: the user
    // id must survive, the session id must not.
    std::string userId = first.UserData->UserId;
    std::int64_t firstSession = first.GetSessionId();
    EXPECT_TRUE(
        sdk.world.Log().Contains("[INFO]Qez/Init: Initializing Analytics. IsFirstSession: True Sessions: 1"));
    EXPECT_TRUE(sdk.world.Log().Contains("[INFO]Qez/Init: User ID: " + userId));

    // Restart begins a new run with a fresh event log but the stored preferences kept, which is
    // why Types() below lists just the second run's events. The clock then moves on by 86,400,000
    // ms, one day.
    sdk.Restart();
    sdk.now += 86400000;
    sdk.device->appVersion = "1.1";
    auto& second = sdk.Started();
    EXPECT_FALSE(second.IsFirstSession);
    EXPECT_EQ(second.UserData->UserId, userId);
    EXPECT_NE(second.GetSessionId(), firstSession);
    // The update is reported before the session starts, and the stored version is replaced with
    // 1.1, so another start on 1.1 would find no difference to report.
    EXPECT_EQ(sdk.Types(), (std::vector<std::string>{"app_update", "session_start"}));
    EXPECT_EQ(DataOf(sdk.sent->events[0]->EventData), (Pairs{{"from", "1.0"}, {"to", "1.1"}}));
    EXPECT_EQ(DataOf(sdk.sent->events[1]->EventData),
              (Pairs{{"session_id", std::to_string(second.GetSessionId())}, {"session_number", "2"}}));
    EXPECT_EQ(Engine::PlayerPrefs::GetString("Qez.AppVersion"), "1.1");
    EXPECT_EQ(*sdk.sent->events[1]->UserProperties.Find("session_number"), "2");

    // A repeated Init must not send a second session_start or count another session.
    second.Init();
    EXPECT_EQ(sdk.Types().size(), 2u) << "Init runs once";
}

// The server chooses the transport by text: 0 or no key selects HTTP, 1 selects gRPC, and other
// values such as 2 or abc select neither, so no event is sent to either log.
TEST(AnalyticsFacade, TransportChoiceTable) {
    struct Row {
        std::optional<std::string> protocol;  // none: the server does not send the key
        bool http;
    };
    const Row rows[] = {{"0", true}, {std::nullopt, true}, {"1", false}, {"2", false}, {"abc", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.protocol.value_or("absent"));
        AnalyticsWorld sdk;
        auto grpc = std::make_shared<SdkTest::RecordingServer::Log>();
        // The factory captures the shared log, so the log can still be read whatever happens to
        // the server object made from it.
        Analytics::AnalyticsServers::Register(Analytics::AnalyticsServerKind::Grpc, [grpc] {
            return std::make_unique<SdkTest::RecordingServer>(grpc);
        });
        nlohmann::json data = nlohmann::json::object();
        // The key is left out altogether for the absent case, which is a different input from an
        // empty value.
        if (row.protocol) data["server_implementation_protocol"] = *row.protocol;
        sdk.server.Script("ab/v1", TestSupport::EncryptedReply(nlohmann::json{{"data", data}}.dump()));
        auto& config = Internal::GameConfig::QezGameConfig::Instance();
        bool fetched = false;
        config.GameConfigFetched.Subscribe([&] { fetched = true; });
        config.Fetch("");
        // Fetch completes while the world is pumped, not inside the call. The facade is started
        // after this point because the transport is picked from the fetched configuration.
        ASSERT_TRUE(sdk.PumpUntil([&] { return fetched; }));
        auto& facade = sdk.Started();
        facade.LogGenericEvent("probe");
        bool grpcChosen = row.protocol == "1";
        // The world's log exists only once an HTTP server has been created, so a null pointer here
        // means HTTP was not chosen. The checks of Types() below are guarded for the same reason.
        EXPECT_EQ(sdk.sent != nullptr, row.http);
        EXPECT_EQ(grpc->inits, grpcChosen ? 1 : 0);
        if (row.http) {
            EXPECT_EQ(sdk.Types().back(), "probe");
        }
        if (grpcChosen) {
            EXPECT_EQ(grpc->Types().back(), "probe");
        }
        // The registry is shared between worlds, so the entry is overwritten with an empty
        // factory; otherwise this row's registration would carry over to later rows and tests.
        Analytics::AnalyticsServers::Register(Analytics::AnalyticsServerKind::Grpc, {});
    }
}

// A level's duration is the clock time since its start less the time in the background. The test
// also follows the play, success and session counters, which move at the end of a level and not at
// its start.
TEST(AnalyticsFacade, LevelDurationsWithBackgroundSpellsAndCounters) {
    AnalyticsWorld sdk;
    auto& facade = sdk.Started();
    auto duration = [&] { return *sdk.Last().EventData.Find("duration"); };

    facade.LogLevelEvent(1, LevelStatus::Start);
    EXPECT_EQ(duration(), "0");
    sdk.now += 10000;
    // Going to the background sends an engagement event for the foreground time so far: 10 s have
    // passed since the start of the session, hence 10000.
    facade.HandleApplicationOnBackground(true);
    EXPECT_EQ(sdk.Last().EventType(), "engagement");
    EXPECT_EQ(*sdk.Last().EventData.Find("engagement_time_msec"), "10000");
    sdk.now += 30000;
    facade.HandleApplicationOnBackground(false);
    EXPECT_TRUE(sdk.world.Log().Contains("Time spent in background: 30 seconds"));
    sdk.now += 20000;
    facade.LogLevelEvent(1, LevelStatus::Success);
    EXPECT_EQ(duration(), "30") << "60 s since the start less the 30 s in the background";
    EXPECT_EQ(facade.UserData->PlayCount, 1);
    EXPECT_EQ(facade.UserData->SuccessfulLevels, 1);
    EXPECT_EQ(facade.SessionCompletedLevelCount, 1);

    // A second spell replaces the first; the start clears it.
    facade.LogLevelEvent(2, LevelStatus::Start);
    // Elapsed time is 5 + 4 + 1 + 2.5 + 0.5 = 13 s. Subtracting just the last spell gives 10.5;
    // subtracting both spells would give 6.5. The pauses arrive through different entry points
    // here, and these must behave like HandleApplicationOnBackground.
    sdk.now += 5000;
    facade.OnApplicationPause(true);
    sdk.now += 4000;
    facade.OnApplicationPause(false);
    sdk.now += 1000;
    facade.OnApplicationPause(true);
    sdk.now += 2500;
    facade.ApplicationWillEnterForeground();
    sdk.now += 500;
    facade.LogLevelEvent(2, LevelStatus::Fail);
    EXPECT_EQ(duration(), "10.5") << "13 s less the last spell of 2.5 s";
    // A failed level raises the play count to 2 but leaves both success counters at 1.
    EXPECT_EQ(facade.UserData->PlayCount, 2);
    EXPECT_EQ(facade.UserData->SuccessfulLevels, 1);
    EXPECT_EQ(facade.SessionCompletedLevelCount, 1);
    // Three spells, one through each pair of calls above, reach the server as three pause and
    // resume pairs.
    EXPECT_EQ(sdk.sent->pauses, (std::vector<bool>{true, false, true, false, true, false}));

    // A status that is neither start, success nor fail is still sent, with duration 0, and leaves
    // the play count alone.
    facade.LogLevelEvent(3, static_cast<LevelStatus>(7));
    EXPECT_EQ(duration(), "0");
    EXPECT_EQ(facade.UserData->PlayCount, 2);

    // The mirror gets the play count as progress and the duration as a real.
    auto& mirrored = sdk.platform->events.back();
    EXPECT_EQ(mirrored.name, "level_event");
    EXPECT_EQ(mirrored.parameters.at(0), (AnalyticsParameter{"progress", std::int64_t{2}}));
    EXPECT_EQ(mirrored.parameters.at(3), (AnalyticsParameter{"duration", 0.0}));

    // Reads the record back from the preferences instead of the facade, so the test fails if the
    // counters were changed in memory without being saved.
    Engine::PlayerPrefs::Reload();
    auto stored =
        Json::Deserialize<Analytics::UserData>(Engine::PlayerPrefs::GetString("Qez.AnalyticsUserData"));
    EXPECT_EQ(stored.PlayCount, 2);
}

TEST(AnalyticsFacade, AnEndWithoutAStartUsesTheCallersTimeElseZero) {
    AnalyticsWorld sdk;
    auto& facade = sdk.Started();
    // In this older form the first argument is a time stamp and the last number is the caller's
    // own duration. With no recorded start, 12.5 is sent.
    facade.LogLevelEvent(100, 5, LevelStatus::Success, 12.5);
    EXPECT_EQ(*sdk.Last().EventData.Find("duration"), "12.5") << "not the Unix time";
    facade.LogLevelEvent(6, LevelStatus::Success);
    EXPECT_EQ(*sdk.Last().EventData.Find("duration"), "0");

    // With a start, the old form sends what the new form sends.
    facade.LogLevelEvent(7, LevelStatus::Start);
    sdk.now += 4000;
    // Now a start exists, so the measured 4 s is used and the caller's 12.5 is ignored.
    facade.LogLevelEvent(100, 7, LevelStatus::Success, 12.5, {{"k", 1}});
    Pairs old = DataOf(sdk.Last().EventData);
    // Starts level 8 but ends level 7 below, which keeps the level field equal in both events. The
    // duration still comes out as 4, so the recorded start is not tied to a level number.
    facade.LogLevelEvent(8, LevelStatus::Start);
    sdk.now += 4000;
    facade.LogLevelEvent(7, LevelStatus::Success, {{"k", 1}});
    Pairs modern = DataOf(sdk.Last().EventData);
    // Positions 1 and 4 are progress and play_count in the order level_event writes its fields.
    // They are blanked in both lists, and the remaining fields must match exactly.
    old[1].second = modern[1].second = "";  // progress and play count rise by one
    old[4].second = modern[4].second = "";
    EXPECT_EQ(old, modern);
    EXPECT_EQ(*sdk.Last().EventData.Find("duration"), "4");
}

TEST(AnalyticsFacade, ExtrasThatRepeatAKeyAreDroppedWithAWarning) {
    AnalyticsWorld sdk;
    auto& facade = sdk.Started();
    // The event's own fields are written first, so the extras level and status lose to them while
    // mode is added. Status reads 2, the value for a start, and each dropped key logs one warning.
    facade.LogLevelEvent(3, LevelStatus::Start, {{"level", 99}, {"status", std::string("x")}, {"mode", 2}});
    EXPECT_EQ(*sdk.Last().EventData.Find("level"), "3");
    EXPECT_EQ(*sdk.Last().EventData.Find("status"), "2");
    EXPECT_EQ(*sdk.Last().EventData.Find("mode"), "2");
    EXPECT_EQ(sdk.world.Log().Count("repeats a key of level_event"), 2u);
    // The same rule holds among the extras themselves: the first a wins.
    facade.LogGenericEventWithParams("twice", {{"a", 1}, {"a", 2}});
    EXPECT_EQ(DataOf(sdk.Last().EventData), (Pairs{{"a", "1"}}));
}

TEST(AnalyticsFacade, AReturnWithoutAPauseIsIgnored) {
    AnalyticsWorld sdk;
    auto& facade = sdk.Started();
    // No pause came before this return, so it must not reach the server or affect later times.
    facade.HandleApplicationOnBackground(false);
    EXPECT_TRUE(sdk.sent->pauses.empty());
    facade.LogLevelEvent(1, LevelStatus::Start);
    sdk.now += 8000;
    facade.HandleApplicationOnBackground(true);
    sdk.now += 3000;
    facade.HandleApplicationOnBackground(false);
    sdk.now += 1000;
    // Total time is 8 + 3 + 1 = 12 s, less 3 s away, which gives 9. The pause list shows that this
    // repeated return was not passed on.
    facade.ApplicationWillEnterForeground();  // the second source reports the same return
    facade.LogLevelEvent(1, LevelStatus::Success);
    EXPECT_EQ(*sdk.Last().EventData.Find("duration"), "9");
    EXPECT_EQ(sdk.sent->pauses, (std::vector<bool>{true, false}));
    // Engagement is counted from the accepted return one second ago. If the repeated return had
    // restarted it, this would be 0.
    EXPECT_EQ(facade.CalculateEngagementTime(sdk.now), 1000);
}

// Until Init has run, no server exists, events go nowhere but the mirror, and impressions are not
// counted. Of the three calls below just one leaves a mirrored event.
TEST(AnalyticsFacade, BeforeInitEventsAreDroppedAndBookkeepingIsOff) {
    AnalyticsWorld sdk;
    auto& facade = sdk.Facade();
    facade.LogGenericEvent("early");
    facade.OnImpression(AdUnitType::Banner);
    facade.HandleApplicationOnBackground(true);
    EXPECT_EQ(facade.SessionBannerCount, 0);
    EXPECT_EQ(sdk.sent, nullptr);
    EXPECT_EQ(sdk.platform->events.size(), 1u) << "the mirror still hears it";
}

TEST(AnalyticsFacade, AnUnreadableUserRecordIsKeptAsideAndReplaced) {
    AnalyticsWorld sdk;
    // The number where text is expected makes the record unreadable. Start-up must recover with a
    // new user instead of failing, and keep the old text under the backup key exactly as it was.
    Engine::PlayerPrefs::SetString("Qez.AnalyticsUserData", R"({"user_id": 12})");
    auto& facade = sdk.Started();
    ASSERT_TRUE(facade.UserData);
    EXPECT_EQ(facade.UserData->UserId.size(), 36u);
    EXPECT_EQ(facade.UserData->AmountSession, 1);
    EXPECT_EQ(facade.UserData->FirstTouchTimestamp, sdk.now);
    EXPECT_EQ(Engine::PlayerPrefs::GetString(QezAnalytics::kUserDataBackupKey), R"({"user_id": 12})");
    EXPECT_TRUE(sdk.world.Log().Contains("Qez/LoadUserData:"));
    EXPECT_TRUE(sdk.world.Log().Contains("could not be read"));
    // Logging a level saves the record, so the read below confirms that the replacement user now
    // sits under the normal key and the bad text is gone from it.
    facade.LogLevelEvent(1, LevelStatus::Fail);
    EXPECT_EQ(facade.UserData->PlayCount, 1);
    auto stored =
        Json::Deserialize<Analytics::UserData>(Engine::PlayerPrefs::GetString("Qez.AnalyticsUserData"));
    EXPECT_EQ(stored.UserId, facade.UserData->UserId);

    // A readable record with unknown and missing keys is taken as it is.
    sdk.Restart();
    // Unknown keys are skipped and absent ones take their defaults, so PlayCount is 0. Starting
    // adds one session to the stored 4, giving 5. Records saved with other field sets therefore
    // keep their user id.
    Engine::PlayerPrefs::SetString("Qez.AnalyticsUserData",
                                   R"({"user_id":"u-1","amount_session":4,"extra":true})");
    auto& next = sdk.Started();
    EXPECT_EQ(next.UserData->UserId, "u-1");
    EXPECT_EQ(next.UserData->AmountSession, 5);
    EXPECT_EQ(next.UserData->PlayCount, 0);
}

TEST(AnalyticsFacade, ImpressionCountersAndAdEvents) {
    AnalyticsWorld sdk;
    auto& facade = sdk.Started();
    sdk.now += 2500;
    // The optional fields depend on the ad type: a banner carries the engagement time, 2500 ms
    // here, a rewarded ad carries its place, and an interstitial carries neither, even when a
    // place is passed.
    facade.LogImpression(AdUnitType::Banner, "net", "pl", 0.5, "");
    EXPECT_EQ(sdk.Last().EventType(), "banner_impression");
    EXPECT_EQ(*sdk.Last().EventData.Find("engagement_time_msec"), "2500");
    facade.LogImpression(AdUnitType::Rewarded, "net", "pl", 0.5, "SkipLevel");
    EXPECT_EQ(*sdk.Last().EventData.Find("rewarded_place"), "SkipLevel");
    facade.LogImpression(AdUnitType::Interstitial, "net", "pl", 0.5, "SkipLevel");
    EXPECT_FALSE(sdk.Last().EventData.Contains("engagement_time_msec"));
    EXPECT_FALSE(sdk.Last().EventData.Contains("rewarded_place"));

    // Counting belongs to OnImpression and not to LogImpression. An interstitial was already
    // logged above, yet the session count is 2 after these two calls. Both the session counter and
    // the stored total go up.
    facade.OnImpression(AdUnitType::Interstitial);
    facade.OnImpression(AdUnitType::Interstitial);
    facade.OnImpression(AdUnitType::Rewarded);
    EXPECT_EQ(facade.SessionInterCount, 2);
    EXPECT_EQ(facade.UserData->AmountInterstitialImpressions, 2);
    EXPECT_EQ(facade.UserData->AmountRewardedImpressions, 1);

    facade.OnImpressionRequested(AdUnitType::Interstitial);
    facade.OnImpressionRequested(AdUnitType::Rewarded);
    facade.OnImpressionRequested(AdUnitType::Banner);
    EXPECT_EQ(facade.SessionMissedInterCount, 1) << "no interstitial unit counts as not loaded";
    EXPECT_EQ(facade.SessionMissedRewardedCount, 1);
    // Reports an interstitial as ready and a rewarded ad as not ready, so the next two requests
    // must raise just the rewarded missed count, from 1 to 2.
    struct Loaded : Core::AdAvailability {
        bool IsInterstitialLoaded() const override { return true; }
        bool IsRewardedLoaded(bool) const override { return false; }
    };
    facade.SetAdAvailability(std::make_shared<Loaded>());
    facade.OnImpressionRequested(AdUnitType::Interstitial);
    facade.OnImpressionRequested(AdUnitType::Rewarded);
    EXPECT_EQ(facade.SessionMissedInterCount, 1);
    EXPECT_EQ(facade.SessionMissedRewardedCount, 2);

    StepbackAdLoad load;
    load.AdType = "REWARDED_VIDEO";
    // The event has to be built before the counter is cleared, or it would report 0 missed. The ad
    // type text of the load decides which counter is used.
    facade.LogAdStatistics(load);
    EXPECT_EQ(sdk.Last().EventType(), "ad_load");
    EXPECT_EQ(*sdk.Last().EventData.Find("missed_count"), "2") << "counted before the load resets it";
    EXPECT_EQ(facade.SessionMissedRewardedCount, 0);

    Data::Responses::Stepback::StepbackFillEvent fill;
    facade.LogLineItemEvent(fill, true);
    EXPECT_EQ(sdk.Last().EventType(), "ad_load") << "line items only for sampling users";
    // SamplingUser gates line item events and is separate from StepbackSamplingUser, which sets
    // the sampled field of ad_load. A fill with no ad type set is reported as banner.
    facade.SamplingUser = true;
    facade.LogLineItemEvent(fill, false);
    EXPECT_EQ(sdk.Last().EventType(), "line_item_request");
    EXPECT_EQ(*sdk.Last().EventData.Find("ad_type"), "banner");
}

// A user is sampled when the roll is below the percentage. With 30, a roll of 29 is in and 30 is
// out, so 0 takes nobody and 100 takes even the roll of 99.
TEST(AnalyticsFacade, SamplingRollAgainstThePercentage) {
    struct Row {
        const char* percentage;
        int roll;
        bool sampled;
    };
    const Row rows[] = {{"0", 0, false}, {"100", 99, true}, {"30", 29, true}, {"30", 30, false}};
    for (const Row& row : rows) {
        AnalyticsWorld sdk;
        sdk.roll = row.roll;
        // The facade is created before the fetch so that it can react to the result and supply the
        // user id that the request carries. Init is not needed for either.
        auto& facade = sdk.Facade();
        sdk.server.Script("ab/v1", TestSupport::EncryptedReply(
                                       std::string(R"({"data":{"line_item_sampling_percentage":")") +
                                       row.percentage + R"("}})"));
        bool fetched = false;
        Internal::GameConfig::QezGameConfig::Instance().GameConfigFetched.Subscribe([&] { fetched = true; });
        Internal::GameConfig::QezGameConfig::Instance().Fetch("");
        ASSERT_TRUE(sdk.PumpUntil([&] { return fetched; }));
        EXPECT_EQ(facade.SamplingUser, row.sampled) << row.percentage << " " << row.roll;
        auto r = sdk.server.Requests().at(0);
        EXPECT_NE(r.plaintext->find("\"user_id\":\"" + facade.UserData->UserId + "\""), std::string::npos)
            << "the remote-configuration request carries the analytics user id";
    }
}

TEST(AnalyticsFacade, StepbackSamplingUserWithinTheResetWindow) {
    for (int sessions : {1, 2, 3}) {
        AnalyticsWorld sdk;
        Engine::PlayerPrefs::SetInt("Qez.StepbackSamplingUser", 1);
        Analytics::UserData user;
        user.UserId = "u";
        // Starting adds one session, so one less is stored to make the run the intended session
        // number.
        user.AmountSession = sessions - 1;
        Engine::PlayerPrefs::SetString("Qez.AnalyticsUserData", Json::Serialize(user));
        auto& facade = sdk.Started();
        // The flag lasts through sessions 1 and 2. In session 3 it is dropped from the facade and
        // its stored key is deleted, so a later start cannot bring it back.
        EXPECT_EQ(facade.StepbackSamplingUser, sessions < 3) << sessions;
        EXPECT_EQ(Engine::PlayerPrefs::HasKey("Qez.StepbackSamplingUser"), sessions < 3);
    }
}

TEST(AnalyticsMirror, NamesAndTypedParameters) {
    AnalyticsWorld sdk;
    auto& facade = sdk.Started();
    auto& logged = sdk.platform->events;
    // Clears what start-up mirrored, so the indexes below count from the first call made here.
    logged.clear();
    facade.LogMarketEvent("coins", 5, 1.5);
    facade.LogInAppPurchase("gems", "EUR", 4.99, false);
    facade.LogGenericEventWithParams(
        "upgrade", {{"n", 3}, {"f", 0.5f}, {"t", std::string("x")}, {"l", std::int64_t{7}}});
    facade.LogImpression(AdUnitType::Rewarded, "net", "pl", 0.25, "SkipLevel");
    facade.LogRateUsChoice(2, 9, true);
    facade.LogCrossPromoClick("g", "G", "c");
    facade.LogMarketClick();
    ASSERT_EQ(logged.size(), 8u);
    EXPECT_EQ(logged[0].name, "market") << "the mirror's name differs from the server's market_purchase";
    // The seven calls above add seven events to the server log, so the market event is seventh
    // from the end. The mirror has eight entries, because the market click appears there twice.
    EXPECT_EQ(sdk.sent->events[sdk.sent->events.size() - 7]->EventType(), "market_purchase");
    // The mirror keeps types where the server gets text: whole numbers become 64-bit integers,
    // floats become doubles, and flags become 0 or 1.
    EXPECT_EQ(logged[0].parameters,
              (std::vector<AnalyticsParameter>{
                  {"type", std::string("coins")}, {"id", std::int64_t{5}}, {"cost", 1.5}}));
    EXPECT_EQ(logged[1].parameters.back(), (AnalyticsParameter{"valid", std::int64_t{0}}));
    EXPECT_EQ(logged[2].name, "upgrade");
    EXPECT_EQ(logged[2].parameters,
              (std::vector<AnalyticsParameter>{
                  {"n", std::int64_t{3}}, {"f", 0.5}, {"t", std::string("x")}, {"l", std::int64_t{7}}}));
    EXPECT_EQ(logged[3].name, "rewarded_impression");
    // The order differs from the server's event: revenue comes before placement_id, and
    // mediation_mode is not mirrored.
    EXPECT_EQ(logged[3].parameters,
              (std::vector<AnalyticsParameter>{{"network", std::string("net")},
                                               {"revenue", 0.25},
                                               {"placement_id", std::string("pl")},
                                               {"rewarded_place", std::string("SkipLevel")}}));
    EXPECT_EQ(logged[4].name, "rate_us_choice");
    EXPECT_EQ(logged[4].parameters.back(), (AnalyticsParameter{"choice", std::int64_t{1}}));
    EXPECT_EQ(logged[5].name, "cross_promo_click");
    EXPECT_EQ(logged[6].name, "market_click");
    EXPECT_EQ(logged[7].name, "market_click") << "kept as written: the click is mirrored twice";
    EXPECT_EQ(sdk.sent->events.back()->EventType(), "market_click");

    facade.LogAdExpiredEvent(AdExpiredEvent::FromJson(R"({"ad_type":"BANNER"})"));
    EXPECT_EQ(logged.size(), 8u) << "no mirror for expired ads";
}

TEST(AnalyticsMirror, MessagingTokenSendsItsEventWhenPushIsOn) {
    for (bool push : {false, true}) {
        AnalyticsWorld sdk(nlohmann::json{{"UsePushNotifications", push}});
        sdk.Started();
        sdk.platform->events.clear();
        // Start-up has already sent events, so the count is noted here and compared with the count
        // after the callbacks.
        std::size_t before = sdk.sent->events.size();
        sdk.platform->TokenReceived("token-1");
        // An incoming message sends no event even with push on, which is why the mirror holds just
        // the token's event. With push off, neither callback has an effect on either log.
        sdk.platform->MessageReceived("hello");
        if (push) {
            EXPECT_EQ(sdk.Types().back(), "push_token_received");
            ASSERT_EQ(sdk.platform->events.size(), 1u);
            EXPECT_EQ(sdk.platform->events[0].name, "push_token_received");
        } else {
            EXPECT_EQ(sdk.sent->events.size(), before);
            EXPECT_TRUE(sdk.platform->events.empty());
        }
    }
}
