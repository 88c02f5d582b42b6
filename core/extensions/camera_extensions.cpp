/*
 * Turns viewport corners and screen points into world positions. The corner functions share one
 * check and give the zero vector for other views, so the bounds then collapse to an empty box at
 * the origin. The three screen functions differ only in the plane they build and leave the cast to
 * one helper. The camera is dereferenced unchecked and must not be null.
 */
#include "core/extensions/camera_extensions.h"

namespace Vorlane {

using Engine::Vector2;
using Engine::Vector3;

namespace {
bool IsFlatView(const Engine::Camera* camera) {
    return camera->Orthographic() && !Engine::Mathf::Approximately(camera->OrthographicSize(), 0.0f);
}

Vector2 CastOnto(const Engine::Camera* camera, Vector2 screenPoint, const Engine::Plane& plane) {
    Engine::Ray ray = camera->RayThroughScreen(screenPoint);
    float enter = 0;
    // Raycast fills enter with the distance along the ray; converting the point to Vector2 drops
    // its z.
    if (plane.Raycast(ray, enter)) return Vector2(ray.GetPoint(enter));
    return Vector2(camera->GetTransform()->Position());
}
}  // namespace

Vector3 CameraExtensions::GetBottomLeftWorldPosition2D(const Engine::Camera* camera) {
    if (!IsFlatView(camera)) return Vector3(0, 0, 0);
    return camera->ViewportToWorld(Vector3(0, 0, camera->NearClip()));
}

Vector3 CameraExtensions::GetUpperRightWorldPosition2D(const Engine::Camera* camera) {
    if (!IsFlatView(camera)) return Vector3(0, 0, 0);
    return camera->ViewportToWorld(Vector3(1, 1, camera->FarClip()));
}

Engine::Bounds CameraExtensions::GetBounds(const Engine::Camera* camera) {
    Engine::Bounds bounds;
    bounds.SetMinMax(GetBottomLeftWorldPosition2D(camera), GetUpperRightWorldPosition2D(camera));
    return bounds;
}

Vector2 CameraExtensions::ScreenToWorld2DPointX(const Engine::Camera* camera, Vector2 screenPoint, float x) {
    // On a hit the returned x is the plane's own x, so the y is the part that depends on the
    // screen point.
    return CastOnto(camera, screenPoint, Engine::Plane(Vector3(-1, 0, 0), Vector3(x, 0, 0)));
}

Vector2 CameraExtensions::ScreenToWorld2DPointY(const Engine::Camera* camera, Vector2 screenPoint, float y) {
    return CastOnto(camera, screenPoint, Engine::Plane(Vector3(0, 1, 0), Vector3(0, y, 0)));
}

Vector2 CameraExtensions::ScreenToWorld2DPointZ(const Engine::Camera* camera, Vector2 screenPoint, float z) {
    return CastOnto(camera, screenPoint, Engine::Plane(Vector3(0, 0, -1), Vector3(0, 0, z)));
}

}  // namespace Vorlane
