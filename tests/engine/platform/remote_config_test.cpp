/*
 * Drives the desktop and scripted remote configuration clients through fetch, activate and read,
 * with sources that are local files or a small HTTP server in the same process. Fetches are
 * answered on a worker thread, so the helpers block the test thread until the answer is in and the
 * pool is idle before anything is checked. A fetched value becomes visible after Activate, which
 * is why the tests look at values on both sides of that call. Cache age and throttling run on a
 * clock the tests move by hand, so hours pass without sleeping.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/remote_config.h"
#include "engine/platform/remote_config_desktop.h"
#include "engine/platform/remote_config_scripted.h"
#include "engine/runtime/thread_pool.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {

// Waits on the test thread for a worker's answer.
template <class T>
class Answer {
public:
    // Notifies while the lock is still held: an Answer lives on the waiting test's stack, and the
    // waiter cannot return and destroy it until this call lets go of the mutex.
    void Set(T value) {
        std::lock_guard lock(_mutex);
        _value = value;
        _thread = std::this_thread::get_id();
        _ready.notify_all();
    }
    // An answer that never comes fails the expectation after 20 seconds and yields T{}, so the
    // test run goes on instead of hanging. T must be default constructible.
    T Wait() {
        std::unique_lock lock(_mutex);
        // The predicate also covers an answer that was set before the wait began, whose
        // notification nobody heard.
        EXPECT_TRUE(_ready.wait_for(lock, std::chrono::seconds(20), [this] { return _value.has_value(); }));
        return _value.value_or(T{});
    }
    // Meaningful after Wait has returned; until Set has run this is the default id, which belongs
    // to no thread.
    std::thread::id Thread() {
        std::lock_guard lock(_mutex);
        return _thread;
    }

private:
    std::mutex _mutex;
    std::condition_variable _ready;
    // Empty until Set runs, which keeps "no answer yet" distinct from an answer that happens to
    // equal T{}.
    std::optional<T> _value;
    std::thread::id _thread;
};

// Turns the asynchronous fetch into a blocking call. The optional out parameter receives the id of
// the thread that ran the callback, so a test can check it was not its own.
RemoteRequestOutcome FetchAndWait(RemoteConfig& client, std::chrono::seconds cacheAge,
                                  std::thread::id* thread = nullptr) {
    Answer<RemoteRequestOutcome> answer;
    client.Fetch(cacheAge, [&](RemoteRequestOutcome outcome) { answer.Set(outcome); });
    RemoteRequestOutcome outcome = answer.Wait();
    if (thread) *thread = answer.Thread();
    // The callback runs inside the worker's job, so the answer can arrive before that job has
    // ended. Waiting for the pool lets the test rewrite files or move the clock afterwards without
    // racing it.
    ThreadPool::WaitIdle();
    return outcome;
}

DesktopRemoteConfig::Options Options(std::string source = "", std::string cache = "",
                                     std::function<RemoteClock::time_point()> clock = nullptr) {
    DesktopRemoteConfig::Options options;
    options.Source = std::move(source);
    options.CacheFile = std::move(cache);
    options.Clock = std::move(clock);
    return options;
}

// Replaces the whole file. The stream closes on return, so the text is written out before a
// following fetch opens the file.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Time that moves when a test changes now. There is no lock, so tests change it between fetches,
// once FetchAndWait has returned.
struct ManualClock {
    // A fixed start 438,000 hours after the clock's epoch, so results do not depend on the day the
    // test runs.
    RemoteClock::time_point now = RemoteClock::time_point(std::chrono::hours(24 * 365 * 50));
    std::function<RemoteClock::time_point()> Function() {
        // Captures this, not the time: a client sees later changes to now, and the ManualClock
        // must stay in place and outlive the clients that use it.
        return [this] { return now; };
    }
};

// A one-thread HTTP server on 127.0.0.1 that answers each request with the next scripted reply.
class TinyServer {
public:
    explicit TinyServer(std::vector<std::string> replies) : _replies(std::move(replies)) {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so parallel test runs do not collide;
        // getsockname below reads back which one it chose.
        address.sin_port = 0;
        ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_socket, 4);
        socklen_t length = sizeof address;
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        // Started last, once the socket is listening and the port is known, because Serve uses the
        // members set up above.
        _thread = std::thread([this] { Serve(); });
    }
    // A test may end with replies left over and Serve still blocked in accept. Shutting the socket
    // down wakes it with an error, Serve returns, and the join can finish.
    ~TinyServer() {
        ::shutdown(_socket, SHUT_RDWR);
        ::close(_socket);
        _thread.join();
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(_port) + "/config"; }
    int Requests() const { return _requests; }

    // Content-Length is counted from the body, and each extra header must bring its own line
    // ending, as in "Retry-After: 30\r\n". Connection: close makes the client open a new
    // connection per request, which Serve relies on.
    static std::string Reply(int status, const std::string& body, const std::string& extraHeaders = "") {
        return "HTTP/1.1 " + std::to_string(status) + " Scripted\r\nContent-Type: application/json\r\n" +
               extraHeaders + "Content-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    // Takes one connection per scripted reply, in order, and ends after the last one. A test must
    // therefore script as many replies as the requests it expects.
    void Serve() {
        for (const std::string& reply : _replies) {
            int client = ::accept(_socket, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[1024];
            // A request may arrive in several pieces, so reading goes on until the blank line that
            // ends the headers. No body is read.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            // Counted before the reply is sent, so a client that has its answer finds its own
            // request already in Requests().
            ++_requests;
            ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }
    std::vector<std::string> _replies;
    int _socket = -1;
    int _port = 0;
    // Raised on the server thread and read on the test thread, hence atomic.
    std::atomic<int> _requests{0};
    std::thread _thread;
};

// Text counts as a number when all of it parses, blanks around it aside: "12abc" reads as 0, not
// 12. Whole-number readings drop the fraction, so " 2.5 " gives 2. Out of range ("1e400") and
// "nan" also read as 0. As a boolean "1" and "true" are true, while "15" is not.
TEST(RemoteConfigValueTest, NumericReadingsOfText) {
    struct Case {
        std::string text;
        double asDouble;
        std::int64_t asLong;
        bool asBool;
    };
    for (const Case& c : std::vector<Case>{{"15", 15, 15, false},
                                           {" 2.5 ", 2.5, 2, false},
                                           {"-3", -3, -3, false},
                                           {"1", 1, 1, true},
                                           {"true", 0, 0, true},
                                           {"abc", 0, 0, false},
                                           {"", 0, 0, false},
                                           {"12abc", 0, 0, false},
                                           {"1e400", 0, 0, false},
                                           {"nan", 0, 0, false}}) {
        RemoteConfigValue value(c.text, RemoteValueSource::Remote);
        EXPECT_DOUBLE_EQ(value.DoubleValue(), c.asDouble) << "'" << c.text << "'";
        EXPECT_EQ(value.LongValue(), c.asLong) << "'" << c.text << "'";
        EXPECT_EQ(value.BooleanValue(), c.asBool) << "'" << c.text << "'";
    }
}

TEST(DesktopRemoteConfigTest, FileSourceIsActivatedOverTheDefaults) {
    Testing::TestWorld world;
    const std::string source = world.DataPath() + "/remote.json";
    WriteText(source,
              R"({"levels_config": [{"Mode": 13, "OptionIndex": 0}], "interval": 20, "name": "chef"})");
    auto client = std::make_shared<DesktopRemoteConfig>(Options(source));
    client->SetDefaults({{"interval", std::int64_t{15}}, {"name", std::string("none")}, {"ratio", 0.5}});

    EXPECT_EQ(client->GetValue("interval").StringValue(), "15");
    EXPECT_EQ(client->GetValue("ratio").StringValue(), "0.5");
    // A key found neither in the fetched values nor in the defaults reports Static as its source.
    EXPECT_EQ(client->GetValue("missing").Source(), RemoteValueSource::Static);

    std::thread::id answered;
    EXPECT_EQ(FetchAndWait(*client, std::chrono::hours(12), &answered), RemoteRequestOutcome::Completed);
    EXPECT_NE(answered, std::this_thread::get_id());
    EXPECT_EQ(client->Info().LastFetchStatus, RemoteFetchStatus::Success);
    // Fetched values wait for Activate.
    EXPECT_EQ(client->GetValue("name").StringValue(), "none");
    EXPECT_TRUE(client->Activate());
    // The first Activate used up the fetched values, so a second one has nothing new to apply and
    // says so.
    EXPECT_FALSE(client->Activate());
    EXPECT_EQ(client->GetValue("name").StringValue(), "chef");
    EXPECT_EQ(client->GetValue("name").Source(), RemoteValueSource::Remote);
    EXPECT_DOUBLE_EQ(client->GetValue("interval").DoubleValue(), 20);
    // A value that is not a string is handed out as compact JSON text, so the spaces in the source
    // file are gone.
    EXPECT_EQ(client->GetValue("levels_config").StringValue(), R"([{"Mode":13,"OptionIndex":0}])");
    EXPECT_EQ(client->GetValue("ratio").Source(), RemoteValueSource::Default);
}

// Follows one 12-hour cache age along the manual clock: a fetch at hour 0, a repeat at hour 11
// that must not reach the source, and one at hour 13 that must.
TEST(DesktopRemoteConfigTest, CacheAgeDecidesWhetherTheSourceIsAskedAgain) {
    Testing::TestWorld world;
    const std::string source = world.DataPath() + "/remote.json";
    const std::string cache = world.DataPath() + "/cache.json";
    ManualClock clock;
    WriteText(source, R"({"k": "first"})");
    auto client = std::make_shared<DesktopRemoteConfig>(Options(source, cache, clock.Function()));
    ASSERT_EQ(FetchAndWait(*client, std::chrono::hours(12)), RemoteRequestOutcome::Completed);
    const auto firstFetch = client->Info().FetchTime;
    EXPECT_EQ(firstFetch, clock.now);

    // The source now differs from what was fetched, so reading "first" below proves the answer
    // came from the cache.
    WriteText(source, R"({"k": "second"})");
    clock.now += std::chrono::hours(11);
    ASSERT_EQ(FetchAndWait(*client, std::chrono::hours(12)), RemoteRequestOutcome::Completed);
    client->Activate();
    EXPECT_EQ(client->GetValue("k").StringValue(), "first");
    // An answer from the cache keeps the time of the real fetch; moving it forward would let old
    // values stay fresh for ever.
    EXPECT_EQ(client->Info().FetchTime, firstFetch);

    // A new run within the cache age is answered from the cache file, without the source.
    std::filesystem::remove(source);
    // A new client holds nothing in memory and the source is gone, so completing here is possible
    // through the cache file alone.
    auto nextRun = std::make_shared<DesktopRemoteConfig>(Options(source, cache, clock.Function()));
    ASSERT_EQ(FetchAndWait(*nextRun, std::chrono::hours(12)), RemoteRequestOutcome::Completed);
    nextRun->Activate();
    EXPECT_EQ(nextRun->GetValue("k").StringValue(), "first");

    WriteText(source, R"({"k": "second"})");
    // 11 + 2 = 13 hours since the first fetch, past the 12 allowed, so the source is read again
    // and the fetch time moves to now.
    clock.now += std::chrono::hours(2);
    ASSERT_EQ(FetchAndWait(*nextRun, std::chrono::hours(12)), RemoteRequestOutcome::Completed);
    nextRun->Activate();
    EXPECT_EQ(nextRun->GetValue("k").StringValue(), "second");
    EXPECT_EQ(nextRun->Info().FetchTime, clock.now);

    // A cache made for another source is not used.
    auto otherSource = std::make_shared<DesktopRemoteConfig>(DesktopRemoteConfig::Options{
        .Source = world.DataPath() + "/missing.json", .CacheFile = cache, .Clock = clock.Function()});
    // The cache was written at this very clock time and is fresh, so the fetch can fault only
    // because the cache belongs to another source and this one does not exist.
    EXPECT_EQ(FetchAndWait(*otherSource, std::chrono::hours(12)), RemoteRequestOutcome::Faulted);
}

TEST(DesktopRemoteConfigTest, UnreadableSourcesFailAndKeepTheActiveValues) {
    Testing::TestWorld world;
    const std::string source = world.DataPath() + "/remote.json";
    WriteText(source, R"({"k": "good"})");
    auto client = std::make_shared<DesktopRemoteConfig>(Options(source));
    // A cache age of zero makes each fetch go to the source, so the rewritten texts below are
    // really read.
    ASSERT_EQ(FetchAndWait(*client, std::chrono::seconds(0)), RemoteRequestOutcome::Completed);
    client->Activate();
    // Covers broken and cut JSON as well as valid JSON whose top level is not an object; both are
    // failures.
    for (std::string text : {"not json", "[1, 2]", "\"text\"", "{\"k\": ", ""}) {
        WriteText(source, text);
        EXPECT_EQ(FetchAndWait(*client, std::chrono::seconds(0)), RemoteRequestOutcome::Faulted) << text;
        EXPECT_EQ(client->Info().LastFetchStatus, RemoteFetchStatus::Failure);
        EXPECT_EQ(client->Info().LastFetchFailureReason, RemoteFetchFailureReason::Error);
        // A failed fetch leaves nothing to activate, and the values activated earlier stay in
        // force.
        EXPECT_FALSE(client->Activate());
        EXPECT_EQ(client->GetValue("k").StringValue(), "good");
    }
    std::filesystem::remove(source);
    EXPECT_EQ(FetchAndWait(*client, std::chrono::seconds(0)), RemoteRequestOutcome::Faulted);
}

TEST(DesktopRemoteConfigTest, NoSourceServesTheDefaults) {
    Testing::TestWorld world;
    auto client = std::make_shared<DesktopRemoteConfig>(Options());
    client->SetDefaults({{"k", std::string("shipped")}});
    Answer<RemoteConfigDependencyStatus> status;
    client->CheckDependencies([&](RemoteConfigDependencyStatus s) { status.Set(s); });
    EXPECT_EQ(status.Wait(), RemoteConfigDependencyStatus::Available);
    EXPECT_NE(status.Thread(), std::this_thread::get_id());
    EXPECT_EQ(FetchAndWait(*client, std::chrono::hours(12)), RemoteRequestOutcome::Completed);
    // The fetch completed, so Activate reports true even though no remote values came with it; the
    // defaults still answer below.
    EXPECT_TRUE(client->Activate());
    EXPECT_EQ(client->GetValue("k").StringValue(), "shipped");
    EXPECT_EQ(client->GetValue("k").Source(), RemoteValueSource::Default);
}

// The four replies are used up in order: good values, a throttle, a server error, then a body that
// is not JSON. The request count shows which fetches reached the server.
TEST(DesktopRemoteConfigTest, AddressSourceWithThrottling) {
    Testing::TestWorld world;
    TinyServer server({TinyServer::Reply(200, R"({"k": "served", "n": 7})"),
                       TinyServer::Reply(429, "{}", "Retry-After: 30\r\n"), TinyServer::Reply(500, "oops"),
                       TinyServer::Reply(200, "not json")});
    ManualClock clock;
    auto client = std::make_shared<DesktopRemoteConfig>(Options(server.Address(), "", clock.Function()));
    ASSERT_EQ(FetchAndWait(*client, std::chrono::seconds(0)), RemoteRequestOutcome::Completed);
    client->Activate();
    EXPECT_EQ(client->GetValue("k").StringValue(), "served");
    EXPECT_EQ(client->GetValue("n").LongValue(), 7);

    EXPECT_EQ(FetchAndWait(*client, std::chrono::seconds(0)), RemoteRequestOutcome::Faulted);
    EXPECT_EQ(client->Info().LastFetchFailureReason, RemoteFetchFailureReason::Throttled);
    // Retry-After: 30 is counted from the client's own clock, here the manual one.
    EXPECT_EQ(client->Info().ThrottledEndTime, clock.now + std::chrono::seconds(30));
    // While throttled the source is not asked.
    clock.now += std::chrono::seconds(10);
    EXPECT_EQ(FetchAndWait(*client, std::chrono::seconds(0)), RemoteRequestOutcome::Faulted);
    // 10 of the 30 seconds have passed, so the third fetch fails without a request and the count
    // stays at 2.
    EXPECT_EQ(server.Requests(), 2);

    // 10 + 30 = 40 seconds since the throttle, past its end, so the next fetch reaches the server
    // and gets the 500.
    clock.now += std::chrono::seconds(30);
    EXPECT_EQ(FetchAndWait(*client, std::chrono::seconds(0)), RemoteRequestOutcome::Faulted);
    EXPECT_EQ(client->Info().LastFetchFailureReason, RemoteFetchFailureReason::Error);
    EXPECT_EQ(FetchAndWait(*client, std::chrono::seconds(0)), RemoteRequestOutcome::Faulted);
    // A 500 is an ordinary error and starts no throttle: the fetch right after it was sent too,
    // and got the unparsable body.
    EXPECT_EQ(server.Requests(), 4);
    EXPECT_EQ(client->GetValue("k").StringValue(), "served");
}

TEST(DesktopRemoteConfigTest, OnlyWebAddressesAreFetched) {
    Testing::TestWorld world;
    // Anything that is not http(s) is taken as a file path, never handed to the transfer library.
    auto client = std::make_shared<DesktopRemoteConfig>(Options("file:///etc/hostname"));
    // Taken whole as a path, the text names no existing file, so the fetch faults.
    EXPECT_EQ(FetchAndWait(*client, std::chrono::seconds(0)), RemoteRequestOutcome::Faulted);
}

TEST(ScriptedRemoteConfigTest, AnswersOnAWorkerOnlyWhenThePoolLetsIt) {
    Testing::TestWorld world;
    auto client = std::make_shared<ScriptedRemoteConfig>();
    client->SetFetchAnswer({RemoteRequestOutcome::Completed,
                            RemoteFetchStatus::Success,
                            RemoteFetchFailureReason::None,
                            {{"k", "v"}}});
    // Holding the pool keeps the worker from answering, which makes the pending state observable.
    ThreadPool::SetHeld(true);
    std::atomic<int> answers{0};
    client->Fetch(std::chrono::hours(12), [&](RemoteRequestOutcome) { ++answers; });
    EXPECT_EQ(client->Info().LastFetchStatus, RemoteFetchStatus::Pending);
    // Gives an answer that wrongly ignores the hold time to show up before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(answers, 0);
    ThreadPool::SetHeld(false);
    ThreadPool::WaitIdle();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(client->LastCacheAge(), std::chrono::hours(12));
    // One fetch must leave exactly one recorded answer, made on a thread other than the test's.
    ASSERT_EQ(client->AnswerThreads().size(), 1u);
    EXPECT_NE(client->AnswerThreads()[0], std::this_thread::get_id());
    EXPECT_TRUE(client->Activate());
    EXPECT_EQ(client->GetValue("k").StringValue(), "v");
}

TEST(RemoteConfigTest, InstanceIsTheDesktopClientUnlessOneIsSet) {
    Testing::TestWorld world;
    // Checked before SetInstance is called, so this is the client the program gets by default.
    EXPECT_NE(dynamic_cast<DesktopRemoteConfig*>(RemoteConfig::Instance().get()), nullptr);
    auto scripted = std::make_shared<ScriptedRemoteConfig>();
    RemoteConfig::SetInstance(scripted);
    EXPECT_EQ(RemoteConfig::Instance(), scripted);
}

}  // namespace
