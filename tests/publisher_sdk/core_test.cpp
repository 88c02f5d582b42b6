/*
 * Checks the SDK's base services against a simulated engine: logging, the two kinds of singleton,
 * frame routines, layered settings, saved preferences and device helpers. Tests that touch engine
 * state build a TestWorld first, because making one resets the singletons that Instance() hands
 * out. They then act through the SDK and read the outcome from the world's log records, from
 * preferences reloaded from storage, or from files in the world's data folder. The device tests
 * install a scripted device that they keep changing through their own pointer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "publisher_sdk/components/auto_singleton.h"
#include "publisher_sdk/components/coroutine_runner.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/data/settings.h"
#include "publisher_sdk/internal/analytics/device_data_util.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/internal/utils/utils.h"
#include "sdk_world.h"

using namespace Qez;
using Components::Log;
using Components::LogLevel;

TEST(SdkLog, LineFormAndLevelTable) {
    Engine::Testing::TestWorld world;
    auto& log = Log::Instance();
    EXPECT_EQ(log.GetLogLevel(), LogLevel::Error) << "the level is 0 after construction";

    struct Row {
        LogLevel level;
        std::vector<std::string> written;
    };
    // Each level adds its own word to those of the level before it, and the Editor line is written
    // at all four. At Info, for example, the Debug call is dropped and the other four calls leave
    // a record each, in call order.
    const Row rows[] = {
        {LogLevel::Error, {"ERROR", "EDITOR"}},
        {LogLevel::Warning, {"WARN", "ERROR", "EDITOR"}},
        {LogLevel::Info, {"INFO", "WARN", "ERROR", "EDITOR"}},
        {LogLevel::Debug, {"DEBUG", "INFO", "WARN", "ERROR", "EDITOR"}},
    };
    for (const Row& row : rows) {
        world.Log().Clear();
        log.SetLogLevel(row.level, false);
        log.Debug("d", "T");
        log.Info("i", "T");
        log.Warn("w", "T");
        log.Error("e", "T");
        log.Editor("x", "T");
        std::vector<std::string> words;
        // Takes the word between the brackets: in "[WARN]Qez/T: w" the closing bracket is at index
        // 5, so substr(1, 4) gives "WARN".
        for (auto& record : world.Log().Records())
            words.push_back(record.message.substr(1, record.message.find(']') - 1));
        EXPECT_EQ(words, row.written) << "level " << static_cast<int>(row.level);
    }

    world.Log().Clear();
    log.SetLogLevel(LogLevel::Warning);
    log.Warn("Not initializing Ads because user is set VIP", "InitAds");
    // A value that is not text is accepted too; 42 comes out as "42" after the tag.
    log.Error(42, "Numbers");
    auto records = world.Log().Records();
    // Stops the test here if a line is missing, since the checks below index both records.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "[WARN]Qez/InitAds: Not initializing Ads because user is set VIP");
    EXPECT_EQ(records[0].level, Engine::LogLevel::Warning);
    EXPECT_EQ(records[1].message, "[ERROR]Qez/Numbers: 42");
    EXPECT_EQ(records[1].level, Engine::LogLevel::Error);

    log.SetLogLevel(LogLevel::Debug);
    world.Log().Clear();
    log.Debug("x", "T");
    EXPECT_EQ(world.Log().Records().at(0).level, Engine::LogLevel::Info)
        << "debug lines go to the normal log";

    world.Log().Clear();
    log.SetLogLevel(LogLevel::Error);
    // An exception line has no level word in brackets. It carries the exception's type name before
    // its message, and it is written even at Error, the quietest level in the table above.
    log.Exception(std::invalid_argument("bad input"), "Parse");
    ASSERT_EQ(world.Log().Records().size(), 1u);
    EXPECT_EQ(world.Log().Records()[0].message, "Qez/Parse: std::invalid_argument: bad input");
}

namespace {

// Probe that counts how often the creation hook runs. The count is static, so it outlives the
// objects and the world, and a test has to set it to 0 itself.
struct Recorder : Components::AutoSingletonBehaviour<Recorder> {
    static inline int created = 0;

protected:
    // Runs only for the object that becomes the registered instance, so a rejected copy neither
    // counts nor asks to be kept across loads.
    void OnSingletonCreate() override {
        ++created;
        KeepAcrossLoads();
    }
};

}  // namespace

TEST(SdkSingleton, BehaviourFirstWinsSecondSkipsCreationWorkAndQuitClears) {
    Engine::Testing::TestWorld world;
    Recorder::created = 0;
    // Current() only looks and may give null; Instance() creates the object on demand. The two
    // must stay different for this check to hold.
    EXPECT_EQ(Recorder::Current(), nullptr);

    Recorder* first = Recorder::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetGameObject()->Name(), "_Qez_Recorder");
    EXPECT_EQ(Recorder::Instance(), first);

    // Made by hand through AddComponent, the way a duplicate placed on another object would
    // arrive, and not through Instance().
    Recorder* second = Engine::GameObject::Create("copy")->AddComponent<Recorder>();
    EXPECT_EQ(Recorder::Instance(), first) << "first wins";
    EXPECT_NE(second, first);
    EXPECT_EQ(Recorder::created, 1) << "an unregistered copy must not run the subclass's creation work";

    // Quitting clears the registration, so the next Instance() call builds a new object and its
    // creation work runs again: the count goes from 1 to 2.
    Engine::Application::NotifyQuit();
    EXPECT_EQ(Recorder::Current(), nullptr);
    Recorder* third = Recorder::Instance();
    EXPECT_NE(third, first);
    EXPECT_EQ(Recorder::created, 2);
}

TEST(SdkSingleton, PlainSingletonIsOneObjectUntilAnEngineReset) {
    Engine::Testing::TestWorld world;
    // Moved away from the Error default so that the reset further down can be seen.
    Log::Instance().SetLogLevel(LogLevel::Debug);
    EXPECT_EQ(&Log::Instance(), &Log::Instance());
    // Building a second world is the engine reset, even though the first one is still in scope.
    Engine::Testing::TestWorld next;
    EXPECT_EQ(Log::Instance().GetLogLevel(), LogLevel::Error);
}

TEST(SdkSingleton, CoroutineRunnerRunsAndEndsRoutines) {
    Engine::Testing::TestWorld world;
    int ticks = 0;
    // The integer is a parameter and not a capture: parameters are kept in the coroutine's frame,
    // while captures would live in the lambda object. It is still a reference, so `ticks` must
    // outlive the routine.
    auto counter = [](int& n) -> Engine::Routine {
        for (;;) {
            ++n;
            co_await Engine::NextFrame();
        }
    };
    auto& runner = *Components::CoroutineRunner::Instance();
    Engine::RoutineHandle handle = runner.Begin(counter(ticks));
    world.RunFrames(3);
    // The loop has no exit of its own, so End is what stops it. The count is copied right after
    // and must not move during three more frames.
    runner.End(handle);
    int stoppedAt = ticks;
    world.RunFrames(3);
    // At least 3 and not exactly 3, which leaves open whether Begin already runs the first step
    // before a frame passes.
    EXPECT_GE(stoppedAt, 3);
    EXPECT_EQ(ticks, stoppedAt);
}

TEST(SdkSettings, AssetThenSettingsFileFieldByField) {
    Engine::Testing::TestWorld world;
    {
        // The block ends this reference's scope before the second world is built, after which
        // Instance() gives newly read settings.
        const auto& empty = Data::Settings::Instance();
        EXPECT_TRUE(empty.CipherKey.empty());
        EXPECT_TRUE(empty.Services.Analytics.empty());
        // The shipped asset leaves the start to the game's splash.
        EXPECT_TRUE(empty.DisableAutoInit);
    }
    Engine::Testing::TestWorld fresh;
    // Lower layer. Both layers are in place before this world's first Instance() call.
    Engine::Resources::SetJson("QezSettings",
                               {{"ZovGameId", "asset-id"}, {"LogLevel", 2}, {"DebugMode", true}});
    // Upper layer. The stream is a temporary, so the file is flushed and closed at the end of this
    // statement, before the settings are read. ZovGameId is in both layers and the file wins;
    // LogLevel is only in the asset, so its 2 stays and reads as Info.
    std::ofstream(fresh.DataPath() + "/sdk_settings.json")
        << R"({"ZovGameId": "file-id", "CipherKey": "k", "Services": {"Analytics": "https://a.example"},
              "DebugMode": "not a bool"})";
    const auto& s = Data::Settings::Instance();
    EXPECT_EQ(s.ZovGameId, "file-id");
    EXPECT_EQ(s.LogLevel, LogLevel::Info);
    EXPECT_TRUE(s.DebugMode) << "a field of the wrong type keeps the value under it";
    EXPECT_EQ(s.CipherKey, "k");
    EXPECT_EQ(s.Services.Analytics, "https://a.example");
    // Services is merged field by field as well: the file names only Analytics, and the other
    // addresses stay empty.
    EXPECT_TRUE(s.Services.Consent.empty());
    EXPECT_TRUE(fresh.Log().Contains("\"DebugMode\" has the wrong type"));
}

TEST(SdkSettings, ShippedAssetHasNoKeyAndNoServiceAddresses) {
    std::ifstream in(std::string(TABLEWISE_DEFAULT_ASSETS_DIR) + "/QezSettings.json");
    ASSERT_TRUE(in) << "the shipped settings asset exists";
    nlohmann::json shipped = nlohmann::json::parse(in);
    // Filled through Apply from the parsed asset alone, so no settings file or replaced asset can
    // influence the result.
    Data::Settings settings;
    settings.Apply(shipped);
    EXPECT_TRUE(settings.CipherKey.empty());
    // Only the addresses listed here are checked; a new member of Services has to be added to the
    // list by hand.
    for (const std::string* address :
         {&settings.Services.Consent, &settings.Services.AbConfiguration, &settings.Services.Analytics,
          &settings.Services.IdentityGeoLocation, &settings.Services.CrossPromotion,
          &settings.Services.Prediction, &settings.Services.StartupReport})
        EXPECT_TRUE(address->empty());
}

TEST(SdkStorage, WritesAreSavedAtOnce) {
    Engine::Testing::TestWorld world;
    auto& storage = Internal::Storage::PrefsStorage::Instance();
    storage.SetInt("Qez.Config.LogLevel", 3);
    storage.SetString("Qez.AppVersion", "1.2");
    // No save call comes before this: the setters must have written the values out themselves. The
    // reload then shows that they can be read back from storage.
    EXPECT_FALSE(Engine::PlayerPrefs::IsDirty());
    Engine::PlayerPrefs::Reload();
    EXPECT_EQ(storage.GetInt("Qez.Config.LogLevel", 0), 3);
    EXPECT_EQ(storage.GetString("Qez.AppVersion"), "1.2");
    storage.Delete("Qez.AppVersion");
    // Had the deletion stayed in memory, reloading would bring the key back.
    Engine::PlayerPrefs::Reload();
    EXPECT_FALSE(storage.HasKey("Qez.AppVersion"));
}

TEST(SdkDevice, IsTabletTable) {
    Engine::Testing::TestWorld world;
    auto device = std::make_shared<Engine::ScriptedDeviceInfo>();
    Engine::DeviceInfo::SetInstance(device);
    struct Row {
        int width, height;
        float dpi;
        bool mobile;
        bool tablet;
    };
    // A tablet needs a phone platform, a shorter side of at least 800 pixels and a large enough
    // diagonal. For 800x1280 the diagonal is about 1509.4 pixels: at 233 dpi that is 6.48 inches
    // and fails, at 232 dpi it is 6.51 and passes. The 799 row is almost 17 inches across, so only
    // its shorter side can rule it out.
    const Row rows[] = {
        {1080, 2340, 420, true, false},   // phone: 6.1 inch diagonal
        {1600, 2560, 320, true, true},    // 9.4 inches
        {799, 2560, 160, true, false},    // shorter side below 800 pixels
        {800, 1280, 233, true, false},    // 6.48 inches
        {800, 1280, 232, true, true},     // 6.51 inches
        {1600, 2560, 320, false, false},  // not a phone platform
    };
    for (const Row& row : rows) {
        // The installed device is the same shared object, so changing its fields here is enough
        // and no new SetInstance is needed.
        device->screenWidth = row.width;
        device->screenHeight = row.height;
        device->screenDpi = row.dpi;
        device->mobilePlatform = row.mobile;
        EXPECT_EQ(Internal::Utils::DeviceUtils::IsTablet(), row.tablet)
            << row.width << "x" << row.height << "@" << row.dpi;
    }
}

TEST(SdkDevice, DeviceDataAndHelpers) {
    Engine::Testing::TestWorld world;
    auto device = std::make_shared<Engine::ScriptedDeviceInfo>();
    device->operatingSystem = "Android OS 13 / API-33";
    device->localeCountry = "";
    device->reachability = Engine::NetworkReachability::ViaCarrierDataNetwork;
    Engine::DeviceInfo::SetInstance(device);
    using Internal::Analytics::DeviceDataUtil;
    using namespace Internal::Utils;
    // Only the system name and the API part are kept; the "OS 13 /" between them is dropped.
    EXPECT_EQ(DeviceDataUtil::OsVersion(), "Android API-33");
    EXPECT_EQ(DeviceDataUtil::Platform(), "android");
    EXPECT_EQ(DeviceDataUtil::SDKVersion(), "3.0.6");
    EXPECT_EQ(DeviceUtils::GetLocale(), "unknown");
    EXPECT_TRUE(InternetConnectionUtils::IsConnected());
    EXPECT_TRUE(NetworkUtils::IsConnectedViaCarrier());
    EXPECT_FALSE(NetworkUtils::IsConnectedViaWifi());
    EXPECT_EQ(DeviceUtils::GetFreeDiskspace(), -1.0);

    EXPECT_EQ(StringUtils::GetValueOrOriginal("", "fallback"), "fallback");
    // The input holds a backslash followed by a letter, not control characters. The pairs for line
    // feed and carriage return are turned into the real characters, while the one for tab is left
    // as it is.
    EXPECT_EQ(StringUtils::GetValueOrOriginal("a\\nb\\rc\\t", "x"), "a\nb\rc\\t");
    EXPECT_EQ(StringUtils::GetAdType(Ads::AdUnitType::Rewarded), "rewarded");
    // A number outside the named ad types gives empty text and does not throw.
    EXPECT_EQ(StringUtils::GetAdType(static_cast<Ads::AdUnitType>(7)), "");

    // The bounds mean exactly eight digits, 10000000 to 99999999. Many draws are made because a
    // single one would seldom land near an edge.
    for (int i = 0; i < 200; ++i) {
        int n = RandomUtils::GetRandomNumber();
        ASSERT_GE(n, 10000000);
        ASSERT_LT(n, 100000000);
    }
    std::string guid = NewGuid();
    ASSERT_EQ(guid.size(), 36u);
    // Index 14 follows 8 digits, a hyphen, 4 digits and a hyphen, which is where a GUID carries
    // its version; 4 marks a random one.
    EXPECT_EQ(guid[14], '4');
    EXPECT_NE(guid, NewGuid());
    EXPECT_EQ(guid.find_first_not_of("0123456789abcdef-"), std::string::npos);
}

TEST(SdkDevice, DesktopDeviceIdIsMadeOnceAndKept) {
    Engine::Testing::TestWorld world;
    // Two separate temporary objects are asked, so the id cannot be held in the object and must
    // come from the file checked below.
    std::string first = Engine::DesktopDeviceInfo().DeviceUniqueId();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(Engine::DesktopDeviceInfo().DeviceUniqueId(), first) << "kept in the data folder";
    EXPECT_TRUE(std::filesystem::exists(world.DataPath() + "/device_id"));
}
