/*
 * Tests the remote game configuration: built-in defaults, the values fetched from the server, and
 * overrides from the platform's own remote configuration. Init comes first, then a fetch against a
 * scripted server, then typed reads that look in the fetched map and fall back to the defaults.
 * The tests also follow what a fetch changes elsewhere, namely the log level and its stored copy,
 * and cover the separately requested waterfall record. Log lines are part of the expected results,
 * so they are cleared before the reads being checked.
 */
#include "publisher_sdk/internal/game_config/qez_game_config.h"

#include <gtest/gtest.h>

#include "engine/platform/player_prefs.h"
#include "publisher_sdk/components/request_runner.h"
#include "sdk_world.h"

using namespace Qez;
using Components::Log;
using Components::LogLevel;
using Internal::GameConfig::QezGameConfig;
using SdkTest::SdkWorld;
using TestSupport::EncryptedReply;
using TestSupport::Reply;
using Keys = QezGameConfig::GlobalConfigKeys;
using Overrides = QezGameConfig::OverrideGlobalConfigKeys;

namespace {

// Runs the start-up fetch against a scripted answer; true when GameConfigFetched was raised once.
bool FetchWith(SdkWorld& sdk, TestSupport::ScriptedAnswer answer, int* raised = nullptr) {
    sdk.server.Script("ab/v1", std::move(answer));
    auto& config = QezGameConfig::Instance();
    // Static so that the subscribed lambda needs no capture. It keeps its value between calls and
    // therefore is set to 0 each time.
    static int count;
    count = 0;
    // Subscribed before Fetch so that the event cannot be missed.
    auto token = config.GameConfigFetched.Subscribe([] { ++count; });
    config.Fetch("ad-id-1");
    bool done = sdk.PumpUntil([] { return count > 0; });
    // Two more frames after the first event give a second one the chance to appear, which would
    // make the result false.
    sdk.world.RunFrames(2);
    // Tests call this helper several times on one configuration; a subscription left behind would
    // count each later event twice.
    config.GameConfigFetched.Unsubscribe(token);
    if (raised) *raised = count;
    return done && count == 1;
}

}  // namespace

TEST(SdkGameConfig, DefaultsBeforeAnyFetchInTableOrder) {
    SdkWorld sdk;
    auto& config = QezGameConfig::Instance();
    config.Init();
    EXPECT_EQ(config.GetIntValue(Keys::InterstitialIntervalSeconds), 30);
    EXPECT_EQ(config.GetIntValue(Keys::StepbackConfigId), -1);
    EXPECT_EQ(config.GetValue(Keys::RateUsTitleText), "Like the game?");
    // The size and the positions are fixed as well as the values, so adding, removing or moving a
    // default means changing this test.
    ASSERT_EQ(config.Defaults().size(), 28u);
    EXPECT_EQ(config.Defaults().front().first, Keys::EnableDebugConsole);
    EXPECT_EQ(config.Defaults()[2],
              std::make_pair(std::string("interstitial_interval_seconds"), std::string("30")));
    EXPECT_EQ(config.Defaults().back().first, "rate_us_show_session");
}

TEST(SdkGameConfig, FetchSendsTheRequestRecordAndReplacesTheRemoteMap) {
    SdkWorld sdk;
    // Unusual values, set before the fetch, so the request shows that they are read from the
    // device.
    sdk.device->deviceUniqueId = "dev-9";
    sdk.device->buildNumber = "77";
    auto& config = QezGameConfig::Instance();
    config.Init();
    ASSERT_TRUE(
        FetchWith(sdk, EncryptedReply(R"({"data":{"interstitial_interval_seconds":"45","custom":"x"}})")));
    auto r = sdk.server.Requests().at(0);
    EXPECT_EQ(r.path, "/ab/v1");
    // Compared as text, so the order of the keys and the empty user_id are part of what is
    // expected.
    EXPECT_EQ(*r.plaintext,
              R"({"advertising_id":"ad-id-1","app_bundle_id":"com.example.kitchen","os":"android",)"
              R"("build_number":"77","app_bundle_version":"2.4.1","sdk_version":"3.0.6","device_id":"dev-9",)"
              R"("game_id":"game-42","user_id":""})");
    // The server sends numbers as text; "45" takes the place of the default 30 and is converted on
    // reading.
    EXPECT_EQ(config.GetIntValue(Keys::InterstitialIntervalSeconds), 45);
    EXPECT_EQ(config.GetValue("custom"), "x");
    EXPECT_EQ(config.GetIntValue(Keys::StepbackConfigId), -1)
        << "a key the server leaves out keeps its default";
}

