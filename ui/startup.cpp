#include "ui/startup.h"

#include "engine/runtime/startup.h"
#include "ui/cameras/camera_anchor.h"
#include "ui/input/input_manager.h"

namespace Vorlane::UI {

void RegisterUiStartupHooks() {
    Engine::Startup::Register(Engine::StartupPhase::BeforeFirstScene, 200, "CameraAnchor",
                              [] { CameraAnchor::Init(); });
    Engine::Startup::Register(Engine::StartupPhase::AfterFirstScene, 200, "InputManager",
                              [] { InputManager::AfterSceneLoad(); });
}

}  // namespace Vorlane::UI
