/*
 * Turns a rectangle of a texture into geometry: vertices in local units, UVs and triangles. Both
 * Create overloads end in the constructor, which builds the default quad through OverrideGeometry,
 * the same path a custom outline takes later. Rectangle, pivot and scale are fixed at
 * construction, and OverrideGeometry reads them back.
 */
#include "engine/render/sprite.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace Engine {

Sprite::Sprite(std::shared_ptr<Texture2D> texture, Engine::Rect rect, Vector2 pivot, float pixelsPerUnit,
               Vector4 border)
    : _texture(std::move(texture)),
      _rect(rect),
      _pivot(pivot),
      _pixelsPerUnit(pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f),
      _border(border) {
    if (_texture) _name = _texture->Name();
    OverrideGeometry({{0, _rect.height}, {_rect.width, _rect.height}, {_rect.width, 0}, {0, 0}},
                     {0, 1, 2, 0, 2, 3});
    // OverrideGeometry marks whatever it stores as custom, so the default quad clears the flag
    // again.
    _custom = false;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Engine::Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, Vector4 border) {
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit, border);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Vector2 pivot,
                                       float pixelsPerUnit) {
    // The size is read before the texture is moved away below; without a texture the rectangle is
    // 1 by 1.
    Engine::Rect rect(0, 0, texture ? static_cast<float>(texture->Width()) : 1.0f,
                      texture ? static_cast<float>(texture->Height()) : 1.0f);
    return Create(std::move(texture), rect, pivot, pixelsPerUnit);
}

Engine::Bounds Sprite::GetBounds() const {
    Engine::Bounds b;
    if (_vertices.empty()) return b;
    // Starting from a vertex instead of zero keeps the origin out of the box when the pivot lies
    // outside the shape.
    Vector3 lo(_vertices[0], 0), hi(_vertices[0], 0);
    for (auto v : _vertices) {
        lo = glm::min(lo, Vector3(v, 0));
        hi = glm::max(hi, Vector3(v, 0));
    }
    b.SetMinMax(lo, hi);
    return b;
}

bool Sprite::OverrideGeometry(const std::vector<Vector2>& pixelVertices,
                              const std::vector<std::uint16_t>& triangles) {
    // Checked before anything is cleared, so a refused call keeps the old geometry.
    if (triangles.size() % 3 != 0 || std::any_of(triangles.begin(), triangles.end(), [&](std::uint16_t i) {
            return i >= pixelVertices.size();
        })) {
        Log::Error(Format("Sprite '{0}': the geometry's triangles do not fit its {1} vertices.", _name,
                          pixelVertices.size()),
                   this);
        return false;
    }
    const Vector2 pivotPx = PivotPixels();
    const float texW = _texture ? static_cast<float>(_texture->Width()) : _rect.width;
    const float texH = _texture ? static_cast<float>(_texture->Height()) : _rect.height;
    _vertices.clear();
    _uv.clear();
    for (auto p : pixelVertices) {
        // With a 64 by 32 rectangle, centred pivot and 100 pixels per unit, (0, 32) becomes
        // (-0.32, 0.16).
        _vertices.push_back((p - pivotPx) / _pixelsPerUnit);
        _uv.push_back({(_rect.x + p.x) / texW, (_rect.y + p.y) / texH});
    }
    _triangles = triangles;
    _custom = true;
    return true;
}

}  // namespace Engine
