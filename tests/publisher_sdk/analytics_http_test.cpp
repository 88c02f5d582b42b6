/*
 * Exercises the HTTP analytics transport against a scripted local server, together with the
 * StoredEvents text format it uses for its buffer. An event that cannot be sent waits in memory; a
 * pause moves it to PlayerPrefs, a resume merges it back, and a retry driven by game time posts it
 * again. Tests create the transport inside an HttpWorld, call Init before the first Send, and
 * compare the events in memory, the stored text and the requests the server decrypted. Since
 * pausing empties the memory list, whatever a test wants to compare with it has to be read
 * beforehand.
 */
#include "publisher_sdk/analytics/analytics_server_http.h"

#include <gtest/gtest.h>

#include "engine/platform/player_prefs.h"
#include "publisher_sdk/analytics/events.h"

#include "analytics_world.h"

using namespace Qez;
using Analytics::AnalyticsServerHttpImpl;
using Analytics::EventPtr;
using Analytics::StoredEvents;
using Analytics::Events::LevelEvent;
using Analytics::Events::LevelStatus;
using Engine::NetworkReachability;
using SdkTest::AnalyticsWorld;
using TestSupport::EncryptedReply;
using TestSupport::Reply;

namespace {

constexpr const char* kBufferKey = "Qez.EventData";
constexpr const char* kPath = "analytics/v3";

struct HttpWorld : AnalyticsWorld {
    HttpWorld() { Facade(); }
    EventPtr Level(int level) {
        return std::make_shared<LevelEvent>(level, LevelStatus::Success, 1.5f, 2, Analytics::ExtraParams{});
    }
    void Offline() { device->reachability = NetworkReachability::NotReachable; }
    void Online() { device->reachability = NetworkReachability::ViaLocalAreaNetwork; }
    // Game time runs a second per frame while little real time passes (the answers are real).
    bool PumpScaled(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // The limit counts real time while the condition usually depends on game time. With the
        // default 10 s and at least 1 ms of sleep per frame, at most about 10000 game seconds can
        // pass.
        auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            world.RunFrame(1.0, 0.001);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Reads the key as it stands without asking the transport to flush, so it shows what the last
    // write really put there.
    std::vector<std::string> StoredIds() {
        std::vector<std::string> ids;
        if (!Engine::PlayerPrefs::HasKey(kBufferKey)) return ids;
        for (auto& e : StoredEvents::Read(Engine::PlayerPrefs::GetString(kBufferKey))) ids.push_back(e->Id);
        return ids;
    }
    std::size_t Hits() { return server.RequestCount(); }
};

std::vector<std::string> Ids(const std::vector<EventPtr>& events) {
    std::vector<std::string> ids;
    for (auto& e : events) ids.push_back(e->Id);
    return ids;
}

}  // namespace

TEST(AnalyticsHttp, StoredBufferRebuildsEachEventWithItsEnvelope) {
    HttpWorld sdk;
    auto level = sdk.Level(7);
    // The quotes and the non-ASCII letter sit in the event type, so both escaping and UTF-8 have
    // to survive the round trip.
    auto generic = std::make_shared<Analytics::Events::GenericEvent>("tap \"quoted\" é");
    ASSERT_FALSE(level->UserProperties.Find("advertising_id")->has_value())
        << "the fixture needs a null value";
    auto back = StoredEvents::Read(StoredEvents::Write({level, generic}));
    ASSERT_EQ(back.size(), 2u);
    // Comparing the serialized text covers the whole envelope at once, including the null property
    // checked above, which must come back as null and not as an empty string.
    EXPECT_EQ(back[0]->Serialize(), level->Serialize());
    EXPECT_EQ(back[1]->Serialize(), generic->Serialize());
    EXPECT_EQ(back[0]->EventType(), "level_event");
    EXPECT_EQ(back[1]->EventType(), "tap \"quoted\" é");
    EXPECT_EQ(StoredEvents::Write({}), "[]");
    for (const char* bad :
         {"", "{}", "[1]", "[{\"event_id\":\"a\"}]", "[{\"event_type\":\"x\",\"event_timestamp\":\"no\"}]"}) {
        SCOPED_TRACE(bad);
        EXPECT_ANY_THROW(StoredEvents::Read(bad));
    }
}

// A pause stores each event as the text it was parked with or read from: the buffer must be what the
// writer gives for events parked here, and read back to the same events for a buffer written otherwise.
TEST(AnalyticsHttp, APauseStoresWhatTheWriterGivesAndReadsBackTheSame) {
    HttpWorld sdk;
    AnalyticsServerHttpImpl http;
    http.Init();
    // Offline keeps every event in the buffer, so the stored text depends only on the sends,
    // pauses and resumes below.
    sdk.Offline();
    auto first = sdk.Level(1);
    auto generic = std::make_shared<Analytics::Events::GenericEvent>("tap \"quoted\" é");
    http.Send(first);
    http.Send(generic);
    http.OnAppPause(true);
    EXPECT_EQ(Engine::PlayerPrefs::GetString(kBufferKey), StoredEvents::Write({first, generic}));

    http.OnAppPause(false);
    // A second resume reads the buffer again over the same events in memory: one copy of each stays.
    http.OnAppPause(false);
    EXPECT_EQ(Ids(http.FailedEvents()), Ids({first, generic}));
    auto third = sdk.Level(3);
    http.Send(third);
    // Taken before the pause, because pausing moves the events out of memory and FailedEvents()
    // would then be empty.
    const std::string expected = StoredEvents::Write(http.FailedEvents());
    http.OnAppPause(true);
    EXPECT_EQ(Engine::PlayerPrefs::GetString(kBufferKey), expected) << "read back, then one more parked";
    auto fourth = sdk.Level(4);
    http.Send(fourth);
    http.OnAppPause(true);
    // Builds the expected text by hand: the closing bracket is cut off and the new event appended,
    // so "[A,B,C]" becomes "[A,B,C,D]". The cut uses the length of the earlier text, which works
    // because reading and rewriting that text gives the same length.
    EXPECT_EQ(Engine::PlayerPrefs::GetString(kBufferKey),
              StoredEvents::Write(StoredEvents::Read(expected)).substr(0, expected.size() - 1) + "," +
                  fourth->Serialize() + "]")
        << "a second pause with no resume between";

    // Puts the type next to the serialized text, so a difference in either one shows up in the
    // comparison.
    auto describe = [](const std::vector<EventPtr>& events) {
        std::vector<std::string> out;
        for (auto& e : events) out.push_back(e->EventType() + " " + e->Serialize());
        return out;
    };
    const std::string canonical = StoredEvents::Write({first, third});
    // Strips the brackets from the canonical array, "[A,B]" to "A,B", and splices its events in
    // behind a hand-written one, giving an array of three. The escape in that event's id decodes
    // to "Ab".
    const std::string odd =  // blanks, another key order, escapes and a key the reader does not know
        " [ {\"event_type\" : \"level_event\", \"extra\" : [1, {}], \"event_id\" : \"\\u0041b\"} ,\n" +
        canonical.substr(1, canonical.size() - 2) + " ] ";
    // The id appears twice in one object. The test does not say which value wins, only that a
    // resume and a pause leave the same event that reading the text directly gives.
    const std::string documentOnly = R"([{"event_type":"t","event_id":"once","event_id":"twice"}])";
    for (const std::string& buffer : {odd, documentOnly}) {
        SCOPED_TRACE(buffer);
        // The preceding pause left nothing in memory, so after the resume the transport holds only
        // the events of this buffer.
        Engine::PlayerPrefs::SetString(kBufferKey, buffer);
        http.OnAppPause(false);
        http.OnAppPause(true);
        EXPECT_EQ(describe(StoredEvents::Read(Engine::PlayerPrefs::GetString(kBufferKey))),
                  describe(StoredEvents::Read(buffer)));
    }
}

TEST(AnalyticsHttp, SameEventTwiceReachesTheServerOnce) {
    HttpWorld sdk;
    sdk.server.Script(kPath, EncryptedReply(R"({"ok":true})"));
    AnalyticsServerHttpImpl http;
    http.Init();
    auto event = sdk.Level(1);
    http.Send(event);
    http.Send(event);
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.world.Log().Contains("Successfully sent analytics event"); }));
    // Extra frames after the first success give a second post the chance to show itself before the
    // requests are counted.
    sdk.world.RunFrames(10);
    EXPECT_EQ(sdk.Hits(), 1u);
    EXPECT_EQ(sdk.server.Requests()[0].plaintext, event->Serialize());
    EXPECT_TRUE(sdk.world.Log().Contains("[WARN]Qez/Send: Skipping event " + event->Id +
                                         " as it was already processed"));
    EXPECT_EQ(http.SessionEvents().size(), 1u);
    EXPECT_TRUE(http.FailedEvents().empty());
}

