#pragma once
// Meshes: vertex attributes, indices in sub-meshes (32-bit; a 16-bit index format only limits the
// vertex count), bounds. Every change raises the version the backends upload by; each sub-mesh has
// its own version so that a change to one re-uploads only that one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace Engine {

enum class MeshTopology { Triangles, Lines, LineStrip, Points };
enum class IndexFormat { UInt16, UInt32 };

class Mesh : public Object {
public:
    Mesh() = default;
    static std::shared_ptr<Mesh> Create(std::string name = {});
    // A copy with every attribute, sub-mesh, bound and flag.
    std::shared_ptr<Mesh> Clone() const;

    const std::string& Name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    int VertexCount() const { return static_cast<int>(_vertices.size()); }
    const std::vector<Vector3>& Vertices() const { return _vertices; }
    // A new vertex count drops the attributes that no longer match it and the sub-meshes whose indices
    // reach past it (an error names them).
    void SetVertices(std::vector<Vector3> vertices);

    // The other attributes hold one entry per vertex, or none; a list of another length is refused
    // with an error.
    const std::vector<Vector3>& Normals() const { return _normals; }
    void SetNormals(std::vector<Vector3> normals);
    const std::vector<Vector4>& Tangents() const { return _tangents; }
    void SetTangents(std::vector<Vector4> tangents);
    const std::vector<Vector2>& Uv() const { return _uvs[0]; }
    void SetUv(std::vector<Vector2> uv) { SetUvs(0, std::move(uv)); }
    // Channels 0 to 3.
    const std::vector<Vector2>& GetUvs(int channel) const;
    void SetUvs(int channel, std::vector<Vector2> uv);
    // Vertex colours, kept in the form they were last set in and converted on read.
    std::vector<Color> Colors() const;
    void SetColors(std::vector<Color> colors);
    std::vector<Color32> Colors32() const;
    void SetColors32(std::vector<Color32> colors);
    bool HasColors() const { return !_colors.empty() || !_colors32.empty(); }

    Engine::IndexFormat IndexFormat() const { return _indexFormat; }
    void SetIndexFormat(Engine::IndexFormat format);

    int SubMeshCount() const { return static_cast<int>(_subMeshes.size()); }
    // New sub-meshes start empty; dropped ones lose their indices.
    void SetSubMeshCount(int count);
    // Every sub-mesh's triangles in order; setting them leaves one sub-mesh.
    std::vector<std::uint32_t> Triangles() const;
    void SetTriangles(std::vector<std::uint32_t> triangles);
    const std::vector<std::uint32_t>& GetTriangles(int subMesh) const;
    // Indices must be below the vertex count (and triangles come in threes); otherwise an error is
    // logged and the sub-mesh is left as it was. The bounds are recalculated unless told otherwise.
    void SetTriangles(std::vector<std::uint32_t> triangles, int subMesh, bool calculateBounds = true);
    void SetIndices(std::vector<std::uint32_t> indices, MeshTopology topology, int subMesh,
                    bool calculateBounds = true);
    MeshTopology GetTopology(int subMesh) const;
    int GetIndexCount(int subMesh) const { return static_cast<int>(GetTriangles(subMesh).size()); }

    Engine::Bounds GetBounds() const { return _bounds; }
    void SetBounds(Engine::Bounds bounds) { _bounds = bounds; }
    void RecalculateBounds();
    // Smooth normals per vertex: the area-weighted sum of the faces that use it (a vertex no
    // triangle uses gets (0, 0, 0)). Clockwise triangles face the viewer.
    void RecalculateNormals();
    void RecalculateTangents();

    // A hint that the mesh is rewritten often.
    void MarkDynamic() { _dynamic = true; }
    bool IsDynamic() const { return _dynamic; }

    // Drops vertices, attributes and indices; the sub-mesh count stays unless the layout goes too.
    void Clear(bool keepVertexLayout = true);

    std::uint64_t Version() const { return _version; }
    std::uint64_t SubMeshVersion(int subMesh) const;

private:
    struct SubMesh {
        std::vector<std::uint32_t> indices;
        MeshTopology topology = MeshTopology::Triangles;
        std::uint64_t version = 0;
    };
    template <class T>
    bool CheckLength(const std::vector<T>& list, const char* what) const;
    void Touch() { ++_version; }

    std::string _name;
    std::vector<Vector3> _vertices;
    std::vector<Vector3> _normals;
    std::vector<Vector4> _tangents;
    std::vector<Vector2> _uvs[4];
    std::vector<Color> _colors;
    std::vector<Color32> _colors32;
    std::vector<SubMesh> _subMeshes;
    Engine::IndexFormat _indexFormat = Engine::IndexFormat::UInt16;
    Engine::Bounds _bounds;
    bool _dynamic = false;
    std::uint64_t _version = 1;
};

}  // namespace Engine
