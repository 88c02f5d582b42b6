#pragma once
// What one sample hands on: the controls a raycast collected, with the pointer sample.
#include <span>
#include <vector>

#include "ui/input/controls.h"

namespace Vorlane::UI {

struct RaycastResult {
    ControlSet Controls;
    Engine::Vector3 WorldPosition{0, 0, 0};
    // Some collider was under the pointer, even one without controls.
    bool IsValid = false;

    RaycastResult() = default;
    // From the objects of the colliders found, front first: the front object's controls, and those
    // behind it only while an IThrough control lets the pointer through.
    RaycastResult(std::span<Engine::GameObject* const> objects, Engine::Vector3 worldPosition);

    static RaycastResult Empty() { return {}; }
};

struct RawInputData {
    ControlSet Controls;
    InputPoint Point;

    RawInputData() = default;
    explicit RawInputData(InputPoint point) : Point(point) {}
    RawInputData(ControlSet controls, InputPoint point) : Controls(std::move(controls)), Point(point) {}
};

struct InputData {
    // Null when the pointer is not over the handler's control.
    IControl* Control = nullptr;
    InputPoint Point;

    InputData() = default;
    InputData(IControl* control, InputPoint point) : Control(control), Point(point) {}
};

struct InputHover {
    Vorlane::UI::InputPoint InputPoint;
    Engine::Vector2 ScrollDelta{0, 0};

    InputHover() = default;
    InputHover(Vorlane::UI::InputPoint point, Engine::Vector2 scrollDelta)
        : InputPoint(point), ScrollDelta(scrollDelta) {}
};

struct RawHoverInputData {
    ControlSet Controls;
    Vorlane::UI::InputHover InputHover;

    RawHoverInputData() = default;
    RawHoverInputData(ControlSet controls, Vorlane::UI::InputHover hover)
        : Controls(std::move(controls)), InputHover(hover) {}
};

}  // namespace Vorlane::UI
