#pragma once
// The canvas widgets: images, raw images (a texture, for video), buttons and toggles.
#include <memory>

#include "engine/render/canvas.h"
#include "engine/render/sprite.h"

namespace Engine {

enum class ImageType { Simple, Sliced, Tiled };

// A sprite in its rectangle, tinted by its colour; without a sprite, a plain rectangle of the colour.
// Sliced and tiled images keep the sprite's border at one canvas unit per sprite pixel at 100 pixels
// per unit.
class Image : public Graphic {
public:
    const std::shared_ptr<Engine::Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Engine::Sprite> sprite) { _sprite = std::move(sprite); }
    ImageType Type() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    // Simple images: fit the sprite's shape inside the rectangle.
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool preserve) { _preserveAspect = preserve; }

    CanvasMesh BuildMesh() const override;

private:
    std::shared_ptr<Engine::Sprite> _sprite;
    ImageType _type = ImageType::Simple;
    bool _preserveAspect = false;
};

// A texture over its rectangle, through a UV rectangle.
class RawImage : public Graphic {
public:
    const std::shared_ptr<Engine::Texture>& GetTexture() const { return _texture; }
    void SetTexture(std::shared_ptr<Engine::Texture> texture) { _texture = std::move(texture); }
    Engine::Rect UvRect() const { return _uvRect; }
    void SetUvRect(Engine::Rect rect) { _uvRect = rect; }

    CanvasMesh BuildMesh() const override;

private:
    std::shared_ptr<Engine::Texture> _texture;
    Engine::Rect _uvRect{0, 0, 1, 1};
};

// Raises Clicked for a press and release over it (or over a graphic under it) while interactable.
class Button : public Behaviour, public CanvasPointerHandler {
public:
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    bool IsPressed() const { return _pressed; }

    Event<> Clicked;

    void OnCanvasPointerDown(const CanvasPointerEvent&) override { _pressed = true; }
    void OnCanvasPointerUp(const CanvasPointerEvent&) override { _pressed = false; }
    void OnCanvasClick(const CanvasPointerEvent&) override;

private:
    bool _interactable = true;
    bool _pressed = false;
};

// An on/off switch that a click flips; its checkmark graphic shows while it is on.
class Toggle : public Behaviour, public CanvasPointerHandler {
public:
    bool IsOn() const { return _isOn; }
    // Raises Changed when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    Graphic* Checkmark() const { return _checkmark.Get(); }
    void SetCheckmark(Graphic* graphic);

    Event<bool> Changed;

    void OnCanvasClick(const CanvasPointerEvent&) override;

private:
    void ShowState();
    bool _isOn = false;
    bool _interactable = true;
    Ref<Graphic> _checkmark;
};

}  // namespace Engine
