#pragma once
// Sliders: a value from 0 to 1 set by holding and moving the pointer along the slider's axis (in the
// slider's own rotated frame), shown by a handle and optionally a progress sprite.
#include "engine/core/event.h"
#include "ui/element.h"
#include "ui/input/controls.h"

namespace Engine {
class Camera;
}

namespace Vorlane::UI {

class SlicedSprite;

enum class Direction : int { Horizontal = 0, Vertical = 1 };

// The draggable knob of a slider or scroll bar; a down on it keeps the grip point under the finger.
class Handle : public Element, public IHoldable {
public:
    explicit Handle(float minDimensions = 0) : _minDimensions(minDimensions) {}

    // The box collider's size.
    Engine::Vector2 Size() override;
    // Grip point minus the handle's position while held; zero otherwise.
    Engine::Vector2 TouchOffset() const { return _touchOffset; }
    // A scroll bar may resize it.
    bool AdaptiveSize = true;

    // Along `orientation`: the sprite's length in pixels (not below the minimum) and the collider's
    // length in world units; only with a sprite.
    void UpdateSize(float size, Direction orientation);

    void OnCreate() override;
    void OnDown(InputPoint point) override;
    void OnHold(InputPoint point) override {}
    void OnRelease(InputPoint point) override;

private:
    float PixelSize();

    float _minDimensions = 0;
    Engine::Ref<SlicedSprite> _sprite;
    float _pixelSize = 0;
    Engine::Ref<Engine::Camera> _targetCamera;
    Engine::Vector2 _originDimensions{0, 0};
    Engine::Vector2 _originSize{0, 0};
    Engine::Vector2 _touchOffset{0, 0};
};

class BaseSlider : public Element, public IHoldable, public IChildControlDetectable {
public:
    explicit BaseSlider(Direction type = Direction::Horizontal) : Type(type) {}

    float Value() const { return _value; }
    // Stores ValueOnChange(value) and raises Changed with it, also when it stays.
    void SetValue(float value);
    Engine::Event<float> Changed;

    Direction Type;
    // May be empty.
    Handle* GetHandle() const { return _handle.Get(); }
    void SetHandle(Handle* handle) { _handle = handle; }

    // The active area's size in local units.
    virtual Engine::Vector2 ActiveSize() = 0;

    void OnCreate() override;
    void OnDown(InputPoint point) override {}
    void OnHold(InputPoint point) override;
    void OnRelease(InputPoint point) override {}

protected:
    // Turns a raw value into the stored one.
    virtual float ValueOnChange(float value) = 0;
    // The active area in world units, centred on the slider.
    void RefreshBounds();
    Engine::Vector2 HandleOffset() const;

    Engine::Ref<Handle> _handle;
    Engine::Bounds _bounds;
    float _value = 0;
};

class Slider : public BaseSlider {
public:
    explicit Slider(Direction type = Direction::Horizontal, int anchorsCount = 0)
        : BaseSlider(type), _anchorsCount(anchorsCount) {}

    // Its own box collider's size.
    Engine::Vector2 ActiveSize() override;
    // May be empty.
    Engine::Ref<SlicedSprite> ProgressSprite;

    void OnCreate() override;

protected:
    // Clamped to 0..1 and, with anchors, snapped to the nearest of 1 / count steps.
    float ValueOnChange(float value) override;

private:
    void UpdateElements(float value);

    int _anchorsCount = 0;
    Engine::Vector2 _originDimensions{0, 0};
};

}  // namespace Vorlane::UI
