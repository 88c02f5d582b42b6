#pragma once
// Registers the core packages' start-up hooks with the engine: the haptics provider and the
// dispatcher before the first scene (orders 100 and 110, so a settings hook with a lower order runs
// first), the screen watch after it (order 100). Call once before Engine::Boot().
namespace Vorlane {
void RegisterCoreStartupHooks();
}
