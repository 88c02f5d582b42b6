#pragma once
// Returns the whole engine to its start state (tests, and the app's shutdown).
#include <functional>

namespace Engine {

// Tears down every object, clears the scheduler, queues, hooks, registries, time and preferences
// in memory, then runs the reset hooks other modules registered.
void ResetEngine();
// Modules with static state register how to clear it; hooks live for the process.
void AddResetHook(std::function<void()> hook);

}  // namespace Engine
