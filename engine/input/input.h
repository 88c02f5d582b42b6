#pragma once
// The input devices, sampled once per frame (phase 2): one pointer device (a mouse, or a touch
// screen), the back key and the application's focus. Positions are screen pixels from the bottom-left
// corner. A source fills each frame's state: the window's events on the desktop, a script in tests.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct TouchPoint {
    int fingerId = 0;
    Vector2 position{0, 0};
    // Movement since the last sample.
    Vector2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

struct MouseState {
    static constexpr int ButtonCount = 3;  // 0 primary, 1 secondary, 2 middle
    bool present = false;
    Vector2 position{0, 0};
    std::array<bool, ButtonCount> held{};
    std::array<bool, ButtonCount> wentDown{};
    std::array<bool, ButtonCount> wentUp{};
    Vector2 scrollDelta{0, 0};
};

// One frame of input as a source reports it.
struct InputSnapshot {
    MouseState mouse;
    // In the order the fingers touched.
    std::vector<TouchPoint> touches;
    bool backHeld = false;
    bool backWentDown = false;
    bool focused = true;
};

// Where input comes from. Sample is called once per frame and fills the whole snapshot.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Sample(InputSnapshot& snapshot) = 0;
};

// The one pointer the game follows: the mouse's primary button where a mouse is present, otherwise
// the first touch.
struct PointerState {
    // A mouse is present, or a finger is on the screen.
    bool present = false;
    bool touch = false;
    int fingerId = 0;
    Vector2 position{0, 0};
    bool held = false;
    bool wentDown = false;
    bool wentUp = false;
};

class ScriptedInput;

class Input {
public:
    // Replaces the source; null goes back to the built-in scripted source.
    static void SetSource(std::shared_ptr<InputSource> source);
    // The built-in scripted source, the one sampled unless another was set. A fresh one after each reset.
    static ScriptedInput& Script();

    static bool MousePresent();
    static Vector2 MousePosition();
    static bool MouseHeld(int button = 0);
    static bool MouseWentDown(int button = 0);
    static bool MouseWentUp(int button = 0);
    static Vector2 ScrollDelta();

    static int TouchCount();
    static const TouchPoint& Touch(int index);
    static const std::vector<TouchPoint>& Touches();

    static bool BackKeyHeld();
    static bool BackKeyWentDown();
    static bool HasFocus();

    static const PointerState& Pointer();
    static const InputSnapshot& Current();
    // Samples taken since start (the frame loop takes one per frame).
    static long long SampleCount();

    // Called by the frame loop. A change of focus is passed on to Application::NotifyFocus.
    static void Sample();
    static void Reset();
};

}  // namespace Engine
