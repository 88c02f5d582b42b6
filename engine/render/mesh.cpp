/*
 * Keeps a mesh's vertex attributes, index lists and bounds consistent with one another while
 * callers replace them piece by piece. Vertices come first, because attribute lists and indices
 * are checked against the vertex count held at that moment. A list that fails its check is logged
 * and not stored; an accepted one is moved in and ends in Touch, which raises the mesh version.
 * The derived data has an order too: normals are built from the triangles, and tangents need both
 * the normals and UV channel 0.
 */
#include "engine/render/mesh.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/log.h"

namespace Engine {

std::shared_ptr<Mesh> Mesh::Create(std::string name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->_name = std::move(name);
    return mesh;
}

// The clone's own mesh version starts again at 1, while each sub-mesh is copied whole and so keeps
// the version number it had in the source.
std::shared_ptr<Mesh> Mesh::Clone() const {
    auto m = std::make_shared<Mesh>();
    m->_name = _name;
    m->_vertices = _vertices;
    m->_normals = _normals;
    m->_tangents = _tangents;
    for (int i = 0; i < 4; ++i) m->_uvs[i] = _uvs[i];
    m->_colors = _colors;
    m->_colors32 = _colors32;
    m->_subMeshes = _subMeshes;
    m->_indexFormat = _indexFormat;
    m->_bounds = _bounds;
    m->_dynamic = _dynamic;
    return m;
}

// An empty list passes whatever the vertex count, which is how callers remove an attribute. The
// name in 'what' only serves the error text.
template <class T>
bool Mesh::CheckLength(const std::vector<T>& list, const char* what) const {
    if (list.empty() || list.size() == _vertices.size()) return true;
    Log::Error(Format("Mesh '{0}': {1} has {2} entries for {3} vertices; it was not set.", _name, what,
                      list.size(), _vertices.size()),
               this);
    return false;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    const size_t count = vertices.size();
    // A 16-bit index reaches 0 to 65535, so 65536 vertices still fit and 65537 do not. The check
    // runs before anything is stored, so a refusal leaves the old vertices and attributes in
    // place.
    if (_indexFormat == Engine::IndexFormat::UInt16 && count > 65536) {
        Log::Error(Format("Mesh '{0}': {1} vertices need the 32-bit index format; the vertices were not set.",
                          _name, count),
                   this);
        return;
    }
    _vertices = std::move(vertices);
    // Attributes whose length still matches survive, so moving the vertices of a mesh with an
    // unchanged count keeps its normals, UVs and colours. The bounds are not recalculated here.
    auto fit = [count](auto& list) {
        if (!list.empty() && list.size() != count) list.clear();
    };
    fit(_normals);
    fit(_tangents);
    for (auto& uv : _uvs) fit(uv);
    fit(_colors);
    fit(_colors32);
    for (size_t i = 0; i < _subMeshes.size(); ++i) {
        auto& sm = _subMeshes[i];
        // One index out of range empties the whole sub-mesh, since the recalculation methods read
        // _vertices by these indices without checking them again. With a new count of 4, index 3
        // is kept and index 4 drops the list.
        if (std::any_of(sm.indices.begin(), sm.indices.end(),
                        [count](std::uint32_t x) { return x >= count; })) {
            Log::Error(
                Format("Mesh '{0}': sub-mesh {1} referenced vertices past the new count {2}; its indices "
                       "were dropped.",
                       _name, i, count),
                this);
            sm.indices.clear();
            ++sm.version;
        }
    }
    Touch();
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    if (!CheckLength(normals, "the normal list")) return;
    _normals = std::move(normals);
    Touch();
}

void Mesh::SetTangents(std::vector<Vector4> tangents) {
    if (!CheckLength(tangents, "the tangent list")) return;
    _tangents = std::move(tangents);
    Touch();
}

const std::vector<Vector2>& Mesh::GetUvs(int channel) const {
    // The result is a reference, so a channel out of range needs an empty list that outlives the
    // call.
    static const std::vector<Vector2> none;
    if (channel < 0 || channel > 3) return none;
    return _uvs[channel];
}

void Mesh::SetUvs(int channel, std::vector<Vector2> uv) {
    if (channel < 0 || channel > 3) {
        Log::Error(Format("Mesh '{0}': there is no UV channel {1}.", _name, channel), this);
        return;
    }
    if (!CheckLength(uv, "the UV list")) return;
    _uvs[channel] = std::move(uv);
    Touch();
}

// When neither form is set, both lists are empty and so is the result. Converted colours are built
// anew on each call and are not stored.
std::vector<Color> Mesh::Colors() const {
    if (!_colors.empty()) return _colors;
    std::vector<Color> out;
    out.reserve(_colors32.size());
    for (auto c : _colors32) out.push_back(c.ToColor());
    return out;
}

void Mesh::SetColors(std::vector<Color> colors) {
    if (!CheckLength(colors, "the colour list")) return;
    _colors = std::move(colors);
    // Only one of the two colour lists may hold data, otherwise Colors and Colors32 could return
    // different colours. An empty list passes the length check and therefore removes both forms.
    _colors32.clear();
    Touch();
}

std::vector<Color32> Mesh::Colors32() const {
    if (!_colors32.empty()) return _colors32;
    std::vector<Color32> out;
    out.reserve(_colors.size());
    for (auto c : _colors) out.push_back(Color32::From(c));
    return out;
}

void Mesh::SetColors32(std::vector<Color32> colors) {
    if (!CheckLength(colors, "the colour list")) return;
    _colors32 = std::move(colors);
    _colors.clear();
    Touch();
}

void Mesh::SetIndexFormat(Engine::IndexFormat format) {
    // Narrowing the format is refused while the vertices exceed the 16-bit range; SetVertices
    // guards the same limit from the other side.
    if (format == Engine::IndexFormat::UInt16 && _vertices.size() > 65536) {
        Log::Error(Format("Mesh '{0}': {1} vertices do not fit 16-bit indices.", _name, _vertices.size()),
                   this);
        return;
    }
    _indexFormat = format;
    Touch();
}

void Mesh::SetSubMeshCount(int count) {
    count = std::max(0, count);
    _subMeshes.resize(static_cast<size_t>(count));
    // Resizing comes first so that new sub-meshes are counted too and leave their initial version
    // 0.
    for (auto& sm : _subMeshes) ++sm.version;
    Touch();
}

std::vector<std::uint32_t> Mesh::Triangles() const {
    std::vector<std::uint32_t> all;
    for (auto& sm : _subMeshes)
        if (sm.topology == MeshTopology::Triangles)
            all.insert(all.end(), sm.indices.begin(), sm.indices.end());
    return all;
}

void Mesh::SetTriangles(std::vector<std::uint32_t> triangles) {
    // Shrinking to one sub-mesh first means that no stale slots remain behind slot 0 to be drawn
    // with the new triangles.
    if (_subMeshes.size() != 1) SetSubMeshCount(1);
    SetTriangles(std::move(triangles), 0, true);
}

// Returns the slot's indices whatever its topology, which is why GetIndexCount can use it for
// lines and points as well.
const std::vector<std::uint32_t>& Mesh::GetTriangles(int subMesh) const {
    static const std::vector<std::uint32_t> none;
    if (subMesh < 0 || subMesh >= static_cast<int>(_subMeshes.size())) return none;
    return _subMeshes[subMesh].indices;
}

void Mesh::SetTriangles(std::vector<std::uint32_t> triangles, int subMesh, bool calculateBounds) {
    SetIndices(std::move(triangles), MeshTopology::Triangles, subMesh, calculateBounds);
}

void Mesh::SetIndices(std::vector<std::uint32_t> indices, MeshTopology topology, int subMesh,
                      bool calculateBounds) {
    if (subMesh < 0 || subMesh >= static_cast<int>(_subMeshes.size())) {
        // A mesh without sub-meshes gets its first one here, so that slot 0 can be filled without
        // calling SetSubMeshCount. Other slots must already exist.
        if (subMesh == 0 && _subMeshes.empty()) {
            _subMeshes.resize(1);
        } else {
            Log::Error(Format("Mesh '{0}': there is no sub-mesh {1} (it has {2}).", _name, subMesh,
                              _subMeshes.size()),
                       this);
            return;
        }
    }
    if (topology == MeshTopology::Triangles && indices.size() % 3 != 0) {
        Log::Error(Format("Mesh '{0}': {1} triangle indices are not a whole number of triangles.", _name,
                          indices.size()),
                   this);
        return;
    }
    const size_t count = _vertices.size();
    // Every index is checked before the sub-mesh is touched, so a bad one at the end of the list
    // cannot leave it half replaced.
    for (std::uint32_t index : indices)
        if (index >= count) {
            Log::Error(Format("Mesh '{0}': index {1} is past the vertex count {2}; sub-mesh {3} was not set.",
                              _name, index, count, subMesh),
                       this);
            return;
        }
    auto& sm = _subMeshes[subMesh];
    sm.indices = std::move(indices);
    sm.topology = topology;
    ++sm.version;
    Touch();
    if (calculateBounds) RecalculateBounds();
}

MeshTopology Mesh::GetTopology(int subMesh) const {
    if (subMesh < 0 || subMesh >= static_cast<int>(_subMeshes.size())) return MeshTopology::Triangles;
    return _subMeshes[subMesh].topology;
}

void Mesh::RecalculateBounds() {
    // The loop below starts from the first vertex, so an empty mesh has to be handled apart.
    if (_vertices.empty()) {
        _bounds = Engine::Bounds();
        return;
    }
    Vector3 lo = _vertices[0], hi = _vertices[0];
    for (auto& v : _vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    _bounds.SetMinMax(lo, hi);
}

// Normals are summed per vertex and normalised at the end. The cross product is left at its full
// length, so a triangle of area 2 weighs twice as much in the sum as one of area 1.
void Mesh::RecalculateNormals() {
    std::vector<Vector3> normals(_vertices.size(), Vector3(0, 0, 0));
    for (auto& sm : _subMeshes) {
        if (sm.topology != MeshTopology::Triangles) continue;
        for (size_t i = 0; i + 2 < sm.indices.size(); i += 3) {
            std::uint32_t a = sm.indices[i], b = sm.indices[i + 1], c = sm.indices[i + 2];
            // Twice the area, along the side a clockwise triangle is seen from.
            Vector3 n = glm::cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (auto& n : normals) {
        float len = glm::length(n);
        // Unused vertices, and those whose faces cancel out, have a sum near zero; dividing by
        // that length would give NaN or huge values.
        n = len > 1e-20f ? n / len : Vector3(0, 0, 0);
    }
    _normals = std::move(normals);
    Touch();
}

// Solves each triangle's edges for the directions in which U and V grow, sums these per vertex,
// then makes the tangent perpendicular to the normal. W holds the sign needed to rebuild the
// bitangent.
void Mesh::RecalculateTangents() {
    const auto& uv = _uvs[0];
    if (uv.size() != _vertices.size() || _normals.size() != _vertices.size()) {
        Log::Error(Format("Mesh '{0}': tangents need UVs and normals.", _name), this);
        return;
    }
    std::vector<Vector3> tan(_vertices.size(), Vector3(0)), bitan(_vertices.size(), Vector3(0));
    for (auto& sm : _subMeshes) {
        if (sm.topology != MeshTopology::Triangles) continue;
        for (size_t i = 0; i + 2 < sm.indices.size(); i += 3) {
            std::uint32_t a = sm.indices[i], b = sm.indices[i + 1], c = sm.indices[i + 2];
            Vector3 e1 = _vertices[b] - _vertices[a], e2 = _vertices[c] - _vertices[a];
            Vector2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
            float det = d1.x * d2.y - d2.x * d1.y;
            // A zero determinant means that the triangle has no area in UV space, so no direction
            // can be derived from it.
            if (std::fabs(det) < 1e-20f) continue;
            float r = 1.0f / det;
            // With UV steps d1 = (1, 0) and d2 = (0, 1), det is 1 and the results are simply t =
            // e1 and bt = e2.
            Vector3 t = (e1 * d2.y - e2 * d1.y) * r;
            Vector3 bt = (e2 * d1.x - e1 * d2.x) * r;
            for (auto k : {a, b, c}) {
                tan[k] += t;
                bitan[k] += bt;
            }
        }
    }
    std::vector<Vector4> out(_vertices.size());
    for (size_t i = 0; i < out.size(); ++i) {
        Vector3 n = _normals[i];
        // Removes the part of the tangent that lies along the normal. The summed tangent can also
        // vanish, in which case the X axis stands in.
        Vector3 t = tan[i] - n * glm::dot(n, tan[i]);
        float len = glm::length(t);
        t = len > 1e-20f ? t / len : Vector3(1, 0, 0);
        // Mirrored UVs make the summed bitangent point against cross(n, t), and W becomes -1.
        float w = glm::dot(glm::cross(n, t), bitan[i]) < 0.0f ? -1.0f : 1.0f;
        out[i] = Vector4(t, w);
    }
    _tangents = std::move(out);
    Touch();
}

void Mesh::Clear(bool keepVertexLayout) {
    _vertices.clear();
    _normals.clear();
    _tangents.clear();
    for (auto& uv : _uvs) uv.clear();
    _colors.clear();
    _colors32.clear();
    for (auto& sm : _subMeshes) {
        sm.indices.clear();
        ++sm.version;
    }
    // With the layout kept, the emptied sub-meshes stay in their slots and keep their topology,
    // ready for new indices.
    if (!keepVertexLayout) _subMeshes.clear();
    _bounds = Engine::Bounds();
    Touch();
}

std::uint64_t Mesh::SubMeshVersion(int subMesh) const {
    if (subMesh < 0 || subMesh >= static_cast<int>(_subMeshes.size())) return 0;
    return _subMeshes[subMesh].version;
}

}  // namespace Engine
