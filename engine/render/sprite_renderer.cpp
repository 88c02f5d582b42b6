/*
 * Turns a sprite and its drawing settings into vertices, texture coordinates and triangle indices
 * in local space, with the pivot at the origin. Simple mode copies the sprite's own mesh; the
 * other modes cut each axis into segments and cross the two lists, one quad per pair. Flips come
 * last, as sign changes, and GetLocalBounds applies the same mode and flip rules so the box fits
 * what is drawn.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/texture.h"

namespace Engine {

namespace {
// A stretch along one axis together with the texture range shown over it. SlicedGeometry pairs one
// from each axis to make a quad.
struct Segment {
    float from, to;      // local positions
    float uvFrom, uvTo;  // texture coordinates
};

// One axis of the nine-slice: the two borders kept (shrunk together when the size is too small), the
// centre stretched or repeated at its own size with the last tile cut.
std::vector<Segment> Segments(float start, float size, float borderLow, float borderHigh, float centreSource,
                              float uvStart, float uvLow, float uvHigh, float uvEnd, bool tiled) {
    std::vector<Segment> out;
    float lo = borderLow, hi = borderHigh;
    if (lo + hi > size && lo + hi > 0.0f) {
        // Borders of 2 and 2 in a size of 3 give k = 0.75: each becomes 1.5 and no centre is left.
        // Their texture ranges stay whole, so the border art is squeezed, not cropped.
        float k = size / (lo + hi);
        lo *= k;
        hi *= k;
    }
    float centre = size - lo - hi;
    if (lo > 0.0f) out.push_back({start, start + lo, uvStart, uvLow});
    if (centre > 0.0f) {
        // A centre without source width is stretched even when tiling, because a tile of width 0
        // would never move the loop forward.
        if (!tiled || centreSource <= 0.0f) {
            out.push_back({start + lo, start + lo + centre, uvLow, uvHigh});
        } else {
            float at = start + lo;
            float end = start + lo + centre;
            // A whisker of a tile is not worth a quad.
            while (end - at > 1e-5f) {
                float w = std::min(centreSource, end - at);
                // A centre of 2.5 with tiles of 1 gives pieces of 1, 1 and 0.5; the last shows
                // only the first half of the centre's texture range.
                out.push_back({at, at + w, uvLow, uvLow + (uvHigh - uvLow) * (w / centreSource)});
                at += w;
            }
        }
    }
    if (hi > 0.0f) out.push_back({start + size - hi, start + size, uvHigh, uvEnd});
    return out;
}
}  // namespace

SpriteGeometry SlicedGeometry(const Sprite& sprite, Vector2 size, Vector2 pivot, bool tiled) {
    SpriteGeometry g;
    const float ppu = sprite.PixelsPerUnit();
    const Rect r = sprite.GetRect();
    const Vector4 border = sprite.Border();
    const float texW = sprite.GetTexture() ? static_cast<float>(sprite.GetTexture()->Width()) : r.width;
    const float texH = sprite.GetTexture() ? static_cast<float>(sprite.GetTexture()->Height()) : r.height;
    // The border holds left, bottom, right and top in x, y, z and w, in pixels. A rect at x 0, 64
    // wide, with side borders of 16 in a texture 128 wide gives 0, 0.125, 0.375 and 0.5.
    const float u0 = r.x / texW, u1 = (r.x + border.x) / texW, u2 = (r.x + r.width - border.z) / texW,
                u3 = (r.x + r.width) / texW;
    const float v0 = r.y / texH, v1 = (r.y + border.y) / texH, v2 = (r.y + r.height - border.w) / texH,
                v3 = (r.y + r.height) / texH;
    // Dividing by pixels per unit turns border pixels into local units. Starting at -pivot * size
    // puts the pivot at the origin: pivot 0.5 and size 4 run from -2 to 2.
    auto xs = Segments(-pivot.x * size.x, size.x, border.x / ppu, border.z / ppu,
                       (r.width - border.x - border.z) / ppu, u0, u1, u2, u3, tiled);
    auto ys = Segments(-pivot.y * size.y, size.y, border.y / ppu, border.w / ppu,
                       (r.height - border.y - border.w) / ppu, v0, v1, v2, v3, tiled);
    for (auto& y : ys)
        for (auto& x : xs) {
            // Taken before the insert, so it is the index of this quad's top left corner; the
            // others follow clockwise.
            auto n = static_cast<std::uint32_t>(g.vertices.size());
            g.vertices.insert(g.vertices.end(),
                              {{x.from, y.to, 0}, {x.to, y.to, 0}, {x.to, y.from, 0}, {x.from, y.from, 0}});
            g.uvs.insert(g.uvs.end(),
                         {{x.uvFrom, y.uvTo}, {x.uvTo, y.uvTo}, {x.uvTo, y.uvFrom}, {x.uvFrom, y.uvFrom}});
            g.triangles.insert(g.triangles.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
        }
    return g;
}

SpriteRenderer::SpriteRenderer() {
    SetSharedMaterial(Engine::Material::DefaultSprite());
}

void SpriteRenderer::SetSprite(std::shared_ptr<Engine::Sprite> sprite) {
    _sprite = std::move(sprite);
    // In the other modes the size belongs to the caller, so a new sprite fills the same area.
    if (_drawMode == SpriteDrawMode::Simple && _sprite) _size = _sprite->Size();
}

void SpriteRenderer::SetDrawMode(SpriteDrawMode mode) {
    // Only a size still at zero is replaced by the sprite's; otherwise sliced or tiled drawing
    // would start out with nothing to fill.
    if (_drawMode == SpriteDrawMode::Simple && mode != SpriteDrawMode::Simple && _sprite &&
        _size == Vector2(0, 0))
        _size = _sprite->Size();
    _drawMode = mode;
    if (mode == SpriteDrawMode::Simple && _sprite) _size = _sprite->Size();
}

SpriteGeometry SpriteRenderer::BuildGeometry() const {
    SpriteGeometry g;
    if (!_sprite) return g;
    if (_drawMode == SpriteDrawMode::Simple) {
        for (auto v : _sprite->Vertices()) g.vertices.emplace_back(v, 0.0f);
        g.uvs = _sprite->Uv();
        for (auto t : _sprite->Triangles()) g.triangles.push_back(t);
    } else {
        g = SlicedGeometry(*_sprite, _size, _sprite->Pivot(), _drawMode == SpriteDrawMode::Tiled);
    }
    // Flipping mirrors about the pivot; sprites are drawn from both sides.
    for (auto& v : g.vertices) {
        if (_flipX) v.x = -v.x;
        if (_flipY) v.y = -v.y;
    }
    return g;
}

Engine::Bounds SpriteRenderer::GetLocalBounds() const {
    Engine::Bounds b;
    if (!_sprite) return b;
    if (_drawMode == SpriteDrawMode::Simple) {
        b = _sprite->GetBounds();
    } else {
        Vector2 p = _sprite->Pivot();
        b.SetMinMax(Vector3(-p.x * _size.x, -p.y * _size.y, 0),
                    Vector3((1 - p.x) * _size.x, (1 - p.y) * _size.y, 0));
    }
    // Mirroring moves the centre and leaves the extents alone: a box from 0 to 2 becomes one from
    // -2 to 0.
    if (_flipX) b.center.x = -b.center.x;
    if (_flipY) b.center.y = -b.center.y;
    return b;
}

}  // namespace Engine
