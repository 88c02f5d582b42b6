/*
 * Keeps one dispatcher object alive across scenes and runs on it the actions that other code
 * queues. Run() puts an action into the adopted helper's queue under the mutex, and OnUpdate()
 * empties that queue once per frame before raising ApplicationUpdate. The start-up hook must run
 * on the main thread, because it records the calling thread's id and caches the application values
 * other threads read. Destroying the adopted helper closes the dispatcher until the engine reset
 * reopens it.
 */
#include "core/main_thread/main_thread_helper.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/runtime/engine_reset.h"
#include "engine/runtime/frame_loop.h"
#include "engine/runtime/startup.h"
#include "engine/runtime/thread_pool.h"
#include "engine/scene/scene_manager.h"

namespace Vorlane {

AtomicEvent<bool> MainThreadHelper::ApplicationFocusChanged;
AtomicEvent<bool> MainThreadHelper::ApplicationPauseStatusChanged;
AtomicEvent<> MainThreadHelper::ApplicationQuit;
AtomicEvent<> MainThreadHelper::ApplicationUpdate;
AtomicEvent<> MainThreadHelper::ApplicationOnGui;

namespace {

const char* const TypeName = "MainThreadHelper";

struct DispatcherState {
    // Guards the queue owner, its queue and the stored application values.
    std::mutex mutex;
    // The same helper as `instance`, published under the mutex so that other threads can queue
    // without touching the main-thread-only reference.
    MainThreadHelper* queueOwner = nullptr;
    std::string persistentDataPath;
    std::string version;
    std::string productName;

    std::atomic<std::thread::id> mainThreadId{};
    std::atomic<bool> closing{false};
    // Main thread only: ApplicationQuit has been raised.
    bool quitRaised = false;

