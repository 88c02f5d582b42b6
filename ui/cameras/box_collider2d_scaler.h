#pragma once
// Sizes a 2D box collider to the visible area of the sprite camera that renders its layer, when
// created, when enabled and whenever the screen size changes.
#include "engine/core/game_object.h"
#include "ui/cameras/anchor.h"

namespace Engine {
class BoxCollider2D;
class SpriteCamera;
}  // namespace Engine

namespace Vorlane::UI {

class BoxCollider2DScaler : public Engine::Behaviour {
public:
    ::Axes Axes() const { return _axes; }
    void SetAxes(::Axes axes) { _axes = axes; }

    // Without a camera: the error "UI Camera is missing", and the collider keeps its size.
    void UpdateSize();

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

private:
    ::Axes _axes = ::Axes::Horizontal | ::Axes::Vertical;
    Engine::Ref<Engine::BoxCollider2D> _collider;
    int _screenWidth = 0;
    int _screenHeight = 0;
    Engine::Ref<Engine::SpriteCamera> _camera;
};

}  // namespace Vorlane::UI
