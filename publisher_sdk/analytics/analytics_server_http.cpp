#include "publisher_sdk/analytics/analytics_server_http.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/core/format.h"
#include "engine/core/random.h"
#include "engine/runtime/awaitables.h"
#include "publisher_sdk/components/coroutine_runner.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/components/request_runner.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/internal/utils/constants.h"
#include "publisher_sdk/internal/utils/utils.h"

namespace Qez::Analytics {

using Components::CoroutineRunner;
using Components::Log;
using Components::RequestRunner;
using Data::Error::SDKError;
using Data::HTTP::RequestError;
using Data::HTTP::RequestType;
using Data::Responses::Analytics::PushBatchResponse;
using Internal::Storage::PrefsStorage;
using Internal::Utils::Constants;
using Internal::Utils::InternetConnectionUtils;

struct AnalyticsServerHttpImpl::State {
    std::vector<EventPtr> failedEvents;
    std::vector<EventPtr> sessionEvents;
    std::unordered_set<std::string> sessionIds;
    // Ids whose post has not answered yet: the retry routine leaves them alone.
    std::unordered_set<std::string> inFlight;
    // Every accepted event until the server has it (or it fails for good), under "Qez.EventData".
    ParkedEvents parked{Constants::EventData, /*deleteWhenEmpty=*/false};
    // Set once the missing analytics address has been told.
    bool noAddressTold = false;
    // Without an analytics address (a build without publisher services) events stay parked as if
    // offline; that is told once.
    bool HasAddress() {
        if (noAddressTold) return false;
        noAddressTold = RequestRunner::SkipWithoutAddress(RequestType::Analytics, "Analytics", "Send");
        return !noAddressTold;
    }

    static ParkedEvents::Text TextOf(const StoredEvent& e) { return {e.owner, e.text, nullptr}; }
    // The events read from a buffer, their texts kept.
    std::vector<EventPtr> Keep(std::vector<StoredEvent> read) {
        std::vector<EventPtr> events;
        events.reserve(read.size());
        for (StoredEvent& e : read) {
            events.push_back(e.event);
            parked.Adopt(e.event->Id, e.text.empty() ? TextOf(StoredEvent::Of(e.event)) : TextOf(e));
        }
        return events;
    }

