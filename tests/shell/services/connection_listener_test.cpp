// The connectivity check against a loopback HTTPS server standing in for the probe address.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/runtime/time.h"
#include "engine/testing/test_world.h"
#include "shell/services/connection_listener.h"
#include "support/loopback_server.h"
#include "support/pump.h"

using namespace std::chrono_literals;
using Engine::NetworkReachability;
using Tablewise::ConnectionListener;
using TestSupport::Reply;

namespace {
// Runs the connectivity check against a local HTTPS server and compares its answer with what the
// server was told to send. The world swaps in a scripted device, which decides reachability, and
// points the probe at the server. A test then scripts a reply, starts a check and pumps frames
// until it completes. The probe address, the time limit and the last answer are reached through
// static calls, so they belong to the listener and not to a single check.
struct ConnectionWorld {
    explicit ConnectionWorld(bool trustServer = true) : server(true) {
        device = std::make_shared<Engine::ScriptedDeviceInfo>();
        Engine::DeviceInfo::SetInstance(device);
        // Left out for the row that must fail: the client then rejects the server's certificate,
        // and the check ends as a transport failure although a 200 is scripted.
        if (trustServer) Engine::HttpClient::SetTestCaFile(server.CaFile());
        ConnectionListener::SetProbeUrl(server.ServiceUrl("probe"));
    }
    bool Pump(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
        return TestSupport::PumpUntil(world, condition, limit);
    }
    // Members are built in this order before the constructor's body runs, so the test world is up
    // when the device and the address are set, and it is destroyed last.
    Engine::Testing::TestWorld world;
    TestSupport::LoopbackServer server;
    std::shared_ptr<Engine::ScriptedDeviceInfo> device;
};
}  // namespace

TEST(ConnectionListenerTest, WithoutANetworkItAnswersFalseAfterOneFrameWithoutARequest) {
    ConnectionWorld w;
    w.device->reachability = NetworkReachability::NotReachable;
    auto check = ConnectionListener::CheckConnection();
    long long started = Engine::Time::FrameCount();
    EXPECT_FALSE(check.IsCompleted()) << "a check takes at least one frame";
    w.world.RunFrame();
    ASSERT_TRUE(check.IsCompleted());
    EXPECT_EQ(Engine::Time::FrameCount(), started + 1);
    EXPECT_FALSE(check.GetResult());
    EXPECT_EQ(w.server.RequestCount(), 0u);
}

TEST(ConnectionListenerTest, AnyAnswerFromTheServerIsConnectedAndATransportFailureIsNot) {
    struct Row {
        const char* name;
        int status;
        bool trustServer;
        bool connected;
    };
    for (const Row& row : {Row{"200", 200, true, true}, Row{"HTTP 500", 500, true, true},
                           Row{"HTTP 404", 404, true, true},
                           Row{"certificate not trusted", 200, false, false}}) {
        SCOPED_TRACE(row.name);
        // A fresh server for each row, so the single request counted below belongs to this row's
        // check.
        ConnectionWorld w(row.trustServer);
        w.server.Script("probe", Reply(row.status, "x"));
        auto check = ConnectionListener::CheckConnection();
        ASSERT_TRUE(w.Pump([&] { return check.IsCompleted(); }));
        EXPECT_EQ(check.GetResult(), row.connected);
        EXPECT_EQ(ConnectionListener::IsConnection(), row.connected);
        if (row.trustServer) {
            ASSERT_EQ(w.server.RequestCount(), 1u);
            EXPECT_EQ(w.server.Requests()[0].method, "GET");
        }
    }
}

TEST(ConnectionListenerTest, TwoChecksAtOnceKeepTheirOwnAnswers) {
    ConnectionWorld w;
    w.server.Script("probe", Reply(200, "up", 300ms));
    auto slow = ConnectionListener::CheckConnection();  // waits for the server
    // The first check gets a frame while the network is still reachable, so going offline
    // afterwards must affect the second check alone.
    w.world.RunFrame();
    w.device->reachability = NetworkReachability::NotReachable;
    auto offline = ConnectionListener::CheckConnection();  // answers in a frame
    ASSERT_TRUE(w.Pump([&] { return offline.IsCompleted(); }));
    EXPECT_FALSE(offline.GetResult());
    EXPECT_FALSE(slow.IsCompleted()) << "the other check's end is not this one's";
    ASSERT_TRUE(w.Pump([&] { return slow.IsCompleted(); }));
    EXPECT_TRUE(slow.GetResult());
    EXPECT_FALSE(offline.GetResult());
    // IsConnection is one shared value: the offline check ended first with false, then the slow
    // one with true.
    EXPECT_TRUE(ConnectionListener::IsConnection()) << "the check that ended last";
}

TEST(ConnectionListenerTest, AProbeThatHangsAnswersFalseAfterTheTimeOut) {
    EXPECT_EQ(ConnectionListener::ProbeTimeout(), 10s);
    ConnectionWorld w;
    ConnectionListener::SetProbeTimeout(300ms);
    // The limit is 300 ms, the reply takes 2 s and the pump gives up at 1.8 s, so a check that
    // completes in the pump cannot have waited for the reply.
    w.server.Script("probe", Reply(200, "late", 2s));
    auto started = std::chrono::steady_clock::now();
    auto check = ConnectionListener::CheckConnection();
    ASSERT_TRUE(w.Pump([&] { return check.IsCompleted(); }, 1800ms)) << "the check ends before the server";
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    EXPECT_FALSE(check.GetResult());
}

TEST(ConnectionListenerTest, OnlyHttpsProbeAddressesAreTaken) {
    Engine::Testing::TestWorld world;
    EXPECT_EQ(ConnectionListener::ProbeUrl(), ConnectionListener::DefaultProbeUrl);
    // A refused address returns false and leaves the previous one in force, which the comparison
    // after the two refusals confirms.
    EXPECT_FALSE(ConnectionListener::SetProbeUrl("http://127.0.0.1:1/"));
    EXPECT_FALSE(ConnectionListener::SetProbeUrl("file:///etc/hosts"));
    EXPECT_EQ(ConnectionListener::ProbeUrl(), ConnectionListener::DefaultProbeUrl);
    EXPECT_TRUE(ConnectionListener::SetProbeUrl("https://127.0.0.1:1/probe"));
    EXPECT_EQ(ConnectionListener::ProbeUrl(), "https://127.0.0.1:1/probe");
}
