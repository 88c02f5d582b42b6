#pragma once
// Reads PNG files written by the app back into pixels (top row first, RGBA).
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace Engine::Testing {

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;  // top row first
    bool Valid() const { return width > 0 && height > 0; }
    // (x, y) from the bottom left, as the engine counts screen pixels.
    Color32 At(int x, int y) const { return pixels[static_cast<size_t>(height - 1 - y) * width + x]; }
};

PngImage ReadPng(const std::string& path);

}  // namespace Engine::Testing
