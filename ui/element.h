#pragma once
// The component base of every screen, control and pooled element and of most gameplay objects:
// transform short-hands, the camera that renders the object's layer, its 2D collider and a bounds box
// that is computed once and refreshed only by RecalculateBounds().
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace Vorlane::UI {

class Element : public Engine::Behaviour {
public:
    Engine::Transform* Parent() const { return GetTransform()->Parent(); }
    // The engine's plain parent assignment (world pose kept).
    void SetParent(Engine::Transform* parent) { GetTransform()->SetParent(parent); }

    Engine::Vector3 Position() const { return GetTransform()->Position(); }
    void SetPosition(Engine::Vector3 position) { GetTransform()->SetPosition(position); }
    Engine::Vector2 Position2D() const {
        Engine::Vector3 p = Position();
        return {p.x, p.y};
    }
    // Keeps the current world z.
    void SetPosition2D(Engine::Vector2 position) { SetPosition({position.x, position.y, Position().z}); }

    Engine::Vector3 LocalPosition() const { return GetTransform()->LocalPosition(); }
    void SetLocalPosition(Engine::Vector3 position) { GetTransform()->SetLocalPosition(position); }
    Engine::Vector2 LocalPosition2D() const {
        Engine::Vector3 p = LocalPosition();
        return {p.x, p.y};
    }
    // Keeps the current local z.
    void SetLocalPosition2D(Engine::Vector2 position) {
        SetLocalPosition({position.x, position.y, LocalPosition().z});
    }

    // Local Euler angles in degrees.
    Engine::Vector3 Rotation() const { return GetTransform()->LocalEulerAngles(); }
    void SetRotation(Engine::Vector3 euler) { GetTransform()->SetLocalEulerAngles(euler); }
    Engine::Vector3 Scale() const { return GetTransform()->LocalScale(); }
    void SetScale(Engine::Vector3 scale) { GetTransform()->SetLocalScale(scale); }
};

}  // namespace Vorlane::UI
