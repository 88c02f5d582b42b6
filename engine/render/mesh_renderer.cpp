/*
 * Gives a mesh filter its private, editable mesh on demand and lets the renderer read whichever
 * mesh the filter currently holds.
 */
#include "engine/render/mesh_renderer.h"

namespace Engine {

Mesh* MeshFilter::GetMesh() {
    if (!_own) {
        // Cloning keeps edits away from other holders of the shared mesh; SetSharedMesh resets
        // _own, so the next request clones again.
        _mesh = _mesh ? _mesh->Clone() : Mesh::Create();
        if (_mesh->Name().empty()) _mesh->SetName(GetGameObject() ? GetGameObject()->Name() : "Mesh");
        _own = true;
    }
    return _mesh.get();
}

Mesh* MeshRenderer::DrawnMesh() const {
    auto* filter = GetComponent<MeshFilter>();
    return filter ? filter->SharedMesh().get() : nullptr;
}

Engine::Bounds MeshRenderer::GetLocalBounds() const {
    Mesh* mesh = DrawnMesh();
    return mesh ? mesh->GetBounds() : Engine::Bounds();
}

int MeshRenderer::DrawCount() const {
    Mesh* mesh = DrawnMesh();
    return mesh && mesh->VertexCount() > 0 ? mesh->SubMeshCount() : 0;
}

}  // namespace Engine
