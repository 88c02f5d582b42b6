/*
 * Runs a gRPC tracker in the test's own process, behind TLS with a certificate made for the
 * occasion. Both calls end in Handle, which records the events first and then fails, holds or
 * answers the call as the test has asked. The test thread sets those orders and reads the record
 * through TrackerServer's methods, while gRPC's threads run Handle, so the service's mutex guards
 * what they share.
 */
#include "tracker_server.h"

#include "support/test_pki.h"

#include <stdexcept>
#include <thread>

namespace SdkTest {

class TrackerServer::Service final : public analyticspb::Tracker::Service {
public:
    grpc::Status Track(grpc::ServerContext* context, const analyticspb::Event* request,
                       analyticspb::EventResponse* response) override {
        return Handle(context, "Track", {*request}, response);
    }
    grpc::Status TrackAll(grpc::ServerContext* context, const analyticspb::Events* request,
                          analyticspb::EventResponse* response) override {
        return Handle(context, "TrackAll", {request->events().begin(), request->events().end()}, response);
    }

    grpc::Status Handle(grpc::ServerContext* context, const char* method,
                        std::vector<analyticspb::Event> events, analyticspb::EventResponse* response) {
        std::size_t index;
        int failing;
        grpc::StatusCode code;
        std::chrono::milliseconds hold{0};
        std::chrono::milliseconds delay{0};
        {
            std::lock_guard lock(mutex);
            // Kept as an index because the lock is released below and other calls may make the
            // vector reallocate. Entries are only appended, so the index stays right.
            index = calls.size();
            calls.push_back({method, std::move(events), false});
            // Holds the count before it is lowered: with failNext at 2, two calls see 2 and 1 and
            // fail, the third sees 0. A failing call leaves holdNext untouched.
            failing = failNext > 0 ? failNext-- : 0;
            code = failCode;
            delay = answerAfter;
            if (!failing && holdNext > 0) {
                --holdNext;
                hold = holdFor;
            }
        }
        if (failing) return grpc::Status(code, "failing on purpose");
        if (hold.count()) {
            auto end = std::chrono::steady_clock::now() + hold;
            // Looks every 2 ms whether the client has given up, so the thread is freed soon after;
            // the call ends unanswered either way.
            while (std::chrono::steady_clock::now() < end && !context->IsCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return grpc::Status(grpc::StatusCode::DEADLINE_EXCEEDED, "held past the deadline");
        }
        if (delay.count()) std::this_thread::sleep_for(delay);
        std::lock_guard lock(mutex);
        calls[index].answered = true;
        response->set_success(true);
        return grpc::Status::OK;
    }

    mutable std::mutex mutex;
    std::vector<Received> calls;
    int failNext = 0;
    grpc::StatusCode failCode = grpc::StatusCode::UNAVAILABLE;
    int holdNext = 0;
    std::chrono::milliseconds holdFor{0};
    std::chrono::milliseconds answerAfter{0};
};

TrackerServer::TrackerServer() : _service(std::make_unique<Service>()) {
    TestSupport::TestPki pki("Tracker test CA");
    _rootPem = TestSupport::TestPki::Pem(pki.caCert);
    grpc::SslServerCredentialsOptions tls;
    tls.pem_key_cert_pairs.push_back({TestSupport::TestPki::Pem(pki.key), TestSupport::TestPki::Pem(pki.cert)});

    grpc::ServerBuilder builder;
    // Port 0 lets the system pick a free one, which BuildAndStart writes to _port.
    builder.AddListeningPort("127.0.0.1:0", grpc::SslServerCredentials(tls), &_port);
    builder.RegisterService(_service.get());
    _server = builder.BuildAndStart();
    if (!_server || _port == 0) throw std::runtime_error("the tracker test server did not start");
}

TrackerServer::~TrackerServer() {
    // Calls still running after 2 seconds are cancelled, which also ends a hold early.
    _server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
    _server->Wait();
}

std::string TrackerServer::Target() const {
    return "127.0.0.1:" + std::to_string(_port);
}

void TrackerServer::FailNext(int count, grpc::StatusCode code) {
    std::lock_guard lock(_service->mutex);
    _service->failNext = count;
    _service->failCode = code;
}

void TrackerServer::HoldNext(int count, std::chrono::milliseconds hold) {
    std::lock_guard lock(_service->mutex);
    _service->holdNext = count;
    _service->holdFor = hold;
}

void TrackerServer::AnswerAfter(std::chrono::milliseconds delay) {
    std::lock_guard lock(_service->mutex);
    _service->answerAfter = delay;
}

std::vector<TrackerServer::Received> TrackerServer::Calls() const {
    std::lock_guard lock(_service->mutex);
    return _service->calls;
}

std::size_t TrackerServer::CallCount() const {
    std::lock_guard lock(_service->mutex);
    return _service->calls.size();
}

std::vector<std::string> TrackerServer::DeliveredIds() const {
    std::lock_guard lock(_service->mutex);
    std::vector<std::string> ids;
    // Ids follow the order in which calls arrived, and an event delivered twice appears twice.
    // Failed and held calls are left out.
    for (auto& call : _service->calls)
        if (call.answered)
            for (auto& e : call.events) ids.push_back(e.id());
    return ids;
}

}  // namespace SdkTest
