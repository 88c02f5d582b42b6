#pragma once
// A sprite: a rectangle of a texture with a pivot, a pixels-per-unit scale and a nine-slice border,
// and its geometry (a quad unless overridden) in local units around the pivot.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace Engine {

class Texture2D;

class Sprite : public Object {
public:
    // `rect` in texture pixels (from the bottom left); `pivot` as a fraction of the rectangle;
    // `border` in pixels as (left, bottom, right, top).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Engine::Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                          Vector4 border = {0, 0, 0, 0});
    // A sprite over the whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f);

    const std::string& Name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::shared_ptr<Texture2D>& GetTexture() const { return _texture; }
    Engine::Rect GetRect() const { return _rect; }
    // As a fraction of the rectangle, and in pixels from its bottom left corner.
    Vector2 Pivot() const { return _pivot; }
    Vector2 PivotPixels() const { return {_pivot.x * _rect.width, _pivot.y * _rect.height}; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    Vector4 Border() const { return _border; }
    // Size in local units.
    Vector2 Size() const { return {_rect.width / _pixelsPerUnit, _rect.height / _pixelsPerUnit}; }
    Engine::Bounds GetBounds() const;

    // Vertices in local units around the pivot, their texture coordinates and the triangles (clockwise
    // seen from the front). The default quad is top left, top right, bottom right, bottom left.
    const std::vector<Vector2>& Vertices() const { return _vertices; }
    const std::vector<Vector2>& Uv() const { return _uv; }
    const std::vector<std::uint16_t>& Triangles() const { return _triangles; }
    // Vertices in pixels of the rectangle (from its bottom left); every index must name a vertex.
    bool OverrideGeometry(const std::vector<Vector2>& pixelVertices,
                          const std::vector<std::uint16_t>& triangles);
    bool HasCustomGeometry() const { return _custom; }

    Sprite(std::shared_ptr<Texture2D> texture, Engine::Rect rect, Vector2 pivot, float pixelsPerUnit,
           Vector4 border);

private:
    std::string _name;
    std::shared_ptr<Texture2D> _texture;
    Engine::Rect _rect;
    Vector2 _pivot;
    float _pixelsPerUnit;
    Vector4 _border;
    std::vector<Vector2> _vertices;
    std::vector<Vector2> _uv;
    std::vector<std::uint16_t> _triangles;
    bool _custom = false;
};

}  // namespace Engine
