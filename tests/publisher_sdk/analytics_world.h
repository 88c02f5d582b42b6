#pragma once
// The SDK world plus what analytics needs: a fake clock, a fixed time zone and roll, a recording
// platform analytics SDK and a recording transport registered for the HTTP protocol.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/platform_analytics.h"
#include "engine/platform/player_prefs.h"
#include "publisher_sdk/analytics/analytics_clock.h"
#include "publisher_sdk/analytics/analytics_server.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"
#include "sdk_world.h"

namespace SdkTest {

struct RecordingServer : Qez::Analytics::IAnalyticsServer {
    struct Log {
        int inits = 0;
        std::vector<std::shared_ptr<const Qez::Analytics::EventBase>> events;
        std::vector<bool> pauses;
        std::vector<std::string> Types() const {
            std::vector<std::string> out;
            for (auto& e : events) out.push_back(e->EventType());
            return out;
        }
    };
    explicit RecordingServer(std::shared_ptr<Log> log) : log(std::move(log)) {}
    void Init() override { ++log->inits; }
    void Send(std::shared_ptr<const Qez::Analytics::EventBase> event) override {
        log->events.push_back(event);
    }
    void OnAppPause(bool paused) override { log->pauses.push_back(paused); }
    std::shared_ptr<Log> log;
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

inline Pairs DataOf(const Qez::Json::OrderedMap& map) {
    Pairs out;
    for (auto& [k, v] : map.Entries()) out.emplace_back(k, v.value_or("<null>"));
    return out;
}

struct AnalyticsWorld : SdkWorld {
    // 2026-03-01T12:00:00Z
    static constexpr std::int64_t kStart = 1772366400000;

    explicit AnalyticsWorld(nlohmann::json extraSettings = nlohmann::json::object())
        : SdkWorld(false, std::move(extraSettings)) {
        using Qez::Analytics::AnalyticsClock;
        AnalyticsClock::SetNow([this] { return now; });
        AnalyticsClock::SetTimezoneOffset([] { return std::int64_t{3600}; });
        AnalyticsClock::SetRoll([this] { return roll; });
        platform = std::make_shared<Engine::RecordingPlatformAnalytics>();
        Engine::PlatformAnalytics::SetInstance(platform);
        Qez::Analytics::AnalyticsServers::Register(Qez::Analytics::AnalyticsServerKind::Http, [this] {
            sent = std::make_shared<RecordingServer::Log>();
            return std::make_unique<RecordingServer>(sent);
        });
        Qez::Internal::GameConfig::QezGameConfig::Instance().Init();
    }
    ~AnalyticsWorld() {
        Qez::Analytics::AnalyticsServers::Register(Qez::Analytics::AnalyticsServerKind::Http, {});
    }

    Qez::Core::QezAnalytics& Facade() { return *Qez::Core::QezAnalytics::Instance(); }
    // The facade made and initialised, as the start-up chain does.
    Qez::Core::QezAnalytics& Started() {
        Facade().Init();
        return Facade();
    }
    // Ends this "process": the facade goes and the preferences are read again from their file.
    void Restart() {
        Engine::PlayerPrefs::Save();
        if (auto* facade = Qez::Core::QezAnalytics::Current())
            Engine::DestroyImmediate(facade->GetGameObject());
        Engine::PlayerPrefs::Reload();
    }
    std::vector<std::string> Types() const { return sent ? sent->Types() : std::vector<std::string>{}; }
    const Qez::Analytics::EventBase& Last() const { return *sent->events.back(); }

    std::int64_t now = kStart;
    int roll = 50;
    std::shared_ptr<Engine::RecordingPlatformAnalytics> platform;
    // What the transport chosen at Init was handed; none before Init.
    std::shared_ptr<RecordingServer::Log> sent;
};

}  // namespace SdkTest
