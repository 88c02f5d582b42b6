#pragma once
// A finger dragging a tool or an item over a plane of the world: each step cuts the pointer's ray
// with the plane. A ray that misses (parallel to the plane, or meeting it behind the camera) keeps
// the last point, so a drag never jumps; the first hit after a press is the drag's start.
#include <optional>

#include "engine/core/math.h"

namespace Tablewise::Minigames {

class PlaneDrag {
public:
    explicit PlaneDrag(Engine::Plane plane) : _plane(plane) {}

    // The finger went down: the next hit starts the drag.
    void Press();
    // The pointer's ray this frame: the point on the plane, or the last one on a miss; none until the
    // first hit after a press.
    std::optional<Engine::Vector3> Step(const Engine::Ray& ray);
    void Release();

    bool Dragging() const { return _pressed && _start.has_value(); }
    std::optional<Engine::Vector3> Start() const { return _start; }
    std::optional<Engine::Vector3> Point() const { return _point; }
    // From the start to the current point; zero before the start.
    Engine::Vector3 Moved() const;
    const Engine::Plane& GetPlane() const { return _plane; }
    void SetPlane(Engine::Plane plane) { _plane = plane; }

    // Where the ray meets the plane in front of its origin; none when it does not.
    static std::optional<Engine::Vector3> Hit(const Engine::Plane& plane, const Engine::Ray& ray);

private:
    Engine::Plane _plane;
    bool _pressed = false;
    std::optional<Engine::Vector3> _start, _point;
};

}  // namespace Tablewise::Minigames
