#pragma once
// Cameras: what part of the world is seen and where on the screen it lands. Camera space is
// left-handed like the world: x right, y up, z along the camera's forward (a camera at z -10 with no
// rotation looks towards +z). Screen points are pixels from the bottom-left corner of the screen
// (or of the target texture); viewport points run from 0 to 1 over the camera's own rectangle. The z
// of a screen or viewport point is the distance in front of the camera, in world units.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace Engine {

class RenderTexture;

enum class CameraClearFlags { Color, DepthOnly, Nothing };

class Camera final : public Behaviour {
public:
    static constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;

    // Cameras draw lowest depth first; the pointer is cast through the highest first.
    float Depth() const { return _depth; }
    void SetDepth(float depth) { _depth = depth; }
    // Bit n set: objects on layer n are seen (and can be pointed at through this camera).
    std::uint32_t CullingMask() const { return _cullingMask; }
    void SetCullingMask(std::uint32_t mask) { _cullingMask = mask; }

    bool Orthographic() const { return _orthographic; }
    void SetOrthographic(bool orthographic) { _orthographic = orthographic; }
    // Half the visible height in world units (orthographic).
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size) { _orthographicSize = size; }
    // Vertical field of view in degrees (perspective), kept within (0, 180).
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees);
    float NearClip() const { return _nearClip; }
    void SetNearClip(float distance) { _nearClip = distance; }
    float FarClip() const { return _farClip; }
    void SetFarClip(float distance) { _farClip = distance; }

    // The part of the target this camera draws into, normalised (0, 0, 1, 1 is all of it).
    Rect Viewport() const { return _viewport; }
    void SetViewport(Rect viewport) { _viewport = viewport; }
    // Draws into a texture instead of the screen; such a camera takes no pointer.
    // The camera shares the ownership of its target, like every component does of its assets.
    RenderTexture* TargetTexture() const { return _targetTexture.get(); }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { _targetTexture = std::move(texture); }
    Color BackgroundColor() const { return _background; }
    void SetBackgroundColor(Color color) { _background = color; }
    // What the camera clears before it draws: the background colour (the default), only the depth
    // (a camera drawing over the ones below it), or nothing.
    CameraClearFlags ClearFlags() const { return _clearFlags; }
    void SetClearFlags(CameraClearFlags flags) { _clearFlags = flags; }

    // The size of what the camera draws into: the screen, or the target texture.
    Vector2Int TargetSize() const;
    // The viewport in pixels of the target.
    Rect PixelRect() const;
    float PixelWidth() const { return PixelRect().width; }
    float PixelHeight() const { return PixelRect().height; }
    // Width over height of the pixel rectangle.
    float Aspect() const;

    Vector3 WorldToViewport(Vector3 world) const;
    Vector3 ViewportToWorld(Vector3 viewport) const;
    Vector3 WorldToScreen(Vector3 world) const;
    Vector3 ScreenToWorld(Vector3 screen) const;
    Vector3 ScreenToViewport(Vector3 screen) const;
    Vector3 ViewportToScreen(Vector3 viewport) const;
    // Starts on the near plane and points away from the camera through the point.
    Ray RayThroughViewport(Vector2 viewport) const;
    Ray RayThroughScreen(Vector2 screen) const;
    Ray RayThroughScreen(Vector3 screen) const { return RayThroughScreen(Vector2(screen)); }

    // For the backends: world to camera space (pose only, no scale), and camera space to clip space
    // with x, y and z in -1..1 (near plane at -1).
    Matrix4 WorldToCameraMatrix() const;
    Matrix4 ProjectionMatrix() const;

    // The first enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* Main();
    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& AllEnabled();
    // The same, lowest depth first (equal depths keep the order they were enabled in).
    static std::vector<Camera*> ByDepth();

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

private:
    float _depth = 0;
    std::uint32_t _cullingMask = AllLayers;
    bool _orthographic = false;
    float _orthographicSize = 5.0f;
    float _fieldOfView = 60.0f;
    float _nearClip = 0.3f;
    float _farClip = 1000.0f;
    Rect _viewport{0, 0, 1, 1};
    std::shared_ptr<RenderTexture> _targetTexture;
    Color _background = Color::Black();
    CameraClearFlags _clearFlags = CameraClearFlags::Color;
};

}  // namespace Engine
