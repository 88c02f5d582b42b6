/*
 * Drives the request runner end to end against a loopback server and checks both what arrived on
 * the wire and which callback ran. A test builds an SdkWorld, scripts answers by path, sends a
 * Probe and reads the reply as an Answer, while a Calls record tallies the callbacks. Answers are
 * handled as the world is pumped, so the script must be in place before the request and the tally
 * is read after PumpUntil. Failures found before sending, and background sends, call back inside
 * the call itself, with no frame run.
 */
#include "publisher_sdk/components/request_runner.h"

#include <gtest/gtest.h>

#include "publisher_sdk/crypto/crpyto.h"

#include "sdk_world.h"

using namespace Qez;
using Components::RequestRunner;
using Data::Error::SDKError;
using Data::HTTP::RequestError;
using Data::HTTP::RequestType;
using SdkTest::SdkWorld;
using TestSupport::EncryptedReply;
using TestSupport::Reply;

namespace {

// Keys deliberately out of alphabetical order.
struct Probe {
    std::string Zeta = "z";
    int Alpha = 1;
    std::optional<std::string> Middle;
    static constexpr auto Fields() {
        return std::make_tuple(Json::Field("zeta", &Probe::Zeta), Json::Field("alpha", &Probe::Alpha),
                               Json::Field("middle", &Probe::Middle));
    }
};
// An empty optional is written as null rather than left out, and the order is that of Fields(). A
// writer that sorts its keys would put alpha first and fail the comparisons with this text.
const std::string kProbeJson = R"({"zeta":"z","alpha":1,"middle":null})";

struct Answer {
    std::string Value;
    static constexpr auto Fields() { return std::make_tuple(Json::Field("value", &Answer::Value)); }
};

// Tally of both callbacks. Total() serves as the sign that a request has ended and, compared with
// 1, shows that success and error were not both reported.
struct Calls {
    int successes = 0;
    int errors = 0;
    std::optional<Answer> answer;
    // Tells a success without a record from one with it. Only the Post helper sets it; elsewhere
    // it stays false whatever arrived.
    bool answerPresent = false;
    std::optional<RequestError> error;
    int Total() const { return successes + errors; }
};

// Sends by request kind, so the address comes from the settings. The callbacks hold `calls` by
// reference and may run before this returns or in a later frame, so the caller's object has to
// live through the pumping.
void Post(RequestType type, Calls& calls, Components::RequestHeaders headers = {}, bool background = false) {
    RequestRunner::Post<Answer>(
        type, Probe{}, background,
        [&calls](std::optional<Answer> a) {
            ++calls.successes;
            calls.answerPresent = a.has_value();
            calls.answer = std::move(a);
        },
        [&calls](const RequestError& e) {
            ++calls.errors;
            calls.error = e;
        },
        std::move(headers));
}

// One call to `url`, pumped until it ended; `calls` must outlive any late callback.
void PostTo(SdkWorld& sdk, const std::string& url, Calls& calls) {
    Probe probe;
    RequestRunner::MakeRequest<Answer, Probe>(
        url, RequestType::GetGameConfig, Data::HTTP::HttpMethod::Post, &probe, false,
        [&](std::optional<Answer> a) {
            ++calls.successes;
            calls.answer = a;
        },
        [&](const RequestError& e) {
            ++calls.errors;
            calls.error = e;
        },
        {});
    // EXPECT lets the helper return after a timeout, and the caller's own check of the counts then
    // ends the test; an ASSERT here would leave only this function.
    EXPECT_TRUE(sdk.PumpUntil([&] { return calls.Total() > 0; }, std::chrono::seconds(30)));
}

}  // namespace

