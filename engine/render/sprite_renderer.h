#pragma once
// Draws a sprite: simple (its own geometry), sliced (nine parts, the border kept at its size) or tiled
// (the centre repeated at the sprite's size), tinted by a colour, optionally flipped, cut by sprite
// masks according to its mask interaction.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace Engine {

enum class SpriteDrawMode { Simple, Sliced, Tiled };
enum class SpriteMaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

// What the backend draws for a sprite, in the renderer's local space.
struct SpriteGeometry {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> triangles;
};

// Quads over a rectangle of local space cut by a sprite's border: the parts of a nine-slice, with the
// centre stretched or repeated. Used by sprite renderers and canvas images.
SpriteGeometry SlicedGeometry(const Sprite& sprite, Vector2 size, Vector2 pivot, bool tiled);

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer();

    const std::shared_ptr<Engine::Sprite>& GetSprite() const { return _sprite; }
    // In simple mode the size follows the sprite.
    void SetSprite(std::shared_ptr<Engine::Sprite> sprite);
    Engine::Color GetColor() const { return _color; }
    void SetColor(Engine::Color color) { _color = color; }
    bool FlipX() const { return _flipX; }
    void SetFlipX(bool flip) { _flipX = flip; }
    bool FlipY() const { return _flipY; }
    void SetFlipY(bool flip) { _flipY = flip; }
    SpriteDrawMode DrawMode() const { return _drawMode; }
    // Entering sliced or tiled mode from simple keeps the present size.
    void SetDrawMode(SpriteDrawMode mode);
    // Local units; what sliced and tiled drawing fill (simple drawing uses the sprite's size).
    Vector2 Size() const { return _size; }
    void SetSize(Vector2 size) { _size = size; }
    SpriteMaskInteraction MaskInteraction() const { return _maskInteraction; }
    void SetMaskInteraction(SpriteMaskInteraction interaction) { _maskInteraction = interaction; }

    // The geometry drawn now (empty without a sprite).
    SpriteGeometry BuildGeometry() const;
    Engine::Bounds GetLocalBounds() const override;
    int DrawCount() const override { return _sprite ? 1 : 0; }

private:
    std::shared_ptr<Engine::Sprite> _sprite;
    Engine::Color _color{1, 1, 1, 1};
    bool _flipX = false;
    bool _flipY = false;
    SpriteDrawMode _drawMode = SpriteDrawMode::Simple;
    Vector2 _size{0, 0};
    SpriteMaskInteraction _maskInteraction = SpriteMaskInteraction::None;
};

}  // namespace Engine
