#include "engine/runtime/engine_reset.h"

#include <vector>

#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/frame_loop.h"
#include "engine/runtime/startup.h"
#include "engine/runtime/thread_pool.h"
#include "engine/runtime/time.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"

namespace Engine {

namespace {
std::vector<std::function<void()>>& Hooks() {
    static auto* hooks = new std::vector<std::function<void()>>();
    return *hooks;
}
}  // namespace

void AddResetHook(std::function<void()> hook) {
    Hooks().push_back(std::move(hook));
}

void ResetEngine() {
    // Module state first: their teardown callbacks may still reach it.
    for (auto& hook : Hooks()) hook();
    detail::World::Get().Reset();
    detail::Scheduler::Reset();
    ThreadPool::SetHeld(false);
    ThreadPool::WaitIdle();
    MainThreadQueue::Reset();
    MainThreadQueue::SetMainThread();
    FrameLoop::Reset();
    SceneManager::Reset();
    Resources::Reset();
    Startup::Reset();
    Time::Reset();
    Application::Reset();
    PlayerPrefs::Reload();
    for (auto& hook : Hooks()) hook();
}

}  // namespace Engine
