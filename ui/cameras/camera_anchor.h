#pragma once
// Pins an object to one of nine points of its sprite camera's visible area, inside the device's safe
// area unless told to ignore it. Every anchor is placed again when the resolution changes.
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "ui/cameras/anchor.h"

namespace Engine {
class SpriteCamera;
}

namespace Vorlane::UI {

class CameraAnchor : public Engine::Behaviour {
public:
    // Pixels taken off the safe area's top (portrait) or right side (landscape) while safe zones are used.
    static constexpr int OffsetAfterCutout = 30;

    Vorlane::Anchor Anchor() const { return _anchorPoint; }
    void SetAnchor(Vorlane::Anchor anchor);
    // In screen pixels. The writes below place the object at once; SetOffset does not.
    Engine::Vector2 Offset() const { return _offset; }
    void SetOffset(Engine::Vector2 offset) { _offset = offset; }
    float OffsetX() const { return _offset.x; }
    void SetOffsetX(float x);
    float OffsetY() const { return _offset.y; }
    void SetOffsetY(float y);
    Engine::Vector2 OffsetXY() const { return _offset; }
    void SetOffsetXY(Engine::Vector2 offset);

    bool IgnoreSafeZone() const { return _ignoreSafeZone; }
    void SetIgnoreSafeZone(bool ignore) { _ignoreSafeZone = ignore; }
    // The extra shift, in world units, while safe zones are in use; zero otherwise.
    Engine::Vector2 SafeZoneOffset() const;
    void SetSafeZoneOffset(Engine::Vector2 offset) { _safeZoneOffset = offset; }
    // The anchor point of the last placement.
    Engine::Vector3 AnchoredPosition() const { return _anchoredPosition; }

    void ForceUpdateTransform() { UpdateTransform(); }

    // The safe area is narrower or shorter than the screen.
    static bool UseSafeZones();
    // In world units, from the current safe area and screen and the pixel size of the last placement.
    static float BottomBorder();
    static float TopBorder();
    static float LeftBorder();
    static float RightBorder();

    // Start-up hook before the first scene: every change of resolution places every anchor again.
    static void Init();
    // Live anchors in the order they were created.
    static const std::vector<CameraAnchor*>& Anchors();

    void OnCreate() override;
    void OnDestroy() override;

private:
    void UpdateTransform();

    Vorlane::Anchor _anchorPoint = Vorlane::Anchor::MiddleCenter;
    bool _ignoreSafeZone = false;
    Engine::Vector2 _safeZoneOffset{0, 0};
    Engine::Vector2 _offset{0, 0};
    Engine::Ref<Engine::SpriteCamera> _camera;
    Engine::Ref<CameraAnchor> _parentAnchor;
    Engine::Vector3 _anchoredPosition{0, 0, 0};
    Engine::Transform* _transform = nullptr;
};

}  // namespace Vorlane::UI
