#include "shell/views/view_startup.h"

#include "engine/runtime/startup.h"
#include "shell/views/fade_screen.h"

namespace Tablewise {

void RegisterViewStartupHooks() {
    Engine::Startup::Register(Engine::StartupPhase::AfterFirstScene, 215, "FadeScreen",
                              [] { FadeScreen::BuildTemplate(); });
}

}  // namespace Tablewise
