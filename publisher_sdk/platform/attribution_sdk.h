#pragma once
// The attribution SDK as the SDK uses it: the current attribution, ad revenue and custom events.
// The desktop stand-in only logs; tests install the scripted double.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Qez::Platform {

struct AttributionData {
    std::optional<std::string> adId, network, adGroup, campaign, creative, clickLabel, trackerName,
        trackerToken;
};

struct AttributionEvent {
    std::string token;
    std::vector<std::pair<std::string, std::string>> callbackParameters;
    std::optional<double> revenue;
    std::string currency;
};

// A tracking result as the SDK's callbacks get it; null when the SDK sends none.
struct AttributionResult {
    std::string message;
};

struct AttributionConfig {
    enum class Environment { Sandbox = 0, Production = 1 };
    enum class LogLevel { Debug, Error };
    std::string appToken;
    Environment environment = Environment::Sandbox;
    bool allowSuppressLogLevel = false;
    LogLevel logLevel = LogLevel::Error;
    bool launchDeferredDeeplink = true;
    bool eventBuffering = false;
    bool sendInBackground = false;
    std::function<void(const AttributionResult*)> eventSuccess, eventFailure, sessionSuccess, sessionFailure;
    std::function<void(const AttributionData&)> attributionChanged;
};

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    virtual void Start(const AttributionConfig& config) = 0;
    virtual std::optional<AttributionData> Attribution() = 0;
    virtual void TrackAdRevenue(const std::string& source, const std::string& impressionJson) = 0;
    virtual void TrackEvent(const AttributionEvent& event) = 0;

    // The SDK in use: the desktop stand-in unless one was set (an engine reset puts it back).
    static AttributionSdk& Instance();
    static void SetInstance(std::shared_ptr<AttributionSdk> sdk);
};

class DesktopAttributionSdk : public AttributionSdk {
public:
    void Start(const AttributionConfig& config) override;
    std::optional<AttributionData> Attribution() override { return std::nullopt; }
    void TrackAdRevenue(const std::string& source, const std::string& impressionJson) override;
    void TrackEvent(const AttributionEvent& event) override;
};

// Keeps what it was given; its attribution is whatever the test sets.
class ScriptedAttributionSdk : public AttributionSdk {
public:
    std::optional<AttributionData> attribution;
    std::vector<std::pair<std::string, std::string>> adRevenue;  // source, JSON
    std::vector<AttributionEvent> events;
    std::vector<AttributionConfig> starts;

    void Start(const AttributionConfig& config) override { starts.push_back(config); }

    std::optional<AttributionData> Attribution() override { return attribution; }
    void TrackAdRevenue(const std::string& source, const std::string& impressionJson) override {
        adRevenue.emplace_back(source, impressionJson);
    }
    void TrackEvent(const AttributionEvent& event) override { events.push_back(event); }
};

}  // namespace Qez::Platform
