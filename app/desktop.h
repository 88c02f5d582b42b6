#pragma once
#include "app/options.h"
#include "engine/platform/application.h"

namespace Tablewise::App {

// What the program tells the engine about itself: the game's name, version and data folder.
Engine::ApplicationDescription Description();
// Registers the game's start-up hooks, scenes and modes with the engine: everything Engine::Boot()
// needs, in the order the game starts in.
void RegisterGame();
// Boots the engine, runs the frames the options ask for and writes the screenshot. Returns the
// process exit code.
int RunDesktop(const Options& options);

}  // namespace Tablewise::App
