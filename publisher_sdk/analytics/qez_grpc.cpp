/*
 * Sends analytics events to a gRPC tracker and holds on to each until the tracker accepts it. Send
 * drops ids already seen in this run, puts the event in the parked store and starts SendRoutine,
 * which waits for the store, sends earlier failures as one batch and then the event itself. Calls
 * block on worker threads that share the channel, breaker and cancellations through Shared, while
 * the event lists are handled outside the workers. FinishCall joins a worker and either forgets
 * its events or parks them again. Shutdown cancels and joins the workers before the channel is
 * released, and the store is flushed last.
 */
#include "publisher_sdk/analytics/qez_grpc.h"

#include <google/protobuf/util/json_util.h>
#include <grpcpp/grpcpp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/format.h"
#include "engine/runtime/awaitables.h"
#include "publisher_sdk/components/json_record.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/data/settings.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/internal/utils/constants.h"
#include "publisher_sdk/internal/utils/utils.h"

namespace Qez {

using Components::CircuitBreaker;
using Components::Log;
using Components::RetryCancellation;
using Components::RetryOutcome;
using Internal::Storage::PrefsStorage;
using Internal::Utils::Constants;

namespace {

// Allocated once and never freed, so the slot can be used at any point of static initialization or
// destruction.
std::optional<QezGRPC::Config>& ConfigSlot() {
    static auto* config = new std::optional<QezGRPC::Config>();
    return *config;
}

// A failed call's status, as the retry's log line shows it.
class RpcException : public std::runtime_error {
public:
    explicit RpcException(const grpc::Status& status)
        : std::runtime_error(Engine::Format("Status(StatusCode=\"{0}\", Detail=\"{1}\")",
                                            CodeName(status.error_code()), status.error_message())),
          Code(status.error_code()),
          Detail(status.error_message()) {}
    // The numeric code is the index into the table, so the order of the names must follow gRPC's
    // numbering: 14 gives "Unavailable". A code outside 0 to 16 comes back as its number in text.
    static std::string CodeName(grpc::StatusCode code) {
        static const char* const names[] = {
            "OK",       "Cancelled",      "Unknown",          "InvalidArgument",   "DeadlineExceeded",
            "NotFound", "AlreadyExists",  "PermissionDenied", "ResourceExhausted", "FailedPrecondition",
            "Aborted",  "OutOfRange",     "Unimplemented",    "Internal",          "Unavailable",
            "DataLoss", "Unauthenticated"};
        int i = static_cast<int>(code);
        return i >= 0 && i < 17 ? names[i] : std::to_string(i);
    }
    grpc::StatusCode Code;
    std::string Detail;
};

// "https://host.example:8443/v3" -> "host.example".
std::string HostOf(const std::string& address) {
    std::string rest = address;
    if (auto scheme = rest.find("://"); scheme != std::string::npos) rest = rest.substr(scheme + 3);
    // The path is cut before the '@' search, so an '@' inside a path or query is not taken for the
    // end of user info.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    // A bracketed IPv6 host contains colons itself, so it must return before the port cut below:
    // "[::1]:8443" gives "[::1]". Without a closing bracket, npos + 1 wraps to 0 and the result is
    // empty.
    if (!rest.empty() && rest.front() == '[') return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find(':'));
}

const char* StateName(grpc_connectivity_state state) {
    switch (state) {
        case GRPC_CHANNEL_IDLE:
            return "Idle";
        case GRPC_CHANNEL_CONNECTING:
            return "Connecting";
        case GRPC_CHANNEL_READY:
            return "Ready";
        case GRPC_CHANNEL_TRANSIENT_FAILURE:
            return "TransientFailure";
        case GRPC_CHANNEL_SHUTDOWN:
            return "Shutdown";
    }
    return "Unknown";
}

// `first`, then the events of `second` whose ids `first` does not hold.
std::vector<Proto::Event> MergeById(std::vector<Proto::Event> first,
                                    const std::vector<Proto::Event>& second) {
    // Order is kept and the copy in the first list wins: [a, b] merged with [b, c] gives [a, b,
    // c]. Repeats within the second list are dropped too.
    std::unordered_set<std::string> ids;
    for (auto& e : first) ids.insert(e.id());
    for (auto& e : second)
        if (ids.insert(e.id()).second) first.push_back(e);
    return first;
}

}  // namespace

