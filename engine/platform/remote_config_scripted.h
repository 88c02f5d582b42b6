#pragma once
// A remote-configuration client for tests: the test scripts the dependency status and the fetch answer,
// and reads back what the client was asked. Answers come on a worker thread of the engine's pool, as the
// real client's do, so holding the pool decides when they arrive.
#include <thread>
#include <vector>

#include "engine/platform/remote_config.h"

namespace Engine {

class ScriptedRemoteConfig : public RemoteConfig {
public:
    struct FetchAnswer {
        RemoteRequestOutcome Outcome = RemoteRequestOutcome::Completed;
        RemoteFetchStatus Status = RemoteFetchStatus::Success;
        RemoteFetchFailureReason Reason = RemoteFetchFailureReason::None;
        RemoteValues Values;
        RemoteClock::time_point FetchTime{};
        RemoteClock::time_point ThrottledUntil{};
    };

    void SetDependencyStatus(RemoteConfigDependencyStatus status);
    // The answer of every later fetch.
    void SetFetchAnswer(FetchAnswer answer);

    void CheckDependencies(DependencyCallback done) override;
    void Fetch(std::chrono::seconds cacheAge, FetchCallback done) override;

    int DependencyChecks() const;
    int Fetches() const;
    std::chrono::seconds LastCacheAge() const;
    // The defaults as text, as the game registered them.
    RemoteValues Defaults() const;
    // Threads the answers were given on, in order.
    std::vector<std::thread::id> AnswerThreads() const;

    void SetDefaults(const RemoteDefaults& defaults) override;

private:
    RemoteConfigDependencyStatus _status = RemoteConfigDependencyStatus::Available;
    FetchAnswer _answer;
    int _checks = 0;
    int _fetches = 0;
    std::chrono::seconds _lastCacheAge{0};
    RemoteValues _defaultsText;
    std::vector<std::thread::id> _answerThreads;
};

}  // namespace Engine