TEST(RequestRunner, EachKindsPathBodyFormContentTypeAgentAndTimeout) {
    SdkWorld sdk;
    struct Row {
        RequestType type;
        std::string path;
        bool form;
        int timeout;
    };
    // The first path segment is the service's prefix from SdkWorld's settings, the rest is what
    // the runner adds for the kind: analytics becomes /analytics/v3. Two kinds may share a
    // service, as LtvRange and D0Range do under /predict/v1.
    const Row rows[] = {
        {RequestType::GDPRGetConsent, "/consent/c", true, 5},
        {RequestType::GDPRSetConsent, "/consent/s", true, 60},
        {RequestType::GetGameConfig, "/ab/v1", false, 5},
        {RequestType::Analytics, "/analytics/v3", false, 60},
        {RequestType::IdentityGeoLocation, "/geo", true, 5},
        {RequestType::CrossPromo, "/promo", true, 60},
        {RequestType::Stepback, "/ab/s/v3", false, 5},
        {RequestType::LtvRange, "/predict/v1/p", false, 60},
        {RequestType::D0Range, "/predict/v1/d", false, 60},
        {RequestType::Ga, "/report/v1", false, 5},
    };
    // One script per prefix serves the paths below it, so "ab" answers both /ab/v1 and /ab/s/v3.
    // The extra key checks that keys Answer does not list do no harm.
    for (const char* prefix : {"consent", "ab", "analytics", "geo", "promo", "predict", "report"})
        sdk.server.Script(prefix, EncryptedReply(R"({"value":"ok","extra":1})"));

    for (const Row& row : rows) {
        SCOPED_TRACE(Data::HTTP::ToString(row.type));
        EXPECT_EQ(RequestRunner::TimeoutSeconds(row.type), row.timeout);
        sdk.server.ClearRequests();
        sdk.world.Log().Clear();
        Calls calls;
        Post(row.type, calls, {{"X-Trace", "7"}});
        ASSERT_TRUE(sdk.PumpUntil([&] { return calls.Total() > 0; }));
        EXPECT_EQ(calls.successes, 1);
        ASSERT_TRUE(calls.answer);
        EXPECT_EQ(calls.answer->Value, "ok");

        auto requests = sdk.server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        const auto& r = requests[0];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, row.path);
        EXPECT_EQ(r.Header("X-Qez-Agent"), "com.example.kitchen 2.4.1 Android game-42");
        EXPECT_EQ(r.Header("X-Trace"), "7");
        EXPECT_FALSE(r.HasHeader("Transfer-Encoding")) << "no chunked upload";
        if (row.form) {
            EXPECT_EQ(r.Header("Content-Type").rfind("multipart/form-data", 0), 0u);
            ASSERT_EQ(r.form.count("data"), 1u);
        } else {
            EXPECT_EQ(r.Header("Content-Type"), "text/plain");
            EXPECT_TRUE(r.form.empty());
        }
        ASSERT_TRUE(r.plaintext) << "the body decrypts with the run's key";
        EXPECT_EQ(*r.plaintext, kProbeJson) << "keys in the record's order";
        EXPECT_TRUE(sdk.world.Log().Contains("[DEBUG]Qez/Worker: Making Post request to " +
                                             sdk.server.BaseUrl() + row.path));
        EXPECT_EQ(sdk.world.Log().Count(sdk.key), 0u) << "the key is never logged";
    }
}

