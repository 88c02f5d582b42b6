#pragma once
// The main-thread queue (drained in phase 5) and a small thread pool.
#include <functional>

namespace Engine {

class MainThreadQueue {
public:
    // Callable from any thread. Actions run on the main thread in the order queued; an action queued
    // while the queue is being drained runs in the next frame.
    static void Post(std::function<void()> action);
    static void Drain();
    static std::size_t Pending();
    // Records the calling thread as the main thread.
    static void SetMainThread();
    static void Reset();
};

class ThreadPool {
public:
    static void Submit(std::function<void()> job);
    // Held: queued jobs wait until released (tests decide when worker results arrive).
    static void SetHeld(bool held);
    static bool Held();
    // Blocks until no job is queued or running (jobs held back count as queued only when released).
    static void WaitIdle();
    static std::size_t Queued();
    static void Shutdown();
};

}  // namespace Engine
