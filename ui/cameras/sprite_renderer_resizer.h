#pragma once
// Scales a sprite to fill the visible area of the sprite camera that renders its layer, when enabled
// and whenever the screen size changes.
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "ui/cameras/anchor.h"

namespace Engine {
class SpriteCamera;
class SpriteRenderer;
}  // namespace Engine

namespace Vorlane::UI {

class SpriteRendererResizer : public Engine::Behaviour {
public:
    void SetAxes(::Axes axes) { _axes = axes; }
    // Keep the sprite's aspect: both factors become the smaller (with minAspect) or the larger one.
    void SetKeepAspect(bool keepAspect, bool minAspect) {
        _keepAspect = keepAspect;
        _minAspect = minAspect;
    }
    // Added to the computed factors.
    void SetOffset(Engine::Vector2 offset) { _offset = offset; }

    void OnEnable() override;
    void OnUpdate() override;

private:
    void Resize();
    // True when the horizontal ratio is the one the aspect rule keeps.
    bool GetAspectVariant(float screenWidth, float screenHeight, float spriteWidth, float spriteHeight) const;

    ::Axes _axes = ::Axes::Horizontal | ::Axes::Vertical;
    bool _keepAspect = false;
    bool _minAspect = false;
    Engine::Vector2 _offset{0, 0};
    int _screenWidth = 0;
    int _screenHeight = 0;
    Engine::Ref<Engine::SpriteRenderer> _sprite;
    Engine::Ref<Engine::SpriteCamera> _camera;
};

}  // namespace Vorlane::UI
