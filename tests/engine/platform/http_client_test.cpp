/*
 * Runs HttpClient against a scripted server on the loopback interface and checks both what the
 * server received and what the callback was given. Each test scripts replies by service name,
 * sends requests whose callbacks fill an Outcome, and runs the world's frames until the answers
 * are in. The response may be read only after that wait has succeeded. The cases cover request
 * bytes, forms, failures, certificate checks and dropped requests.
 */
#include "engine/platform/http_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "engine/testing/test_world.h"
#include "support/loopback_server.h"
#include "support/pump.h"

using namespace Engine;
using TestSupport::LoopbackServer;
using TestSupport::PumpUntil;
using TestSupport::Reply;

namespace {

// What one request's callback left behind. The response stays empty until the first call, and the
// count tells no answer, one answer and a repeated one apart.
struct Outcome {
    std::optional<HttpResponse> response;
    std::thread::id thread;
    int calls = 0;
};

// Both limits are written even when the caller gives none, so the request then carries zeros and
// not whatever HttpRequest starts with. The method is left at its default.
HttpRequest Get(std::string url, std::chrono::milliseconds timeout = {}, std::size_t maxBytes = 0) {
    HttpRequest r;
    r.url = std::move(url);
    r.timeout = timeout;
    r.maxBytes = maxBytes;
    return r;
}

// The callback holds a reference, so the Outcome must outlive the request or the request must be
// dropped first. A second call would overwrite the response but still show in the count.
HttpClient::Callback Into(Outcome& out) {
    return [&out](HttpResponse r) {
        out.response = std::move(r);
        out.thread = std::this_thread::get_id();
        ++out.calls;
    };
}

}  // namespace

TEST(HttpClient, PostsRawBodyWithHeadersAndAnswersOnTheMainThreadInAPump) {
    Testing::TestWorld world;
    LoopbackServer server;
    server.Script("svc", Reply(200, "pong"));

    Outcome out;
    HttpRequest request;
    request.method = "POST";
    request.url = server.ServiceUrl("svc") + "/v1";
    request.body = R"({"b":1,"a":2})";
    request.headers = {{"Content-Type", "text/plain"}, {"X-Extra", "yes"}};
    HttpClient::Send(request, Into(out));
    EXPECT_EQ(out.calls, 0) << "answers come in a pump, never inside Send";

    ASSERT_TRUE(PumpUntil(world, [&] { return out.calls > 0; }));
    // Further frames after the answer give a repeated callback the chance to show up in the count.
    world.RunFrames(3);
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.thread, std::this_thread::get_id());
    EXPECT_EQ(out.response->status, 200);
    EXPECT_EQ(out.response->body, "pong");
    EXPECT_TRUE(out.response->error.empty());
    // rfind from position 0 can match only at the start, so this is a prefix test that leaves the
    // reason phrase open.
    EXPECT_EQ(out.response->statusLine.rfind("HTTP/1.1 200", 0), 0u);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The script's name is the first path segment, so "svc" plus "/v1" arrives as "/svc/v1".
    EXPECT_EQ(requests[0].path, "/svc/v1");
    // The keys are out of alphabetical order and must stay so: the body is sent byte for byte, not
    // parsed and written anew.
    EXPECT_EQ(requests[0].body, R"({"b":1,"a":2})");
    EXPECT_EQ(requests[0].Header("Content-Type"), "text/plain");
    EXPECT_EQ(requests[0].Header("X-Extra"), "yes");
    EXPECT_EQ(requests[0].Header("Content-Length"), "13");
    EXPECT_FALSE(requests[0].HasHeader("Transfer-Encoding"));
}

TEST(HttpClient, SendsAMultipartForm) {
    Testing::TestWorld world;
    LoopbackServer server;
    server.Script("form", Reply(200, "ok"));

    Outcome out;
    HttpRequest request;
    request.method = "POST";
    request.url = server.ServiceUrl("form");
    request.form = {HttpFormField{"data", "payload bytes", "data", "application/octet-stream"}};
    HttpClient::Send(request, Into(out));
    ASSERT_TRUE(PumpUntil(world, [&] { return out.calls > 0; }));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Only the media type is compared, because a boundary parameter follows it.
    EXPECT_EQ(requests[0].Header("Content-Type").rfind("multipart/form-data", 0), 0u);
    ASSERT_EQ(requests[0].form.count("data"), 1u);
    EXPECT_EQ(requests[0].form.at("data").content, "payload bytes");
    EXPECT_EQ(requests[0].form.at("data").fileName, "data");
    EXPECT_EQ(requests[0].form.at("data").contentType, "application/octet-stream");
}

