#pragma once
// A tracker service in the test process: 127.0.0.1 on a free port, TLS with a certificate signed by a
// CA made for the run. It records every call and the events of the calls it answered, and can fail
// the next calls with a status or hold them past the client's deadline.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <grpcpp/grpcpp.h>

#include "analytics/analytics.grpc.pb.h"

namespace SdkTest {

class TrackerServer {
public:
    struct Received {
        std::string method;  // "Track" or "TrackAll"
        std::vector<analyticspb::Event> events;
        bool answered = false;  // false: failed or held on purpose
    };

    TrackerServer();
    ~TrackerServer();
    TrackerServer(const TrackerServer&) = delete;
    TrackerServer& operator=(const TrackerServer&) = delete;

    // "127.0.0.1:<port>".
    std::string Target() const;
    // The PEM of the CA that signed the server's certificate.
    const std::string& RootCertificates() const { return _rootPem; }

    // The next `count` calls fail with `code`.
    void FailNext(int count, grpc::StatusCode code = grpc::StatusCode::UNAVAILABLE);
    // The next `count` calls are held for `hold` (or until the client gives up) and then answered.
    void HoldNext(int count, std::chrono::milliseconds hold);

    // Every call that is answered waits this long first (zero: none).
    void AnswerAfter(std::chrono::milliseconds delay);

    std::vector<Received> Calls() const;
    std::size_t CallCount() const;
    // Ids of the events in answered calls, in arrival order.
    std::vector<std::string> DeliveredIds() const;

private:
    class Service;
    std::unique_ptr<Service> _service;
    std::unique_ptr<grpc::Server> _server;
    int _port = 0;
    std::string _rootPem;
};

}  // namespace SdkTest
