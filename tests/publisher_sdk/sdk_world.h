/*
 * Sets up what an SDK test needs in the SdkWorld constructor. The server starts first, because the
 * settings are filled with its addresses and with the key it is given; device, remote
 * configuration and settings are then installed through static setters. An SdkWorld therefore has
 * to exist before the SDK is called, and a second one replaces what the first installed. Tests
 * then advance frames with PumpUntil.
 */
#pragma once
// A test world for the SDK: fake device data, a scripted platform remote configuration, a loopback
// server standing in for the publisher's services (one prefix each) and a key made for the run.
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/remote_config_scripted.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "publisher_sdk/components/log.h"
#include "support/loopback_server.h"
#include "support/pump.h"

namespace SdkTest {

inline std::string RandomKey() {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string key;
    // sizeof counts the closing zero byte as well, 63 in all; taking one off keeps the index
    // within the 62 letters and digits.
    for (int i = 0; i < 32; ++i) key += kChars[device() % (sizeof kChars - 1)];
    return key;
}

struct SdkWorld {
    explicit SdkWorld(bool https = false, nlohmann::json extraSettings = nlohmann::json::object())
        : server(https), key(RandomKey()) {
        device = std::make_shared<Engine::ScriptedDeviceInfo>();
        device->bundleId = "com.example.kitchen";
        device->appVersion = "2.4.1";
        Engine::DeviceInfo::SetInstance(device);
        remote = std::make_shared<Engine::ScriptedRemoteConfig>();
        Engine::RemoteConfig::SetInstance(remote);
        server.SetKey(key);
        if (https) Engine::HttpClient::SetTestCaFile(server.CaFile());
        nlohmann::json settings = {{"ZovGameId", "game-42"},
                                   {"CipherKey", key},
                                   {"Services",
                                    {{"Consent", server.ServiceUrl("consent")},
                                     {"AbConfiguration", server.ServiceUrl("ab")},
                                     {"Analytics", server.ServiceUrl("analytics")},
                                     {"IdentityGeoLocation", server.ServiceUrl("geo")},
                                     {"CrossPromotion", server.ServiceUrl("promo")},
                                     {"Prediction", server.ServiceUrl("predict")},
                                     {"StartupReport", server.ServiceUrl("report")}}}};
        // update() overwrites whole top-level keys: passing a Services object drops the seven
        // default addresses, while passing DebugMode only adds a key.
        settings.update(extraSettings);
        Engine::Resources::SetJson("QezSettings", settings);
        Qez::Components::Log::Instance().SetLogLevel(Qez::Components::LogLevel::Debug);
    }

    bool PumpUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return TestSupport::PumpUntil(world, condition, limit);
    }

    // Members are built in this order and destroyed in reverse, so the server stops before the
    // world goes away.
    Engine::Testing::TestWorld world;
    TestSupport::LoopbackServer server;
    std::string key;
    std::shared_ptr<Engine::ScriptedDeviceInfo> device;
    std::shared_ptr<Engine::ScriptedRemoteConfig> remote;
};

}  // namespace SdkTest
