/*
 * Cuts a fruit's source mesh into pieces and hides them as they are peeled. FruitPeelObject::Init
 * runs the build: GenMesh makes one piece per source triangle, RuntimePeelMeshModifier wraps the
 * pieces and builds the drawn mesh, and FruitColliderBuilder makes the collider. Peeling takes two
 * calls in order: RemoveTriangle marks and lists pieces without touching the mesh, then
 * ApplyRemoved blanks their indices, uploads the packs concerned and empties the lists. A piece
 * has the same number in the source, the pieces and the collider, and its 24 indices start at 24
 * times that number, so these lists must keep their order.
 */
#include "minigames/cutting/fruit_peel/peel_mesh.h"

#include <chrono>
#include <stdexcept>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace Tablewise::FruitPeel {

using Engine::Vector2;
using Engine::Vector3;

namespace PeelUtils {

float SqrDistance(Vector3 a, Vector3 b) {
    Vector3 d = a - b;
    return glm::dot(d, d);
}
float SqrDistance(Vector2 a, Vector2 b) {
    Vector2 d = a - b;
    return glm::dot(d, d);
}
// 1e-10 is the square of a distance of 0.00001; the larger of the two limits decides.
bool IsSameVector(Vector3 a, Vector3 b) {
    float sqr = SqrDistance(a, b);
    return sqr < 1e-10f || sqr < Smallest;
}
bool IsSameVector(Vector2 a, Vector2 b) {
    float sqr = SqrDistance(a, b);
    return sqr < 1e-10f || sqr < Smallest;
}

}  // namespace PeelUtils

