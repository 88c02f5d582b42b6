#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace Tablewise::App {

// Writes `pixels` (rows from the bottom up, as the screen reads back) as a PNG, top row first.
// False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<Engine::Color32>& pixels);

}  // namespace Tablewise::App
