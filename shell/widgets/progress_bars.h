#pragma once
// Progress bars of the mini-games: a sprite whose drawn size grows along one axis, and a radial bar
// whose fill is drawn by its material's shader from the floats "_Value" and "_StartAngle".
#include <functional>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "ui/cameras/anchor.h"
#include "ui/element.h"

namespace Engine {
class Material;
class SpriteRenderer;
}  // namespace Engine

namespace Tablewise {

class ProgressBar : public Vorlane::UI::Element {
public:
    // `maxSize` counts only without `isAutoSize`; `offset` (world units) is added to the drawn length.
    explicit ProgressBar(Engine::SpriteRenderer* progressSprite, ::Axes axes = ::Axes::Horizontal,
                         bool isAutoSize = true, float maxSize = 0.0f, float offset = 0.0f)
        : ProgressSprite(progressSprite),
          _axes(axes),
          _isAutoSize(isAutoSize),
          _maxSize(maxSize),
          _offset(offset) {}

    // The renderer whose drawn size is the bar.
    Engine::Ref<Engine::SpriteRenderer> ProgressSprite;
    // The value just set, clamped to [0, 1].
    Engine::Event<float> Changed;

    Engine::Vector2 Size() override;
    // With auto size, the sprite's own size in world units along the bar's axis; else the authored one.
    float MaxSize() const;
    float PercentageOffset() const;
    // The drawn length over MaxSize (the offset included); 0 for a bar of no length.
    float Value() const;
    void SetValue(float value);
    // The same length reached by a size tween over `time`; Changed is raised at once.
    void SetAnimationValue(float value, float time, std::function<void()> onComplete = {});

private:
    bool Horizontal() const { return _axes == ::Axes::Horizontal; }
    // The drawn size for a value (clamped first), the other dimension kept.
    Engine::Vector2 TargetSize(float value) const;

    ::Axes _axes;
    bool _isAutoSize;
    float _maxSize;
    float _offset;
};

class RadialProgressBar : public Engine::Behaviour {
public:
    // Shader property ids of "_Value" and "_StartAngle".
    static int KeyValue();
    static int KeyStartAngle();

    RadialProgressBar(Engine::SpriteRenderer* spriteRenderer, float rotation = 0.0f, float value = 0.0f)
        : _spriteRenderer(spriteRenderer), _rotation(rotation), _value(value) {}

    void OnCreate() override;

    // The floats of the renderer's own material instance.
    float Value() const;
    void SetValue(float value);
    float Rotation() const;
    void SetRotation(float rotation);

private:
    // The renderer's own instance, made on first use; null without a renderer or material.
    Engine::Material* Material() const;

    Engine::Ref<Engine::SpriteRenderer> _spriteRenderer;
    float _rotation;
    float _value;
};

}  // namespace Tablewise
