/*
 * Exercises the gRPC analytics transport end to end against a local tracker server, from mapping
 * an event to its message, through parking, batching and retrying, to storage in PlayerPrefs.
 * GrpcWorld points the client at that server and gives the circuit breaker a clock that the tests
 * move by hand. Tests steer the device's reachability and the server's failures, then pump frames
 * until the client has no pending calls. They judge the result from three sides: the calls the
 * server saw, the ids left under the storage key, and the log. The client is reached through a
 * global instance, so its configuration has to be in place before the first use and is cleared
 * when the world ends.
 */
#include "publisher_sdk/analytics/qez_grpc.h"

#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "publisher_sdk/analytics/analytics_server_grpc.h"
#include "publisher_sdk/analytics/events.h"

#include "analytics_world.h"
#include "support/tracker_server.h"

using namespace Qez;
using namespace std::chrono_literals;
using Analytics::AnalyticsServergRPCImpl;
using Components::CircuitBreaker;
using Engine::NetworkReachability;
using SdkTest::AnalyticsWorld;
using SdkTest::TrackerServer;

namespace {

constexpr const char* kBufferKey = "Qez.EventData.gRPC";

// The map entry gives every probe event a non-empty payload, so the log text and the stored JSON
// have something to show for it.
Proto::Event Ev(const std::string& id) {
    Proto::Event ev;
    ev.set_id(id);
    ev.set_type("probe");
    (*ev.mutable_eventdata())["k"] = "v";
    return ev;
}

std::vector<std::string> Ids(const std::vector<Proto::Event>& events) {
    std::vector<std::string> ids;
    for (auto& e : events) ids.push_back(e.id());
    return ids;
}

// The tracker is a member, so it already exists when the constructor body asks for its address and
// certificates. The body then installs the configuration, which is why tests must go through
// Client() only after building the world.
struct GrpcWorld : AnalyticsWorld {
    explicit GrpcWorld(QezGRPC::Config config = {}) {
        config.Target = tracker.Target();
        config.RootCertificates = tracker.RootCertificates();
        // A wait equal to the default counts as not chosen and shrinks to 10 ms to keep retries
        // quick. A test that passed the default value on purpose would get 10 ms too.
        if (config.RetryWait == QezGRPC::Config{}.RetryWait) config.RetryWait = 10ms;
        // The breaker's time stands still unless a test moves it.
        config.Clock = [clock = clock] {
            // The lambda holds its own shared pointer to the counter, so a copy of the
            // configuration that outlives this world still reads valid memory. The counter is in
            // milliseconds: the initial 1'000'000 is a time point 1000 s after the clock's epoch.
            return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clock->load()));
        };
        QezGRPC::SetConfig(config);
    }
    // A destructor body runs before the members are destroyed, so the configuration is withdrawn
    // while the tracker it names still exists.
    ~GrpcWorld() { QezGRPC::SetConfig(std::nullopt); }

    QezGRPC& Client() { return *QezGRPC::Instance(); }
    void Offline() { device->reachability = NetworkReachability::NotReachable; }
    void Online() { device->reachability = NetworkReachability::ViaLocalAreaNetwork; }
    void AdvanceBreakerClock(std::chrono::milliseconds by) { *clock += by.count(); }
    bool Settled() { return Client().PendingCalls() == 0; }
    // Flushes first, so the answer reflects what the client has accepted and not an older state of
    // the key. A missing key means nothing is stored and gives an empty list.
    std::vector<std::string> StoredIds() {
        Client().FlushStorage();
        if (!Engine::PlayerPrefs::HasKey(kBufferKey)) return {};
        return Ids(QezGRPC::ReadBuffer(Engine::PlayerPrefs::GetString(kBufferKey)));
    }

    TrackerServer tracker;
    std::shared_ptr<std::atomic<std::int64_t>> clock = std::make_shared<std::atomic<std::int64_t>>(1'000'000);
};

}  // namespace

