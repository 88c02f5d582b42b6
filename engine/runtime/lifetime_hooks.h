#pragma once
// What the object teardown asks of the task and routine runtime.
#include "engine/core/object.h"

namespace Engine {
class Behaviour;
}

namespace Engine::detail {
// Destroys the frames of coroutines bound to this owner; their awaiters are told after the teardown.
void CancelBoundPromises(LifeBlock& life);
void DestroyHostedRoutines(Behaviour* host);
void StopHostedRoutines(Behaviour* host);
}  // namespace Engine::detail
