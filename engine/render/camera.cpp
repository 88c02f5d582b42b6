/*
 * Converts points between world, viewport and screen, builds the view and projection matrices and
 * tracks the enabled cameras. The conversions pass through camera space, where z is the depth
 * ahead, and the pixel rectangle ties them to the screen or target texture. Both directions use
 * the same pose, aspect and field of view or orthographic size, so they undo each other. Enabling
 * and disabling edit a shared list, from which the main camera and the depth order are taken.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/screen.h"
#include "engine/render/texture.h"
#include "engine/core/context.h"

namespace Engine {

namespace {
// The pointers own nothing, so a camera has to leave the list before it is destroyed; the
// destructor sees to that.
struct CameraRegistry {
    std::vector<Camera*> enabled;
};
CameraRegistry& R() {
    return Context::Get<CameraRegistry>();
}

using DVec3 = glm::dvec3;
using DQuat = glm::dquat;

struct Pose {
    DVec3 position;
    DQuat rotation;
};

Pose PoseOf(const Camera& camera) {
    Transform* t = camera.GetTransform();
    return {DVec3(t->Position()), DQuat(t->Rotation())};
}

double TanHalfFov(const Camera& camera) {
    // This is half the visible height at depth 1: a field of view of 90 degrees gives 1.
    return std::tan(static_cast<double>(camera.FieldOfView()) * 0.5 * Mathf::Deg2Rad);
}

// Camera-space point at depth `depth` seen at the viewport point (vx, vy).
DVec3 CameraPointAt(const Camera& camera, double vx, double vy, double depth) {
    double aspect = camera.Aspect();
    double nx = vx * 2.0 - 1.0, ny = vy * 2.0 - 1.0;
    if (camera.Orthographic()) {
        double size = camera.OrthographicSize();
        return {nx * size * aspect, ny * size, depth};
    }
    // The visible area grows with depth. With a 90 degree field of view, aspect 2 and depth 10,
    // viewport point (1, 0.5) gives x = 1 * 1 * 2 * 10 = 20 and y = 0.
    double t = TanHalfFov(camera);
    return {nx * t * aspect * depth, ny * t * depth, depth};
}
}  // namespace

void Camera::SetFieldOfView(float degrees) {
    // The tangent of the half angle is 0 at 0 degrees and unbounded at 180, and the projection
    // divides by it, so both ends are kept out.
    _fieldOfView = std::clamp(degrees, 0.00001f, 179.0f);
}

Vector2Int Camera::TargetSize() const {
    if (_targetTexture) {
        return {std::max(1, _targetTexture->Width()), std::max(1, _targetTexture->Height())};
    }
    return {Screen::Width(), Screen::Height()};
}

Rect Camera::PixelRect() const {
    Vector2Int size = TargetSize();
    // Only the part of the viewport that lies on the target counts.
    float x0 = std::clamp(_viewport.x, 0.0f, 1.0f), y0 = std::clamp(_viewport.y, 0.0f, 1.0f);
    // The far edge is measured from the unclipped origin: x -0.25 with width 0.5 covers 0 to 0.25,
    // which is 250 pixels of a target 1000 wide.
    float x1 = std::clamp(_viewport.x + _viewport.width, 0.0f, 1.0f);
    float y1 = std::clamp(_viewport.y + _viewport.height, 0.0f, 1.0f);
    return Rect(x0 * size.x, y0 * size.y, std::max(0.0f, x1 - x0) * size.x, std::max(0.0f, y1 - y0) * size.y);
}

float Camera::Aspect() const {
    Rect r = PixelRect();
    // An empty rectangle yields 1, so the conversions that divide by the aspect stay finite.
    if (r.width <= 0 || r.height <= 0) return 1.0f;
    return r.width / r.height;
}

Vector3 Camera::WorldToViewport(Vector3 world) const {
    Pose pose = PoseOf(*this);
    // Undoes translation, then rotation. The transform's scale is left out, as it is in
    // WorldToCameraMatrix.
    DVec3 c = glm::inverse(pose.rotation) * (DVec3(world) - pose.position);
    double aspect = Aspect();
    double vx, vy;
    if (_orthographic) {
        double size = _orthographicSize;
        vx = 0.5 + 0.5 * c.x / (size * aspect);
        vy = 0.5 + 0.5 * c.y / size;
    } else {
        double t = TanHalfFov(*this);
        // A point in the camera's own plane has no projection; keep the sign and stay finite.
        double z = std::abs(c.z) < 1e-12 ? (c.z < 0 ? -1e-12 : 1e-12) : c.z;
        // Behind the camera z is negative, which mirrors x and y about the centre. Such a point
        // can land within 0 to 1, so callers must check the returned z as well.
        vx = 0.5 + 0.5 * c.x / (z * t * aspect);
        vy = 0.5 + 0.5 * c.y / (z * t);
    }
    return Vector3(static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(c.z));
}

Vector3 Camera::ViewportToWorld(Vector3 viewport) const {
    Pose pose = PoseOf(*this);
    // The viewport's z is used as depth. At depth 0 a perspective camera returns its own position
    // whatever x and y are.
    DVec3 c = CameraPointAt(*this, viewport.x, viewport.y, viewport.z);
    return Vector3(pose.position + pose.rotation * c);
}

Vector3 Camera::ViewportToScreen(Vector3 viewport) const {
    Rect r = PixelRect();
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::ScreenToViewport(Vector3 screen) const {
    Rect r = PixelRect();
    // An empty rectangle divides by 1 instead of 0.
    float w = r.width > 0 ? r.width : 1.0f, h = r.height > 0 ? r.height : 1.0f;
    return {(screen.x - r.x) / w, (screen.y - r.y) / h, screen.z};
}

Vector3 Camera::WorldToScreen(Vector3 world) const {
    return ViewportToScreen(WorldToViewport(world));
}

Vector3 Camera::ScreenToWorld(Vector3 screen) const {
    // Straight from pixels, in double precision, so that a round trip comes back exact.
    Rect r = PixelRect();
    double w = r.width > 0 ? r.width : 1.0, h = r.height > 0 ? r.height : 1.0;
    double vx = (static_cast<double>(screen.x) - r.x) / w, vy = (static_cast<double>(screen.y) - r.y) / h;
    Pose pose = PoseOf(*this);
    DVec3 c = CameraPointAt(*this, vx, vy, screen.z);
    return Vector3(pose.position + pose.rotation * c);
}

Ray Camera::RayThroughViewport(Vector2 viewport) const {
    Pose pose = PoseOf(*this);
    DVec3 c = CameraPointAt(*this, viewport.x, viewport.y, _nearClip);
    Ray ray;
    ray.origin = Vector3(pose.position + pose.rotation * c);
    // Orthographic rays all run parallel to the camera's forward. A perspective ray starts at the
    // near-plane point c and continues the line from the camera through it, so the near distance
    // must be above 0 for c to have a direction.
    DVec3 dir = _orthographic ? DVec3(0, 0, 1) : glm::normalize(c);
    ray.direction = Vector3(glm::normalize(pose.rotation * dir));
    return ray;
}

Ray Camera::RayThroughScreen(Vector2 screen) const {
    Vector3 v = ScreenToViewport(Vector3(screen, 0));
    return RayThroughViewport(Vector2(v));
}

Matrix4 Camera::WorldToCameraMatrix() const {
    Transform* t = GetTransform();
    Matrix4 pose = glm::translate(Matrix4(1.0f), t->Position()) * glm::mat4_cast(t->Rotation());
    return glm::inverse(pose);
}

Matrix4 Camera::ProjectionMatrix() const {
    float aspect = Aspect();
    if (_orthographic) {
        float s = _orthographicSize;
        // The orthographic size is a half height: size 5 with aspect 2 shows x from -10 to 10 and
        // y from -5 to 5.
        return glm::orthoLH_NO(-s * aspect, s * aspect, -s, s, _nearClip, _farClip);
    }
    return glm::perspectiveLH_NO(_fieldOfView * Mathf::Deg2Rad, aspect, _nearClip, _farClip);
}

void Camera::OnEnable() {
    R().enabled.push_back(this);
}

void Camera::OnDisable() {
    auto& list = R().enabled;
    // Removing a camera that is not listed does nothing, so the destructor can repeat this after
    // an ordinary disable.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Camera::~Camera() {
    OnDisable();
}

const std::vector<Camera*>& Camera::AllEnabled() {
    return R().enabled;
}

std::vector<Camera*> Camera::ByDepth() {
    // Sorting a copy keeps the shared list in enable order, which Main() depends on.
    std::vector<Camera*> out = R().enabled;
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->Depth() < b->Depth(); });
    return out;
}

Camera* Camera::Main() {
    for (Camera* c : R().enabled)
        if (c->GetGameObject()->CompareTag("MainCamera")) return c;
    return R().enabled.empty() ? nullptr : R().enabled.front();
}

}  // namespace Engine
