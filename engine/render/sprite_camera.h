#pragma once
// The 2D sprite camera: a controller on the object of a Camera (its host camera) that sizes the host
// from a native resolution, a pixels-per-unit figure and a zoom factor, and answers what the host
// sees as a rectangle of world units. The model is written down in engine/README.md.
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace Engine {

class Camera;

class SpriteCamera final : public Behaviour {
public:
    // A zoom factor at or below this counts as this.
    static constexpr float MinimumZoom = 0.01f;

    // The Camera on the same object (null when there is none).
    Camera* HostCamera() const;

    // The resolution the art was made for, in pixels; its height is what the host shows at zoom 1.
    Vector2Int NativeResolution() const { return _nativeResolution; }
    void SetNativeResolution(Vector2Int resolution);
    // Native pixels per world unit.
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    void SetPixelsPerUnit(float pixelsPerUnit);
    // Magnification: 2 shows half the width and height, on either projection.
    float ZoomFactor() const { return _zoomFactor; }
    void SetZoomFactor(float zoom);

    // Perspective hosts: the vertical field of view at zoom 1. Until set, the host's own field of
    // view when the sprite camera first sizes it.
    float BaseFieldOfView() const;
    void SetBaseFieldOfView(float degrees);
    // Perspective hosts: the distance in front of the camera of the plane the extents are measured on.
    float PlaneDistance() const { return _planeDistance; }
    void SetPlaneDistance(float distance) { _planeDistance = distance; }

    // The visible rectangle in world x and y: the box around the host's viewport corners (on the
    // plane at PlaneDistance for a perspective host). Empty without a host.
    Rect ScreenExtents() const;
    // Width and height of the extents.
    Vector2 WorldSize() const;
    // World units per screen pixel: the extents' width over the host's pixel width.
    float PixelSize() const;

    // Writes the orthographic size (orthographic host) or the field of view (perspective host).
    // Every write of a value above does it; so does enabling the sprite camera.
    void UpdateCamera();

    void OnEnable() override { UpdateCamera(); }

private:
    float EffectiveZoom() const { return _zoomFactor > MinimumZoom ? _zoomFactor : MinimumZoom; }

    mutable Ref<Camera> _host;
    Vector2Int _nativeResolution{1080, 2340};
    float _pixelsPerUnit = 100.0f;
    float _zoomFactor = 1.0f;
    std::optional<float> _baseFieldOfView;
    float _planeDistance = 10.0f;
};

}  // namespace Engine
