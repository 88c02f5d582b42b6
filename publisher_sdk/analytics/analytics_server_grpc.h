#pragma once
// The gRPC transport: each event becomes one tracker message handed to the tracker client.
#include "publisher_sdk/analytics/analytics_server.h"
#include "publisher_sdk/analytics/qez_grpc.h"

namespace Qez::Analytics {

class AnalyticsServergRPCImpl : public IAnalyticsServer {
public:
    void Init() override;
    void Send(std::shared_ptr<const EventBase> item) override;
    void OnAppPause(bool) override {}

    // The envelope as the tracker's message: absent texts become "", the location is not carried.
    static Proto::Event ToTrackerEvent(const EventBase& item);
};

}  // namespace Qez::Analytics
