#pragma once
// One frame, in twelve phases:
//  1 time, 2 input, 3 physics steps (first runs, physics-step callbacks, simulation, messages, step
//  waiters), 4 pointer messages, 5 main-thread queue, 6 first runs and per-frame calls, 7 routines and
//  tasks, 8 tweens, 9 late per-frame calls, 10 rendering, 11 end-of-frame routines, 12 deferred
//  destruction and scene loads.
#include <functional>

#include "engine/core/event.h"

namespace Engine {

// Engine modules plug into the phases that are theirs.
enum class FrameHook {
    Input,              // phase 2
    PhysicsSimulation,  // phase 3, once per step, after the physics-step callbacks
    PhysicsMessages,    // phase 3, once per step, after the simulation
    PointerMessages,    // phase 4
    Tweens,             // phase 8
    BeforeRender,       // phase 10, first
    Render,             // phase 10, cameras by depth
    SceneLoads,         // phase 12, after deferred destruction
    Count
};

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
    static void Reset();
};

}  // namespace Engine