// What the workers share with the behaviour; it outlives every worker.
struct QezGRPC::Shared {
    // The breaker reads the member config, not the moved-from parameter, so config must stay
    // declared before breaker.
    explicit Shared(Config c)
        : config(std::move(c)), breaker(config.BreakerThreshold, config.BreakerOpen, config.Clock) {}
    Config config;
    std::shared_ptr<grpc::ChannelCredentials> credentials;
    // Guards the connection and the stub, which the game thread replaces while workers fetch the
    // stub.
    std::mutex channelMutex;
    std::shared_ptr<grpc::Channel> trackerConnection;
    std::shared_ptr<Proto::Tracker::Stub> trackerClient;
    CircuitBreaker breaker;
    RetryCancellation cancellation;     // single-event calls
    RetryCancellation cancellationAll;  // batch calls

    // Returns a counted copy, so an attempt keeps its stub alive even if Connect swaps in a new
    // one meanwhile. Null when no address was configured.
    std::shared_ptr<Proto::Tracker::Stub> Client() {
        std::lock_guard lock(channelMutex);
        return trackerClient;
    }
};

// One RPC with its retries, used by the starting side and its worker. The worker writes outcome
// and then sets done; outcome is read only after the join. The finished flag belongs to FinishCall
// and is never touched by the worker.
struct QezGRPC::Call {
    std::vector<Proto::Event> events;
    bool batch = false;
    std::thread worker;
    std::atomic<bool> done{false};
    RetryOutcome outcome = RetryOutcome::Cancelled;
    bool finished = false;
};

// Read only when the singleton is created, so a later change has no effect on an instance that
// already exists. An empty value means the defaults.
void QezGRPC::SetConfig(std::optional<Config> config) {
    ConfigSlot() = std::move(config);
}

void QezGRPC::OnSingletonCreate() {
    KeepAcrossLoads();
    Log::Instance().Debug("Initializing QezGRPC", "Awake");
    _sessionIds.clear();
    SetFailed({});
    OpenStorage();
    _shared = std::make_shared<Shared>(ConfigSlot().value_or(Config{}));
    _analyticsUrl = _shared->config.Target;
    if (_analyticsUrl.empty()) {
        std::string host = HostOf(Data::Settings::Instance().Services.Analytics);
        if (!host.empty()) _analyticsUrl = host + ":443";
    }
    Connect();
}

// Reports Closed before the shared state exists.
Components::CircuitBreaker::State QezGRPC::BreakerState() const {
    return _shared ? _shared->breaker.CurrentState() : CircuitBreaker::State::Closed;
}

// Safe to repeat: an idle, connecting or ready channel is kept, and only a failed or shut-down one
// is replaced together with its stub. Creating a channel does not wait for a connection; gRPC
// connects when a call needs it.
void QezGRPC::Connect() {
    if (_analyticsUrl.empty()) return;  // no address configured: every call fails and waits for one
    std::lock_guard lock(_shared->channelMutex);
    if (!_shared->credentials) {
        grpc::SslCredentialsOptions options;
        options.pem_root_certs = _shared->config.RootCertificates;
        _shared->credentials = grpc::SslCredentials(options);
    }
    auto& channel = _shared->trackerConnection;
    if (channel) {
        auto state = channel->GetState(false);
        if (state != GRPC_CHANNEL_SHUTDOWN && state != GRPC_CHANNEL_TRANSIENT_FAILURE) return;
    }
    channel = grpc::CreateChannel(_analyticsUrl, _shared->credentials);
    _shared->trackerClient = Proto::Tracker::NewStub(channel);
}

