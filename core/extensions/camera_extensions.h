#pragma once
// Camera helpers for 2D work.
#include "engine/core/math.h"
#include "engine/render/camera.h"

namespace Vorlane {

struct CameraExtensions {
    // For an orthographic camera (of a size that is not 0), the world point of the viewport's corner
    // (0, 0) at the near clip distance; the zero vector otherwise.
    static Engine::Vector3 GetBottomLeftWorldPosition2D(const Engine::Camera* camera);
    // The same with the corner (1, 1) at the far clip distance.
    static Engine::Vector3 GetUpperRightWorldPosition2D(const Engine::Camera* camera);
    // The box between the two corners (its depth spans near to far).
    static Engine::Bounds GetBounds(const Engine::Camera* camera);

    // The ray from the camera through a screen point, cut with the plane world x = x, y = y or z = z;
    // the hit's x and y, or the camera's own x and y when the ray does not reach the plane in front.
    static Engine::Vector2 ScreenToWorld2DPointX(const Engine::Camera* camera, Engine::Vector2 screenPoint,
                                                 float x);
    static Engine::Vector2 ScreenToWorld2DPointY(const Engine::Camera* camera, Engine::Vector2 screenPoint,
                                                 float y);
    static Engine::Vector2 ScreenToWorld2DPointZ(const Engine::Camera* camera, Engine::Vector2 screenPoint,
                                                 float z);
};

}  // namespace Vorlane