TEST(AnalyticsGrpc, EnvelopeMapsOntoTheTrackerMessage) {
    AnalyticsWorld sdk;
    sdk.Facade();
    Analytics::Events::GenericEvent event("probe");
    // The fields are overwritten with fixed values so that the comparison below does not depend on
    // what the constructor or the fixture put there.
    event.Id = "id-1";
    event.Time = 1772366400123;
    event.UserId.reset();
    event.FirstEventTimestamp = 0;
    event.Device = {"Model X", "Android", "14", "de", "dev-9", "1", "", "DE", "0"};
    event.App = {"com.example.kitchen", "2.4.1", "engine-1", "7.0", "game-42"};
    // The country set here must not reach the message: the expected Location below has an empty
    // Country, while the device's Locale does carry "DE".
    event.Location.Country = "DE";
    event.Platform = "android";
    event.Attribution = {};
    event.Attribution.Network = "organic";
    event.Attribution.AdId = "ad-7";
    event.EventData = {};
    event.EventData.Add("level", "3");
    // A property without a value must keep its key and arrive as an empty string, since the
    // message's map is expected to hold "absent" with "". The same goes for advertising_id below.
    event.EventData.Add("absent", std::nullopt);
    event.UserProperties = {};
    event.UserProperties.Add("session_id", "42");
    event.UserProperties.Add("advertising_id", std::nullopt);

    Proto::Event expected;
    ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(R"({
        "ID": "id-1", "Type": "probe", "Timestamp": "1772366400123", "UserID": "", "FirstEventTimestamp": "0",
        "Platform": "android",
        "EventData": {"level": "3", "absent": ""},
        "UserProperties": {"session_id": "42", "advertising_id": ""},
        "Device": {"DeviceID": "dev-9", "Model": "Model X", "OperatingSystem": "Android",
                   "OperatingSystemVersion": "14", "Language": "de", "WifiState": "1", "Carrier": "",
                   "Locale": "DE", "IsTablet": "0", "IPAddress": ""},
        "AppInfo": {"ID": "com.example.kitchen", "AppVersion": "2.4.1", "EngineVersion": "engine-1",
                    "SdkVersion": "7.0", "GameID": "game-42"},
        "Attribution": {"AdID": "ad-7", "Network": "organic", "AdGroup": "", "Campaign": "", "Creative": "",
                        "ClickLabel": "", "TrackerName": "", "TrackerToken": ""},
        "Location": {"Country": ""}})",
                                                            &expected)
                    .ok());
    Proto::Event got = AnalyticsServergRPCImpl::ToTrackerEvent(event);
    std::string diff;
    google::protobuf::util::MessageDifferencer differ;
    // Collects the differing fields as text during Compare, so a failure names the field instead
    // of only saying that the messages differ.
    differ.ReportDifferencesToString(&diff);
    EXPECT_TRUE(differ.Compare(expected, got)) << diff;
    EXPECT_TRUE(got.has_location()) << "an empty location is still sent";
}

// Covers both directions of the storage format: a JSON array whose keys follow the schema's
// spelling, such as DeviceID, and not the lower-case C++ accessors. Buffers are read by later runs
// of the game, so a change of spelling would strand events already stored.
TEST(AnalyticsGrpc, StoredBufferUsesTheSchemaNamesAndReadsBack) {
    auto a = Ev("a");
    a.set_timestamp(5);
    a.mutable_device()->set_deviceid("d");
    std::string text = QezGRPC::WriteBuffer({a, Ev("b")});
    EXPECT_EQ(text.front(), '[');
    EXPECT_NE(text.find("\"DeviceID\":\"d\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"EventData\":{\"k\":\"v\"}"), std::string::npos) << text;
    auto back = QezGRPC::ReadBuffer(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(back[0], a));
    EXPECT_TRUE(QezGRPC::ReadBuffer("[]").empty());
    // In turn: no text, an object in place of the array, an element that is not an object, a
    // number where the id must be a string, and an array that is never closed. Each has to throw;
    // a partial or empty result would look like a valid buffer.
    for (const char* bad : {"", "{}", "[1]", "[{\"ID\":3}]", "[{\"ID\":\"a\"}"}) {
        SCOPED_TRACE(bad);
        EXPECT_ANY_THROW(QezGRPC::ReadBuffer(bad));
    }
}