TEST(SdkGameConfig, TypedReadsAndTheirWarnings) {
    SdkWorld sdk;
    auto& config = QezGameConfig::Instance();
    config.Init();
    ASSERT_TRUE(
        FetchWith(sdk, EncryptedReply(R"({"data":{"one":"1","true":"true","abc":"abc","empty":"",)"
                                      R"("spaced":" 12 ","half":"2.5","neg":"-7","big":"99999999999"}})")));
    struct Row {
        std::string key;
        int asInt;
        bool asBool;
        double asDouble;
        bool reported;  // an exception report for the int read
    };
    // Text that does not convert reads as -1, or false for a bool. "true" is not a number, so even
    // the bool read is false. "half" fails as an int but reads as 2.5, "big" does not fit an int
    // but fits a double, and empty text gives -1 without a report.
    const Row rows[] = {
        {"one", 1, true, 1, false},       {"true", -1, false, -1, true},
        {"abc", -1, false, -1, true},     {"empty", -1, false, -1, false},
        {"spaced", 12, false, 12, false}, {"half", -1, false, 2.5, true},
        {"neg", -7, false, -7, false},    {"big", -1, false, 99999999999.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        sdk.world.Log().Clear();
        EXPECT_EQ(config.GetIntValue(row.key), row.asInt);
        // Checked straight after the int read and before the other two, so that only its own
        // report can be found.
        EXPECT_EQ(sdk.world.Log().Contains("Qez/GetIntValue:"), row.reported);
        EXPECT_EQ(config.GetBoolValue(row.key), row.asBool);
        EXPECT_DOUBLE_EQ(config.GetDoubleValue(row.key), row.asDouble);
    }

    sdk.world.Log().Clear();
    EXPECT_EQ(config.GetIntValue("nowhere"), -1);
    EXPECT_FALSE(config.GetBoolValue("nowhere"));
    // Two warnings, one from the int read and one from the bool read; a missing key is reported at
    // each read.
    EXPECT_EQ(
        sdk.world.Log().Count("[WARN]Qez/GetValue: Requested key nowhere was neither in Remote or defaults"),
        2u);

    // A minimal record: Fields() ties the JSON key "a" to the member A. The reads below get empty
    // text, text that is not JSON, and JSON that is not an object, and each gives no record.
    struct Record {
        int A = 0;
        static constexpr auto Fields() { return std::make_tuple(Json::Field("a", &Record::A)); }
    };
    EXPECT_FALSE(config.GetJsonObject<Record>("empty"));
    EXPECT_FALSE(config.GetJsonObject<Record>("abc"));
    EXPECT_EQ(config.GetJsonObject<Record>("one").has_value(), false) << "1 is not an object";
}

TEST(SdkGameConfig, NullServerMapUsesDefaultsAndWarnsForTheRest) {
    SdkWorld sdk;
    auto& config = QezGameConfig::Instance();
    config.Init();
    // A null map still counts as a completed fetch. Defaults go on working, and a key missing
    // there too is reported with a different warning from the one for a map that lacks it.
    ASSERT_TRUE(FetchWith(sdk, EncryptedReply(R"({"data":null})")));
    EXPECT_EQ(config.GetIntValue(Keys::InterstitialIntervalSeconds), 30);
    sdk.world.Log().Clear();
    EXPECT_EQ(config.GetValue("custom"), "");
    EXPECT_TRUE(sdk.world.Log().Contains(
        "[WARN]Qez/GetValue: Remote Data was null and requested key custom was not found in defaults"));
}

TEST(SdkGameConfig, PlatformOverrides) {
    SdkWorld sdk;
    auto& config = QezGameConfig::Instance();
    config.Init();
    // Reads anew at each call, so the same expression can be checked after every change of the
    // platform's values.
    auto interval = [&] {
        return config.GetIntValueWithOverride(Keys::InterstitialIntervalSeconds,
                                              Overrides::InterstitialIntervalSeconds);
    };
    EXPECT_EQ(interval(), 30) << "no platform value: the SDK's";

    sdk.remote->SetDefaults({{Overrides::InterstitialIntervalSeconds, std::string("")}});
    EXPECT_FALSE(config.HasOverride(Overrides::InterstitialIntervalSeconds));
    EXPECT_EQ(interval(), 30) << "empty text is no override";

    // The platform value may be a number as well as text, and 15 wins over the SDK's 30.
    sdk.remote->SetDefaults({{Overrides::InterstitialIntervalSeconds, std::int64_t{15}},
                             {Overrides::RateUsTitleText, std::string("Enjoying it?")}});
    EXPECT_EQ(interval(), 15);
    EXPECT_EQ(config.GetStringValueWithOverride(Keys::RateUsTitleText, Overrides::RateUsTitleText),
              "Enjoying it?");

    sdk.remote->SetDefaults({{Overrides::InterstitialIntervalSeconds, std::string("abc")}});
    sdk.world.Log().Clear();
    EXPECT_EQ(interval(), 30) << "a platform value that does not read counts as none";
    EXPECT_EQ(interval(), 30);
    // Two reads came before this, but the unreadable override is reported only the first time.
    EXPECT_EQ(sdk.world.Log().Count("Override qez_interstitial_interval_seconds is not a number"), 1u)
        << "logged once";
}

TEST(SdkGameConfig, ForcedLogLevelIsStoredClampedAndRemoved) {
    SdkWorld sdk;
    auto& config = QezGameConfig::Instance();
    config.Init();
    // Starts from the quietest level so that the change to Debug is visible.
    Log::Instance().SetLogLevel(LogLevel::Error);
    ASSERT_TRUE(FetchWith(sdk, EncryptedReply(R"({"data":{"force_log_level":"1","log_level":"3"}})")));
    EXPECT_EQ(Log::Instance().GetLogLevel(), LogLevel::Debug);
    // Reloading drops what is only in memory, so the 3 read afterwards has really been saved.
    Engine::PlayerPrefs::Reload();
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Qez.Config.LogLevel", -1), 3) << "saved for the next start";

    // 9 is above the range and becomes 3, which is Debug; -4 below is raised to 0, which is Error.
    ASSERT_TRUE(FetchWith(sdk, EncryptedReply(R"({"data":{"force_log_level":"1","log_level":"9"}})")));
    EXPECT_EQ(Log::Instance().GetLogLevel(), LogLevel::Debug);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Qez.Config.LogLevel", -1), 3) << "clamped to 0..3";
    ASSERT_TRUE(FetchWith(sdk, EncryptedReply(R"({"data":{"force_log_level":"1","log_level":"-4"}})")));
    EXPECT_EQ(Log::Instance().GetLogLevel(), LogLevel::Error);

    // Turning the forcing off removes the stored level altogether, so a later start finds nothing
    // to apply.
    ASSERT_TRUE(FetchWith(sdk, EncryptedReply(R"({"data":{"force_log_level":"0"}})")));
    Engine::PlayerPrefs::Reload();
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("Qez.Config.LogLevel"));
}

