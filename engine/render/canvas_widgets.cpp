/*
 * Turns images and textures into screen-pixel meshes, and clicks into button and toggle events.
 * Both mesh builders read the element's rectangle, append vertices, UVs, colours and triangles in
 * its local space, and convert the result with MapToScreen last; without a rectangle transform the
 * mesh stays empty. Toggle state changes pass through ShowState, which keeps the checkmark in step
 * with the value.
 */
#include "engine/render/canvas_widgets.h"

#include <algorithm>

#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

namespace Engine {

namespace {
void Quad(CanvasMesh& m, Rect r, Rect uv, Color c) {
    // Taken before the insert, so the indices follow vertices already in the mesh: with 4 present,
    // the triangles become 4, 5, 6 and 4, 6, 7.
    auto n = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.insert(
        m.vertices.end(),
        {{r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}, {r.x, r.y}});
    m.uvs.insert(m.uvs.end(), {{uv.x, uv.y + uv.height},
                               {uv.x + uv.width, uv.y + uv.height},
                               {uv.x + uv.width, uv.y},
                               {uv.x, uv.y}});
    m.colors.insert(m.colors.end(), {c, c, c, c});
    m.triangles.insert(m.triangles.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
}
}  // namespace

CanvasMesh Image::BuildMesh() const {
    CanvasMesh m;
    const RectTransform* rt = GetRectTransform();
    if (!rt) return m;
    Rect r = rt->GetRect();
    if (!_sprite) {
        Quad(m, r, Rect(0, 0, 1, 1), GetColor());
        MapToScreen(m);
        return m;
    }
    m.texture = _sprite->GetTexture();
    if (_type == ImageType::Simple) {
        const auto& tex = _sprite->GetTexture();
        Rect sr = _sprite->GetRect();
        float tw = tex ? static_cast<float>(tex->Width()) : sr.width,
              th = tex ? static_cast<float>(tex->Height()) : sr.height;
        // Pixels to texture fractions: a 64x32 sprite at (128, 0) in a 256x256 texture gives (0.5,
        // 0, 0.25, 0.125).
        Rect uv(sr.x / tw, sr.y / th, sr.width / tw, sr.height / th);
        if (_preserveAspect && sr.width > 0 && sr.height > 0 && r.width > 0 && r.height > 0) {
            // The smaller ratio fits both sides, and the pivot shares out the spare room: a 100x50
            // sprite in a 200x200 rectangle gets k = 2, becomes 200x100, and a pivot y of 0.5
            // leaves 50 below it.
            float k = std::min(r.width / sr.width, r.height / sr.height);
            float w = sr.width * k, h = sr.height * k;
            Vector2 pivot = rt->Pivot();
            r = Rect(r.x + (r.width - w) * pivot.x, r.y + (r.height - h) * pivot.y, w, h);
        }
        Quad(m, r, uv, GetColor());
    } else {
        // Sprite pixels are canvas units at 100 pixels per unit.
        const float unit = 100.0f;
        SpriteGeometry g = SlicedGeometry(*_sprite, Vector2(r.width, r.height) / unit, rt->Pivot(),
                                          _type == ImageType::Tiled);
        for (auto& v : g.vertices) m.vertices.emplace_back(v.x * unit, v.y * unit);
        m.uvs = g.uvs;
        m.colors.assign(m.vertices.size(), GetColor());
        m.triangles = g.triangles;
    }
    MapToScreen(m);
    return m;
}

CanvasMesh RawImage::BuildMesh() const {
    CanvasMesh m;
    const RectTransform* rt = GetRectTransform();
    if (!rt) return m;
    m.texture = _texture;
    Quad(m, rt->GetRect(), _uvRect, GetColor());
    MapToScreen(m);
    return m;
}

void Button::OnCanvasClick(const CanvasPointerEvent&) {
    if (!_interactable || !IsActiveAndEnabled()) return;
    Clicked.Raise();
}

void Toggle::SetIsOn(bool on) {
    // Also ends recursion when a Changed handler sets the same value again, as _isOn is stored
    // before the event.
    if (on == _isOn) return;
    _isOn = on;
    ShowState();
    Changed.Raise(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    ShowState();
}

void Toggle::SetCheckmark(Graphic* graphic) {
    _checkmark = Ref<Graphic>(graphic);
    ShowState();
}

void Toggle::ShowState() {
    if (Graphic* g = _checkmark.Get()) g->SetEnabled(_isOn);
}

void Toggle::OnCanvasClick(const CanvasPointerEvent&) {
    if (!_interactable || !IsActiveAndEnabled()) return;
    SetIsOn(!_isOn);
}

}  // namespace Engine