TEST(RequestRunner, StatusBodyAndTransportToErrorKindAndMessage) {
    SdkWorld sdk;
    struct Row {
        std::string name;
        TestSupport::ScriptedAnswer answer;
        std::optional<SDKError> kind;  // none: success
        int status;
        std::string message;
    };
    // The error kind tells which stage failed: a status other than 200 gives RequestError, a
    // failed tag or an empty body DecryptionError, and text that is not Base64 or not the expected
    // JSON Exception. Only RequestError carries a message here: the body if the server sent one,
    // otherwise the status line. A 204 gives the status line even when a body was scripted.
    const Row rows[] = {
        {"good", EncryptedReply(R"({"value":"fine"})"), std::nullopt, 200, ""},
        {"204 without body", Reply(204, ""), SDKError::RequestError, 204, "HTTP/1.1 204 No Content"},
        {"204 with body", Reply(204, "ignored"), SDKError::RequestError, 204, "HTTP/1.1 204 No Content"},
        {"500 with body", Reply(500, "server says no"), SDKError::RequestError, 500, "server says no"},
        {"500 without body", Reply(500, ""), SDKError::RequestError, 500,
         "HTTP/1.1 500 Internal Server Error"},
        {"bad tag", EncryptedReply(R"({"value":"x"})", /*badTag=*/true), SDKError::DecryptionError, 200, ""},
        {"not Base64", Reply(200, "not base64!"), SDKError::Exception, 200, ""},
        {"plain body", Reply(200, R"({"value":"plain"})"), SDKError::Exception, 200, ""},
        {"not JSON", EncryptedReply("hello"), SDKError::Exception, 200, ""},
        {"wrong type", EncryptedReply(R"({"value":5})"), SDKError::Exception, 200, ""},
        {"empty 200", Reply(200, ""), SDKError::DecryptionError, 200, ""},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = "ab/v1/case" + std::to_string(index++);
        sdk.server.Script(path, row.answer);
        Calls calls;
        PostTo(sdk, sdk.server.ServiceUrl(path), calls);
        ASSERT_GT(calls.Total(), 0);
        // Gives a second callback two frames to show up while `calls` is still alive; the count is
        // only checked after that.
        sdk.world.RunFrames(2);
        EXPECT_EQ(calls.Total(), 1);
        if (!row.kind) {
            ASSERT_EQ(calls.successes, 1);
            EXPECT_EQ(calls.answer->Value, "fine");
            continue;
        }
        ASSERT_EQ(calls.errors, 1);
        EXPECT_EQ(calls.error->SDKError, *row.kind);
        ASSERT_TRUE(calls.error->Error);
        EXPECT_EQ(calls.error->Error->StatusCode, row.status);
        EXPECT_EQ(calls.error->Error->Message, row.message);
    }

    // No server at all: a transport error with the transport's text and no status.
    Calls refused;
    RequestRunner::MakeRequest<Answer, Probe>(
        "http://127.0.0.1:1/none", RequestType::GetGameConfig, Data::HTTP::HttpMethod::Post, nullptr, false,
        [&](std::optional<Answer>) { ++refused.successes; },
        [&](const RequestError& e) {
            ++refused.errors;
            refused.error = e;
        },
        {});
    ASSERT_TRUE(sdk.PumpUntil([&] { return refused.Total() > 0; }));
    EXPECT_EQ(refused.errors, 1);
}

TEST(RequestRunner, KindNineAndUnconfiguredServicesFailAtOnceWithoutTraffic) {
    // The settings are merged by top-level key, so this Services object replaces the default one
    // whole and none of the server's addresses remain.
    SdkWorld sdk(false, {{"Services", {{"Consent", ""}}}});
    Calls nine, consent;
    Post(RequestType::ConversionValueConsume, nine);
    Post(RequestType::GDPRGetConsent, consent);
    // A value outside the enum takes the same way out as a kind without an address, which makes
    // this the second error in `consent`.
    Post(static_cast<RequestType>(42), consent);
    EXPECT_EQ(nine.errors, 1) << "at once, not in a later frame";
    EXPECT_EQ(nine.error->SDKError, SDKError::InvalidRequestURL);
    EXPECT_FALSE(nine.error->Error);
    EXPECT_EQ(consent.errors, 2);
    EXPECT_EQ(consent.error->SDKError, SDKError::InvalidRequestURL);
    EXPECT_EQ(sdk.world.Log().Count("[ERROR]Qez/MakeRequest: Empty URL. Something is seriously wrong!"), 3u);
    sdk.world.RunFrames(5);
    EXPECT_EQ(sdk.server.RequestCount(), 0u);
    EXPECT_EQ(RequestRunner::TimeoutSeconds(static_cast<RequestType>(42)), 60);
}

TEST(RequestRunner, WithoutAKeyNothingIsSent) {
    SdkWorld sdk(false, {{"CipherKey", ""}});
    Calls calls;
    Post(RequestType::Analytics, calls);
    // Checked without pumping: encryption fails inside Post and the error is reported before it
    // returns.
    ASSERT_EQ(calls.errors, 1);
    EXPECT_EQ(calls.error->SDKError, SDKError::EncryptionError);
    EXPECT_TRUE(sdk.world.Log().Contains("Empty encrypted data. Something is wrong!"));
    sdk.world.RunFrames(5);
    EXPECT_EQ(sdk.server.RequestCount(), 0u);
}

