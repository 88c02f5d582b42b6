#pragma once
// The peelable fruit: the source mesh becomes a thick shell of one prism piece per source triangle
// (the inner surface is the outer one pulled 5 % towards the mesh origin). A render mesh can hide
// any piece by zeroing its indices, in packs of 240000 indices so that a removal re-uploads only
// the packs it changed; a collider mesh of the pieces' outer faces names the touched piece by its
// triangle number. The removal query may run on a worker; everything that touches a mesh runs on
// the main thread.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "minigames/cutting/fruit_peel/chunk_tree.h"

// The item tests compare with the smallest positive float; flushing denormals would break them.
#if defined(__FAST_MATH__)
#error "FruitPeel's range tests need IEEE denormals: build without -ffast-math"
#endif

namespace Engine {
class Material;
class Mesh;
class MeshCollider;
class MeshFilter;
class MeshRenderer;
class Renderer;
}  // namespace Engine

namespace Tablewise::FruitPeel {

namespace PeelUtils {
// The smallest positive float: "the same point" for a squared distance.
inline constexpr float Smallest = std::numeric_limits<float>::denorm_min();
float SqrDistance(Engine::Vector3 a, Engine::Vector3 b);
float SqrDistance(Engine::Vector2 a, Engine::Vector2 b);
// Shorter apart than 1e-5, or a squared distance below the smallest float.
bool IsSameVector(Engine::Vector3 a, Engine::Vector3 b);
bool IsSameVector(Engine::Vector2 a, Engine::Vector2 b);
}  // namespace PeelUtils

// The eight triangles of a piece as 24 slots; each names a corner (0..5: V0, V1, V2, V00, V11, V22)
// and a UV (the same numbering). Only slots 0 to 2 carry the outer UVs.
inline constexpr std::array<int, 24> SlotCorner{0, 1, 2, 3, 0, 2, 2, 5, 3, 0, 3, 4,
                                                4, 1, 0, 5, 2, 1, 1, 4, 5, 3, 5, 4};
inline constexpr std::array<int, 24> SlotUv{0, 1, 2, 3, 3, 5, 5, 5, 3, 3, 3, 4,
                                            4, 4, 3, 5, 5, 4, 4, 4, 5, 3, 5, 4};

class FruitPieceData : public IChunkItem {
public:
    // Piece `index` of source triangle (a, b, c) among n source vertices; its indices start at
    // `offset` in the combined index list.
    FruitPieceData(int index, int a, int b, int c, int n, const std::vector<Engine::Vector3>& vertices,
                   Engine::Vector2 uv0, Engine::Vector2 uv1, Engine::Vector2 uv2, int offset, float height);
    // A piece given by its corners.
    FruitPieceData(int index, Engine::Vector3 v0, Engine::Vector3 v1, Engine::Vector3 v2, Engine::Vector2 uv0,
                   Engine::Vector2 uv1, Engine::Vector2 uv2, float height);

    std::array<int, 24> Tris{};
    std::array<int, 24> TrisIndexes{};
    int Index = 0;
    Engine::Vector3 PieceCenter{0, 0, 0};
    Engine::Vector3 V0{0, 0, 0}, V1{0, 0, 0}, V2{0, 0, 0};
    Engine::Vector3 V00{0, 0, 0}, V11{0, 0, 0}, V22{0, 0, 0};
    Engine::Vector2 Uv0{0, 0}, Uv1{0, 0}, Uv2{0, 0};
    Engine::Vector2 Uv00{0, 0}, Uv11{0, 0}, Uv22{0, 0};
    std::vector<FruitPieceData*> Neighbors;

    // Throw std::out_of_range outside 0..23 (slots) or 0..5 (corners).
    Engine::Vector3 GetVertex(int slot) const;
    Engine::Vector2 GetUv(int slot) const;
    Engine::Vector3 GetVertexNotOrdered(int i) const;
    Engine::Vector2 GetUvNotOrdered(int i) const;
    bool IsContainsSameVertex(const FruitPieceData& other) const;

    Engine::Vector3 Center() const override { return PieceCenter; }
    void AddTo(IChunk& chunk) const override;
    bool IsOverlapping(Engine::Vector3 point) const override;
    bool IsOverlapping(Engine::Vector3 point, float range) const override;

private:
    void FillInner(float height);
};

struct PeelTrianglePair {
    int Index1 = 0;
    int Index2 = 0;
};

struct FruitProtoData {
    std::vector<FruitPieceData> Triangles;
    std::vector<PeelTrianglePair> NearestPairs;
    std::vector<Engine::Vector3> Vertices;
    std::vector<Engine::Vector2> Uvs;
    std::vector<int> Tris;
    float Height = 0;

    void FindNeighbors();
};

struct VertexInfo {
    Engine::Vector3 SourcePosition{0, 0, 0};
    Engine::Vector3 Position{0, 0, 0};
    int Index = 0;
    bool Added = false;
    bool IsConverted = false;
};

struct ConvertedVertecies {
    VertexInfo V0, V1, V2, V00, V11, V22;
    // Corner i = 0..5 (V0, V1, V2, V00, V11, V22); the indexer takes a slot 0..23. Both throw
    // std::out_of_range outside.
    VertexInfo& GetVertexInfo(int i);
    VertexInfo& operator[](int slot);
};

class PeelMeshPieceModifier : public IChunkItem {
public:
    explicit PeelMeshPieceModifier(FruitPieceData* triangle);

    FruitPieceData* Triangle = nullptr;
    bool IsVisible = true;
    ConvertedVertecies Converted;
    bool IsConverted = false;
    std::vector<PeelMeshPieceModifier*> Neighbors;
    int AddedToPeelIndex = -1;
    int PushIndex = 0;

