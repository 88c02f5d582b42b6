#pragma once
// Cancellation tokens. Cancellation is raised as OperationCanceledException at the await.
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "engine/core/object.h"

namespace Engine {

class OperationCanceledException : public std::runtime_error {
public:
    OperationCanceledException() : std::runtime_error("The operation was canceled.") {}
    explicit OperationCanceledException(const std::string& what) : std::runtime_error(what) {}
};

struct CancellationState {
    std::mutex mutex;
    bool cancelled = false;
    // Set on an object's lifetime token: coroutines given it are bound to that object.
    bool lifetime = false;
    std::weak_ptr<LifeBlock> owner;
    std::string ownerName;
    int nextId = 0;
    std::vector<std::pair<int, std::function<void()>>> callbacks;
    void Cancel();
};

class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<CancellationState> state) : _state(std::move(state)) {}
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const;
    bool CanBeCanceled() const { return _state != nullptr; }
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw OperationCanceledException();
    }
    // Runs at once when already cancelled.
    int Register(std::function<void()> callback) const;
    void Unregister(int id) const;
    // The object this token is the lifetime of, if it is a lifetime token.
    std::shared_ptr<LifeBlock> Owner() const { return _state ? _state->owner.lock() : nullptr; }
    const std::shared_ptr<CancellationState>& State() const { return _state; }

private:
    std::shared_ptr<CancellationState> _state;
};

class CancellationTokenSource {
public:
    CancellationTokenSource() : _state(std::make_shared<CancellationState>()) {}
    CancellationToken Token() const { return CancellationToken(_state); }
    void Cancel() { _state->Cancel(); }
    bool IsCancellationRequested() const;
    // Cancelled when any of the given tokens is.
    static CancellationTokenSource CreateLinked(const std::vector<CancellationToken>& tokens);

private:
    std::shared_ptr<CancellationState> _state;
};

// Cancelled when `owner` is destroyed; a coroutine given it never resumes after that.
CancellationToken LifetimeToken(const Object* owner);

}  // namespace Engine
