#pragma once
// What every engine coroutine (tasks and frame routines) shares: owner binding and safe resumption.
#include <coroutine>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/object.h"

namespace Engine::detail {

struct PromiseBase {
    virtual ~PromiseBase() { Unbind(); }

    std::coroutine_handle<> handle;
    // The owner whose death cancels this coroutine (none for free tasks).
    std::shared_ptr<LifeBlock> owner;
    std::string ownerName;
    bool bound = false;
    bool suspended = false;
    bool cancelPending = false;

    // Destroys the frame without running code past the suspension point and tells its awaiters.
    virtual void Cancel() = 0;
    // Routines use this to hold a resumption while they are stopped.
    virtual bool HoldResume() { return false; }

    bool OwnerDead() const { return owner && !owner->alive; }
    void Bind(std::shared_ptr<LifeBlock> life, std::string name);
    void Unbind();

    // Every engine awaiter calls this first in await_suspend; false means the frame is gone and the
    // awaiter must return at once without touching anything.
    bool OnSuspend() {
        suspended = true;
        if (cancelPending || OwnerDead()) {
            Cancel();
            return false;
        }
        return true;
    }
    // The one way suspended engine coroutines are resumed.
    void ResumeNow();
};

// Destroys the frames of coroutines bound to this owner; their awaiters are told after the teardown
// (registered with the objects' lifetime hooks).
void CancelBoundPromises(LifeBlock& life);

// Runs now, or after the current teardown when one is under way.
void DeferIfTearingDown(std::function<void()> action);

template <class P>
PromiseBase& AsBase(std::coroutine_handle<P> h) {
    static_assert(std::is_base_of_v<PromiseBase, P>, "engine awaitables are awaited from engine coroutines");
    return h.promise();
}

}  // namespace Engine::detail
