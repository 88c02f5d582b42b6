#pragma once
// The one persistent dispatcher: a queue of actions any thread may fill and the main thread runs once
// per frame, process-wide application events, and a host for frame routines of code that has no scene
// object of its own.
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/extensions/atomic_event.h"
#include "engine/core/game_object.h"
#include "engine/runtime/routine.h"

namespace Vorlane {

class MainThreadHelper : public Engine::Behaviour {
public:
    // Subscribing and unsubscribing are safe from any thread; the events are raised on the main thread.
    static AtomicEvent<bool> ApplicationFocusChanged;        // has focus
    static AtomicEvent<bool> ApplicationPauseStatusChanged;  // paused
    static AtomicEvent<> ApplicationQuit;  // once: when the application quits, or its dispatcher goes
    static AtomicEvent<> ApplicationUpdate;
    static AtomicEvent<> ApplicationOnGui;

    // Main thread only. Finds, adopts or creates the dispatcher; none once the application is closing.
    static MainThreadHelper* Instance();

    // Any thread. Queues `action` for the main thread; dropped when there is no dispatcher.
    static void Run(std::function<void()> action);

    // Any thread. False everywhere until the start-up hook has recorded the main thread.
    static bool IsMainThread();
    static std::string GetPersistentDataPath();
    static std::string GetVersion();
    static std::string ProductName();

    // Routines hosted on the dispatcher live as long as it does (the whole process).
    static Engine::RoutineHandle StartCoroutineFromMainThread(Engine::Routine routine);
    static void StopCoroutineFromMainThread(const Engine::RoutineHandle& handle);

    // Start-up hook before the first scene loads.
    static void BeforeSceneLoad();
    static void RegisterStartupHooks();

    // Actions waiting for the next run of the queue.
    static std::size_t PendingActions();

    void OnEnable() override;
    void OnUpdate() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
    // The engine's quit notice raises ApplicationQuit; a dispatcher destroyed later does not raise it
    // again.
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    static void Adopt(MainThreadHelper* helper);
    bool IsInstance() const;
    void RunQueue();

    std::deque<std::function<void()>> _mainThreadActions;  // guarded by the queue mutex
};

}  // namespace Vorlane
