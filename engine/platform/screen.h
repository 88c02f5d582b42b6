#pragma once
// The screen the game draws on: its size in pixels, the safe area and the orientation. Pixel
// coordinates start at the bottom-left corner, x to the right, y up.
#include "engine/core/math.h"

namespace Engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

class Screen {
public:
    static int Width();
    static int Height();
    // Each side is at least one pixel: a window minimised to nothing still reads as 1 by 1. The safe
    // area goes back to the whole screen and the orientation follows the new shape.
    static void SetResolution(int width, int height);

    // The part of the screen that no notch or rounded corner covers, in pixels; clipped to the screen.
    static Rect SafeArea();
    static void SetSafeArea(Rect area);

    // Portrait when the screen is taller than wide, LandscapeLeft otherwise, unless set.
    static ScreenOrientation Orientation();
    static void SetOrientation(ScreenOrientation orientation);

    // Back to the default phone screen, 1080 by 2340 in portrait.
    static void Reset();
};

}  // namespace Engine
