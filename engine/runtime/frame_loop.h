#pragma once
// One frame, in twelve phases:
//  1 time, 2 input, 3 physics steps (first runs, physics-step callbacks, simulation, messages, step
//  waiters), 4 pointer messages, 5 main-thread queue, 6 first runs and per-frame calls, 7 routines and
//  tasks, 8 tweens, 9 late per-frame calls, 10 rendering, 11 end-of-frame routines, 12 deferred
//  destruction and scene loads.
#include <functional>
#include <vector>

#include "engine/core/event.h"

namespace Engine {

// The phases engine systems (engine/systems.cpp) and the game's hooks take part in.
enum class FrameHook {
    Input,              // phase 2
    PhysicsSimulation,  // phase 3, once per step, after the physics-step callbacks
    PhysicsMessages,    // phase 3, once per step, after the simulation
    PointerMessages,    // phase 4
    Animation,          // phase 8: tweens, timelines, animators, particles
    BeforeRender,       // phase 10, first
    Render,             // phase 10, cameras by depth
    SceneLoads,         // phase 12, after deferred destruction
    Count
};

namespace detail {
// One engine system's part in a phase. Within a phase, steps and hooks run lowest order first; at
// equal orders the engine's steps come first.
struct EngineStep {
    FrameHook phase;
    int order;
    const char* what;
    void (*run)();
};
// Every engine system's steps, in frame order: the one list, in engine/systems.cpp.
const std::vector<EngineStep>& EngineSteps();
}  // namespace detail

// The game's own hooks come on top of the engine's steps.
class FrameLoop {
public:
    // Runs one frame. `delta` is the frame's clock step; `realDelta` the real time that passed
    // (defaults to `delta`).
    static void RunFrame(double delta, double realDelta = -1.0);
    static EventToken AddHook(FrameHook hook, std::function<void()> action, int order = 0);
    static void RemoveHook(FrameHook hook, EventToken token);
    static bool InFrame();
    // Asked by the app or the game to end the loop after this frame.
    static void RequestQuit();
    static bool QuitRequested();
};

}  // namespace Engine