TEST(RequestRunner, InjectedTimeoutEndsTheRequestQuickly) {
    SdkWorld sdk;
    // The answer is held back 3 seconds, the override ends the call after 0.2 and the bound is
    // 0.9. Passing thus takes the override: with the kind's usual 5 seconds the answer would come
    // first, after the bound.
    sdk.server.Script("ab", Reply(200, "late", std::chrono::milliseconds(3000)));
    RequestRunner::SetTimeoutOverride(RequestType::GetGameConfig, 0.2);
    EXPECT_EQ(RequestRunner::TimeoutSeconds(RequestType::GetGameConfig), 0.2);
    Calls calls;
    auto started = std::chrono::steady_clock::now();
    Post(RequestType::GetGameConfig, calls);
    ASSERT_TRUE(sdk.PumpUntil([&] { return calls.Total() > 0; }));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    ASSERT_EQ(calls.errors, 1);
    EXPECT_EQ(calls.error->SDKError, SDKError::RequestError);
    EXPECT_EQ(calls.error->Error->StatusCode, 0);
    EXPECT_FALSE(calls.error->Error->Message.empty());
}

TEST(RequestRunner, DebugModeSendsAndReadsPlainJson) {
    for (const char* flag : {"DebugMode", "DevelopmentMode"}) {
        SCOPED_TRACE(flag);
        SdkWorld sdk(false, {{flag, true}});
        sdk.server.Script("analytics", Reply(200, R"({"value":"plain"})"));
        Calls calls;
        Post(RequestType::Analytics, calls);
        ASSERT_TRUE(sdk.PumpUntil([&] { return calls.Total() > 0; }));
        ASSERT_EQ(calls.successes, 1) << "the answer of a plain request is read as plain JSON";
        EXPECT_EQ(calls.answer->Value, "plain");
        auto r = sdk.server.Requests().at(0);
        EXPECT_EQ(r.body, kProbeJson);
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
    }
}

TEST(RequestRunner, BackgroundSendSucceedsAtOnceWithNoRecord) {
    SdkWorld sdk;
    sdk.server.Script("analytics", Reply(200, ""));
    Calls calls;
    Post(RequestType::Analytics, calls, {}, /*background=*/true);
    // No frame has run yet, so this success comes from the call itself and says nothing about
    // delivery.
    EXPECT_EQ(calls.successes, 1) << "before anything is sent";
    EXPECT_FALSE(calls.answerPresent);
    EXPECT_EQ(sdk.server.RequestCount(), 0u);
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.server.RequestCount() > 0; }));
    EXPECT_EQ(*sdk.server.Requests().at(0).plaintext, kProbeJson);
    // An empty 200 is a DecryptionError for a foreground call; here, with the request arrived, the
    // tally still stands at the one success.
    EXPECT_EQ(calls.Total(), 1);
}

TEST(RequestRunner, AThrowingSuccessCallbackNeverAlsoReportsAnError) {
    SdkWorld sdk;
    sdk.server.Script("ab", EncryptedReply(R"({"value":"x"})"));
    int successes = 0, errors = 0;
    RequestRunner::Post<Answer>(
        RequestType::GetGameConfig, Probe{}, false,
        [&](std::optional<Answer>) {
            ++successes;
            // Thrown out of the caller's code after the answer was read correctly. The runner has
            // to log it, not treat it as a failed request, or the caller would be told both
            // outcomes.
            throw std::runtime_error("caller failed");
        },
        [&](const RequestError&) { ++errors; });
    ASSERT_TRUE(sdk.PumpUntil([&] { return successes > 0; }));
    sdk.world.RunFrames(3);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(sdk.world.Log().Contains("caller failed"));
}

