/*
 * Flattens a mesh at a moving height. OnCreate takes the shape's vertices and normals and gives
 * the filter a mesh of its own. Apply rewrites that mesh from the stored arrays whenever _level
 * returns a new height, and OnLateUpdate calls it each frame. CutAtLevel adds the component and
 * supplies _level; until that is set, Apply leaves the mesh whole.
 */
#include "minigames/common/mesh_cut.h"

#include <algorithm>
#include <cmath>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace Tablewise::Minigames {

void MeshCut::OnCreate() {
    _filter = GetGameObject()->GetComponent<Engine::MeshFilter>();
    if (!_filter || !_filter->SharedMesh()) return;
    const Engine::Mesh& source = *_filter->SharedMesh();
    _vertices = source.Vertices();
    _normals = source.Normals();
    // A mesh of its own: the shapes may be shared with other objects.
    _mesh = std::make_shared<Engine::Mesh>();
    _mesh->MarkDynamic();
    _mesh->SetVertices(_vertices);
    _mesh->SetNormals(_normals);
    _mesh->SetUv(source.Uv());
    if (source.HasColors()) _mesh->SetColors(source.Colors());
    // Cutting moves vertices but never adds or removes one, so the triangles and UVs set here stay
    // valid.
    _mesh->SetTriangles(source.GetTriangles(0));
    _filter->SetSharedMesh(_mesh);
    Apply();
}

void MeshCut::OnLateUpdate() {
    Apply();
}

void MeshCut::Apply() {
    if (!_mesh || !_level) return;
    float level = _level();
    if (_hasApplied && std::fabs(level - _applied) < 1e-5f) return;
    _hasApplied = true;
    _applied = level;
    // Starts from the untouched arrays, so a level that moves back restores the shape. Keeping
    // Below with level 0.5, heights 0, 0.3 and 1 become 0, 0.3 and 0.5.
    std::vector<Engine::Vector3> vertices = _vertices;
    std::vector<Engine::Vector3> normals = _normals;
    const bool below = _keep == Keep::Below;
    float low = INFINITY, high = -INFINITY;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        Engine::Vector3& v = vertices[i];
        bool beyond = below ? v.y > level : v.y < level;
        if (beyond) {
            v.y = level;
            if (i < normals.size()) normals[i] = Engine::Vector3(0, below ? 1.0f : -1.0f, 0);
        }
        low = std::min(low, v.y);
        high = std::max(high, v.y);
    }
    _visibleHeight = vertices.empty() ? 0.0f : std::max(0.0f, high - low);
    _mesh->SetVertices(std::move(vertices));
    _mesh->SetNormals(std::move(normals));
    _mesh->RecalculateBounds();
}

MeshCut* CutAtLevel(Engine::GameObject* part, std::function<Engine::Transform*()> space,
                    std::function<float()> height, MeshCut::Keep keep) {
    auto* cut = part->AddComponent<MeshCut>();
    cut->_keep = keep;
    Engine::Transform* own = part->GetTransform();
    cut->_level = [own, space = std::move(space), height = std::move(height)] {
        float h = height();
        // An infinite height skips the transforms, where multiplying it by zero would give NaN.
        if (!std::isfinite(h)) return h;
        Engine::Transform* in = space ? space() : nullptr;
        Engine::Vector3 world = in ? in->TransformPoint({0, h, 0}) : Engine::Vector3(0, h, 0);
        return own->InverseTransformPoint(world).y;
    };
    return cut;
}

}  // namespace Tablewise::Minigames
