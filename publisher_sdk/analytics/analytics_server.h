#pragma once
// The transport events go to, chosen once per process by the remote value
// "server_implementation_protocol": 0 the HTTP server, 1 the gRPC server, anything else the no-op
// server, which drops every event. The built-in transports serve unless a factory is registered for
// their kind (tests register recording ones).
#include <functional>
#include <memory>

#include "publisher_sdk/analytics/event_base.h"

namespace Qez::Analytics {

class IAnalyticsServer {
public:
    virtual ~IAnalyticsServer() = default;
    virtual void Init() = 0;
    virtual void Send(std::shared_ptr<const EventBase> event) = 0;
    virtual void OnAppPause(bool paused) = 0;
};

class NoOpAnalyticsServer : public IAnalyticsServer {
public:
    void Init() override {}
    void Send(std::shared_ptr<const EventBase>) override {}
    void OnAppPause(bool) override {}
};

enum class AnalyticsServerKind { Http, Grpc, None };

// 0 Http, 1 Grpc, anything else None.
AnalyticsServerKind ChooseServerKind(int protocol);

struct AnalyticsServers {
    using Factory = std::function<std::unique_ptr<IAnalyticsServer>()>;
    // Kept for the process (an engine reset does not drop it); an empty factory removes the kind.
    static void Register(AnalyticsServerKind kind, Factory factory);
    // The registered factory's server, else the built-in one; the no-op server for None.
    static std::unique_ptr<IAnalyticsServer> Make(AnalyticsServerKind kind);
};

}  // namespace Qez::Analytics
