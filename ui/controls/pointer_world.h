#pragma once
// The world point under a pointer sample on a given camera's near plane; the sample's own world
// position when there is no camera to convert with.
#include "engine/render/camera.h"
#include "ui/input/touch_state.h"

namespace Vorlane::UI {

inline Engine::Vector3 PointerWorldPoint(const Engine::Camera* camera, const InputPoint& point) {
    if (!camera) return point.WorldPosition;
    Engine::Vector2 p = point.Position();
    return camera->ScreenToWorld({p.x, p.y, 0});
}

}  // namespace Vorlane::UI