// Requires that the workers have been joined. The state is read from a local copy, outside the
// lock. In a state other than ready or idle the connection is left in place and only a warning is
// logged.
void QezGRPC::Disconnect() {
    std::shared_ptr<grpc::Channel> channel;
    {
        std::lock_guard lock(_shared->channelMutex);
        channel = _shared->trackerConnection;
    }
    if (!channel) return;
    auto state = channel->GetState(false);
    if (state == GRPC_CHANNEL_READY || state == GRPC_CHANNEL_IDLE) {
        Log::Instance().Debug("Disconnecting from Tracker", "OnApplicationQuit");
        std::lock_guard lock(_shared->channelMutex);
        // The last reference closes the channel; no worker holds one any more.
        _shared->trackerClient.reset();
        _shared->trackerConnection.reset();
        Log::Instance().Debug("Done", "OnApplicationQuit");
    } else {
        Log::Instance().Warn(std::string("Couldnt disconnect because channel state was ") + StateName(state),
                             "OnApplicationQuit");
    }
}

std::string QezGRPC::WriteBuffer(const std::vector<Proto::Event>& events) {
    // Protobuf's JSON leaves out an empty repeated field, so the search for '[' below would fail
    // on an empty list.
    if (events.empty()) return "[]";
    Proto::Events all;
    all.mutable_events()->Reserve(static_cast<int>(events.size()));
    for (auto& e : events) *all.add_events() = e;
    google::protobuf::util::JsonPrintOptions options;
    options.preserve_proto_field_names = true;
    std::string text;
    auto status = google::protobuf::util::MessageToJsonString(all, &text, options);
    if (!status.ok()) throw std::runtime_error(status.ToString());
    // {"Events":[...]} -> [...]
    auto open = text.find('[');
    if (open == std::string::npos || text.back() != '}') throw std::runtime_error("unexpected JSON form");
    // Drops the wrapper's head and its last brace. For {"Events":[{}]} the size is 15 and '[' is
    // at 10, so 4 characters remain: [{}].
    return text.substr(open, text.size() - open - 1);
}

// Uses the same print options as WriteBuffer, so texts stored one by one can be read back as
// elements of an array by ReadBuffer.
std::string QezGRPC::EventText(const Proto::Event& event) {
    google::protobuf::util::JsonPrintOptions options;
    options.preserve_proto_field_names = true;
    std::string text;
    auto status = google::protobuf::util::MessageToJsonString(event, &text, options);
    if (!status.ok()) throw std::runtime_error(status.ToString());
    return text;
}

// Wraps the array as the Events field so protobuf can parse it, the reverse of WriteBuffer. Throws
// on blank text, on anything but an array and on a parse failure; unknown fields are skipped, so
// data written with a different schema can still load.
std::vector<Proto::Event> QezGRPC::ReadBuffer(const std::string& text) {
    Json::CheckDepth(text);
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '[') throw std::runtime_error("not a JSON array");
    Proto::Events all;
    google::protobuf::util::JsonParseOptions options;
    options.ignore_unknown_fields = true;
    auto status = google::protobuf::util::JsonStringToMessage("{\"Events\":" + text + "}", &all, options);
    if (!status.ok()) throw std::runtime_error(status.ToString());
    return {all.events().begin(), all.events().end()};
}

