#include "engine/engine.h"

#include "engine/core/context.h"
#include "engine/core/world.h"
#include "engine/platform/player_prefs.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/engine_reset.h"
#include "engine/runtime/startup.h"
#include "engine/runtime/thread_pool.h"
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
    // Everything that could still run goes quietly: tweens, then every object, then what waits.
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
    // Every engine system's state goes with the context, and a fresh one takes over.
    Context::Recreate();
    PlayerPrefs::Reload();
    detail::RunResetHooks();
}

}  // namespace Engine