namespace {

[[noreturn]] void OutOfRange(const char* what, int i) {
    throw std::out_of_range(Engine::Format("{0} {1} is out of range", what, i));
}

// The steady clock does not jump when the system time is set; only the difference between two
// calls means anything.
double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// ---- Pieces -------------------------------------------------------------------------------------

FruitPieceData::FruitPieceData(int index, int a, int b, int c, int n, const std::vector<Vector3>& vertices,
                               Vector2 uv0, Vector2 uv1, Vector2 uv2, int offset, float height)
    : Index(index) {
    // n is the number of source vertices: the inner copy of corner a stands at a + n in the
    // doubled vertex list. The 24 slots are 8 triangles over these six corners, picked by
    // SlotCorner.
    const std::array<int, 6> corners{a, b, c, a + n, b + n, c + n};
    for (int slot = 0; slot < 24; ++slot) {
        Tris[static_cast<std::size_t>(slot)] = corners[static_cast<std::size_t>(SlotCorner[slot])];
        // The slot's place in the index list of the whole fruit, kept for blanking it later: piece
        // 2 has offset 48 and owns 48 to 71.
        TrisIndexes[static_cast<std::size_t>(slot)] = offset + slot;
    }
    V0 = vertices.at(static_cast<std::size_t>(a));
    V1 = vertices.at(static_cast<std::size_t>(b));
    V2 = vertices.at(static_cast<std::size_t>(c));
    Uv0 = uv0;
    Uv1 = uv1;
    Uv2 = uv2;
    FillInner(height);
}

// Makes a piece from bare positions. Tris and TrisIndexes are not filled, so it has no place in an
// index list.
FruitPieceData::FruitPieceData(int index, Vector3 v0, Vector3 v1, Vector3 v2, Vector2 uv0, Vector2 uv1,
                               Vector2 uv2, float height)
    : Index(index), V0(v0), V1(v1), V2(v2), Uv0(uv0), Uv1(uv1), Uv2(uv2) {
    FillInner(height);
}

void FruitPieceData::FillInner(float height) {
    // Shrinks towards the origin, so the mesh must be centred there: with 0.05 a corner 0.5 away
    // gets an inner one at 0.475. GenMesh scales its inner vertices by the same rule, and the two
    // must agree.
    V00 = V0 * (1 - height);
    V11 = V1 * (1 - height);
    V22 = V2 * (1 - height);
    PieceCenter = (V0 + V1 + V2) / 3.0f;
}

// 0 to 2 are the outer corners and 3 to 5 the inner ones, the order of the constructor's corner
// list, so SlotCorner serves both.
Vector3 FruitPieceData::GetVertexNotOrdered(int i) const {
    switch (i) {
        case 0: return V0;
        case 1: return V1;
        case 2: return V2;
        case 3: return V00;
        case 4: return V11;
        case 5: return V22;
        default: OutOfRange("Corner", i);
    }
}

Vector2 FruitPieceData::GetUvNotOrdered(int i) const {
    switch (i) {
        case 0: return Uv0;
        case 1: return Uv1;
        case 2: return Uv2;
        case 3: return Uv00;
        case 4: return Uv11;
        case 5: return Uv22;
        default: OutOfRange("Corner", i);
    }
}

Vector3 FruitPieceData::GetVertex(int slot) const {
    if (slot < 0 || slot >= 24) OutOfRange("Slot", slot);
    return GetVertexNotOrdered(SlotCorner[static_cast<std::size_t>(slot)]);
}

Vector2 FruitPieceData::GetUv(int slot) const {
    if (slot < 0 || slot >= 24) OutOfRange("Slot", slot);
    return GetUvNotOrdered(SlotUv[static_cast<std::size_t>(slot)]);
}

// Compares positions, not vertex numbers, so pieces still count as touching where the source
// doubles a vertex along a seam. One shared outer corner is enough.
bool FruitPieceData::IsContainsSameVertex(const FruitPieceData& other) const {
    for (Vector3 a : {V0, V1, V2})
        for (Vector3 b : {other.V0, other.V1, other.V2})
            if (PeelUtils::IsSameVector(a, b)) return true;
    return false;
}

void FruitPieceData::AddTo(IChunk& chunk) const {
    chunk.Encapsulate(V0);
    chunk.Encapsulate(V1);
    chunk.Encapsulate(V2);
}

bool FruitPieceData::IsOverlapping(Vector3 point) const {
    return PeelUtils::SqrDistance(point, PieceCenter) < PeelUtils::Smallest;
}

bool FruitPieceData::IsOverlapping(Vector3 point, float range) const {
    return PeelUtils::SqrDistance(point, PieceCenter) < range * range;
}

// Clears first, so a second call does not double the lists. The stored pointers lead into
// Triangles, which must not grow afterwards.
void FruitProtoData::FindNeighbors() {
    for (auto& piece : Triangles) piece.Neighbors.clear();
    auto at = [&](int i) -> FruitPieceData& { return Triangles.at(static_cast<std::size_t>(i)); };
    for (const auto& pair : NearestPairs) {
        at(pair.Index1).Neighbors.push_back(&at(pair.Index2));
        at(pair.Index2).Neighbors.push_back(&at(pair.Index1));
    }
}

VertexInfo& ConvertedVertecies::GetVertexInfo(int i) {
    switch (i) {
        case 0: return V0;
        case 1: return V1;
        case 2: return V2;
        case 3: return V00;
        case 4: return V11;
        case 5: return V22;
        default: OutOfRange("Corner", i);
    }
}

// Slots that share a corner return the same object, so a write through one shows through the
// others.
VertexInfo& ConvertedVertecies::operator[](int slot) {
    if (slot < 0 || slot >= 24) OutOfRange("Slot", slot);
    return GetVertexInfo(SlotCorner[static_cast<std::size_t>(slot)]);
}

// Keeps the pointer without owning it; the run-time mesh holds on to the data the triangle lives
// in.
PeelMeshPieceModifier::PeelMeshPieceModifier(FruitPieceData* triangle) : Triangle(triangle) {
    for (int i = 0; i < 6; ++i) Converted.GetVertexInfo(i).SourcePosition = triangle->GetVertexNotOrdered(i);
}

bool PeelMeshPieceModifier::IsOverlapping(Vector3 point) const {
    return RuntimePeelMeshModifier::IsPeelInRange(*this, point, PeelUtils::Smallest);
}

bool PeelMeshPieceModifier::IsOverlapping(Vector3 point, float range) const {
    return RuntimePeelMeshModifier::IsPeelInRange(*this, point, range * range);
}

// ---- Index packs --------------------------------------------------------------------------------

TrisArray::TrisArray() {
    Tris.reserve(TrisSplitter::TrisPerPack);
}

// Rounds up, so one index more than a full pack makes two packs. Only the first is opened here;
// AddAll opens the others as they are needed.
TrisSplitter::TrisSplitter(int trisAmount) {
    _arrayAmount = trisAmount <= 0 ? 0 : (trisAmount + TrisPerPack - 1) / TrisPerPack;
    _trisArray.reserve(static_cast<std::size_t>(_arrayAmount));
    if (_arrayAmount > 0) {
        _trisArray.emplace_back();
        _currentList = &_trisArray.back();
    }
}

template <class List>
void TrisSplitter::AddAll(const List& list) {
    if (list.empty()) return;
    // No open pack means that the last planned one is full or that none was planned.
    if (!_currentList) throw std::out_of_range("TrisSplitter: more indices than it was made for");
    // The list goes whole into the open pack and fullness is tested afterwards. ResetRange divides
    // by TrisPerPack to find a pack, so packs must fill to exactly that size, which needs list
    // lengths that add up to it.
    for (int v : list) _currentList->Tris.push_back(static_cast<std::uint32_t>(v));
    if (static_cast<int>(_currentList->Tris.size()) >= TrisPerPack) {
        ++_currentIndex;
        _currentList = nullptr;
        if (_currentIndex < _arrayAmount) {
            _trisArray.emplace_back();
            _currentList = &_trisArray.back();
        }
    }
}

void TrisSplitter::AddRange(const std::array<int, 24>& triangleTris) {
    AddAll(triangleTris);
}
void TrisSplitter::AddRange(const std::vector<int>& triangleTris) {
    AddAll(triangleTris);
}

// Makes one submesh per pack and repeats the renderer's present material for each, since a submesh
// is drawn with the material of its own number. The renderer therefore needs its material before
// this call.
void TrisSplitter::InitMesh(Engine::Mesh& mesh, Engine::Renderer& renderer) const {
    mesh.SetSubMeshCount(_arrayAmount);
    auto material = renderer.SharedMaterial();
    renderer.SetSharedMaterials(std::vector<std::shared_ptr<Engine::Material>>(
        static_cast<std::size_t>(_arrayAmount), material));
}

void TrisSplitter::ApplyToMesh(Engine::Mesh& mesh) {
    for (std::size_t p = 0; p < _trisArray.size(); ++p) {
        TrisArray& pack = _trisArray[p];
        if (pack.IsAppliedToMesh) continue;
        // The vertices never move, so the bounds of the whole fruit stay right.
        mesh.SetTriangles(pack.Tris, static_cast<int>(p), false);
        pack.IsAppliedToMesh = true;
    }
}

void TrisSplitter::ResetRange(int first, int count) {
    if (count <= 0) return;
    int pack = first / TrisPerPack, start = first % TrisPerPack;
    TrisArray& list = _trisArray.at(static_cast<std::size_t>(pack));
    // A range reaching past its pack is refused, not carried on into the next one.
    if (start + count > static_cast<int>(list.Tris.size())) OutOfRange("Index", first + count - 1);
    // Three equal indices make a triangle without area, which draws nothing. The list keeps its
    // length, so the positions stored in the other pieces stay right.
    for (int i = start; i < start + count; ++i) list.Tris[static_cast<std::size_t>(i)] = 0;
    list.IsAppliedToMesh = false;
}

void TrisSplitter::Reset(const std::array<int, 24>& trisIndexes) {
    // Only the first entry and the count are used, so the indexes must be consecutive, as the
    // piece constructor makes them.
    ResetRange(trisIndexes[0], 24);
}
void TrisSplitter::Reset(const std::vector<int>& trisIndexes) {
    if (!trisIndexes.empty()) ResetRange(trisIndexes[0], static_cast<int>(trisIndexes.size()));
}
void TrisSplitter::Reset(int triIndex) {
    ResetRange(triIndex, 1);
}

// ---- The run-time mesh --------------------------------------------------------------------------

RuntimePeelMeshModifier::RuntimePeelMeshModifier(std::shared_ptr<FruitProtoData> data, Engine::Renderer& renderer)
    : _data(std::move(data)), _trisSplitter(static_cast<int>(_data->Tris.size())) {
    // Once filled, this vector must not grow: the neighbour lists, the chunk and the two result
    // lists all point into it.
    _pieces.reserve(_data->Triangles.size());
    for (FruitPieceData& triangle : _data->Triangles) {
        _pieces.emplace_back(&triangle);
        // Adding in piece order puts each index at the position that TrisIndexes names.
        _trisSplitter.AddRange(triangle.Tris);
    }
    for (const auto& pair : _data->NearestPairs) {
        auto& a = _pieces.at(static_cast<std::size_t>(pair.Index1));
        auto& b = _pieces.at(static_cast<std::size_t>(pair.Index2));
        a.Neighbors.push_back(&b);
        b.Neighbors.push_back(&a);
    }
    std::vector<PeelMeshPieceModifier*> items;
    items.reserve(_pieces.size());
    for (auto& piece : _pieces) items.push_back(&piece);
    _chunk = FastChunk::Generate(items)[0];

    Mesh = Engine::Mesh::Create("PeelMesh");
    Mesh->SetIndexFormat(Engine::IndexFormat::UInt32);
    Mesh->SetVertices(_data->Vertices);
    Mesh->SetUv(_data->Uvs);
    // The submeshes must exist before triangles are set on them, and the normals below are
    // computed from those triangles.
    _trisSplitter.InitMesh(*Mesh, renderer);
    _trisSplitter.ApplyToMesh(*Mesh);
    Mesh->RecalculateNormals();
    Mesh->RecalculateBounds();
}

// range is a squared limit here. For a reach of 0.1 it is 0.01: a piece whose centre is 0.12 away
// (0.0144) still counts if one corner is 0.08 away (0.0064).
bool RuntimePeelMeshModifier::IsPeelInRange(const PeelMeshPieceModifier& piece, Vector3 point, float range) {
    const FruitPieceData& t = *piece.Triangle;
    return PeelUtils::SqrDistance(point, t.PieceCenter) < range || PeelUtils::SqrDistance(point, t.V0) < range ||
           PeelUtils::SqrDistance(point, t.V1) < range || PeelUtils::SqrDistance(point, t.V2) < range;
}

// Changes flags and lists but not the mesh, which lets a worker run it. The lists must be read
// before ApplyRemoved empties them.
void RuntimePeelMeshModifier::RemoveTriangle(int index, float removeRange) {
    if (index < 0 || index >= static_cast<int>(_pieces.size())) OutOfRange("Piece", index);
    // Measures from the centre of the touched piece, not from the hit point, so a hit anywhere on
    // that piece reaches the same pieces.
    Vector3 center = _pieces[static_cast<std::size_t>(index)].Triangle->PieceCenter;
    _chunk->Apply(
        center, removeRange,
        [this](PeelMeshPieceModifier* piece) {
            // Takes pieces that are already gone as well; RemovedItems takes only those still
            // visible. The flag is read before it is cleared, so a piece enters RemovedItems a
            // single time.
            InRangeItems.push_back(piece);
            if (piece->IsVisible) RemovedItems.push_back(piece);
            piece->IsVisible = false;
        },
        false);
}

void RuntimePeelMeshModifier::ApplyRemoved() {
    for (PeelMeshPieceModifier* piece : RemovedItems) _trisSplitter.Reset(piece->Triangle->TrisIndexes);
    // Without a mesh there is nothing to upload, but the lists are emptied all the same.
    if (Mesh) _trisSplitter.ApplyToMesh(*Mesh);
    RemovedItems.clear();
    InRangeItems.clear();
}

// Each piece gets three vertices of its own and one triangle, in piece order, so a triangle number
// in the collider is the piece number RemoveTriangle takes. Piece 2 has vertices 6 to 8.
ColliderMeshData FruitColliderBuilder::Create(const FruitProtoData& data) {
    ColliderMeshData mesh;
    mesh.vertices.reserve(std::max<std::size_t>(30000, data.Triangles.size() * 3));
    mesh.triangles.reserve(std::max<std::size_t>(60000, data.Triangles.size() * 3));
    for (const FruitPieceData& piece : data.Triangles) {
        auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), {piece.V0, piece.V1, piece.V2});
        mesh.triangles.insert(mesh.triangles.end(), {first, first + 1, first + 2});
    }
    return mesh;
}