void QezGRPC::OpenStorage() {
    // The store starts from what the key holds, so that its first write keeps the earlier run's events.
    _parked = std::make_unique<Analytics::ParkedEvents>(Constants::EventDatagRPC, /*deleteWhenEmpty=*/true);
    _loaded.reset();
    auto& storage = PrefsStorage::Instance();
    if (!storage.HasKey(Constants::EventDatagRPC)) return;
    auto text = storage.GetSharedString(Constants::EventDatagRPC);
    std::vector<Proto::Event> loaded;
    try {
        loaded = ReadBuffer(*text);
    } catch (const std::exception&) {
        // Nothing is adopted and _loaded stays empty, so InitFromProtocol will have nothing to
        // merge.
        return;  // left as it is, key and list
    }
    std::vector<std::string_view> texts = Analytics::ParkedEvents::SplitArray(*text);
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        // When the split yields one piece per event, each event keeps its original text as a
        // slice, passed along with the buffer it points into. If the counts differ, slices can't
        // be matched to ids, so each text is printed anew.
        if (texts.size() == loaded.size())
            _parked->Adopt(loaded[i].id(), {text, texts[i], nullptr});
        else
            _parked->Adopt(loaded[i].id(), Analytics::ParkedEvents::Text::Own(EventText(loaded[i])));
    }
    _loaded = std::move(loaded);
}

// Moves the earlier run's events ahead of those that failed since, without duplicates. It sends
// nothing itself: the next SendRoutine that gets past its checks takes them as its batch. A second
// call does nothing because _loaded is reset.
void QezGRPC::InitFromProtocol() {
    if (!_loaded) return;
    Log::Instance().Info(Engine::Format("Loaded {0} in failed requests from offline buffer", _loaded->size()),
                         "LoadFailedEventsFromPreviousSession");
    // The key keeps them until they are sent: a crash before that must not lose them.
    SetFailed(MergeById(std::move(*_loaded), _failedEvents));
    _loaded.reset();
}

void QezGRPC::FlushStorage() {
    if (_parked) _parked->Flush();
}

void QezGRPC::Send(Proto::Event ev) {
    // An id is accepted once per run, even if its first sending failed; that event is already
    // parked or on its way.
    if (_sessionIds.count(ev.id())) return;
    // Building the JSON text costs work for each entry, so it is skipped unless debug logging is
    // on.
    if (Log::Instance().GetLogLevel() >= Components::LogLevel::Debug) {
        // The map as JSON: { "key": "value", ... }
        std::string data;
        for (auto& [k, v] : ev.eventdata())
            data += (data.empty() ? "" : ", ") + nlohmann::json(k).dump() + ": " + nlohmann::json(v).dump();
        data = data.empty() ? "{ }" : "{ " + data + " }";
        Log::Instance().Debug(
            Engine::Format("Sending event: {0} Data: {1} ID: {2}", ev.type(), data, ev.id()), "Send");
    }
    _sessionIds.insert(ev.id());
    // Stored before it is sent, and kept until the tracker has it; its text is made by the store's
    // writer, off the game thread.
    std::uint64_t stored = 0;
    // The closure owns a copy because it runs later on the writer's thread, after ev has been
    // moved into the routine. The returned number lets the routine wait for this very write.
    if (_parked)
        stored = _parked->Put(ev.id(), Analytics::ParkedEvents::Text::Later(
                                           [copy = std::make_shared<const Proto::Event>(ev)] {
                                               return EventText(*copy);
                                           }));
    // After shutdown no new worker may start, as nothing would join it. The event is already
    // handed to the store and is only listed as failed.
    if (_shutDown) {
        Park(ev);
        return;
    }
    StartRoutine(SendRoutine(std::move(ev), stored));
}

// Called only for events the tracker has accepted; it is what ends their stay in the store.
void QezGRPC::Forget(const std::vector<Proto::Event>& sent) {
    if (!_parked) return;
    for (auto& e : sent) _parked->Remove(e.id());
}

// Replaces the list and its id set together. The two must always match, since Park relies on the
// set to reject duplicates.
void QezGRPC::SetFailed(std::vector<Proto::Event> events) {
    _failedEvents = std::move(events);
    _failedIds.clear();
    for (auto& e : _failedEvents) _failedIds.insert(e.id());
}