TEST(AnalyticsGrpc, SameIdIsSentOnce) {
    GrpcWorld sdk;
    sdk.Client().Send(Ev("one"));
    sdk.Client().Send(Ev("one"));
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.tracker.DeliveredIds().size() == 1 && sdk.Settled(); }));
    // The condition is never true, so this pumps for the full 100 ms and its result is ignored. A
    // second call that was merely late would turn up here and break the count below.
    sdk.PumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(sdk.tracker.CallCount(), 1u);
    EXPECT_EQ(sdk.Client().SessionEventCount(), 1u);
    EXPECT_TRUE(
        sdk.world.Log().Contains("[DEBUG]Qez/Send: Sending event: probe Data: { \"k\": \"v\" } ID: one"));
}

// Three events offline, then one online: one batch with the three, then the event itself.
TEST(AnalyticsGrpc, ParkedEventsGoAsOneBatchBeforeTheNextEvent) {
    GrpcWorld sdk;
    // While offline, Send makes no call: the events land in the failed list and in storage, in the
    // order they were sent.
    sdk.Offline();
    for (const char* id : {"p1", "p2", "p3"}) sdk.Client().Send(Ev(id));
    const std::vector<std::string> parked{"p1", "p2", "p3"};
    EXPECT_EQ(Ids(sdk.Client().FailedEvents()), parked);
    EXPECT_EQ(sdk.StoredIds(), parked);
    EXPECT_TRUE(sdk.world.Log().Contains("Found 3 failed events. Saving..."));
    EXPECT_EQ(sdk.tracker.CallCount(), 0u);

    sdk.Online();
    // With two failures the server sees the batch three times, failed, failed, delivered, and only
    // then the single event, which makes the four calls checked below.
    sdk.tracker.FailNext(2);  // the batch has to be retried; storage keeps it meanwhile
    sdk.Client().Send(Ev("now"));
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.tracker.CallCount() >= 2; }));
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(sdk.StoredIds(), (std::vector<std::string>{"p1", "p2", "p3", "now"}))
        << "the batch kept until it is answered, the new event stored before it goes out";
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.Settled() && sdk.tracker.DeliveredIds().size() == 4; }));
    auto calls = sdk.tracker.Calls();
    ASSERT_EQ(calls.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].method, "TrackAll");
        EXPECT_EQ(Ids(calls[i].events), parked);
    }
    EXPECT_EQ(calls[3].method, "Track");
    EXPECT_EQ(Ids(calls[3].events), std::vector<std::string>{"now"});
    sdk.Client().FlushStorage();
    // Once everything is delivered the key itself is gone; an empty array is not left behind.
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(kBufferKey));
    EXPECT_TRUE(sdk.Client().FailedEvents().empty());
    EXPECT_TRUE(sdk.world.Log().Contains("Sent 3 events!"));
}

