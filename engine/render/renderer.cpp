/*
 * Holds the named sorting layers and the parts of a renderer that don't depend on what it draws.
 * The layer names live in the Context, and a layer's id is its index in that list. A renderer
 * keeps its material slots beside a parallel list of flags telling which slots hold its own
 * instance, so the two must change together. Enabling registers it with Graphics before the
 * subclass hook runs; disabling and destruction unregister it.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/render/graphics.h"
#include "engine/core/context.h"
#include "engine/runtime/time.h"

namespace Engine {

// ---- SortingLayers

namespace {
struct SortingLayerNames {
    std::vector<std::string> names{"Default"};
};
std::vector<std::string>& LayerNames() {
    return Context::Get<SortingLayerNames>().names;
}
}  // namespace

// Adding a known name returns its existing id, so a repeated call neither duplicates a layer nor
// moves it.
int SortingLayers::Add(const std::string& name) {
    int id = IdOf(name);
    if (id >= 0) return id;
    LayerNames().push_back(name);
    return static_cast<int>(LayerNames().size()) - 1;
}

int SortingLayers::IdOf(const std::string& name) {
    auto& names = LayerNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& SortingLayers::NameOf(int id) {
    static const std::string none;
    auto& names = LayerNames();
    if (id < 0 || id >= static_cast<int>(names.size())) return none;
    return names[id];
}

int SortingLayers::OrderOf(int id) {
    if (id < 0 || id >= static_cast<int>(LayerNames().size())) return 0;
    return id;
}

void SortingLayers::Reset() {
    LayerNames() = {"Default"};
}

// ---- Renderer

Renderer::Renderer() = default;
// Graphics was given this bare pointer in OnEnable, so it has to be taken back before the object
// goes.
Renderer::~Renderer() {
    Graphics::Unregister(this);
}

std::shared_ptr<Engine::Material> Renderer::SharedMaterial() const {
    return _materials.empty() ? nullptr : _materials[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Engine::Material> material) {
    if (_materials.empty()) {
        _materials.push_back(std::move(material));
        _own.push_back(false);
    } else {
        _materials[0] = std::move(material);
        // With the flag cleared, the next GetMaterial makes a fresh instance instead of handing
        // out the shared material for writing.
        _own[0] = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Engine::Material>> materials) {
    _materials = std::move(materials);
    _own.assign(_materials.size(), false);
}

Engine::Material* Renderer::GetMaterial() {
    if (_materials.empty() || !_materials[0]) return nullptr;
    if (!_own[0]) {
        _materials[0] = Engine::Material::InstanceOf(_materials[0]);
        _own[0] = true;
    }
    return _materials[0].get();
}

std::vector<Engine::Material*> Renderer::GetMaterials() {
    std::vector<Engine::Material*> out;
    for (size_t i = 0; i < _materials.size(); ++i) {
        if (_materials[i] && !_own[i]) {
            _materials[i] = Engine::Material::InstanceOf(_materials[i]);
            _own[i] = true;
        }
        // An empty slot contributes null, which keeps the result's indices equal to the slot
        // indices.
        out.push_back(_materials[i].get());
    }
    return out;
}

bool Renderer::HasOwnMaterial(int index) const {
    return index >= 0 && index < static_cast<int>(_own.size()) && _own[index];
}

void Renderer::SetSortingLayerName(const std::string& name) {
    _sortingLayer = SortingLayers::Add(name);
}

Engine::Bounds Renderer::GetBounds() const {
    return TransformBounds(GetTransform()->LocalToWorldMatrix(), GetLocalBounds());
}

bool Renderer::IsVisible() const {
    // The frame starts at -1, so a renderer that was never marked can't match, whatever Graphics
    // reports before its first frame.
    return _drawnFrame >= 0 && _drawnFrame == Graphics::LastDrawnFrame();
}
void Renderer::MarkDrawn() {
    _drawnFrame = Time::FrameCount();
}

void Renderer::OnEnable() {
    Graphics::Register(this);
    OnRendererEnabled();
}

void Renderer::OnDisable() {
    Graphics::Unregister(this);
    OnRendererDisabled();
}

Engine::Bounds TransformBounds(const Matrix4& m, const Engine::Bounds& local) {
    // The centre is a point, so w is 1 and the matrix's translation applies; the extents below use
    // only the 3x3 part. A quarter turn about z takes extents (1, 2, 3) to (2, 1, 3).
    Vector3 c = Vector3(m * Vector4(local.center, 1.0f));
    Vector3 e = local.extents;
    // Extents of a box under a linear map: the absolute matrix applied to the extents.
    Vector3 world(std::fabs(m[0][0]) * e.x + std::fabs(m[1][0]) * e.y + std::fabs(m[2][0]) * e.z,
                  std::fabs(m[0][1]) * e.x + std::fabs(m[1][1]) * e.y + std::fabs(m[2][1]) * e.z,
                  std::fabs(m[0][2]) * e.x + std::fabs(m[1][2]) * e.y + std::fabs(m[2][2]) * e.z);
    Engine::Bounds b;
    b.center = c;
    b.extents = world;
    return b;
}

}  // namespace Engine
