/*
 * Registers the UI's start-up work with the engine: one hook before the first scene and three
 * after it. A flag makes repeated calls harmless, and an engine reset clears it so that the hooks
 * can be registered again for the next start.
 */
#include "ui/startup.h"

#include "engine/runtime/engine_reset.h"
#include "engine/runtime/startup.h"
#include "ui/cameras/camera_anchor.h"
#include "ui/input/input_manager.h"
#include "ui/views/back_manager.h"
#include "ui/views/view.h"

namespace Vorlane::UI {

namespace {
// The hooks are registered once per engine start: a second set would run every hook twice.
bool g_registered = false;
// Added during static initialisation, so the reset hook is in place whether or not registration is
// ever called. The bool exists only to run the lambda.
const bool g_resetHook = [] {
    Engine::AddResetHook([] { g_registered = false; });
    return true;
}();
}  // namespace

void RegisterUiStartupHooks() {
    if (g_registered) return;
    g_registered = true;
    Engine::Startup::Register(Engine::StartupPhase::BeforeFirstScene, 200, "CameraAnchor",
                              [] { CameraAnchor::Init(); });
    Engine::Startup::Register(Engine::StartupPhase::AfterFirstScene, 200, "InputManager",
                              [] { InputManager::AfterSceneLoad(); });
    Engine::Startup::Register(Engine::StartupPhase::AfterFirstScene, 210, "Recycler",
                              [] { Blocker::BuildTemplate(); });
    Engine::Startup::Register(Engine::StartupPhase::AfterFirstScene, 220, "BackManager",
                              [] { BackManager::Setup(); });
}

}  // namespace Vorlane::UI
