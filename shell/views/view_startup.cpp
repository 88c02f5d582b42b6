/*
 * Hands two captureless template builders to the engine's startup phases; calling the function
 * only registers them, and each runs when the engine reaches its phase.
 */
#include "shell/views/view_startup.h"

#include "engine/runtime/startup.h"
#include "shell/views/fade_screen.h"
#include "shell/views/popups/game_view_templates.h"

namespace Tablewise {

void RegisterViewStartupHooks() {
    Engine::Startup::Register(Engine::StartupPhase::BeforeFirstScene, 150, "GameViews",
                              [] { RegisterGameViewTemplates(); });
    Engine::Startup::Register(Engine::StartupPhase::AfterFirstScene, 215, "FadeScreen",
                              [] { FadeScreen::BuildTemplate(); });
}

}  // namespace Tablewise
