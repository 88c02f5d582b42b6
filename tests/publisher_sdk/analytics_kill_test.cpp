// Both analytics transports killed at random moments while they send, park, retry and drop events,
// against a service that answers fast, slowly or not at all, with the device going on and off line.
// Every event a child reported as accepted must afterwards be either in storage or with the service,
// after every round; at the end a last run sends what is left and the service must have them all.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/platform/device_info.h"
#include "engine/platform/player_prefs.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "publisher_sdk/analytics/analytics_server_http.h"
#include "publisher_sdk/analytics/events.h"
#include "publisher_sdk/analytics/qez_grpc.h"
#include "publisher_sdk/analytics/stored_events.h"
#include "publisher_sdk/components/request_runner.h"

#include "sdk_world.h"
#include "support/loopback_server.h"
#include "support/tracker_server.h"

using namespace Qez;
using namespace std::chrono_literals;

namespace {

enum class Transport { Http, Grpc };

// How the service treats the calls of a round.
enum class Answers : char { Fast = 'f', Slow = 's', Never = 'n' };

constexpr std::chrono::milliseconds kSlow{300};
// Past every time-out the children use: a call held so long is never answered.
constexpr std::chrono::milliseconds kNever{2000};
constexpr std::chrono::milliseconds kClientTimeout{500};

bool WriteAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One line from a blocking descriptor; false at its end.
bool ReadLine(int fd, std::string& line) {
    line.clear();
    char c;
    for (;;) {
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (c == '\n') return true;
        line += c;
    }
}

std::string EscapeLines(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? '|' : c;
    return out;
}

// The service, in a process of its own: the rounds fork, and no thread may run beside the forking one.
// It takes one-letter commands on a pipe: an `Answers` letter, 'd' (the ids it has, one a line, then
// "."), 'q'.
class ServiceProcess {
public:
    ServiceProcess(Transport transport, const std::string& key) {
        int commands[2], replies[2];
        if (::pipe(commands) != 0 || ::pipe(replies) != 0) throw std::runtime_error("pipe failed");
        _pid = ::fork();
        if (_pid < 0) throw std::runtime_error("fork failed");
        if (_pid == 0) {
            ::close(commands[1]);
            ::close(replies[0]);
            Serve(transport, key, commands[0], replies[1]);
            std::_Exit(0);
        }
        ::close(commands[0]);
        ::close(replies[1]);
        _commands = commands[1];
        _replies = replies[0];
        std::string line;
        if (!ReadLine(_replies, line)) throw std::runtime_error("the service did not start");
        _port = std::stoi(line);
        if (!ReadLine(_replies, line)) throw std::runtime_error("the service did not start");
        _roots.resize(std::stoul(line));
        for (std::size_t done = 0; done < _roots.size();) {
            ssize_t n = ::read(_replies, _roots.data() + done, _roots.size() - done);
            if (n <= 0) throw std::runtime_error("the service did not start");
            done += static_cast<std::size_t>(n);
        }
    }
    ~ServiceProcess() {
        WriteAll(_commands, "q");
        ::close(_commands);
        ::close(_replies);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }

    int Port() const { return _port; }
    const std::string& Roots() const { return _roots; }
    void Set(Answers answers) { WriteAll(_commands, std::string(1, static_cast<char>(answers))); }
    // The ids of every event the service has taken in (answered, or being answered when the caller
    // went away).
    std::set<std::string> Received() {
        WriteAll(_commands, "d");
        std::set<std::string> ids;
        std::string line;
        while (ReadLine(_replies, line) && line != ".") ids.insert(line);
        return ids;
    }

private:
    static void Serve(Transport transport, const std::string& key, int commands, int replies) {
        std::unique_ptr<SdkTest::TrackerServer> tracker;
        std::unique_ptr<TestSupport::LoopbackServer> loopback;
        // The requests that arrived while the service answered them (none held past every time-out).
        std::set<std::string> httpIds;
        std::size_t httpSeen = 0;
        Answers current = Answers::Fast;
        std::string roots;
        int port = 0;
        if (transport == Transport::Grpc) {
            tracker = std::make_unique<SdkTest::TrackerServer>();
            roots = tracker->RootCertificates();
            port = std::stoi(tracker->Target().substr(tracker->Target().rfind(':') + 1));
        } else {
            loopback = std::make_unique<TestSupport::LoopbackServer>();
            loopback->SetKey(key);
            loopback->Script("analytics", TestSupport::EncryptedReply(R"({"ok":true})"));
            port = loopback->Port();
        }
        auto collectHttp = [&] {
            auto requests = loopback->Requests();
            for (; httpSeen < requests.size(); ++httpSeen) {
                if (current == Answers::Never || !requests[httpSeen].plaintext) continue;
                auto json = nlohmann::json::parse(*requests[httpSeen].plaintext, nullptr, false);
                if (json.is_object() && json.contains("event_id")) httpIds.insert(json["event_id"].get<std::string>());
            }
        };
        WriteAll(replies, std::to_string(port) + "\n" + std::to_string(roots.size()) + "\n" + roots);
        for (;;) {
            char command;
            ssize_t n = ::read(commands, &command, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || command == 'q') break;
            if (command == 'd') {
                std::string out;
                if (tracker) {
                    for (auto& id : tracker->DeliveredIds()) out += id + "\n";
                } else {
                    collectHttp();
                    for (auto& id : httpIds) out += id + "\n";
                }
                WriteAll(replies, out + ".\n");
                continue;
            }
            if (loopback) collectHttp();  // what came in so far was answered the old way
            current = static_cast<Answers>(command);
            if (tracker) {
                tracker->AnswerAfter(current == Answers::Slow ? kSlow : 0ms);
                tracker->HoldNext(current == Answers::Never ? 1 << 30 : 0, kNever);
            } else {
                auto answer = TestSupport::EncryptedReply(R"({"ok":true})");
                if (current != Answers::Fast) answer.delay = current == Answers::Slow ? kSlow : kNever;
                loopback->Replace("analytics", answer);
            }
        }
    }

