#pragma once
// Reset hooks: how the game's own modules with static state hear that the engine is made fresh
// (engine/engine.h, ResetEngine). The engine's systems need none: their state lives in the engine
// context, which the reset destroys and makes again.
#include <functional>

namespace Engine {

// Hooks live for the process; each runs before the engine's objects are torn down and again after
// the fresh context is in place.
void AddResetHook(std::function<void()> hook);

namespace detail {
void RunResetHooks();
}

}  // namespace Engine