TEST(RequestRunner, GetSendsNoBody) {
    SdkWorld sdk;
    sdk.server.Script("ab", Reply(200, R"({"value":"got"})"));
    Calls calls;
    RequestRunner::Get<Answer>(
        RequestType::GetGameConfig,
        [&](std::optional<Answer> a) {
            ++calls.successes;
            calls.answer = a;
        },
        [&](const RequestError& e) { ++calls.errors; });
    ASSERT_TRUE(sdk.PumpUntil([&] { return calls.Total() > 0; }));
    auto r = sdk.server.Requests().at(0);
    EXPECT_EQ(r.method, "GET");
    EXPECT_TRUE(r.body.empty());
    // Nothing was encrypted, so the answer is read as it came.
    ASSERT_EQ(calls.successes, 1);
    EXPECT_EQ(calls.answer->Value, "got");
}

TEST(RequestRunner, OverHttpsWithTheRunsCa) {
    SdkWorld sdk(/*https=*/true);
    ASSERT_EQ(sdk.server.BaseUrl().rfind("https://", 0), 0u);
    sdk.server.Script("ab", EncryptedReply(R"({"value":"secure"})"));
    Calls calls;
    Post(RequestType::GetGameConfig, calls);
    ASSERT_TRUE(sdk.PumpUntil([&] { return calls.Total() > 0; }));
    ASSERT_EQ(calls.successes, 1) << (calls.error && calls.error->Error ? calls.error->Error->Message : "");
    EXPECT_EQ(calls.answer->Value, "secure");
    EXPECT_EQ(*sdk.server.Requests().at(0).plaintext, kProbeJson);
}

TEST(RequestRunner, DownloadAndTracking) {
    SdkWorld sdk;
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end. Two escapes and five letters make 7; \x01 stops before the v, which is no hex digit.
    sdk.server.Script("promo/video.mp4", Reply(200, std::string("\x00\x01video", 7)));
    sdk.server.Script("promo/track", Reply(200, ""));
    std::optional<std::vector<std::uint8_t>> bytes;
    int failures = 0;
    RequestRunner::Download(
        sdk.server.ServiceUrl("promo/video.mp4"), [&](std::vector<std::uint8_t> b) { bytes = b; },
        [&] { ++failures; });
    RequestRunner::Download(
        sdk.server.ServiceUrl("promo/missing"), [&](std::vector<std::uint8_t>) {}, [&] { ++failures; });
    RequestRunner::AttributionTrack(sdk.server.ServiceUrl("promo/track"));
    // Two downloads and the tracking call make three requests. Had the first download failed as
    // well, `failures` would pass 1 and the condition could not hold.
    ASSERT_TRUE(sdk.PumpUntil([&] { return bytes && failures == 1 && sdk.server.RequestCount() == 3; }));
    EXPECT_EQ(bytes->size(), 7u);
    EXPECT_EQ((*bytes)[1], 1);
    EXPECT_EQ(RequestRunner::kDownloadTimeoutSeconds, 120);
    EXPECT_EQ(RequestRunner::kDownloadMaxBytes, 64u * 1024 * 1024);
    // A second pump, since the server can count the request before the client has handled its
    // answer and logged it.
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.world.Log().Contains("Tracking call succeeded"); }));
}


TEST(RequestRunner, AnHttpsCallNeverFollowsARedirectToPlainHttp) {
    SdkWorld sdk(/*https=*/true);
    TestSupport::LoopbackServer plain;
    plain.Script("ab", Reply(200, "{}"));
    TestSupport::ScriptedAnswer toPlain = Reply(307, "");
    // A 307 asks for the same method and body again, so following it would repeat the whole POST
    // at the new address.
    toPlain.headers = {{"Location", plain.ServiceUrl("ab/v1")}};
    sdk.server.Script("ab/v1/away", toPlain);
    Calls refused;
    PostTo(sdk, sdk.server.ServiceUrl("ab/v1/away"), refused);
    ASSERT_EQ(refused.errors, 1);
    EXPECT_EQ(refused.error->SDKError, SDKError::RequestError);
    EXPECT_EQ(plain.RequestCount(), 0u) << "the body and headers went out in clear";

    // A redirect that stays on https is still followed, the body sent again.
    TestSupport::ScriptedAnswer toSecure = Reply(307, "");
    toSecure.headers = {{"Location", sdk.server.ServiceUrl("ab/v1/here")}};
    sdk.server.Script("ab/v1/moved", toSecure);
    sdk.server.Script("ab/v1/here", EncryptedReply(R"({"value":"moved"})"));
    Calls followed;
    PostTo(sdk, sdk.server.ServiceUrl("ab/v1/moved"), followed);
    ASSERT_EQ(followed.successes, 1);
    EXPECT_EQ(followed.answer->Value, "moved");
}

