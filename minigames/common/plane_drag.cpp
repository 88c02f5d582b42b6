/*
 * Follows a pointer's ray over a plane. Press clears the last drag, Step records hits while
 * pressed, and Release leaves the points readable until the next Press.
 */
#include "minigames/common/plane_drag.h"

#include <cmath>

namespace Tablewise::Minigames {

std::optional<Engine::Vector3> PlaneDrag::Hit(const Engine::Plane& plane, const Engine::Ray& ray) {
    float along = glm::dot(plane.normal, ray.direction);
    if (std::fabs(along) < 1e-6f) return std::nullopt;
    // Distance along the ray: from y = 5 straight down to the plane y = 0, along is -1 and enter
    // is 5.
    float enter = -(glm::dot(plane.normal, ray.origin) + plane.distance) / along;
    if (!(enter >= 0) || !std::isfinite(enter)) return std::nullopt;
    return ray.GetPoint(enter);
}

void PlaneDrag::Press() {
    _pressed = true;
    _start.reset();
    _point.reset();
}

std::optional<Engine::Vector3> PlaneDrag::Step(const Engine::Ray& ray) {
    if (!_pressed) return std::nullopt;
    if (auto hit = Hit(_plane, ray)) {
        if (!_start) _start = hit;
        _point = hit;
    }
    return _point;
}

void PlaneDrag::Release() {
    _pressed = false;
}

Engine::Vector3 PlaneDrag::Moved() const {
    return _start && _point ? *_point - *_start : Engine::Vector3(0, 0, 0);
}

}  // namespace Tablewise::Minigames
