/*
 * Builds a flat quad for the depth mask and keeps a box collider on a child object matched to it.
 * Build runs at creation and on a size change: it finds the mesh filter and renderer, fills in a
 * missing material and mesh, writes the geometry, and only then sizes the collider from the mesh's
 * bounds. Writing Anchor or Depth does not rebuild, so Build has to be called afterwards. A mesh
 * made here is held by this object and taken off the filter on destruction.
 */
#include "ui/controls/mask.h"

#include <string>

#include "engine/core/log.h"
#include "engine/physics/physics2d.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/resources.h"

namespace Vorlane::UI {

namespace {

// Null when the asset is missing, is not an object or has no string under "shader"; Build then
// warns and leaves the renderer's material as it was.
std::shared_ptr<Engine::Material> LoadDepthMaterial() {
    auto json = Engine::Resources::LoadJson(Mask::MaterialPath);
    if (!json || !json->is_object()) return nullptr;
    auto shader = json->find("shader");
    if (shader == json->end() || !shader->is_string()) return nullptr;
    return Engine::Material::Create(shader->get<std::string>());
}

// Fractions of the size from the anchor to the quad's lower left corner.
Engine::Vector2 AnchorFraction(Vorlane::Anchor anchor) {
    // Value 5 is column 2 and row 1, so the fractions are (1, 0.5).
    int a = static_cast<int>(anchor);
    return {(a % 3) * 0.5f, (a / 3) * 0.5f};
}

}  // namespace

void Mask::SetMeshSize(Engine::Vector2 size) {
    _meshSize = size;
    Build();
}

Engine::BoxCollider2D* Mask::BlockingCollider() {
    if (!_blockingCollider) {
        Engine::Transform* t = GetTransform();
        if (t->ChildCount() > 0) _blockingCollider = t->GetChild(0)->GetGameObject()->GetComponent<Engine::BoxCollider2D>();
    }
    return _blockingCollider.Get();
}

void Mask::Fill(Engine::Mesh& mesh) {
    Engine::Vector2 f = AnchorFraction(Anchor);
    float w = _meshSize.x, h = _meshSize.y;
    // With fractions (0.5, 0.5) and size 2 by 1 the corner is (-1, -0.5), which centres the quad
    // on the object.
    Engine::Vector3 o(-f.x * w, -f.y * h, 0);
    mesh.Clear();
    mesh.SetVertices({o + Engine::Vector3(0, 0, -Depth), o + Engine::Vector3(w, 0, -Depth),
                      o + Engine::Vector3(0, h, -Depth), o + Engine::Vector3(w, h, -Depth)});
    mesh.SetUv(std::vector<Engine::Vector2>(Uv.begin(), Uv.end()));
    mesh.SetTriangles(std::vector<std::uint32_t>(Indices.begin(), Indices.end()));
    Engine::Bounds bounds;
    bounds.SetMinMax(o, o + Engine::Vector3(w, h, 0));
    mesh.SetBounds(bounds);
}

void Mask::Build() {
    if (!_meshFilter) _meshFilter = GetComponent<Engine::MeshFilter>();
    if (!_meshRenderer) _meshRenderer = GetComponent<Engine::MeshRenderer>();
    if (auto* renderer = _meshRenderer.Get()) {
        auto current = renderer->SharedMaterial();
        // A new renderer carries the engine's default material: that counts as none.
        if (!current || current == Engine::Material::Default()) {
            if (auto material = LoadDepthMaterial())
                renderer->SetSharedMaterial(material);
            else
                Engine::Log::Warning("DepthMask is missing", this);
        }
    }
    Engine::Mesh* mesh = nullptr;
    if (auto* filter = _meshFilter.Get()) {
        // A mesh already on the filter is refilled in place, so other users of that mesh change
        // too.
        if (!filter->SharedMesh()) {
            _ownMesh = Engine::Mesh::Create(GetGameObject()->Name());
            _ownMesh->MarkDynamic();
            filter->SetSharedMesh(_ownMesh);
        }
        mesh = filter->SharedMesh().get();
        Fill(*mesh);
    }
    RecalculateBounds();

    // When the collider is wanted but there is no mesh filter, neither branch runs and an existing
    // collider keeps its old size.
    if (_useBoxCollider && mesh) {
        Engine::BoxCollider2D* collider = BlockingCollider();
        if (!collider) {
            auto* child = Engine::GameObject::Create("Collider", GetTransform());
            child->SetLayer(GetGameObject()->Layer());
            collider = child->AddComponent<Engine::BoxCollider2D>();
            _blockingCollider = collider;
        }
        collider->GetTransform()->SetLocalPosition({0, 0, -Depth});
        Engine::Bounds b = mesh->GetBounds();
        collider->SetOffset({b.center.x, b.center.y});
        collider->SetSize({b.Size().x, b.Size().y});
    } else if (!_useBoxCollider) {
        if (auto* collider = BlockingCollider()) Engine::Destroy(collider->GetGameObject());
        _blockingCollider.Reset();
    }
}

void Mask::OnDestroy() {
    // A mesh that was assigned from elsewhere stays on the filter.
    if (auto* filter = _meshFilter.Get())
        if (filter->SharedMesh() == _ownMesh) filter->SetSharedMesh(nullptr);
    _ownMesh.reset();
}

}  // namespace Vorlane::UI
