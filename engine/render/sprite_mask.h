#pragma once
// A sprite mask: the opaque part of its sprite (alpha above the cutoff) is where sprites that are
// "visible inside mask" show and sprites that are "visible outside mask" do not. A mask with a custom
// range acts only on sprites whose sorting falls after its back and up to its front sorting order
// (within the same layers); otherwise it acts on every sprite.
#include <memory>

#include "engine/render/sprite_renderer.h"

namespace Engine {

class SpriteMask : public Renderer {
public:
    SpriteMask();

    const std::shared_ptr<Engine::Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Engine::Sprite> sprite) { _sprite = std::move(sprite); }
    float AlphaCutoff() const { return _alphaCutoff; }
    void SetAlphaCutoff(float cutoff) { _alphaCutoff = Mathf::Clamp01(cutoff); }

    bool IsCustomRange() const { return _customRange; }
    void SetIsCustomRange(bool custom) { _customRange = custom; }
    int FrontSortingOrder() const { return _frontOrder; }
    void SetFrontSortingOrder(int order) { _frontOrder = order; }
    int BackSortingOrder() const { return _backOrder; }
    void SetBackSortingOrder(int order) { _backOrder = order; }
    int FrontSortingLayerId() const { return _frontLayer; }
    void SetFrontSortingLayerId(int id) { _frontLayer = id; }
    int BackSortingLayerId() const { return _backLayer; }
    void SetBackSortingLayerId(int id) { _backLayer = id; }

    // Whether this mask acts on the renderer (its range, and its being drawn).
    bool Affects(const Renderer& renderer) const;
    // Whether the world point lies on the opaque part of the mask's sprite.
    bool Covers(Vector3 worldPoint) const;
    // Whether a point of a sprite shows, given its mask interaction and every live mask.
    static bool PointVisible(const SpriteRenderer& sprite, Vector3 worldPoint);

    Engine::Bounds GetLocalBounds() const override;
    int DrawCount() const override { return _sprite ? 1 : 0; }

private:
    std::shared_ptr<Engine::Sprite> _sprite;
    float _alphaCutoff = 0.2f;
    bool _customRange = false;
    int _frontOrder = 0;
    int _backOrder = 0;
    int _frontLayer = 0;
    int _backLayer = 0;
};

}  // namespace Engine