    // Main thread only.
    Engine::Ref<MainThreadHelper> instance;
    // Zero means no hook is registered; Adopt() and OnDestroy() both test for it.
    Engine::EventToken guiHook = 0;
    // The batch being run and the thread running it: actions the main thread queues from inside
    // the batch join it and run in the same frame.
    std::deque<std::function<void()>>* draining = nullptr;
    std::atomic<std::thread::id> drainingThread{};
};

DispatcherState& D() {
    static DispatcherState* state = new DispatcherState();
    return *state;
}

const bool ResetRegistered = [] {
    Engine::AddResetHook([] {
        auto& d = D();
        MainThreadHelper::ApplicationFocusChanged.Clear();
        MainThreadHelper::ApplicationPauseStatusChanged.Clear();
        MainThreadHelper::ApplicationQuit.Clear();
        MainThreadHelper::ApplicationUpdate.Clear();
        MainThreadHelper::ApplicationOnGui.Clear();
        {
            std::lock_guard lock(d.mutex);
            d.queueOwner = nullptr;
            d.persistentDataPath.clear();
            d.version.clear();
            d.productName.clear();
        }
        d.mainThreadId.store(std::thread::id());
        // Left true, this would make Instance() return null and Run() drop every action after the
        // reset.
        d.closing.store(false);
        d.quitRaised = false;
        d.instance.Reset();
        d.guiHook = 0;  // the frame loop's hooks are cleared by the same reset
        d.draining = nullptr;
        d.drainingThread.store(std::thread::id());
    });
    return true;
}();

}  // namespace

// A duplicate helper fails this test, so it runs no queue, raises no events and closes nothing
// when destroyed.
bool MainThreadHelper::IsInstance() const {
    return D().instance == Engine::Ref<MainThreadHelper>(const_cast<MainThreadHelper*>(this));
}

void MainThreadHelper::Adopt(MainThreadHelper* helper) {
    auto& d = D();
    d.instance = Engine::Ref<MainThreadHelper>(helper);
    {
        std::lock_guard lock(d.mutex);
        d.queueOwner = helper;
    }
    Engine::SceneManager::KeepAcrossLoads(helper->GetGameObject());
    if (d.guiHook == 0) {
        // The immediate-mode pass of the frame comes after the cameras have drawn.
        d.guiHook = Engine::FrameLoop::AddHook(
            Engine::FrameHook::Render,
            [] {
                // Looked up on each pass rather than captured, so one hook serves whichever helper
                // is adopted.
                MainThreadHelper* current = D().instance.Get();
                if (current && current->IsActiveAndEnabled()) ApplicationOnGui.Invoke();
            },
            1000);
    }
}

MainThreadHelper* MainThreadHelper::Instance() {
    auto& d = D();
    // Tested before the search, so a late caller during shutdown cannot create a new dispatcher.
    if (d.closing.load()) return nullptr;
    if (MainThreadHelper* live = d.instance.Get()) return live;

    std::vector<MainThreadHelper*> found;
    for (MainThreadHelper* helper : Engine::FindObjectsOfType<MainThreadHelper>(false))
        if (helper->IsAlive() && helper->Enabled()) found.push_back(helper);

    if (found.size() == 1) {
        MainThreadHelper* helper = found.front();
        helper->GetGameObject()->SetName(TypeName);
        Adopt(helper);
        return helper;
    }
    if (found.size() > 1) {
        Engine::Log::Error(std::string("You have more than one ") + TypeName +
                           " in the scene. Sry, i'll kill them...'");
        // None of the duplicates is kept: with three found, all three are destroyed and a new one
        // is created below.
        for (MainThreadHelper* helper : found) Engine::Destroy(helper->GetGameObject());
    }
    auto* object = Engine::GameObject::Create(TypeName);
    // `instance` is still empty here, so an OnEnable() that runs while the component is being
    // added finds no rival and does not destroy the object.
    auto* helper = object->AddComponent<MainThreadHelper>();
    Adopt(helper);
    return helper;
}

void MainThreadHelper::Run(std::function<void()> action) {
    auto& d = D();
    if (d.closing.load()) return;
    // Only the main thread may find or make the dispatcher.
    if (Engine::IsMainThread()) Instance();
    // The thread id is tested first, so other threads never read the unsynchronised `draining`
    // pointer. The batch belongs to this thread, so adding to it needs no lock.
    if (d.drainingThread.load() == std::this_thread::get_id() && d.draining) {
        d.draining->push_back(std::move(action));
        return;
    }
    std::lock_guard lock(d.mutex);
    // Tested again under the mutex, because the dispatcher may have been destroyed since the first
    // check.
    if (!d.queueOwner || d.closing.load()) return;
    d.queueOwner->_mainThreadActions.push_back(std::move(action));
}

// A batch being run is not counted: with three actions queued this gives 3, then 0 while the first
// of them runs.
std::size_t MainThreadHelper::PendingActions() {
    auto& d = D();
    std::lock_guard lock(d.mutex);
    return d.queueOwner ? d.queueOwner->_mainThreadActions.size() : 0;
}

bool MainThreadHelper::IsMainThread() {
    // A default thread id equals no running thread's id, which gives false before the id is
    // recorded.
    return D().mainThreadId.load() == std::this_thread::get_id();
}

std::string MainThreadHelper::GetPersistentDataPath() {
    // The copy is made under the lock, so a reset cannot change the text the caller receives. It
    // is empty until the start-up hook has run.
    std::lock_guard lock(D().mutex);
    return D().persistentDataPath;
}

std::string MainThreadHelper::GetVersion() {
    std::lock_guard lock(D().mutex);
    return D().version;
}

std::string MainThreadHelper::ProductName() {
    std::lock_guard lock(D().mutex);
    return D().productName;
}

Engine::RoutineHandle MainThreadHelper::StartCoroutineFromMainThread(Engine::Routine routine) {
    MainThreadHelper* helper = Instance();
    // While closing, the routine is not started and the caller gets an empty handle.
    if (!helper) return {};
    return helper->StartRoutine(std::move(routine));
}

void MainThreadHelper::StopCoroutineFromMainThread(const Engine::RoutineHandle& handle) {
    if (MainThreadHelper* helper = Instance()) helper->StopRoutine(handle);
}

void MainThreadHelper::BeforeSceneLoad() {
    auto& d = D();
    Instance();
    {
        std::lock_guard lock(d.mutex);
        d.persistentDataPath = Engine::Application::PersistentDataPath();
        d.version = Engine::Application::Version();
        d.productName = Engine::Application::ProductName();
    }
    d.mainThreadId.store(std::this_thread::get_id());
}

void MainThreadHelper::RegisterStartupHooks() {
    Engine::Startup::Register(Engine::StartupPhase::BeforeFirstScene, 110, TypeName,
                              [] { BeforeSceneLoad(); });
}

void MainThreadHelper::OnEnable() {
    MainThreadHelper* current = D().instance.Get();
    // A helper enabled while another is adopted removes its whole game object, not just the
    // component.
    if (current && current != this) Engine::Destroy(GetGameObject());
}

void MainThreadHelper::RunQueue() {
    auto& d = D();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(d.mutex);
        if (_mainThreadActions.empty()) return;
        // Swapping keeps the lock short and lets actions run without it. The mutex is not
        // recursive, so an action calling Run() or PendingActions() under it would deadlock.
        batch.swap(_mainThreadActions);
    }
    // Another thread's action queued from here on waits for the next frame; the main thread's own
    // join this batch.
    d.draining = &batch;
    d.drainingThread.store(std::this_thread::get_id());
    // An action may destroy this helper. The loop touches only the local batch and the shared
    // state, and the log call goes through this reference.
    Engine::Ref<MainThreadHelper> self(this);
    // With A and B queued and A calling Run(C), the order is A, B, C in one frame. The loop ends
    // only when actions stop adding more.
    while (!batch.empty()) {
        // Taken off before it runs, so a failing action never runs again.
        std::function<void()> action = std::move(batch.front());
        batch.pop_front();
        // Calling an empty std::function would throw, so it is skipped without a log entry.
        if (!action) continue;
        try {
            action();
        } catch (...) {
            Engine::Log::Exception(std::current_exception(), self.Get(), "MainThreadHelper action");
        }
    }
    // Must be cleared before `batch` goes out of scope, or a later Run() on this thread would push
    // into a destroyed deque.
    d.draining = nullptr;
    d.drainingThread.store(std::thread::id());
}