// Changes only the list in memory, because Send has already given the event to the store. Parking
// the same id twice leaves one entry.
void QezGRPC::Park(Proto::Event ev) {
    if (_failedIds.insert(ev.id()).second) {
        Log::Instance().Debug("Added failed event " + ev.id(), "SendRoutine");
        _failedEvents.push_back(std::move(ev));
    }
    Log::Instance().Debug(Engine::Format("Found {0} failed events. Saving...", _failedEvents.size()),
                          "SendRoutine");
}

// The worker gets a counted reference to Shared but a raw pointer to the call. That pointer stays
// valid because _calls owns the call until FinishCall has joined the thread. A Call must not be
// destroyed while its thread is joinable, as that terminates the process.
std::shared_ptr<QezGRPC::Call> QezGRPC::StartCall(std::vector<Proto::Event> events, bool batch) {
    auto call = std::make_shared<Call>();
    call->events = std::move(events);
    call->batch = batch;
    _calls.push_back(call);
    std::shared_ptr<Shared> shared = _shared;
    Call* raw = call.get();
    call->worker = std::thread([shared, raw] {
        RetryCancellation& cancellation = raw->batch ? shared->cancellationAll : shared->cancellation;
        const char* tag = raw->batch ? "SendAllAsync" : "SendAsync";
        auto attempt = [&] {
            auto client = shared->Client();
            if (!client) throw std::runtime_error("No channel to the tracker");
            // A ClientContext serves one call only, so each attempt makes its own and gets a full
            // deadline from its own start.
            grpc::ClientContext context;
            context.set_deadline(std::chrono::system_clock::now() + shared->config.Deadline);
            int id = cancellation.OnCancel([&context] { context.TryCancel(); });
            Proto::EventResponse answer;
            grpc::Status status;
            if (raw->batch) {
                Proto::Events all;
                for (auto& e : raw->events) *all.add_events() = e;
                status = client->TrackAll(&context, all, &answer);
            } else {
                status = client->Track(&context, raw->events.front(), &answer);
            }
            // The cancel callback refers to the context on this stack frame, so it must be
            // unregistered before the attempt returns or throws.
            cancellation.Forget(id);
            if (!status.ok()) throw RpcException(status);
        };
        auto onRetry = [tag](std::exception_ptr error, int retry) {
            long thread = static_cast<long>(::gettid());
            try {
                // Rethrown to tell the types apart. RpcException has to be caught first, since it
                // is also a std::exception.
                std::rethrow_exception(error);
            } catch (const RpcException& e) {
                Log::Instance().Warn(
                    Engine::Format("[{0}] RPC: Exception: {1} - {2} - {3} - Retrying {4}", thread,
                                   RpcException::CodeName(e.Code), e.Detail, e.what(), retry),
                    tag);
            } catch (const std::exception& e) {
                Log::Instance().Warn(Engine::Format("[{0}] RPC: Exception: {1}", thread, e.what()), tag);
            } catch (...) {
                Log::Instance().Warn(Engine::Format("[{0}] RPC: Exception: unknown", thread), tag);
            }
        };
        // Blocks this worker until an attempt succeeds or the cancellation for its kind of call is
        // triggered.
        raw->outcome = Components::RetryForever(attempt, shared->breaker, shared->config.RetryWait,
                                                cancellation, onRetry);
        // Must stay the worker's last step: the waiting routine may then join and read the
        // outcome.
        raw->done.store(true);
    });
    return call;
}