TEST(SdkGameConfig, FailedFetchOnlyRaisesFetched) {
    SdkWorld sdk;
    auto& config = QezGameConfig::Instance();
    config.Init();
    // The stored level and the current one are set to different values, so a failed fetch that
    // touched either of them would be noticed.
    Engine::PlayerPrefs::SetInt("Qez.Config.LogLevel", 3);
    Log::Instance().SetLogLevel(LogLevel::Warning);
    int raised = 0;
    // True here means only that the event was raised once; the helper does not tell success from
    // failure.
    EXPECT_TRUE(FetchWith(sdk, Reply(500, "down"), &raised));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(config.GetIntValue(Keys::InterstitialIntervalSeconds), 30);
    EXPECT_EQ(Log::Instance().GetLogLevel(), LogLevel::Warning);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Qez.Config.LogLevel", -1), 3);
}

TEST(SdkGameConfig, WaterfallRecordIsFetchedCachedAndKeepsItsKeyOrder) {
    SdkWorld sdk;
    auto& config = QezGameConfig::Instance();
    config.Init();
    // Gives just a few of the record's keys, in another order than the record's own, plus one it
    // does not know. The unknown key must do no harm.
    sdk.server.Script(
        "ab/s/v3",
        EncryptedReply(R"({"error_code":0,"ad_timeout":12,"exclude_networks":["a","b"],"unknown":1})"));
    std::optional<Data::Responses::Stepback::StepbackConfig> got;
    // The callbacks write to locals of this test, so it waits for them before going on.
    config.GetStepbackConfig(
        "idfa-1", 4, [&](const auto& c) { got = c; }, nullptr);
    ASSERT_TRUE(sdk.PumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->ErrorCode, 0);
    EXPECT_EQ(got->AdTimeout, 12);
    EXPECT_EQ(got->AdmobMaxPlacementsCount, 100) << "missing keys keep their initial values";
    EXPECT_EQ(got->ExcludeNetworks, (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(config.CachedStepbackConfig);
    EXPECT_EQ(*sdk.server.Requests().at(0).plaintext,
              R"({"idfa":"idfa-1","bundle_id":"com.example.kitchen","os":"android","app_version":"2.4.1",)"
              R"("sdk_version":"3.0.6","device_id":"test-device","version":"v3","config_id":4})");
    std::string json = Json::Serialize(*got);
    // Serializing follows the order of the record's fields, not that of the reply: banner_stepback
    // comes second although the server never sent it.
    EXPECT_EQ(json.rfind(R"({"error_code":0,"banner_stepback":0,)", 0), 0u);
    // The closing brace shows that ad_timeout is the last field, while in the reply it stood
    // before exclude_networks.
    EXPECT_NE(json.find(R"("exclude_networks":["a","b"],"ad_timeout":12})"), std::string::npos);

    std::optional<Data::HTTP::RequestError> failed;
    // Same address, now failing. Only the error callback is given, and the error's message is the
    // body of the reply.
    sdk.server.Script("ab/s/v3", Reply(500, "no"));
    config.GetStepbackConfig("idfa-1", 4, nullptr, [&](const auto& e) { failed = e; });
    ASSERT_TRUE(sdk.PumpUntil([&] { return failed.has_value(); }));
    EXPECT_EQ(failed->Error->Message, "no");
}
