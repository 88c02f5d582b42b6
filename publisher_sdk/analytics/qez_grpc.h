#pragma once
// The tracker client: one TLS channel, unary calls with a deadline, retried without end inside one
// shared circuit breaker. Events that arrive offline are parked and stored under "Qez.EventData.gRPC";
// the next event sent online first sends them as one batch. The lists and the stored buffer are
// touched on the main thread only; each call runs, with its retries, on a worker of its own.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "analytics/analytics.grpc.pb.h"
#include "engine/runtime/routine.h"
#include "publisher_sdk/analytics/parked_events.h"
#include "publisher_sdk/components/auto_singleton.h"
#include "publisher_sdk/components/resilience.h"

namespace Qez {

namespace Proto = ::analyticspb;

class QezGRPC : public Components::AutoSingletonBehaviour<QezGRPC> {
public:
    static constexpr int CircuitBreakerThreshold = 3;
    static constexpr int CircutBreakerTime = 5;  // seconds open
    static constexpr int RetryWaitTime = 3;      // seconds
    static constexpr int gRPCDeadline = 5;       // seconds per attempt

    struct Config {
        // Empty: the host of the analytics service's address, port 443.
        std::string Target;
        // PEM roots to trust; empty: the platform's default roots.
        std::string RootCertificates;
        std::chrono::milliseconds Deadline{gRPCDeadline * 1000};
        std::chrono::milliseconds RetryWait{RetryWaitTime * 1000};
        int BreakerThreshold = CircuitBreakerThreshold;
        std::chrono::milliseconds BreakerOpen{CircutBreakerTime * 1000};
        // The breaker's clock; empty: the steady clock.
        Components::SteadyClock Clock;
    };
    // Read when the behaviour is created; none: the defaults above.
    static void SetConfig(std::optional<Config> config);

    // Takes over the events stored by an earlier run (the key keeps them until they are sent).
    void InitFromProtocol();
    // Waits until every accepted event not yet sent is in the preferences (see ParkedEvents).
    void FlushStorage();
    void Send(Proto::Event ev);

    const std::vector<Proto::Event>& FailedEvents() const { return _failedEvents; }
    std::size_t SessionEventCount() const { return _sessionIds.size(); }
    // Calls still running (with their retries), and events waiting for storage before their call.
    std::size_t PendingCalls() const { return _calls.size() + _waitingForStorage; }
    Components::CircuitBreaker::State BreakerState() const;

    // Cancels every call and retry, waits for the workers, stores what was not sent, disconnects.
    // Runs when the application quits and when the behaviour goes; later sends only park.
    void Shutdown();

    // The stored form: a JSON array of the messages with the schema's field names as keys.
    static std::string WriteBuffer(const std::vector<Proto::Event>& events);
    // Throws std::runtime_error when the text is not such an array.
    static std::vector<Proto::Event> ReadBuffer(const std::string& text);
    // One message as it stands in the stored array.
    static std::string EventText(const Proto::Event& event);

protected:
    void OnSingletonCreate() override;
    void OnSingletonQuit() override { Shutdown(); }
    void OnDestroy() override { Shutdown(); }

private:
    struct Shared;
    struct Call;

    void Connect();
    void Disconnect();
    Engine::Routine SendRoutine(Proto::Event ev, std::uint64_t stored);
    std::shared_ptr<Call> StartCall(std::vector<Proto::Event> events, bool batch);
    void FinishCall(std::shared_ptr<Call> call);
    void Park(Proto::Event ev);
    void SetFailed(std::vector<Proto::Event> events);
    void OpenStorage();
    void Forget(const std::vector<Proto::Event>& sent);

    std::string _analyticsUrl;
    std::shared_ptr<Shared> _shared;
    std::vector<Proto::Event> _failedEvents;
    std::unordered_set<std::string> _failedIds;  // the ids of _failedEvents
    // Every accepted event until the tracker has it, in the preferences under "Qez.EventData.gRPC".
    std::unique_ptr<Analytics::ParkedEvents> _parked;
    std::optional<std::vector<Proto::Event>> _loaded;  // read at creation, taken by InitFromProtocol
    std::unordered_set<std::string> _sessionIds;
    std::vector<std::shared_ptr<Call>> _calls;
    std::vector<Proto::Event> _waitingBehindBatch;  // sent online while a batch goes first
    std::size_t _waitingForStorage = 0;
    bool _shutDown = false;
};

}  // namespace Qez
