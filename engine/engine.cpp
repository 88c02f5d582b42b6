#include "engine/engine.h"

#include "engine/core/context.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/platform/device_info.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/remote_config.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/engine_reset.h"
#include "engine/runtime/frame_loop.h"
#include "engine/runtime/startup.h"
#include "engine/runtime/thread_pool.h"
#include "engine/runtime/time.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween_core.h"

namespace Engine {

void Boot() {
    Startup::Run(StartupPhase::BeforeFirstScene);
    SceneManager::LoadFirstScene();
    Startup::Run(StartupPhase::AfterFirstScene);
}

void ResetEngine() {
    // The game's state first: its teardown callbacks may still reach it.
    detail::RunResetHooks();
    detail::ClearTweens();
    detail::World::Get().Reset();
    // Cancelled coroutines may wait again or start more jobs: a few rounds settle them.
    ThreadPool::SetHeld(false);
    for (int round = 0; round < 8; ++round) {
        detail::Scheduler::Reset();
        ThreadPool::WaitIdle();
        if (MainThreadQueue::Pending() == 0) break;
        MainThreadQueue::Reset();  // results dropped unrun cancel the tasks awaiting them
    }
    MainThreadQueue::SetMainThread();
    // Every object is gone: the systems' state goes with the context, and a fresh one takes over.
    Context::Recreate();
    detail::ClearTweens();
    // What other threads may reach stays outside the context and starts over here.
    RemoteConfig::SetInstance(nullptr);
    DeviceInfo::SetInstance(nullptr);
    FrameLoop::Reset();
    SceneManager::Reset();
    Resources::Reset();
    Startup::Reset();
    Time::Reset();
    Application::Reset();
    PlayerPrefs::Reload();
    detail::RunResetHooks();
}

}  // namespace Engine
