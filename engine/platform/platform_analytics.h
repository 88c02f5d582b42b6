#pragma once
// The platform's analytics and messaging SDK: events with a name and typed parameters, and the
// messaging token and message notices. The desktop one logs each event at debug level; tests install a
// RecordingPlatformAnalytics and may raise the notices themselves.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/event.h"

namespace Engine {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::int64_t, double, std::string> value;
    friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

class PlatformAnalytics {
public:
    virtual ~PlatformAnalytics() = default;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;

    // A new messaging token; a message received.
    Event<std::string> TokenReceived;
    Event<std::string> MessageReceived;

    static std::shared_ptr<PlatformAnalytics> Instance();
    static void SetInstance(std::shared_ptr<PlatformAnalytics> analytics);
};

class DesktopPlatformAnalytics : public PlatformAnalytics {
public:
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
};

class RecordingPlatformAnalytics : public PlatformAnalytics {
public:
    struct Logged {
        std::string name;
        std::vector<AnalyticsParameter> parameters;
    };
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override {
        events.push_back({name, parameters});
    }
    std::vector<Logged> events;
};

}  // namespace Engine