TEST(AnalyticsGrpc, EventsParkedByAnEarlierRunKeepTheirKeyUntilSent) {
    GrpcWorld sdk;
    // Plays the part of an earlier run by writing the buffer directly, before the client loads it.
    Engine::PlayerPrefs::SetString(kBufferKey, QezGRPC::WriteBuffer({Ev("old1"), Ev("old2")}));
    Engine::PlayerPrefs::Save();
    sdk.Client().InitFromProtocol();
    EXPECT_TRUE(sdk.world.Log().Contains(
        "[INFO]Qez/LoadFailedEventsFromPreviousSession: Loaded 2 in failed requests from offline buffer"));
    EXPECT_EQ(Ids(sdk.Client().FailedEvents()), (std::vector<std::string>{"old1", "old2"}));
    EXPECT_EQ(sdk.StoredIds(), (std::vector<std::string>{"old1", "old2"}))
        << "a crash now must not lose them";

    // The two loaded events are still in memory here, so the second load shows that a failed read
    // neither clears them nor touches the text it could not parse.
    Engine::PlayerPrefs::SetString(kBufferKey, "not json");
    sdk.Client().InitFromProtocol();
    EXPECT_EQ(sdk.Client().FailedEvents().size(), 2u) << "an unreadable buffer changes nothing";
    // Reads the key directly because StoredIds() flushes first and then passes the text to
    // ReadBuffer, which throws on anything but an array of events.
    EXPECT_EQ(Engine::PlayerPrefs::GetString(kBufferKey), "not json");
}

// Follows the breaker through a full cycle: three failed calls open it, retries are then refused
// locally, and after its window one trial call succeeds and closes it. The hand-moved clock keeps
// the window open however long the frames take.
TEST(AnalyticsGrpc, OpenCircuitMakesNoCallsUntilItsWindowEnds) {
    GrpcWorld sdk;
    sdk.tracker.FailNext(3);
    sdk.Client().Send(Ev("e"));
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.Client().BreakerState() == CircuitBreaker::State::Open; }));
    EXPECT_EQ(sdk.tracker.CallCount(), 3u);
    EXPECT_TRUE(
        sdk.world.Log().Contains("RPC: Exception: Unavailable - failing on purpose - "
                                 "Status(StatusCode=\"Unavailable\", Detail=\"failing on "
                                 "purpose\") - Retrying 1"));
    // Retries every 10 ms inside the open window: each fails at once, without a call.
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.world.Log().Count("The circuit is now open") >= 5; }));
    EXPECT_EQ(sdk.tracker.CallCount(), 3u);
    EXPECT_FALSE(sdk.world.Log().Contains("RPC: Closing the circuit"));

    // This has to reach the end of the open window, or the retries would go on being refused and
    // the pump would run out. The three scripted failures are used up, so the trial call is the
    // fourth and succeeds.
    sdk.AdvanceBreakerClock(5s);
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.Settled(); }));
    EXPECT_EQ(sdk.tracker.CallCount(), 4u);
    EXPECT_EQ(sdk.tracker.DeliveredIds(), std::vector<std::string>{"e"});
    EXPECT_TRUE(sdk.world.Log().Contains(
        "[WARN]Qez/CircuitBreaker: RPC: Half-open: Next call decides if we continue"));
    EXPECT_EQ(sdk.world.Log().Count("RPC: Closing the circuit"), 1u);
    EXPECT_EQ(sdk.Client().BreakerState(), CircuitBreaker::State::Closed);
}