// ---- The fruit ----------------------------------------------------------------------------------

void FruitPeelObject::GenMesh(FruitProtoData& data, double startMs) {
    auto elapsed = [startMs] { return static_cast<long long>(NowMs() - startMs); };
    const Engine::Mesh& source = *_data->SourceMesh;
    const std::vector<Vector3>& vertices = source.Vertices();
    const auto n = static_cast<int>(vertices.size());
    data.Height = 0.05f;
    data.Vertices = vertices;
    // Walks the source list, not the one being extended, since growing a vector can invalidate its
    // iterators. The inner copy of vertex i ends up at n + i.
    for (Vector3 v : vertices) data.Vertices.push_back(v * (1 - data.Height));
    Engine::Log::Debug(Engine::Format("Elapsed 1: {0}", elapsed()), this);
    data.Uvs = source.Uv();
    // Cuts or pads the source's list to n first, so that the inner half added next starts at n and
    // holds zeros.
    data.Uvs.resize(static_cast<std::size_t>(n), Vector2(0, 0));
    data.Uvs.resize(static_cast<std::size_t>(2 * n), Vector2(0, 0));
    Engine::Log::Debug(Engine::Format("Elapsed 2: {0}", elapsed()), this);
    std::vector<std::uint32_t> tris = source.Triangles();
    const std::size_t count = tris.size() / 3;
    data.Triangles.reserve(count);
    data.Tris.reserve(count * 24);
    for (std::size_t t = 0; t < count; ++t) {
        auto a = static_cast<int>(tris[3 * t]), b = static_cast<int>(tris[3 * t + 1]),
             c = static_cast<int>(tris[3 * t + 2]);
        if (t == 0) Engine::Log::Debug(Engine::Format("Elapsed 4 i1: {0}", elapsed()), this);
        auto uv = [&](int i) { return data.Uvs[static_cast<std::size_t>(i)]; };
        data.Triangles.emplace_back(static_cast<int>(t), a, b, c, n, data.Vertices, uv(a), uv(b), uv(c),
                                    static_cast<int>(data.Tris.size()), data.Height);
        const FruitPieceData& piece = data.Triangles.back();
        // Stores positions, not vertex numbers: the size of this list gives the next piece its
        // offset and the splitter its number of packs.
        data.Tris.insert(data.Tris.end(), piece.TrisIndexes.begin(), piece.TrisIndexes.end());
        if (t == 0) Engine::Log::Debug(Engine::Format("Elapsed 4 i2: {0}", elapsed()), this);
        if (t % 1000 == 0) Engine::Log::Debug(Engine::Format("Elapsed after {0} : {1}", t, elapsed()), this);
    }
    Engine::Log::Debug(Engine::Format("Elapsed 4: {0}", elapsed()), this);
    Engine::Log::Debug("Сгенерированы треугольники", this);
}

