#pragma once
// The HTTP transport: each event is posted as its JSON envelope through the request runner. Every
// accepted event is stored under "Qez.EventData" before it is posted and leaves storage when the server
// has it. Events that cannot go out (offline, or a failed request) wait in an offline buffer that a
// routine retries while the device is online; a pause empties it, a resume reads it back from storage.
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/runtime/routine.h"
#include "publisher_sdk/analytics/analytics_server.h"
#include "publisher_sdk/analytics/parked_events.h"
#include "publisher_sdk/analytics/stored_events.h"
#include "publisher_sdk/data/http/request_type.h"

namespace Qez::Data::Responses::Analytics {

// The analytics answer; its value is not examined.
struct PushBatchResponse {
    bool Ok = false;
    static constexpr auto Fields() { return std::make_tuple(Json::Field("ok", &PushBatchResponse::Ok)); }
};

}  // namespace Qez::Data::Responses::Analytics

namespace Qez::Analytics {

class AnalyticsServerHttpImpl : public IAnalyticsServer {
public:
    AnalyticsServerHttpImpl();
    ~AnalyticsServerHttpImpl() override;

    void Init() override;
    void Send(std::shared_ptr<const EventBase> item) override;
    void OnAppPause(bool pause) override;

    void OnPushError(const Data::HTTP::RequestError& error, const EventPtr& item);
    void OnPushDataSuccess(const std::optional<Data::Responses::Analytics::PushBatchResponse>& answer,
                           const EventPtr& item);

    // The events waiting to be sent again, at most one per id.
    const std::vector<EventPtr>& FailedEvents() const;
    // Every event handed to the request runner in this process.
    const std::vector<EventPtr>& SessionEvents() const;
    // Waits until every accepted event the server does not have yet is in the preferences.
    void FlushStorage();

    // Seconds the retry routine rests after a pass over the buffer (scaled game time).
    static constexpr double kRetryPassWaitSeconds = 5;

private:
    struct State;
    static void Post(const std::shared_ptr<State>& state, EventPtr item);
    static Engine::Routine RetryFailedEvents(std::shared_ptr<State> state);
    static Engine::Routine PostWhenStored(std::shared_ptr<State> state, EventPtr item, std::uint64_t stored);
    void LoadOfflineBuffer();

    std::shared_ptr<State> _state;
    Engine::RoutineHandle _retry;
};

}  // namespace Qez::Analytics