TEST(AnalyticsGrpc, DeadlineOverrunIsRetried) {
    QezGRPC::Config config;
    config.Deadline = 200ms;
    GrpcWorld sdk(config);
    // Only the first call is held, for 6 s against a deadline of 200 ms, so the retry gets a
    // prompt answer. The 4 s bound below sits under the 6 s hold: a client that waited for the
    // held answer would miss it.
    sdk.tracker.HoldNext(1, 6s);
    auto start = std::chrono::steady_clock::now();
    sdk.Client().Send(Ev("slow"));
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.Settled(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << "the attempt gave up at its deadline";
    EXPECT_TRUE(sdk.world.Log().Contains("RPC: Exception: DeadlineExceeded"));
    EXPECT_EQ(sdk.tracker.CallCount(), 2u);
    EXPECT_EQ(sdk.tracker.DeliveredIds(), std::vector<std::string>{"slow"});
}

// Quitting while calls wait or retry: it ends at once and whatever was not sent is in storage.
TEST(AnalyticsGrpc, QuittingCancelsRetriesAndStoresWhatWasNotSent) {
    struct Row {
        const char* name;
        bool parkFirst;  // a batch is retrying, else a single call is held by the server
    };
    // Each row builds its own world, so neither stored events nor server scripts carry over from
    // one to the next.
    for (const Row row : {Row{"batch retrying", true}, Row{"single in flight", false}}) {
        SCOPED_TRACE(row.name);
        QezGRPC::Config config;
        config.RetryWait = 3s;  // a retry wait that quitting must cut short
        config.Deadline = 10s;
        GrpcWorld sdk(config);
        std::vector<std::string> expected;
        if (row.parkFirst) {
            sdk.Offline();
            for (const char* id : {"p1", "p2", "p3"}) sdk.Client().Send(Ev(id));
            sdk.Online();
            // Far more failures than the test can use up, so the batch keeps failing and "last"
            // stays queued behind it. All four ids must therefore survive the quit.
            sdk.tracker.FailNext(1000);
            expected = {"p1", "p2", "p3", "last"};
        } else {
            // The hold matches the 10 s deadline, so the call is still open when the quit comes
            // and only a cancellation can end it within the 2 s allowed.
            sdk.tracker.HoldNext(1, 10s);
            expected = {"last"};
        }
        sdk.Client().Send(Ev("last"));
        ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.tracker.CallCount() >= 1; }));
        // The server has seen the call, but its failure still has to travel back. These 50 ms let
        // the client get into its 3 s retry wait, which is the state the first row is about.
        sdk.PumpUntil([] { return false; }, 50ms);
        auto start = std::chrono::steady_clock::now();
        Engine::Application::NotifyQuit();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "well inside the 3 s retry wait";
        EXPECT_EQ(sdk.Client().PendingCalls(), 0u);
        std::vector<std::string> stored = sdk.StoredIds();
        // Compared as sets because the order in storage after a quit is not part of what is
        // promised here. Duplicates would slip through, which the size check after the extra
        // frames catches.
        EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()),
                  std::set<std::string>(expected.begin(), expected.end()));
        EXPECT_TRUE(sdk.tracker.DeliveredIds().empty());
        sdk.world.RunFrames(3);  // the waiting routine wakes and finds its call handled
        EXPECT_EQ(sdk.StoredIds().size(), expected.size());
    }
}

// Starts with the HTTP kind registered and lets the fetched configuration choose protocol "1".
// From then on events must go to the gRPC buffer and leave the HTTP key untouched, across repeated
// pauses as well.
TEST(AnalyticsGrpc, ProtocolOneNeverWritesTheHttpBuffer) {
    GrpcWorld sdk;
    Qez::Analytics::AnalyticsServers::Register(Qez::Analytics::AnalyticsServerKind::Http, {});
    nlohmann::json data = {{"server_implementation_protocol", "1"}};
    sdk.server.Script("ab/v1", TestSupport::EncryptedReply(nlohmann::json{{"data", data}}.dump()));
    auto& config = Internal::GameConfig::QezGameConfig::Instance();
    bool fetched = false;
    // Subscribed before Fetch so that the notification cannot be missed.
    config.GameConfigFetched.Subscribe([&] { fetched = true; });
    config.Fetch("");
    ASSERT_TRUE(sdk.PumpUntil([&] { return fetched; }));
    // Offline before the facade starts, so its first events are parked and can be counted in
    // storage.
    sdk.Offline();
    auto& facade = sdk.Started();
    facade.LogLevelEvent(3, Analytics::Events::LevelStatus::Success);
    facade.OnApplicationPause(true);
    facade.OnApplicationPause(true);
    facade.OnApplicationPause(false);
    Engine::PlayerPrefs::Save();
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("Qez.EventData"));
    EXPECT_GE(sdk.StoredIds().size(), 3u) << "first open, session start, level, engagement";
    EXPECT_EQ(sdk.server.RequestCount(), 1u) << "only the configuration fetch went over HTTP";
}