    bool IsFailed(const std::string& id) const {
        return std::any_of(failedEvents.begin(), failedEvents.end(),
                           [&](const EventPtr& e) { return e->Id == id; });
    }
    void RemoveFailed(const std::string& id) {
        std::erase_if(failedEvents, [&](const EventPtr& e) { return e->Id == id; });
    }
    void OnPushError(const RequestError& error, const EventPtr& item) {
        Log::Instance().Debug(
            Engine::Format("Failed sending analytics event with error: {0}. Will be retried at "
                           "a later time",
                           Data::Error::ToString(error.SDKError)),
            "OnPushError");
        if (error.SDKError == SDKError::RequestError) {
            if (!IsFailed(item->Id)) failedEvents.push_back(item);
            if (!parked.Has(item->Id)) parked.Put(item->Id, TextOf(StoredEvent::Of(item)));
        } else {
            // A cipher, address or JSON failure fails the same way on every try.
            RemoveFailed(item->Id);
            parked.Remove(item->Id);
        }
    }
    void OnPushDataSuccess(const EventPtr& item) {
        Log::Instance().Debug("Successfully sent analytics event", "OnPushDataSuccess");
        if (IsFailed(item->Id)) {
            Log::Instance().Debug("Removing previously failed event", "OnPushDataSuccess");
            RemoveFailed(item->Id);
        }
        parked.Remove(item->Id);
    }
};

namespace {
// `first`, then the entries of `second` whose ids `first` does not hold.
std::vector<EventPtr> MergeById(std::vector<EventPtr> first, const std::vector<EventPtr>& second) {
    if (second.empty()) return first;
    std::unordered_set<std::string_view> ids;  // the events hold the ids
    ids.reserve(first.size() + second.size());
    for (auto& e : first) ids.insert(e->Id);
    for (auto& e : second)
        if (ids.insert(e->Id).second) first.push_back(e);
    return first;
}
}  // namespace

AnalyticsServerHttpImpl::AnalyticsServerHttpImpl() : _state(std::make_shared<State>()) {}

AnalyticsServerHttpImpl::~AnalyticsServerHttpImpl() {
    if (auto* runner = CoroutineRunner::Current(); runner && _retry.IsValid()) runner->End(_retry);
}

const std::vector<EventPtr>& AnalyticsServerHttpImpl::FailedEvents() const {
    return _state->failedEvents;
}
const std::vector<EventPtr>& AnalyticsServerHttpImpl::SessionEvents() const {
    return _state->sessionEvents;
}

void AnalyticsServerHttpImpl::FlushStorage() {
    _state->parked.Flush();
}

void AnalyticsServerHttpImpl::Init() {
    LoadOfflineBuffer();
    if (!_retry.IsValid()) _retry = CoroutineRunner::Instance()->Begin(RetryFailedEvents(_state));
}

void AnalyticsServerHttpImpl::Post(const std::shared_ptr<State>& state, EventPtr item) {
    std::weak_ptr<State> weak = state;
    state->inFlight.insert(item->Id);
    RequestRunner::Post<PushBatchResponse>(
        RequestType::Analytics, *item, false,
        [weak, item](std::optional<PushBatchResponse>) {
            if (auto s = weak.lock()) {
                s->inFlight.erase(item->Id);
                s->OnPushDataSuccess(item);
            }
        },
        [weak, item](const RequestError& error) {
            if (auto s = weak.lock()) {
                s->inFlight.erase(item->Id);
                s->OnPushError(error, item);
            }
        });
}

void AnalyticsServerHttpImpl::Send(std::shared_ptr<const EventBase> item) {
    if (!item) return;
    if (_state->sessionIds.count(item->Id)) {
        Log::Instance().Warn("Skipping event " + item->Id + " as it was already processed", "Send");
        return;
    }
    // Stored before it is sent, and kept until the server has it.
    const std::uint64_t stored = _state->parked.Put(item->Id, State::TextOf(StoredEvent::Of(item)));
    if (!_state->HasAddress()) {
        OnPushError(RequestError{}, item);
        return;
    }
    if (InternetConnectionUtils::IsConnected()) {
        _state->sessionIds.insert(item->Id);
        _state->sessionEvents.push_back(item);
        _state->inFlight.insert(item->Id);
        CoroutineRunner::Instance()->Begin(PostWhenStored(_state, std::move(item), stored));
        return;
    }
    Log::Instance().Warn("Not sending Analytics data until the connection is back", "Send");
    OnPushError(RequestError{}, item);
}

Engine::Routine AnalyticsServerHttpImpl::PostWhenStored(std::shared_ptr<State> state, EventPtr item,
                                                       std::uint64_t stored) {
    std::weak_ptr<State> weak = state;
    ParkedEvents* parked = &state->parked;
    state.reset();  // the transport going ends the wait
    // A named awaitable: GCC 12 destroys a temporary's captures twice.
    Engine::WaitUntil storedYet([weak, parked, stored] { return weak.expired() || parked->IsStored(stored); });
    co_await storedYet;
    if (auto s = weak.lock()) Post(s, std::move(item));
}

void AnalyticsServerHttpImpl::OnPushError(const RequestError& error, const EventPtr& item) {
    _state->OnPushError(error, item);
}

void AnalyticsServerHttpImpl::OnPushDataSuccess(const std::optional<PushBatchResponse>&,
                                                const EventPtr& item) {
    _state->OnPushDataSuccess(item);
}

void AnalyticsServerHttpImpl::OnAppPause(bool pause) {
    auto& state = *_state;
    if (!pause) {
        LoadOfflineBuffer();
        return;
    }
    // Every waiting event is stored already (and those still on their way); the pause makes sure the
    // last changes are written before the game may be stopped.
    Log::Instance().Info(Engine::Format("Saving {0} events into offline buffer", state.failedEvents.size()),
                         "OnAppPause");
    state.parked.Flush();
    state.failedEvents.clear();
}

void AnalyticsServerHttpImpl::LoadOfflineBuffer() {
    auto& storage = PrefsStorage::Instance();
    auto& state = *_state;
    state.parked.Flush();  // the key then holds every change handed over
    if (!storage.HasKey(Constants::EventData)) return;
    std::vector<StoredEvent> read;
    try {
        read = StoredEvents::ReadShared(storage.GetSharedString(Constants::EventData));
    } catch (const std::exception&) {
        return;  // an unreadable buffer leaves memory as it is
    }
    std::vector<EventPtr> loaded = state.Keep(std::move(read));
    std::size_t count = loaded.size();
    // Events that failed since the pause stay beside the stored ones.
    state.failedEvents = MergeById(std::move(loaded), state.failedEvents);
    Log::Instance().Info(Engine::Format("Loaded {0} failed events from previous session", count),
                         "LoadOfflineBuffer");
}

Engine::Routine AnalyticsServerHttpImpl::RetryFailedEvents(std::shared_ptr<State> state) {
    for (;;) {
        co_await Engine::WaitUntil(
            [&] { return InternetConnectionUtils::IsConnected() && !state->failedEvents.empty() &&
                         state->HasAddress(); });
        Log::Instance().Info(Engine::Format("Retrying {0} failed events", state->failedEvents.size()),
                             "RetryFailedEvents");
        std::vector<EventPtr> copy = state->failedEvents;
        for (const EventPtr& event : copy) {
            // Sent or dropped since the copy, or still waiting for its answer.
            if (!state->IsFailed(event->Id) || state->inFlight.count(event->Id)) continue;
            Post(state, event);
            co_await Engine::Delay(static_cast<double>(Engine::Random::Range(1, 3)));
        }
        co_await Engine::Delay(kRetryPassWaitSeconds);
    }
}

}  // namespace Qez::Analytics