// Offline, two pauses in a row, an event failing while in the background, then back online.
TEST(AnalyticsHttp, OfflineEventIsStoredAcrossPausesAndDeliveredOnce) {
    HttpWorld sdk;
    sdk.server.Script(kPath, EncryptedReply(R"({"ok":true})"));
    AnalyticsServerHttpImpl http;
    http.Init();
    sdk.Offline();
    auto first = sdk.Level(1);
    // The transport learns that the device is offline during Send and keeps the event without
    // contacting the server.
    http.Send(first);
    EXPECT_TRUE(
        sdk.world.Log().Contains("[WARN]Qez/Send: Not sending Analytics data until the connection is back"));
    EXPECT_EQ(Ids(http.FailedEvents()), std::vector<std::string>{first->Id});

    http.OnAppPause(true);
    EXPECT_TRUE(http.FailedEvents().empty());
    EXPECT_EQ(sdk.StoredIds(), std::vector<std::string>{first->Id});
    EXPECT_TRUE(sdk.world.Log().Contains("[INFO]Qez/OnAppPause: Saving 1 events into offline buffer"));

    auto second = sdk.Level(2);
    http.Send(second);  // fails while in the background
    // Memory holds only the second event at this point. Writing just that would erase the first
    // one, so the pause has to add to the stored buffer.
    http.OnAppPause(true);
    EXPECT_EQ(sdk.StoredIds(), (std::vector<std::string>{first->Id, second->Id}))
        << "a second pause keeps what the first stored";

    auto third = sdk.Level(3);
    http.Send(third);
    // The third event is both in memory and in storage when the buffer is read. The merge must
    // recognise it by its id, or it would appear twice in the list below.
    http.OnAppPause(false);
    EXPECT_EQ(Ids(http.FailedEvents()), (std::vector<std::string>{first->Id, second->Id, third->Id}))
        << "resuming merges the stored buffer with memory";
    EXPECT_TRUE(sdk.world.Log().Contains(
        "[INFO]Qez/LoadOfflineBuffer: Loaded 3 failed events from previous session"))
        << "every accepted event is stored when it is sent, not only at a pause";

    sdk.world.RunSeconds(30);
    EXPECT_EQ(sdk.Hits(), 0u) << "nothing is retried offline";
    sdk.Online();
    ASSERT_TRUE(sdk.PumpScaled([&] { return http.FailedEvents().empty(); }));
    EXPECT_TRUE(sdk.world.Log().Contains("[INFO]Qez/RetryFailedEvents: Retrying 3 failed events"));
    EXPECT_TRUE(sdk.world.Log().Contains("Removing previously failed event"));
    // Roughly a game second passes per frame, so these 300 ms leave room for further retry passes;
    // an event not taken off the list would be posted again.
    sdk.PumpScaled([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(sdk.Hits(), 3u);
    // A multiset keeps repeats, so a double delivery cannot hide. A request the server could not
    // decrypt counts as an empty string and breaks the match.
    std::multiset<std::string> sent;
    for (auto& r : sdk.server.Requests()) sent.insert(r.plaintext.value_or(""));
    EXPECT_EQ(sent,
              (std::multiset<std::string>{first->Serialize(), second->Serialize(), third->Serialize()}));

    http.OnAppPause(true);
    EXPECT_TRUE(sdk.StoredIds().empty()) << "the next pause writes the emptied buffer";
}

TEST(AnalyticsHttp, RetryLeavesAnEventWhosePostIsInFlight) {
    HttpWorld sdk;
    // The lambda is called on the spot because the delay has to be set on the reply before it is
    // handed over. 800 ms of real time is long enough for hundreds of frames, each a full game
    // second.
    sdk.server.Script(kPath, [] {
        auto slow = EncryptedReply(R"({"ok":true})");
        slow.delay = std::chrono::milliseconds(800);
        return slow;
    }());
    AnalyticsServerHttpImpl http;
    http.Init();
    sdk.Offline();
    // Parking the event offline first makes the post under test a retry and not a first send.
    http.Send(sdk.Level(1));
    sdk.Online();
    // Many retry passes of game time go by while the one post waits for its answer.
    ASSERT_TRUE(sdk.PumpScaled([&] { return http.FailedEvents().empty(); }));
    sdk.PumpScaled([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(sdk.Hits(), 1u);
}

// Which failures keep an event for a later retry: only request errors can succeed another time.
TEST(AnalyticsHttp, FailureKindsAtSendAndAtRetry) {
    struct Row {
        const char* name;
        TestSupport::ScriptedAnswer answer;
        bool buffered;
    };
    const Row rows[] = {
        {"server error", Reply(500, "busy"), true},
        {"cipher failure", EncryptedReply(R"({"ok":true})", /*badTag=*/true), false},
        {"unreadable answer", EncryptedReply("not json"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            HttpWorld sdk;
            sdk.server.Script(kPath, row.answer);
            AnalyticsServerHttpImpl http;
            http.Init();
            http.Send(sdk.Level(1));
            ASSERT_TRUE(
                sdk.PumpUntil([&] { return sdk.world.Log().Contains("Failed sending analytics event"); }));
            EXPECT_EQ(http.FailedEvents().size(), row.buffered ? 1u : 0u) << "at first send";
        }
        {
            HttpWorld sdk;
            sdk.server.Script(kPath, row.answer);
            AnalyticsServerHttpImpl http;
            http.Init();
            sdk.Offline();
            http.Send(sdk.Level(1));
            sdk.Online();
            // A request reaching the server does not mean its answer has been handled yet. Waiting
            // for a second failure message as well makes sure the list is checked after the
            // retry's outcome is known.
            ASSERT_TRUE(sdk.PumpScaled([&] {
                return sdk.Hits() >= 1 && sdk.world.Log().Count("Failed sending analytics event") >= 2;
            }));
            EXPECT_EQ(http.FailedEvents().size(), row.buffered ? 1u : 0u) << "at retry";
        }
    }
}
