#pragma once
// The top of the engine: starting it, and making it fresh. Every system below keeps its state in the
// engine context (engine/core/context.h); the frame order of their steps is in engine/systems.cpp.
namespace Engine {

// Runs the before-first-scene start-up hooks, loads the first scene of the build list at once, then
// runs the after-first-scene hooks.
void Boot();

// Returns the whole engine to its start state (tests, and the app's shutdown): tears down every
// object, cancels every waiting coroutine, lets the thread pool finish, destroys the engine context
// and makes a new one. The game's reset hooks (AddResetHook) run before and after.
void ResetEngine();

}  // namespace Engine
