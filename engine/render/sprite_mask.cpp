/*
 * Answers on the CPU whether a point of a sprite shows, given the masks in the scene. PointVisible
 * walks the renderers, asks each active mask through Affects whether it acts on the sprite, then
 * through Covers whether its opaque part holds the point. The first mask that passes both settles
 * it, and the sprite's interaction decides what being covered means.
 */
#include "engine/render/sprite_mask.h"

#include <tuple>

#include "engine/render/graphics.h"
#include "engine/render/texture.h"

namespace Engine {

namespace {
const std::shared_ptr<Engine::Material>& MaskMaterial() {
    // The pointer is never deleted, so the shared material is not destroyed during static
    // destruction at exit.
    static auto* m = [] {
        auto made = Engine::Material::Create(ShaderName::Sprite);
        made->SetName("Sprites-Mask");
        made->SetRenderQueue(3000);
        return new std::shared_ptr<Engine::Material>(made);
    }();
    return *m;
}

// Barycentric test of a point against a triangle in 2D; gives the weights when inside.
bool Inside(Vector2 p, Vector2 a, Vector2 b, Vector2 c, Vector3& w) {
    float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    // A triangle with almost no area would make the divisions below blow up. The sign of d cancels
    // out in them, so either winding works.
    if (std::fabs(d) < 1e-12f) return false;
    w.x = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / d;
    w.y = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / d;
    w.z = 1.0f - w.x - w.y;
    // The small tolerance keeps points on an edge shared by two triangles from falling between
    // them.
    const float e = -1e-6f;
    return w.x >= e && w.y >= e && w.z >= e;
}
}  // namespace

SpriteMask::SpriteMask() {
    SetSharedMaterial(MaskMaterial());
}

bool SpriteMask::Affects(const Renderer& renderer) const {
    if (!IsAlive() || !IsActiveAndEnabled() || !_sprite) return false;
    if (!_customRange) return true;
    auto key = [](int layer, int order) { return std::make_tuple(SortingLayers::OrderOf(layer), order); };
    auto r = key(renderer.SortingLayerId(), renderer.SortingOrder());
    // Tuples compare by layer first, then by order. With both ends in one layer, back 0 and front
    // 5, orders 1 to 5 are masked and 0 is not.
    return key(_backLayer, _backOrder) < r && r <= key(_frontLayer, _frontOrder);
}

bool SpriteMask::Covers(Vector3 worldPoint) const {
    if (!_sprite) return false;
    Vector3 local = GetTransform()->InverseTransformPoint(worldPoint);
    Vector2 p(local.x, local.y);
    const auto& v = _sprite->Vertices();
    const auto& uv = _sprite->Uv();
    const auto& tri = _sprite->Triangles();
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        Vector3 w;
        if (!Inside(p, v[tri[i]], v[tri[i + 1]], v[tri[i + 2]], w)) continue;
        if (!_sprite->GetTexture()) return true;
        Vector2 at = uv[tri[i]] * w.x + uv[tri[i + 1]] * w.y + uv[tri[i + 2]] * w.z;
        const auto& tex = *_sprite->GetTexture();
        int x = static_cast<int>(at.x * tex.Width()), y = static_cast<int>(at.y * tex.Height());
        // The first triangle holding the point decides. At the default cutoff of 0.2, alpha 52
        // (0.204) counts as opaque and 50 (0.196) does not.
        return tex.GetPixel32(x, y).a / 255.0f > _alphaCutoff;
    }
    return false;
}

bool SpriteMask::PointVisible(const SpriteRenderer& sprite, Vector3 worldPoint) {
    if (sprite.MaskInteraction() == SpriteMaskInteraction::None) return true;
    bool covered = false;
    for (Renderer* r : Graphics::Renderers()) {
        auto* mask = dynamic_cast<SpriteMask*>(r);
        if (mask && mask->GetGameObject()->ActiveInHierarchy() && mask->Affects(sprite) &&
            mask->Covers(worldPoint)) {
            covered = true;
            break;
        }
    }
    // With no mask acting on it, an inside-only sprite is hidden and an outside-only sprite shows.
    return sprite.MaskInteraction() == SpriteMaskInteraction::VisibleInsideMask ? covered : !covered;
}

Engine::Bounds SpriteMask::GetLocalBounds() const {
    return _sprite ? _sprite->GetBounds() : Engine::Bounds();
}

}  // namespace Engine
