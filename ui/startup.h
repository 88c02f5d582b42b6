#pragma once
// Registers the UI framework's start-up hooks with the engine: the camera anchors' resolution watch
// before the first scene (order 200), the input manager (order 200, after the core packages'
// screen watch at 100), the blocker template (210) and the back-key manager (220) after it. Call once before
// Engine::Boot(), after Vorlane::RegisterCoreStartupHooks(); a second call does nothing.
namespace Vorlane::UI {
void RegisterUiStartupHooks();
}