TEST(HttpClient, ReportsStatusBodyAndTransportFailures) {
    Testing::TestWorld world;
    LoopbackServer server;
    server.Script("status", Reply(500, "broken"));
    server.Script("slow", Reply(200, "late", std::chrono::milliseconds(2000)));
    server.Script("big", Reply(200, std::string(5000, 'x')));

    Outcome status, slow, big, scheme, missing;
    // All five requests are sent before the first pump, so each must get its own outcome while the
    // others are under way.
    HttpClient::Send(Get(server.ServiceUrl("status")), Into(status));
    HttpClient::Send(Get(server.ServiceUrl("slow"), std::chrono::milliseconds(150)), Into(slow));
    HttpClient::Send(Get(server.ServiceUrl("big"), {}, 1000), Into(big));
    HttpClient::Send(Get("file:///etc/passwd"), Into(scheme));
    HttpClient::Send(Get(server.ServiceUrl("nothing")), Into(missing));
    ASSERT_TRUE(PumpUntil(
        world, [&] { return status.calls && slow.calls && big.calls && scheme.calls && missing.calls; }));

    EXPECT_EQ(status.response->status, 500);
    EXPECT_EQ(status.response->body, "broken");
    EXPECT_TRUE(status.response->error.empty()) << "an HTTP status is an answer, not a transport failure";

    EXPECT_FALSE(slow.response->error.empty());
    // The bound lies between the 150 ms timeout and the 2000 ms the reply is held back, so a
    // client that sat out the reply would fail here.
    EXPECT_LT(slow.response->elapsedSeconds, 1.5);

    EXPECT_NE(big.response->error.find("larger than 1000 bytes"), std::string::npos) << big.response->error;

    // Status 0 means that no HTTP answer came at all; the reason is in the error text.
    EXPECT_EQ(scheme.response->status, 0);
    EXPECT_NE(scheme.response->error.find("only http and https"), std::string::npos);

    // No script is named "nothing", so the server itself answers, and a 404 is still an answer.
    EXPECT_EQ(missing.response->status, 404);
}

TEST(HttpClient, HttpsVerifiesThePeerAgainstTheTrustedCa) {
    Testing::TestWorld world;
    LoopbackServer server(/*https=*/true);
    server.Script("secure", Reply(200, "secret"));

    Outcome untrusted;
    HttpClient::Send(Get(server.ServiceUrl("secure")), Into(untrusted));
    ASSERT_TRUE(PumpUntil(world, [&] { return untrusted.calls > 0; }));
    EXPECT_EQ(untrusted.response->status, 0);
    EXPECT_FALSE(untrusted.response->error.empty()) << "a certificate of an unknown CA must be refused";

    // Set only after the first request has been refused. The second request is the same, so the CA
    // file alone accounts for the different result.
    HttpClient::SetTestCaFile(server.CaFile());
    Outcome trusted;
    HttpClient::Send(Get(server.ServiceUrl("secure")), Into(trusted));
    ASSERT_TRUE(PumpUntil(world, [&] { return trusted.calls > 0; }));
    EXPECT_EQ(trusted.response->status, 200) << trusted.response->error;
    EXPECT_EQ(trusted.response->body, "secret");
}

TEST(HttpClient, CancelAndResetDropCallbacks) {
    Testing::TestWorld world;
    LoopbackServer server;
    server.Script("slow", Reply(200, "late", std::chrono::milliseconds(200)));

    Outcome canceled, dropped;
    HttpRequestId id = HttpClient::Send(Get(server.ServiceUrl("slow")), Into(canceled));
    HttpClient::Send(Get(server.ServiceUrl("slow")), Into(dropped));
    EXPECT_EQ(HttpClient::InFlight(), 2u);
    // The count drops at once, with no pump in between, and the other request stays in flight
    // until Reset.
    HttpClient::Cancel(id);
    EXPECT_EQ(HttpClient::InFlight(), 1u);
    HttpClient::Reset();
    EXPECT_EQ(HttpClient::InFlight(), 0u);
    world.RunFrames(30);
    // The sleep outlasts the 200 ms the replies are held back, and the frames after it would
    // deliver a callback that had survived.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    world.RunFrames(3);
    EXPECT_EQ(canceled.calls, 0);
    EXPECT_EQ(dropped.calls, 0);
}
