#pragma once
#include "app/options.h"

namespace Tablewise::App {

// Boots the engine, runs the frames the options ask for and writes the screenshot. Returns the
// process exit code.
int RunDesktop(const Options& options);

}  // namespace Tablewise::App
