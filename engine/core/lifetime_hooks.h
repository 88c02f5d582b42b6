#pragma once
// What a teardown tells the layers above the objects. The task and routine runtime registers here
// (the objects know nothing of coroutines); unset hooks are skipped.
#include "engine/core/object.h"

namespace Engine {
class Behaviour;
}

namespace Engine::detail {

struct LifetimeHooks {
    // An object or component is torn down: coroutines bound to it are cancelled.
    void (*ownerGone)(LifeBlock& life) = nullptr;
    // A behaviour is torn down: the routines it hosts end.
    void (*hostGone)(Behaviour* host) = nullptr;
    // A behaviour's object was deactivated: the routines it hosts stop (and may be started again).
    void (*hostDeactivated)(Behaviour* host) = nullptr;
};

// For the process: the runtime fills it in as it starts.
LifetimeHooks& Lifetime();

}  // namespace Engine::detail
