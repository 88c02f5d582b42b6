/*
 * Sizes the Camera on the same object so that a native resolution, a pixel density and a zoom
 * decide how much world it shows. The setters here store their value and end in UpdateCamera,
 * which writes to the host; the measuring methods read back from the host, WorldSize and PixelSize
 * by way of ScreenExtents. Without a host, writes stop at the stored value and measurements come
 * out empty or zero.
 */
#include "engine/render/sprite_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/camera.h"

namespace Engine {

Camera* SpriteCamera::HostCamera() const {
    if (!_host) _host = Ref<Camera>(GetComponent<Camera>());
    return _host.Get();
}

void SpriteCamera::SetNativeResolution(Vector2Int resolution) {
    _nativeResolution = {std::max(resolution.x, 1), std::max(resolution.y, 1)};
    UpdateCamera();
}

void SpriteCamera::SetPixelsPerUnit(float pixelsPerUnit) {
    // Written as a negation so that NaN is turned away too.
    if (!(pixelsPerUnit > 0)) {
        Log::Warning("[SpriteCamera] Pixels per unit must be above 0.", this);
        return;
    }
    _pixelsPerUnit = pixelsPerUnit;
    UpdateCamera();
}

void SpriteCamera::SetZoomFactor(float zoom) {
    _zoomFactor = zoom;
    UpdateCamera();
}

float SpriteCamera::BaseFieldOfView() const {
    if (_baseFieldOfView) return *_baseFieldOfView;
    Camera* host = HostCamera();
    return host ? host->FieldOfView() : 60.0f;
}

void SpriteCamera::SetBaseFieldOfView(float degrees) {
    _baseFieldOfView = degrees;
    UpdateCamera();
}

void SpriteCamera::UpdateCamera() {
    Camera* host = HostCamera();
    if (!host) return;
    float zoom = EffectiveZoom();
    if (host->Orthographic()) {
        // The size is half the visible height: 2340 / (2 * 100 * 1) = 11.7 units, and 5.85 at zoom
        // 2.
        host->SetOrthographicSize(static_cast<float>(_nativeResolution.y) / (2.0f * _pixelsPerUnit * zoom));
    } else {
        // Captured before the first write; taking the host's angle again later would zoom an
        // already zoomed view.
        if (!_baseFieldOfView) _baseFieldOfView = host->FieldOfView();
        // Visible height follows the tangent, not the angle: 60 degrees at zoom 2 becomes about
        // 32.2, not 30.
        float halfTan = std::tan(*_baseFieldOfView * 0.5f * Mathf::Deg2Rad) / zoom;
        host->SetFieldOfView(2.0f * std::atan(halfTan) * Mathf::Rad2Deg);
    }
}

Rect SpriteCamera::ScreenExtents() const {
    Camera* host = HostCamera();
    if (!host) return {};
    float depth = host->Orthographic() ? host->NearClip() : _planeDistance;
    Vector2 lo{0, 0}, hi{0, 0};
    bool first = true;
    // All four corners are needed, since a rolled camera can put any of them at an extreme.
    for (Vector2 corner : {Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 1}, Vector2{1, 1}}) {
        Vector3 w = host->ViewportToWorld({corner.x, corner.y, depth});
        Vector2 p{w.x, w.y};
        lo = first ? p : glm::min(lo, p);
        hi = first ? p : glm::max(hi, p);
        first = false;
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 SpriteCamera::WorldSize() const {
    Rect e = ScreenExtents();
    return {e.width, e.height};
}

float SpriteCamera::PixelSize() const {
    Camera* host = HostCamera();
    if (!host || host->PixelWidth() <= 0) return 0;
    return ScreenExtents().width / host->PixelWidth();
}

}  // namespace Engine
