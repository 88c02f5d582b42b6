#pragma once
// The base of everything drawn: materials (shared, or the renderer's own instance), a property block,
// sorting, bounds. Enabled renderers on active objects are the ones the backends see.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/material.h"

namespace Engine {

// Named draw layers for sprites and other transparent renderers; lower layers draw first.
class SortingLayers {
public:
    // "Default" is id 0 at order 0. A new name is appended with the next order.
    static int Add(const std::string& name);
    static int IdOf(const std::string& name);  // -1 when unknown
    static const std::string& NameOf(int id);  // "" when unknown
    // Draw order of a layer (its position in the list); unknown ids order as Default.
    static int OrderOf(int id);
    static void Reset();
};

enum class ShadowCasting { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Behaviour {
public:
    Renderer();
    ~Renderer() override;

    // The first material slot. While the renderer has made its own instance of a slot, the shared
    // material of that slot is the instance.
    std::shared_ptr<Engine::Material> SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Engine::Material> material);
    const std::vector<std::shared_ptr<Engine::Material>>& SharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Engine::Material>> materials);
    int MaterialCount() const { return static_cast<int>(_materials.size()); }

    // The renderer's own material for the first slot: an instance of the shared one, made on first
    // request, that takes its own copy of the values on its first write. Null without a material.
    Engine::Material* GetMaterial();
    // Own instances of every slot.
    std::vector<Engine::Material*> GetMaterials();
    // Whether slot `index` holds an instance made by this renderer.
    bool HasOwnMaterial(int index = 0) const;

    void SetPropertyBlock(const MaterialPropertyBlock& block) { _block = block; }
    // Copies the renderer's block into `block` (empty when it has none).
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = _block; }
    bool HasPropertyBlock() const { return !_block.IsEmpty(); }
    const MaterialPropertyBlock& PropertyBlock() const { return _block; }

    const std::string& SortingLayerName() const { return SortingLayers::NameOf(_sortingLayer); }
    // An unknown name is added to the layers.
    void SetSortingLayerName(const std::string& name);
    int SortingLayerId() const { return _sortingLayer; }
    void SetSortingLayerId(int id) { _sortingLayer = id; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    ShadowCasting ShadowCastingMode() const { return _shadowCasting; }
    void SetShadowCastingMode(ShadowCasting mode) { _shadowCasting = mode; }
    bool ReceiveShadows() const { return _receiveShadows; }
    void SetReceiveShadows(bool receive) { _receiveShadows = receive; }

    // Bounds in the renderer's own space, and as an axis-aligned box in world space.
    virtual Engine::Bounds GetLocalBounds() const = 0;
    virtual Engine::Bounds GetBounds() const;
    // Number of draws (sub-meshes or one) the renderer makes.
    virtual int DrawCount() const { return 1; }

    // Drawn by some view in the last frame that rendered.
    bool IsVisible() const;
    void MarkDrawn();

    void OnEnable() final;
    void OnDisable() final;

protected:
    // For renderers that also keep state per frame (particles, trails): called after the renderer
    // joined or left the drawn set.
    virtual void OnRendererEnabled() {}
    virtual void OnRendererDisabled() {}

private:
    std::vector<std::shared_ptr<Engine::Material>> _materials;
    std::vector<bool> _own;
    MaterialPropertyBlock _block;
    int _sortingLayer = 0;
    int _sortingOrder = 0;
    ShadowCasting _shadowCasting = ShadowCasting::On;
    bool _receiveShadows = true;
    long long _drawnFrame = -1;
};

// A world-space box around the eight corners of a local box under a matrix.
Engine::Bounds TransformBounds(const Matrix4& matrix, const Engine::Bounds& local);

}  // namespace Engine