    Engine::Vector3 Center() const override { return Triangle->PieceCenter; }
    void AddTo(IChunk& chunk) const override { Triangle->AddTo(chunk); }
    bool IsOverlapping(Engine::Vector3 point) const override;
    bool IsOverlapping(Engine::Vector3 point, float range) const override;
};

struct TrisArray {
    TrisArray();
    std::vector<std::uint32_t> Tris;
    bool IsAppliedToMesh = false;
};

class TrisSplitter {
public:
    static constexpr int TrisPerPack = 240000;

    // No pack at all for 0 indices.
    explicit TrisSplitter(int trisAmount);
    void AddRange(const std::array<int, 24>& triangleTris);
    void AddRange(const std::vector<int>& triangleTris);
    void InitMesh(Engine::Mesh& mesh, Engine::Renderer& renderer) const;
    // Uploads the packs changed since the last upload.
    void ApplyToMesh(Engine::Mesh& mesh);
    void Reset(const std::array<int, 24>& trisIndexes);
    void Reset(const std::vector<int>& trisIndexes);
    void Reset(int triIndex);

    int PackCount() const { return _arrayAmount; }
    const TrisArray& Pack(int p) const { return _trisArray.at(static_cast<std::size_t>(p)); }

private:
    template <class List>
    void AddAll(const List& list);
    void ResetRange(int first, int count);

    std::vector<TrisArray> _trisArray;
    int _currentIndex = 0;
    int _arrayAmount = 0;
    TrisArray* _currentList = nullptr;
};

// The pieces' state and the render mesh. Held by a shared pointer so that a removal query still on
// a worker keeps what it reads alive; the mesh itself is let go on the main thread (ReleaseMesh).
class RuntimePeelMeshModifier {
public:
    RuntimePeelMeshModifier(std::shared_ptr<FruitProtoData> data, Engine::Renderer& renderer);

    std::shared_ptr<Engine::Mesh> Mesh;
    std::vector<PeelMeshPieceModifier*> RemovedItems;
    std::vector<PeelMeshPieceModifier*> InRangeItems;

    // Marks the pieces in range of piece `index` (std::out_of_range for a number outside the list).
    // Safe on a worker while nothing else uses the pieces.
    void RemoveTriangle(int index, float removeRange);
    // Main thread: hides the marked pieces, uploads the changed packs and clears both lists.
    void ApplyRemoved();
    void ReleaseMesh() { Mesh.reset(); }

    // `range` is already squared.
    static bool IsPeelInRange(const PeelMeshPieceModifier& piece, Engine::Vector3 point, float range);

    std::vector<PeelMeshPieceModifier>& Pieces() { return _pieces; }
    const Chunk<PeelMeshPieceModifier>& Root() const { return *_chunk; }
    const TrisSplitter& Splitter() const { return _trisSplitter; }

private:
    std::shared_ptr<FruitProtoData> _data;
    std::vector<PeelMeshPieceModifier> _pieces;
    std::shared_ptr<Chunk<PeelMeshPieceModifier>> _chunk;
    TrisSplitter _trisSplitter;
};

struct ColliderMeshData {
    std::vector<Engine::Vector3> vertices;
    std::vector<std::uint32_t> triangles;
};

struct FruitColliderBuilder {
    // The pieces' outer faces, three unshared vertices each: triangle i is piece i.
    static ColliderMeshData Create(const FruitProtoData& data);
};

struct PeelMeshData {
    std::shared_ptr<Engine::Mesh> SourceMesh;
    std::shared_ptr<Engine::Material> Material;
    std::string Asset;
};

class FruitPeelObject : public Engine::Behaviour {
public:
    // Builds the shell, its render mesh and its collider from the source mesh.
    void Init();
    void RemoveIndex(int index, float removeRange) { _peelMesh->RemoveTriangle(index, removeRange); }
    const std::vector<PeelMeshPieceModifier*>& RemovedItems() const { return _peelMesh->RemovedItems; }
    const std::vector<PeelMeshPieceModifier*>& InRangeItems() const { return _peelMesh->InRangeItems; }
    void ApplyRemoved() { _peelMesh->ApplyRemoved(); }

    int TotalPiecesAmount() const { return _totalPieceAmount; }
    float RotationSpeed() const { return _rotationSpeed; }
    const std::string& PeelPrefab() const { return _peelPrefab; }
    const std::shared_ptr<RuntimePeelMeshModifier>& PeelMesh() const { return _peelMesh; }
    const std::shared_ptr<FruitProtoData>& ProtoData() const { return _fruitProtoData; }
    Engine::MeshCollider* Collider() const { return _meshCollider; }

    void OnDestroy() override;

    // Designer values.
    std::shared_ptr<PeelMeshData> _data;
    Engine::MeshFilter* _meshFilter = nullptr;
    Engine::MeshRenderer* _renderer = nullptr;
    Engine::MeshCollider* _meshCollider = nullptr;
    float _rotationSpeed = 0;
    std::string _peelPrefab;
    // The inner copies of the vertices take this colour, so that a peeled patch shows the flesh.
    Engine::Color _fleshColor{1, 1, 1, 1};
    // The solid flesh under the peel (the fruit's shape a little smaller, in the flesh colour), so a
    // peeled patch shows the fruit's inside and never the room behind it.
    Engine::MeshFilter* _fleshFilter = nullptr;
    static constexpr float FleshScale = 0.97f;

private:
    void GenMesh(FruitProtoData& data, double startMs);

    std::shared_ptr<RuntimePeelMeshModifier> _peelMesh;
    std::shared_ptr<FruitProtoData> _fruitProtoData;
    int _totalPieceAmount = 0;
};

}  // namespace Tablewise::FruitPeel
