/*
 * Answers remote-configuration requests from values set beforehand. Both request methods note the
 * call under the mutex, then queue a pool task that reads the scripted answer, records its thread
 * and calls back. The setters, the read-back methods and the tasks share that mutex, which is
 * released before a callback or a Store method runs.
 */
#include "engine/platform/remote_config_scripted.h"

#include "engine/runtime/thread_pool.h"

namespace Engine {

void ScriptedRemoteConfig::SetDependencyStatus(RemoteConfigDependencyStatus status) {
    std::lock_guard lock(_mutex);
    _status = status;
}

void ScriptedRemoteConfig::SetFetchAnswer(FetchAnswer answer) {
    std::lock_guard lock(_mutex);
    _answer = std::move(answer);
}

void ScriptedRemoteConfig::SetDefaults(const RemoteDefaults& defaults) {
    RemoteConfig::SetDefaults(defaults);
    std::lock_guard lock(_mutex);
    // Cleared first, so keys left out of the new defaults do not linger from an earlier call.
    _defaultsText.clear();
    for (const auto& [key, value] : defaults) _defaultsText[key] = RemoteDefaultText(value);
}

void ScriptedRemoteConfig::CheckDependencies(DependencyCallback done) {
    // The task's shared pointer keeps the client alive until the answer is given. The client must
    // already be owned by a shared_ptr for this to work.
    auto self = std::static_pointer_cast<ScriptedRemoteConfig>(shared_from_this());
    {
        std::lock_guard lock(_mutex);
        ++_checks;
    }
    ThreadPool::Submit([self, done = std::move(done)] {
        RemoteConfigDependencyStatus status;
        {
            std::lock_guard lock(self->_mutex);
            // Read when the task runs, not when it is queued, so a status set while the pool is
            // held still counts.
            status = self->_status;
            self->_answerThreads.push_back(std::this_thread::get_id());
        }
        if (done) done(status);
    });
}

void ScriptedRemoteConfig::Fetch(std::chrono::seconds cacheAge, FetchCallback done) {
    auto self = std::static_pointer_cast<ScriptedRemoteConfig>(shared_from_this());
    {
        std::lock_guard lock(_mutex);
        ++_fetches;
        _lastCacheAge = cacheAge;
    }
    // Must come before the submit: a fast worker could otherwise store its result and have it
    // overwritten by the pending state.
    StorePending();
    ThreadPool::Submit([self, done = std::move(done)] {
        FetchAnswer answer;
        {
            std::lock_guard lock(self->_mutex);
            answer = self->_answer;
            self->_answerThreads.push_back(std::this_thread::get_id());
        }
        // Status picks what is stored, while Outcome goes to the callback on its own, so the two
        // can be scripted to differ.
        switch (answer.Status) {
            case RemoteFetchStatus::Success:
                self->StoreFetched(answer.Values, answer.FetchTime);
                break;
            case RemoteFetchStatus::Failure:
                self->StoreFailure(answer.Reason, answer.ThrottledUntil);
                break;
            case RemoteFetchStatus::Pending:
                self->StorePending();
                break;
        }
        if (done) done(answer.Outcome);
    });
}

int ScriptedRemoteConfig::DependencyChecks() const {
    std::lock_guard lock(_mutex);
    return _checks;
}

int ScriptedRemoteConfig::Fetches() const {
    std::lock_guard lock(_mutex);
    return _fetches;
}

std::chrono::seconds ScriptedRemoteConfig::LastCacheAge() const {
    std::lock_guard lock(_mutex);
    return _lastCacheAge;
}

RemoteValues ScriptedRemoteConfig::Defaults() const {
    std::lock_guard lock(_mutex);
    return _defaultsText;
}

std::vector<std::thread::id> ScriptedRemoteConfig::AnswerThreads() const {
    std::lock_guard lock(_mutex);
    return _answerThreads;
}

}  // namespace Engine
