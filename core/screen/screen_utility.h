#pragma once
// Watches the screen's size and safe area before every render and tells the UI cameras' anchors when
// they change.
#include "core/extensions/atomic_event.h"
#include "engine/core/math.h"

namespace Vorlane {

// A rectangle as fractions of the screen; z is always 0.
struct Corners {
    Engine::Vector3 BottomLeft{0, 0, 0};
    Engine::Vector3 UpperRight{0, 0, 0};
};

class ScreenUtility {
public:
    // A margin in pixels offered to users of the safe area.
    static constexpr float OffsetAfterCutout = 30.0f;

    // Raised with the new resolution, before the render of the frame that sees a change of the
    // screen's size or of its safe area. Subscribing is safe from any thread.
    static AtomicEvent<Engine::Vector2Int> ResolutionChanged;

    // Start-up hook after the first scene load: the safe area starts as the whole screen and the
    // check is registered before every render.
    static void Init();
    static void RegisterStartupHooks();

    // The screen's size now, read each time.
    static Engine::Vector2Int Resolution();
    // The safe area in pixels as of the last change.
    static Engine::Rect SafeArea();
    // The safe area as fractions of the current screen.
    static Corners SafeAreaCorners();
    // A safe area as fractions of a screen of that size; a side of size 0 spans 0 to 1.
    static Corners SafeAreaCorners(const Engine::Rect& safeArea, Engine::Vector2Int screen);
    // The platform's safe area now.
    static Engine::Rect GetSafeAreaRect();

private:
    static void CheckSize();
};

}  // namespace Vorlane