void MainThreadHelper::OnUpdate() {
    if (!IsInstance()) return;
    Engine::Ref<MainThreadHelper> self(this);
    RunQueue();
    // Skipped if an action destroyed the helper. What a subscriber queues here waits for the next
    // frame, since the batch is finished.
    if (self) ApplicationUpdate.Invoke();
}

void MainThreadHelper::OnApplicationFocus(bool hasFocus) {
    if (IsInstance()) ApplicationFocusChanged.Invoke(hasFocus);
}

void MainThreadHelper::OnApplicationPause(bool paused) {
    if (IsInstance()) ApplicationPauseStatusChanged.Invoke(paused);
}

void MainThreadHelper::OnApplicationQuit() {
    auto& d = D();
    if (!IsInstance() || d.quitRaised) return;
    // Set before raising, so a handler that destroys the dispatcher does not cause a second quit
    // event.
    d.quitRaised = true;
    ApplicationQuit.Invoke();
}

void MainThreadHelper::OnDestroy() {
    auto& d = D();
    {
        std::lock_guard lock(d.mutex);
        // Withdrawn under the mutex first, so no thread can push into the queue of a dying helper.
        // Actions still waiting in it are dropped.
        if (d.queueOwner == this) d.queueOwner = nullptr;
    }
    if (!IsInstance()) return;
    // Set before the quit event, so handlers raised from here get null from Instance() and their
    // Run() calls are dropped. Handlers raised by OnApplicationQuit() can still queue.
    d.closing.store(true);
    if (d.guiHook != 0) {
        Engine::FrameLoop::RemoveHook(Engine::FrameHook::Render, d.guiHook);
        d.guiHook = 0;
    }
    if (d.quitRaised) return;
    d.quitRaised = true;
    ApplicationQuit.Invoke();
}

}  // namespace Vorlane