// Reached from the routine or from Shutdown, whichever comes first; the finished flag makes the
// second call a no-op. The parameter is a counted copy, so erasing the call from _calls does not
// destroy it here.
void QezGRPC::FinishCall(std::shared_ptr<Call> call) {
    if (call->finished) return;
    if (call->worker.joinable()) call->worker.join();
    call->finished = true;
    std::erase(_calls, call);
    bool sent = call->outcome == RetryOutcome::Succeeded;
    if (call->batch) {
        if (sent) {
            Log::Instance().Debug(Engine::Format("Sent {0} events!", call->events.size()), "SendRoutine");
            Forget(call->events);
        } else {
            // The batch goes in front of events parked while it was under way, which keeps the
            // older ones first.
            SetFailed(MergeById(call->events, _failedEvents));  // cancelled: parked again
        }
        return;
    }
    const Proto::Event& ev = call->events.front();
    if (sent) {
        Log::Instance().Debug("Sent event " + ev.id(), "SendRoutine");
        // The same id may have been merged in from an earlier run during the call; left there, it
        // would be sent again with the next batch.
        if (_failedIds.erase(ev.id()))
            std::erase_if(_failedEvents, [&](const Proto::Event& e) { return e.id() == ev.id(); });
        Forget(call->events);
    } else {
        Park(ev);  // cut off by quitting: the next run sends it
    }
}

// Takes the event by value so that it lives in the coroutine's frame across the waits. After each
// wait the shutdown state must be considered again, because Shutdown can run while the routine is
// suspended.
Engine::Routine QezGRPC::SendRoutine(Proto::Event ev, std::uint64_t stored) {
    if (!Internal::Utils::InternetConnectionUtils::IsConnected()) {
        Park(std::move(ev));
        co_return;
    }
    // Nothing goes out before it is in storage.
    ++_waitingForStorage;
    co_await Engine::WaitUntil([parked = _parked.get(), stored] { return !parked || parked->IsStored(stored); });
    --_waitingForStorage;
    if (_shutDown) {
        Park(ev);
        co_return;
    }
    if (!_failedEvents.empty()) {
        // Quitting during the batch parks this event too.
        _waitingBehindBatch.push_back(ev);
        std::vector<Proto::Event> batch;
        // Emptying the list before the wait keeps other routines from sending the same batch. They
        // find no failures and send their own event without waiting for this one.
        batch.swap(_failedEvents);
        _failedIds.clear();
        Log::Instance().Debug(Engine::Format("Sending {0} events", batch.size()), "SendRoutine");
        std::shared_ptr<Call> batchCall = StartCall(std::move(batch), true);
        // A raw pointer: the routine's frame keeps the call alive, and GCC 12 miscounts a
        // shared_ptr captured in an awaited temporary.
        co_await Engine::WaitUntil([raw = batchCall.get()] { return raw->done.load() || raw->finished; });
        FinishCall(batchCall);  // nothing more when quitting got there first
        std::erase_if(_waitingBehindBatch, [&](const Proto::Event& e) { return e.id() == ev.id(); });
        // If the batch did not get through, the event joins the failed list instead of being tried
        // alone. The shutdown flag is checked even after success, because a call started now would
        // miss Shutdown's join.
        if (_shutDown || batchCall->outcome != RetryOutcome::Succeeded) {
            Park(ev);
            co_return;
        }
    }
    std::vector<Proto::Event> single;
    single.push_back(ev);
    std::shared_ptr<Call> call = StartCall(std::move(single), false);
    co_await Engine::WaitUntil([raw = call.get()] { return raw->done.load() || raw->finished; });
    FinishCall(call);
}

// Runs once. The flag is set first so that routines and Send start no further calls, and
// cancelling must come before the joins, since a worker would otherwise keep retrying and block
// them.
void QezGRPC::Shutdown() {
    if (_shutDown || !_shared) return;
    _shutDown = true;
    _shared->cancellation.Cancel();
    _shared->cancellationAll.Cancel();
    // Iterates over a copy because FinishCall erases from _calls.
    auto calls = _calls;
    for (auto& call : calls)
        if (call->worker.joinable()) call->worker.join();
    for (auto& call : calls) FinishCall(call);
    // These events were waiting for a batch and had no call of their own, so FinishCall did not
    // park them.
    for (auto& ev : _waitingBehindBatch) Park(ev);
    _waitingBehindBatch.clear();
    Disconnect();
    // Every event not sent is in the store already; what it was last handed reaches the preferences.
    if (_parked) _parked->Flush();
}

}  // namespace Qez
