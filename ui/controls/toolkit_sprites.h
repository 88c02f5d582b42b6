#pragma once
// The three sprite kinds the stock controls draw with, each over the engine's sprite renderer on its
// own object: one switched by name from a set, a sliced one sized in pixels, and one cut to a
// normalised clip rectangle.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace Vorlane::UI {

class SwitchableSprite : public Engine::Behaviour {
public:
    explicit SwitchableSprite(std::vector<std::shared_ptr<Engine::Sprite>> sprites = {})
        : _sprites(std::move(sprites)) {}

    // The sprite of that name from the set; false (and nothing drawn changes) when it is not there.
    bool SetSpriteByName(const std::string& name);
    // The name of the sprite shown; empty when none was chosen.
    const std::string& SpriteName() const { return _name; }

private:
    std::vector<std::shared_ptr<Engine::Sprite>> _sprites;
    std::string _name;
};

class SlicedSprite : public Engine::Behaviour {
public:
    bool HasSprite();
    // The drawn size in the sprite's pixels.
    Engine::Vector2 Dimensions();
    // Draws sliced at that many pixels of the sprite.
    void SetDimensions(Engine::Vector2 pixels);

private:
    Engine::SpriteRenderer* Renderer();
    Engine::Ref<Engine::SpriteRenderer> _renderer;
};

class ClippedSprite : public Engine::Behaviour {
public:
    // The whole sprite; the renderer draws the part inside the clip rectangle.
    explicit ClippedSprite(std::shared_ptr<Engine::Sprite> sprite = nullptr) : _sprite(std::move(sprite)) {}

    bool HasSprite() const { return _sprite != nullptr; }
    // Fractions of the sprite, from its bottom left; starts as the whole sprite.
    Engine::Rect ClipRect() const { return _clipRect; }
    void SetClipRect(Engine::Rect clip);

    void OnCreate() override { Apply(); }

private:
    void Apply();
    std::shared_ptr<Engine::Sprite> _sprite;
    Engine::Rect _clipRect{0, 0, 1, 1};
};

}  // namespace Vorlane::UI
