/*
 * Answers whether the internet can be reached, by running one HTTPS probe per call and handing the
 * result back through small shared objects. CheckConnection starts CheckConnectionCoroutine on the
 * main thread, then waits frame by frame until the completion callback marks its own Check as
 * done. The callback also copies the answer to the shared ListenerState, so IsConnection gives the
 * result of whichever check ended last. The probe address and time-out live in that state too, and
 * an engine reset puts all of it back to defaults.
 */
#include "shell/services/connection_listener.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "core/main_thread/main_thread_helper.h"
#include "engine/core/log.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/engine_reset.h"

namespace Tablewise {

namespace {

bool IsHttps(const std::string& url) {
    return url.rfind("https://", 0) == 0 && url.size() > 8;
}

std::string ConfiguredProbeUrl() {
    if (const char* value = std::getenv(ConnectionListener::ProbeUrlSetting); value && *value) {
        if (IsHttps(value)) return value;
        Engine::Log::Warning(std::string("[ConnectionListener] ") + ConnectionListener::ProbeUrlSetting +
                             " is not an https address; the default probe is used");
    }
    return ConnectionListener::DefaultProbeUrl;
}

struct ListenerState {
    bool isConnection = false;
    std::optional<std::string> probeUrl;
    std::chrono::milliseconds timeout = ConnectionListener::DefaultProbeTimeout;
};
ListenerState& State() {
    static auto* state = [] {
        // The hook assigns a fresh value into the same object, which is never freed, so references
        // to the state stay valid across a reset.
        Engine::AddResetHook([] { State() = ListenerState{}; });
        return new ListenerState();
    }();
    return *state;
}

// One call's answer: concurrent checks never share it.
struct Check {
    bool done = false;
    bool connected = false;
};

}  // namespace

bool ConnectionListener::IsConnection() {
    return State().isConnection;
}

std::string ConnectionListener::ProbeUrl() {
    auto& url = State().probeUrl;
    // The environment is read on the first request for the address and not again until a reset
    // empties the optional. An address set earlier through SetProbeUrl means it is not read at
    // all.
    if (!url) url = ConfiguredProbeUrl();
    return *url;
}

bool ConnectionListener::SetProbeUrl(const std::string& url) {
    if (!IsHttps(url)) {
        Engine::Log::Warning("[ConnectionListener] The probe address must be an https address: " + url);
        return false;
    }
    State().probeUrl = url;
    return true;
}

std::chrono::milliseconds ConnectionListener::ProbeTimeout() {
    return State().timeout;
}

void ConnectionListener::SetProbeTimeout(std::chrono::milliseconds timeout) {
    State().timeout = timeout;
}

Engine::Task<bool> ConnectionListener::CheckConnection() {
    auto check = std::make_shared<Check>();
    auto handle = Vorlane::MainThreadHelper::StartCoroutineFromMainThread(
        CheckConnectionCoroutine([check](bool connected) {
            check->connected = connected;
            check->done = true;
            State().isConnection = connected;
        }));
    // Without a dispatcher (the application is closing) nothing will answer.
    if (!handle.IsValid()) co_return false;
    // With no network the routine can answer before this point; the wait keeps the call
    // asynchronous in that case too.
    co_await Engine::NextFrame();
    auto finished = Engine::WaitUntil([check] { return check->done; });
    co_await finished;
    co_return check->connected;
}

Engine::Routine ConnectionListener::CheckConnectionCoroutine(std::function<void(bool)> completed) {
    auto device = Engine::DeviceInfo::Instance();
    if (!device || device->Reachability() == Engine::NetworkReachability::NotReachable) {
        completed(false);
        co_return;
    }
    auto answer = std::make_shared<std::optional<bool>>();
    Engine::HttpRequest request;
    request.url = ProbeUrl();
    // The won flow waits on this answer: a probe that hangs must not hold it for ever.
    request.timeout = ProbeTimeout();
    // The callback holds the shared answer and no local of the routine, so it can write its result
    // whenever the response comes.
    Engine::HttpClient::Send(std::move(request), [answer](Engine::HttpResponse response) {
        // A status other than 2xx still came from the server; only a transport failure is offline.
        *answer = response.error.empty();
    });
    auto answered = Engine::WaitUntil([answer] { return answer->has_value(); });
    co_await answered;
    // The first dereference opens the shared pointer, the second the optional, which the wait
    // above has seen filled. A 404 with an empty error text gives true here.
    completed(**answer);
}

}  // namespace Tablewise
