/*
 * Keeps the screen's size, safe area and orientation in one record that each call fetches from the
 * engine context. A change of resolution overwrites the other two, so a custom safe area or
 * orientation has to be set after it.
 */
#include "engine/platform/screen.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/context.h"

namespace Engine {

namespace {
struct ScreenState {
    int width = 1080;
    int height = 2340;
    Rect safeArea{0, 0, 1080, 2340};
    ScreenOrientation orientation = ScreenOrientation::Portrait;
};
ScreenState& S() {
    return Context::Get<ScreenState>();
}
}  // namespace

int Screen::Width() {
    return S().width;
}
int Screen::Height() {
    return S().height;
}

void Screen::SetResolution(int width, int height) {
    if (width < 1 || height < 1)
        Log::Warning("Screen size " + std::to_string(width) + "x" + std::to_string(height) +
                     " raised to at least one pixel each way.");
    auto& s = S();
    s.width = std::max(1, width);
    s.height = std::max(1, height);
    s.safeArea = Rect(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
    // The comparison is strict, so a square screen counts as LandscapeLeft.
    s.orientation = s.width < s.height ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

Rect Screen::SafeArea() {
    return S().safeArea;
}

void Screen::SetSafeArea(Rect area) {
    auto& s = S();
    float x0 = std::clamp(area.x, 0.0f, static_cast<float>(s.width));
    float y0 = std::clamp(area.y, 0.0f, static_cast<float>(s.height));
    // The far edge is measured from the unclipped origin, so an overhang is cut off, not shifted:
    // x -20 with width 100 becomes 0 to 80. The lower bound x0 keeps the width from going
    // negative.
    float x1 = std::clamp(area.x + std::max(0.0f, area.width), x0, static_cast<float>(s.width));
    float y1 = std::clamp(area.y + std::max(0.0f, area.height), y0, static_cast<float>(s.height));
    s.safeArea = Rect(x0, y0, x1 - x0, y1 - y0);
}

ScreenOrientation Screen::Orientation() {
    return S().orientation;
}
void Screen::SetOrientation(ScreenOrientation orientation) {
    S().orientation = orientation;
}

void Screen::Reset() {
    S() = ScreenState{};
}

}  // namespace Engine