TEST(RequestRunner, AnswersPastTheCapFailAndBodiesInMessagesAreCut) {
    SdkWorld sdk(false, {{"MaxAnswerBytes", 64 * 1024}});
    EXPECT_EQ(RequestRunner::MaxAnswerBytes(), 64u * 1024);
    const std::string big(1024 * 1024, 'x');
    struct Row {
        std::string name;
        TestSupport::ScriptedAnswer answer;
    };
    // RequestError in the first row shows that the cap strikes before decoding, since a run of x
    // read as an answer would fail with another kind. The last row's 20000 bytes are within the
    // cap of 65536, so only the message limit applies to it.
    const Row rows[] = {
        {"200 past the cap", Reply(200, big)},
        {"500 past the cap", Reply(500, big)},
        {"500 under the cap, over a kilobyte", Reply(500, std::string(20000, 'y'))},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = "ab/v1/cap" + std::to_string(index++);
        sdk.server.Script(path, row.answer);
        Calls calls;
        PostTo(sdk, sdk.server.ServiceUrl(path), calls);
        ASSERT_EQ(calls.errors, 1);
        EXPECT_EQ(calls.error->SDKError, SDKError::RequestError);
        ASSERT_TRUE(calls.error->Error);
        EXPECT_LE(calls.error->Error->Message.size(), RequestRunner::kMaxMessageBytes + 32);
        EXPECT_FALSE(calls.error->Error->Message.empty());
    }

    // An answer just under the cap is read as before.
    sdk.server.Script("ab/v1/fits", EncryptedReply(R"({"value":")" + std::string(40000, 'z') + "\"}"));
    Calls fits;
    PostTo(sdk, sdk.server.ServiceUrl("ab/v1/fits"), fits);
    ASSERT_EQ(fits.successes, 1);
    EXPECT_EQ(fits.answer->Value.size(), 40000u);
}

TEST(RequestRunner, AnswersNestedPastTheDepthLimitAreRefusedQuickly) {
    SdkWorld sdk;
    // 200000 levels, enough to exhaust the stack of a parser that recurses without a limit. The
    // kind Exception below shows that the answer arrived and was refused while being read.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    sdk.server.Script("ab/v1/deep", EncryptedReply(deep));
    auto started = std::chrono::steady_clock::now();
    Calls calls;
    PostTo(sdk, sdk.server.ServiceUrl("ab/v1/deep"), calls);
    ASSERT_EQ(calls.errors, 1);
    EXPECT_EQ(calls.error->SDKError, SDKError::Exception);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));

    // The limit itself: nesting up to it reads, one more does not; brackets in strings do not count.
    auto nested = [](int depth, const std::string& inner) {
        return std::string(depth, '[') + inner + std::string(depth, ']');
    };
    EXPECT_NO_THROW(Json::Parse(nested(Json::kMaxDepth, "")));
    EXPECT_THROW(Json::Parse(nested(Json::kMaxDepth + 1, "")), Json::DepthError);
    // The quoted brackets include an escaped quote, after which the string is still open; only the
    // two outer levels count. The trailing blanks are allowed.
    EXPECT_NO_THROW(Json::Parse(nested(2, R"("[[[[\"[[[[")") + std::string(100, ' ')));
    // The limit lies below 101, as the last check shows, so 1000 braces would be refused if they
    // counted.
    EXPECT_NO_THROW(Json::Parse("[\"" + std::string(1000, '{') + "\"]"));
    // The object adds a level to the 100 arrays. The nesting sits under a key that Answer does not
    // read, and is refused all the same.
    EXPECT_THROW(Json::Deserialize<Answer>(R"({"value":"x","more":)" + nested(100, "") + "}"),
                 Json::DepthError);
}
