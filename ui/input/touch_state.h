#pragma once
// The pointer sample that reaches controls.
#include <type_traits>

#include "engine/core/math.h"

namespace Engine {
struct TouchPoint;
}

namespace Vorlane::UI {

// Every sample has None; Down, Up and Pressed are added to it.
enum class TouchState : int { None = 1, Down = 2, Up = 4, Pressed = 8 };

constexpr TouchState operator|(TouchState a, TouchState b) {
    return static_cast<TouchState>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr TouchState operator&(TouchState a, TouchState b) {
    return static_cast<TouchState>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr TouchState& operator|=(TouchState& a, TouchState b) {
    return a = a | b;
}
// "None, Down, Pressed"; for log lines and test traces.
const char* ToString(TouchState state);

enum class UpdateMethod : int { OnGui = 0, Update = 1 };

// One sample of the followed pointer.
struct InputPoint {
    int FingerId() const { return _fingerId; }
    // Screen pixels, clamped to [1, width - 1] by [1, height - 1].
    Engine::Vector2 Position() const { return _position; }
    Vorlane::UI::TouchState TouchState() const { return _touchState; }
    // True when every bit of `state` is set.
    bool HasPointState(Vorlane::UI::TouchState state) const {
        return (static_cast<int>(_touchState) & static_cast<int>(state)) == static_cast<int>(state);
    }

    // Mouse sample: button `mouseButton` of the engine's mouse.
    void SetInput(int mouseButton);
    // Touch sample. A phase outside the five known ones throws ArgumentOutOfRangeException("touch").
    void SetInput(const Engine::TouchPoint& touch);

    // The point under the pointer on the plane of the camera whose query hit something this sample;
    // (0, 0, 0) when none did.
    Engine::Vector3 WorldPosition{0, 0, 0};
    // The input manager's sampling counter at this sample.
    int Frame = 0;

private:
    static Engine::Vector2 ClampToScreenSize(Engine::Vector2 position);
    static Engine::Vector2 ClampToScreenSize(float x, float y);

    int _fingerId = 0;
    Engine::Vector2 _position{0, 0};
    Vorlane::UI::TouchState _touchState = static_cast<Vorlane::UI::TouchState>(0);
};

}  // namespace Vorlane::UI
