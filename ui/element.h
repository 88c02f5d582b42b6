#pragma once
// The component base of every screen, control and pooled element and of most gameplay objects:
// transform short-hands, the camera that renders the object's layer, its 2D collider and a bounds box
// that is computed once and refreshed only by RecalculateBounds().
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace Engine {
class BoxCollider2D;
class Camera;
class Collider2D;
class SpriteCamera;
}  // namespace Engine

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

    // The sprite camera on the object of Camera(); cached, may be null.
    Engine::SpriteCamera* UiCamera();
    // The object's own 2D box collider and 2D collider of any shape; cached.
    Engine::BoxCollider2D* BoxCollider();
    Engine::Collider2D* Collider();

    // The stored box; computed by RecalculateBounds() on the first read.
    virtual Engine::Bounds Bounds();
    // x and y of the size of Bounds.
    virtual Engine::Vector2 Size();
    // Does nothing here; list elements override it.
    virtual void SetSize(Engine::Vector2 size) {}
    // The local position plus or minus half the (world-space) size.
    virtual float MaxY() { return LocalPosition().y + Size().y * 0.5f; }
    virtual float MinY() { return LocalPosition().y - Size().y * 0.5f; }
    virtual float MaxX() { return LocalPosition().x + Size().x * 0.5f; }
    virtual float MinX() { return LocalPosition().x - Size().x * 0.5f; }
    float Height() { return Size().y; }
    float Width() { return Size().x; }

    // Grows a box from the object's position over the world bounds of every renderer of the object
    // and its descendants (inactive ones too), particle renderers left out; stores and returns it.
    // Moving or re-skinning the object does not refresh the stored box; only this does.
    Engine::Bounds RecalculateBounds();

protected:
    // The host camera of the first UI camera whose culling mask has the object's layer; cached, and
    // looked up again while none is known.
    Engine::Camera* Camera();

private:
    std::optional<Engine::Bounds> _bounds;
    Engine::Ref<Engine::Camera> _camera;
    Engine::Ref<Engine::SpriteCamera> _uiCamera;
    Engine::Ref<Engine::BoxCollider2D> _boxCollider;
    Engine::Ref<Engine::Collider2D> _collider;
};

}  // namespace Vorlane::UI
