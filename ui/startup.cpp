#include "ui/startup.h"

#include "engine/runtime/startup.h"
#include "ui/cameras/camera_anchor.h"

namespace Vorlane::UI {

void RegisterUiStartupHooks() {
    Engine::Startup::Register(Engine::StartupPhase::BeforeFirstScene, 200, "CameraAnchor",
                              [] { CameraAnchor::Init(); });
}

}  // namespace Vorlane::UI
