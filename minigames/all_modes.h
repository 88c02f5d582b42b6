#pragma once
// The modes the game is built with. It stands above every mode; the kit in common/ knows none.
#include <vector>

#include "minigames/common/mode_registry.h"

namespace Tablewise::Minigames {

// One registration per mode, in the order they are registered.
std::vector<ModeRegistration> AllModes();

// Registers every mode built so far. Call once before Engine::Boot(); calling it again after an
// engine reset (tests) registers them again.
void RegisterModes();

}  // namespace Tablewise::Minigames
