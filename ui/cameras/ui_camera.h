#pragma once
// A UI camera: marks a sprite camera's object as a camera the pointer is sent through. It registers
// with the camera manager when created and leaves it when destroyed; being enabled or not changes
// nothing in the registry.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "ui/input/input_data.h"

namespace Engine {
class Camera;
class SpriteCamera;
class Collider2D;
}  // namespace Engine

namespace Vorlane::UI {

enum class RaycastType : int { Physics3D = 0, Physics2D = 1 };
const char* ToString(RaycastType type);

class UICamera : public Engine::Behaviour {
public:
    static constexpr int ColliderBufferSize = 10;

    Vorlane::UI::RaycastType RaycastType() const { return _raycastType; }
    void SetRaycastType(Vorlane::UI::RaycastType type) { _raycastType = type; }
    std::uint32_t RaycastLayerMask() const { return _raycastLayerMask; }
    // Replaces the layers the pointer may hit through this camera.
    void AssignRaycastLayerMask(std::uint32_t mask) { _raycastLayerMask = mask; }
    // The raycast mask and the host camera's culling mask.
    std::uint32_t FilteredMask() const;

    // The sprite camera: the one set, else the one on this object.
    Engine::SpriteCamera* Camera() const;
    void SetCamera(Engine::SpriteCamera* camera);
    // The engine camera that renders for the sprite camera.
    Engine::Camera* HostCamera() const;

    // The pointer at a screen position through this camera alone.
    RaycastResult Raycast(Engine::Vector2 screenPosition);
    // The object of the first 2D collider under the point, whatever the raycast type; null when none.
    Engine::GameObject* Collider2DAt(Engine::Vector2 screenPosition) const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    RaycastResult Raycast2D(Engine::Vector2 screenPosition);
    RaycastResult Raycast3D(Engine::Vector2 screenPosition);

    std::uint32_t _raycastLayerMask = 0xFFFFFFFFu;
    Vorlane::UI::RaycastType _raycastType = Vorlane::UI::RaycastType::Physics2D;
    mutable Engine::Ref<Engine::SpriteCamera> _camera;
    // Filled by each 2D query; colliders past the tenth under the point are not reported.
    std::array<Engine::Collider2D*, ColliderBufferSize> _collider2Ds{};
    bool _registered = false;
};

}  // namespace Vorlane::UI