    pid_t _pid = -1;
    int _commands = -1, _replies = -1;
    int _port = 0;
    std::string _roots;
};

const char* BufferKey(Transport transport) {
    return transport == Transport::Grpc ? "Qez.EventData.gRPC" : "Qez.EventData";
}

std::set<std::string> StoredIds(Transport transport) {
    std::set<std::string> ids;
    const char* key = BufferKey(transport);
    if (!Engine::PlayerPrefs::HasKey(key)) return ids;
    const std::string text = Engine::PlayerPrefs::GetString(key);
    if (transport == Transport::Grpc) {
        for (auto& e : QezGRPC::ReadBuffer(text)) ids.insert(e.id());
    } else {
        for (auto& e : Analytics::StoredEvents::Read(text)) ids.insert(e->Id);
    }
    return ids;
}

// One "process" of the game: it sends events in bursts and reports each burst once the transport
// says it is stored. `drain`: always online, no new events; it ends by itself once nothing is left.
[[noreturn]] void RunChild(Transport transport, Engine::Testing::TestWorld& world,
                           Engine::ScriptedDeviceInfo& device, const ServiceProcess& service, int round,
                           int report, unsigned seed, bool drain) {
    int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
    std::mt19937 random(seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    device.reachability = Engine::NetworkReachability::ViaLocalAreaNetwork;

    QezGRPC* grpc = nullptr;
    std::unique_ptr<Analytics::AnalyticsServerHttpImpl> http;
    if (transport == Transport::Grpc) {
        QezGRPC::Config config;
        config.Target = "127.0.0.1:" + std::to_string(service.Port());
        config.RootCertificates = service.Roots();
        config.Deadline = kClientTimeout;
        config.RetryWait = 20ms;
        QezGRPC::SetConfig(config);
        grpc = QezGRPC::Instance();
        grpc->InitFromProtocol();
    } else {
        Components::RequestRunner::SetTimeoutOverride(Data::HTTP::RequestType::Analytics,
                                                      kClientTimeout.count() / 1000.0);
        http = std::make_unique<Analytics::AnalyticsServerHttpImpl>();
        http->Init();
    }
    auto flush = [&] { grpc ? grpc->FlushStorage() : http->FlushStorage(); };
    auto send = [&](const std::string& id) {
        if (grpc) {
            Proto::Event ev;
            ev.set_id(id);
            ev.set_type("probe");
            (*ev.mutable_eventdata())["round"] = std::to_string(round);
            grpc->Send(std::move(ev));
        } else {
            auto event = std::make_shared<Analytics::Events::LevelEvent>(
                round, Analytics::Events::LevelStatus::Success, 1.5f, 2, Analytics::ExtraParams{});
            event->Id = id;
            http->Send(event);
        }
    };
    if (!WriteAll(report, "+\n")) std::_Exit(2);

    auto start = std::chrono::steady_clock::now();
    bool drainStarted = false;
    for (int i = 0;;) {
        if (drain && !drainStarted) {
            // Events parked by earlier runs go out ahead of the next event sent online.
            drainStarted = true;
            send("last");
            flush();
            if (!WriteAll(report, "last\n")) std::_Exit(2);
        } else if (drain) {
            bool sent = grpc ? grpc->FailedEvents().empty() && grpc->PendingCalls() == 0
                             : http->FailedEvents().empty();
            if (sent) {
                flush();
                if (StoredIds(transport).empty()) std::_Exit(0);
            }
            if (std::chrono::steady_clock::now() - start > 120s) std::_Exit(3);
        } else {
            if (chance(0.1)) {
                device.reachability = device.reachability == Engine::NetworkReachability::NotReachable
                                          ? Engine::NetworkReachability::ViaLocalAreaNetwork
                                          : Engine::NetworkReachability::NotReachable;
            }
            std::string burst;
            for (int n = std::uniform_int_distribution<int>(1, 4)(random); n > 0; --n, ++i) {
                std::string id = "r" + std::to_string(round) + "-" + std::to_string(i);
                send(id);
                burst += id + "\n";
            }
            flush();  // accepted: stored
            if (!WriteAll(report, burst)) std::_Exit(2);
            if (http && chance(0.05)) {
                http->OnAppPause(true);
                http->OnAppPause(false);
            }
        }
        // Game time runs fast (the HTTP retries wait seconds of it), real time as it comes.
        world.RunFrame(drain ? 5.0 : 0.25, 0.001);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Answers what went wrong, empty when nothing did.
std::string KillRounds(Transport transport, int rounds) {
    const std::string key = SdkTest::RandomKey();
    ServiceProcess service(transport, key);
    Engine::Testing::TestWorld world;
    auto device = std::make_shared<Engine::ScriptedDeviceInfo>();
    Engine::DeviceInfo::SetInstance(device);
    const std::string base = "http://127.0.0.1:" + std::to_string(service.Port());
    Engine::Resources::SetJson("QezSettings", {{"ZovGameId", "game-42"},
                                               {"CipherKey", key},
                                               {"Services", {{"Analytics", base + "/analytics"}}}});
    std::mt19937 random(transport == Transport::Grpc ? 4242 : 2424);
    std::set<std::string> accepted;
    const Answers cycle[] = {Answers::Fast, Answers::Slow, Answers::Never};

    auto runChild = [&](int round, bool drain, std::string& reported) -> std::string {
        Engine::PlayerPrefs::Flush();
        int fds[2];
        if (::pipe(fds) != 0) return "pipe failed";
        const unsigned seed = random();
        pid_t child = ::fork();
        if (child < 0) return "fork failed";
        if (child == 0) {
            ::close(fds[0]);
            RunChild(transport, world, *device, service, round, fds[1], seed, drain);
        }
        ::close(fds[1]);
        char chunk[4096];
        auto readMore = [&](int waitMs) {
            pollfd ready{fds[0], POLLIN, 0};
            if (::poll(&ready, 1, waitMs) <= 0) return false;
            ssize_t n = ::read(fds[0], chunk, sizeof chunk);
            if (n > 0) reported.append(chunk, static_cast<std::size_t>(n));
            return n > 0;
        };
        std::string why;
        if (drain) {
            while (readMore(150000)) {
            }
        } else {
            // Killed a random time after it got ready: among sends, parks, answers, retries and writes.
            while (reported.empty() && readMore(30000)) {
            }
            const auto until = std::chrono::steady_clock::now() +
                               std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400'000)(random));
            while (std::chrono::steady_clock::now() < until) readMore(1);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        while (readMore(0)) {
        }
        ::close(fds[0]);
        if (drain && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            why = "the last run did not send everything (status " + std::to_string(status) + ")";
        if (!drain && !WIFSIGNALED(status)) why = "the child ended by itself (status " + std::to_string(status) + ")";
        if (reported.rfind("+\n", 0) != 0) return "the child never got ready";
        reported.erase(0, 2);
        return why;
    };

    for (int round = 0; round < rounds; ++round) {
        const Answers answers = cycle[round % 3];
        service.Set(answers);
        std::string reported;
        if (auto why = runChild(round, false, reported); !why.empty())
            return "round " + std::to_string(round) + ": " + why;
        std::size_t begin = 0;
        for (std::size_t end; (end = reported.find('\n', begin)) != std::string::npos; begin = end + 1)
            accepted.insert(reported.substr(begin, end - begin));

        // The next process reads the file afresh.
        Engine::PlayerPrefs::Reload();
        std::set<std::string> stored;
        try {
            stored = StoredIds(transport);
        } catch (const std::exception& e) {
            return "round " + std::to_string(round) + ": the stored buffer does not read: " + e.what();
        }
        const std::set<std::string> received = service.Received();
        for (const std::string& id : accepted)
            if (!stored.count(id) && !received.count(id))
                return "round " + std::to_string(round) + " (" + static_cast<char>(answers) + ") lost " + id;
    }

    service.Set(Answers::Fast);
    std::string reported;
    if (auto why = runChild(rounds, true, reported); !why.empty()) return why;
    const std::set<std::string> received = service.Received();
    for (const std::string& id : accepted)
        if (!received.count(id)) return "never delivered: " + id;
    if (accepted.size() <= static_cast<std::size_t>(rounds)) return "the kills must land among the sends";
    std::fprintf(stderr, "%zu events accepted over %d rounds\n", accepted.size(), rounds);
    return {};
}

void ExpectNothingLost(Transport transport) {
    std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string failure;
            try {
                failure = KillRounds(transport, 210);
            } catch (const std::exception& e) {
                failure = e.what();
            }
            std::fputs(EscapeLines(failure).c_str(), stderr);
            std::_Exit(failure.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace

// The rounds fork: they run in a fresh process of their own (started by exec), where the forking thread
// is the only one, and the service runs in another process.
TEST(AnalyticsKill, NoEventAcceptedOverHttpIsLostWhenTheGameIsKilled) {
    ExpectNothingLost(Transport::Http);
}

TEST(AnalyticsKill, NoEventAcceptedOverGrpcIsLostWhenTheGameIsKilled) {
    ExpectNothingLost(Transport::Grpc);
}
