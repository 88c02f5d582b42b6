/*
 * Turns the remote protocol number into a transport kind, and the kind into a server object the
 * caller owns. Make looks in a process-wide factory table first, then builds the matching built-in
 * transport, and ends at the no-op server. Register has to run before Make to have an effect,
 * since a server already made is not replaced.
 */
#include "publisher_sdk/analytics/analytics_server.h"

#include <map>

#include "publisher_sdk/analytics/analytics_server_grpc.h"
#include "publisher_sdk/analytics/analytics_server_http.h"
#include "publisher_sdk/components/log.h"

namespace Qez::Analytics {

namespace {
std::map<AnalyticsServerKind, AnalyticsServers::Factory>& Factories() {
    // Created on first use and never deleted, so it can be used from static initialisers and
    // during process exit.
    static auto* f = new std::map<AnalyticsServerKind, AnalyticsServers::Factory>();
    return *f;
}
}  // namespace

AnalyticsServerKind ChooseServerKind(int protocol) {
    if (protocol == 0) return AnalyticsServerKind::Http;
    if (protocol == 1) return AnalyticsServerKind::Grpc;
    return AnalyticsServerKind::None;
}

void AnalyticsServers::Register(AnalyticsServerKind kind, Factory factory) {
    // Registering a kind again replaces its factory. Empty factories are not stored, so Make can
    // call what it finds without a check.
    if (factory)
        Factories()[kind] = std::move(factory);
    else
        Factories().erase(kind);
}

std::unique_ptr<IAnalyticsServer> AnalyticsServers::Make(AnalyticsServerKind kind) {
    if (kind != AnalyticsServerKind::None) {
        if (auto it = Factories().find(kind); it != Factories().end()) return it->second();
        if (kind == AnalyticsServerKind::Http) return std::make_unique<AnalyticsServerHttpImpl>();
        if (kind == AnalyticsServerKind::Grpc) return std::make_unique<AnalyticsServergRPCImpl>();
        Components::Log::Instance().Warn(
            "No analytics transport is built for this protocol; events are dropped", "Init");
    }
    return std::make_unique<NoOpAnalyticsServer>();
}

}  // namespace Qez::Analytics