void FruitPeelObject::Init() {
    double start = NowMs();
    auto data = std::make_shared<FruitProtoData>();
    // Without a source mesh the data stays empty and the run-time mesh is made with 0 pieces. The
    // renderer is needed in either case.
    if (_data && _data->SourceMesh) GenMesh(*data, start);
    _fruitProtoData = data;
    _totalPieceAmount = static_cast<int>(data->Triangles.size());
    _peelMesh = std::make_shared<RuntimePeelMeshModifier>(data, *_renderer);
    const auto& mesh = _peelMesh->Mesh;
    // Peel outside, flesh inside: the source colours on the outer copy, the flesh on the inner one.
    if (_data && _data->SourceMesh && _data->SourceMesh->HasColors()) {
        std::vector<Engine::Color> colors = _data->SourceMesh->Colors();
        // The source brings one colour per outer vertex; the entries added up to twice that length
        // colour the inner copies, which start at n.
        colors.resize(data->Vertices.size(), _fleshColor);
        mesh->SetColors(std::move(colors));
    }
    if (_meshFilter) _meshFilter->SetSharedMesh(mesh);
    if (_fleshFilter && _data && _data->SourceMesh) {
        // Works on a copy, so the source keeps its size. Even scaling leaves the directions of the
        // normals as they are, so only the bounds are computed again.
        auto flesh = _data->SourceMesh->Clone();
        std::vector<Engine::Vector3> vertices = flesh->Vertices();
        for (Engine::Vector3& v : vertices) v *= FleshScale;
        std::vector<Engine::Color> colors(vertices.size(), _fleshColor);
        flesh->SetVertices(std::move(vertices));
        flesh->SetColors(std::move(colors));
        flesh->RecalculateBounds();
        _fleshFilter->SetSharedMesh(flesh);
    }
    if (_meshCollider) {
        ColliderMeshData collider = FruitColliderBuilder::Create(*data);
        // ApplyRemoved does not touch the collider, so its triangle numbers stay those of the
        // pieces.
        _meshCollider->SetMesh(std::move(collider.vertices), std::move(collider.triangles));
    }
    std::size_t indices = 0;
    for (int p = 0; p < mesh->SubMeshCount(); ++p) indices += static_cast<std::size_t>(mesh->GetIndexCount(p));
    Engine::Log::Debug(Engine::Format("Verts: {0}   Tris: {1}   UVs: {2} \nElapsed: {3}", mesh->VertexCount(), indices,
                                      mesh->Uv().size(), static_cast<long long>(NowMs() - start)),
                       this);
}

void FruitPeelObject::OnDestroy() {
    // A removal query still on a worker may hold the pieces a little longer; the mesh goes here.
    if (_peelMesh) _peelMesh->ReleaseMesh();
}

}  // namespace Tablewise::FruitPeel
