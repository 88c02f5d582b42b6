// The shell built from a source mesh: counts of pieces, vertices and index packs for a table of
// meshes, the slot table, the collider whose hit triangle names the piece, removal within a range,
// and the packs re-uploaded after a removal.
#include <gtest/gtest.h>

#include <cfloat>
#include <set>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shapes.h"
#include "engine/testing/test_world.h"
#include "minigames/cutting/fruit_peel/peel_mesh.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;
using namespace Tablewise::FruitPeel;

// A mesh of `triangles` triangles over a strip of vertices (any triangles do for counting).
std::shared_ptr<Engine::Mesh> Strip(int triangles) {
    auto mesh = Engine::Mesh::Create("strip");
    mesh->SetIndexFormat(Engine::IndexFormat::UInt32);
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    // Triangle t starts at column t / 2 and reaches at most one column further, so triangles / 2 +
    // 2 columns are enough: 1 triangle gives 2 columns, 10001 give 5002. With no triangles the
    // mesh still has 4 vertices, which keeps "no triangles" apart from "no vertices".
    const int columns = triangles / 2 + 2;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < 2; ++j) {
            vertices.emplace_back(0.01f * static_cast<float>(i), static_cast<float>(j), 1);
            uvs.emplace_back(static_cast<float>(i) / static_cast<float>(columns), static_cast<float>(j));
        }
    std::vector<std::uint32_t> tris;
    for (int t = 0; t < triangles; ++t) {
        auto i = static_cast<std::uint32_t>(t / 2);
        // The even and the odd triangle of a cell share an edge and wind the same way, so the
        // strip has one front side. For t = 3, i is 1 and the corners are 3, 5, 4.
        if (t % 2 == 0)
            tris.insert(tris.end(), {2 * i, 2 * i + 1, 2 * i + 2});
        else
            tris.insert(tris.end(), {2 * i + 1, 2 * i + 3, 2 * i + 2});
    }
    mesh->SetVertices(vertices);
    mesh->SetUv(uvs);
    mesh->SetTriangles(tris);
    return mesh;
}

// A fruit wired by hand in place of a prefab. The pointers belong to the engine object, and the
// struct has no destructor, so the object outlives it unless a test destroys it.
struct Fruit {
    explicit Fruit(std::shared_ptr<Engine::Mesh> source) {
        object = Engine::GameObject::Create("Fruit");
        filter = object->AddComponent<Engine::MeshFilter>();
        renderer = object->AddComponent<Engine::MeshRenderer>();
        collider = object->AddComponent<Engine::MeshCollider>();
        fruit = object->AddComponent<FruitPeelObject>();
        // The data, the source mesh and the three components are all in place before Init, which
        // builds the shell from them. A member set after Init would come too late for that build.
        fruit->_data = std::make_shared<PeelMeshData>();
        fruit->_data->SourceMesh = std::move(source);
        fruit->_meshFilter = filter;
        fruit->_renderer = renderer;
        fruit->_meshCollider = collider;
        fruit->Init();
    }
    RuntimePeelMeshModifier& Peel() const { return *fruit->PeelMesh(); }
    Engine::GameObject* object;
    Engine::MeshFilter* filter;
    Engine::MeshRenderer* renderer;
    Engine::MeshCollider* collider;
    FruitPeelObject* fruit;
};

TEST(PeelMesh, EachSourceTriangleBecomesOnePieceWithItsPacksAndCollider) {
    Engine::Testing::TestWorld world;
    struct Case {
        const char* name;
        std::shared_ptr<Engine::Mesh> mesh;
        int packs;
        std::vector<int> packIndices;
    };
    // A piece is a prism of 8 triangles: the outer face, the inner face and two for each of three
    // sides, hence 24 indices. A pack takes 10000 pieces, or 240000 indices, and piece 10001 opens
    // a second pack with its 24. An empty packIndices leaves only the total to be checked, as for
    // the sphere.
    const std::vector<Case> cases{
        {"no triangles", Strip(0), 0, {}},
        {"one triangle", Strip(1), 1, {24}},
        {"a sphere", Engine::Shapes::Sphere(0.5f, 8, 4), 1, {}},
        {"10000 pieces", Strip(10000), 1, {240000}},
        {"10001 pieces", Strip(10001), 2, {240000, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.mesh->VertexCount();
        const int t = static_cast<int>(c.mesh->Triangles().size() / 3);
        Fruit f(c.mesh);
        const Engine::Mesh& render = *f.filter->SharedMesh();
        EXPECT_EQ(f.fruit->TotalPiecesAmount(), t);
        EXPECT_EQ(f.Peel().Pieces().size(), static_cast<std::size_t>(t));
        // The shell keeps one outer and one inner copy of each source vertex, and neighbouring
        // pieces share them, so the count does not depend on the triangles: Strip(1) has 4
        // vertices and gives 8. The collider shares none and holds 3 for each piece.
        EXPECT_EQ(render.VertexCount(), 2 * n);
        EXPECT_EQ(render.Uv().size(), static_cast<std::size_t>(2 * n));
        EXPECT_EQ(render.IndexFormat(), Engine::IndexFormat::UInt32);
        ASSERT_EQ(render.SubMeshCount(), c.packs);
        EXPECT_EQ(f.renderer->SharedMaterials().size(), static_cast<std::size_t>(c.packs));
        int indices = 0;
        for (int p = 0; p < c.packs; ++p) {
            indices += render.GetIndexCount(p);
            if (!c.packIndices.empty())
                EXPECT_EQ(render.GetIndexCount(p), c.packIndices[static_cast<std::size_t>(p)]) << "pack " << p;
        }
        EXPECT_EQ(indices, 24 * t);
        EXPECT_EQ(f.collider->Vertices().size(), static_cast<std::size_t>(3 * t));
        EXPECT_EQ(f.collider->Triangles().size(), static_cast<std::size_t>(3 * t));
        // Piece i owns index positions 24i..24i+23 and collider triangle i is its outer face.
        const auto& proto = *f.fruit->ProtoData();
        ASSERT_EQ(proto.Tris.size(), static_cast<std::size_t>(24 * t));
        // First, middle and last piece. With one triangle all three samples are piece 0; with none
        // they are 0, 0 and -1, and the guard below skips them before anything is indexed. For
        // 10001 pieces the middle is 5000, whose positions start at 120000.
        for (int i : {0, t / 2, t - 1}) {
            if (i < 0 || t == 0) continue;
            const FruitPieceData& piece = proto.Triangles[static_cast<std::size_t>(i)];
            EXPECT_EQ(piece.Index, i);
            EXPECT_EQ(piece.TrisIndexes[0], 24 * i);
            EXPECT_EQ(piece.TrisIndexes[23], 24 * i + 23);
            const auto& cv = f.collider->Vertices();
            EXPECT_EQ(cv[static_cast<std::size_t>(3 * i)], piece.V0);
            EXPECT_EQ(cv[static_cast<std::size_t>(3 * i + 2)], piece.V2);
            EXPECT_EQ(f.collider->Triangles()[static_cast<std::size_t>(3 * i + 1)],
                      static_cast<std::uint32_t>(3 * i + 1));
        }
        // A mesh without triangles has an empty tree: no piece to remove, nothing to apply.
        if (t == 0) {
            EXPECT_THROW(f.Peel().RemoveTriangle(0, 1.0f), std::out_of_range);
            f.Peel().ApplyRemoved();
            EXPECT_TRUE(f.Peel().RemovedItems.empty());
        }
        // One world serves all the cases, so each fruit and its collider must go before the next
        // one is built.
        Engine::DestroyImmediate(f.object);
    }
}

TEST(PeelMesh, SlotsNameTheCornersAndUvsOfThePrism) {
    // The last argument is the depth of the inner corners: a corner at distance 1 from the origin
    // comes in to 0.95. The centre is the mean of the three outer corners and ignores the inner
    // ones.
    FruitPieceData piece(7, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, 0.05f);
    EXPECT_EQ(piece.V11, Vector3(0, 0.95f, 0));
    EXPECT_EQ(piece.PieceCenter, Vector3(1.0f / 3, 1.0f / 3, 1.0f / 3));
    // Outer face, a side, the inner face.
    EXPECT_EQ(piece.GetVertex(0), piece.V0);
    // Slots 0 to 2 are the outer face, 3 to 20 the three sides and 21 to 23 the inner face. The
    // same corner returns in several slots: V2 is slot 2 and also slot 16.
    EXPECT_EQ(piece.GetVertex(2), piece.V2);
    EXPECT_EQ(piece.GetVertex(3), piece.V00);
    EXPECT_EQ(piece.GetVertex(7), piece.V22);
    EXPECT_EQ(piece.GetVertex(13), piece.V1);
    EXPECT_EQ(piece.GetVertex(22), piece.V22);
    // UVs go by slot and not by corner: slots 1 and 13 both name V1, yet only slot 1 returns its
    // texture coordinate.
    EXPECT_EQ(piece.GetUv(1), Vector2(0.3f, 0.4f));
    EXPECT_EQ(piece.GetUv(13), piece.Uv11) << "only the outer face carries the outer UVs";
    EXPECT_EQ(piece.GetUv(13), Vector2(0, 0));
    for (int bad : {-1, 24}) {
        EXPECT_THROW(piece.GetVertex(bad), std::out_of_range);
        EXPECT_THROW(piece.GetUv(bad), std::out_of_range);
    }
    // This lookup goes by the six distinct corners of the prism rather than the 24 slots, so 6 is
    // already one too many.
    EXPECT_THROW(piece.GetVertexNotOrdered(6), std::out_of_range);
    PeelMeshPieceModifier modifier(&piece);
    EXPECT_EQ(modifier.Converted[16].SourcePosition, piece.V2);
    // Comparing addresses shows that a slot leads to the corner's own record and not to a copy. A
    // change to V00 is therefore seen through every slot that names it: 3, 8, 10 and 21.
    EXPECT_EQ(&modifier.Converted[21], &modifier.Converted.V00);
    EXPECT_THROW(modifier.Converted[24], std::out_of_range);
    EXPECT_THROW(modifier.Converted.GetVertexInfo(-1), std::out_of_range);
    // From a source mesh the vertex numbers follow the same table: inner copies are number + n.
    std::vector<Vector3> vertices{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.95f, 0, 0}, {0, 0.95f, 0}, {0, 0, 0.95f}};
    // Three source vertices make n = 3, so the inner copy of vertex 2 is 5. The piece starts at
    // index position 48, as a third piece would, and ends at 48 + 23 = 71. Empty UV lists are
    // accepted.
    FruitPieceData built(0, 0, 1, 2, 3, vertices, {}, {}, {}, 48, 0.05f);
    EXPECT_EQ(built.Tris, (std::array<int, 24>{0, 1, 2, 3, 0, 2, 2, 5, 3, 0, 3, 4,
                                                4, 1, 0, 5, 2, 1, 1, 4, 5, 3, 5, 4}));
    EXPECT_EQ(built.TrisIndexes[0], 48);
    EXPECT_EQ(built.TrisIndexes[23], 71);
}

TEST(PeelMesh, RangeTestsCompareWithTheSmallestPositiveFloat) {
    // Denormals must survive: the build has neither fast-math nor flush-to-zero.
    volatile float tiny = FLT_MIN;
    // The volatile variable keeps this division at run time; folded by the compiler, it would say
    // nothing about how the processor treats denormals.
    tiny = tiny / 4;
    EXPECT_GT(tiny, 0.0f);
    // Without a range a point has to match exactly, and a distance of zero passes a strict
    // comparison only if the limit is above zero. A limit flushed to zero would make even the
    // piece's own centre miss.
    EXPECT_GT(PeelUtils::Smallest, 0.0f);
    FruitPieceData piece(0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {}, {}, {}, 0.05f);
    PeelMeshPieceModifier modifier(&piece);
    EXPECT_TRUE(piece.IsOverlapping(piece.PieceCenter));
    EXPECT_FALSE(piece.IsOverlapping(piece.PieceCenter + Vector3(1e-3f, 0, 0)));
    EXPECT_TRUE(modifier.IsOverlapping(Vector3(0, 1, 0))) << "a corner counts for the run-time piece";
    EXPECT_FALSE(piece.IsOverlapping(Vector3(0, 1, 0))) << "the data piece tests its centre only";
    // The nearest corner is V1 at height 1, so 1.4 is 0.4 away and inside the range, while 1.5 is
    // exactly 0.5 away and outside it.
    EXPECT_TRUE(modifier.IsOverlapping(Vector3(0, 1.4f, 0), 0.5f));
    EXPECT_FALSE(modifier.IsOverlapping(Vector3(0, 1.5f, 0), 0.5f)) << "strictly below the range";
    // The tolerance lies between the two differences tried here: 0.000005 counts as the same
    // point, 0.00002 does not.
    EXPECT_TRUE(PeelUtils::IsSameVector(Vector3(1, 2, 3), Vector3(1, 2, 3.000005f)));
    EXPECT_FALSE(PeelUtils::IsSameVector(Vector3(1, 2, 3), Vector3(1, 2, 3.00002f)));
    EXPECT_TRUE(PeelUtils::IsSameVector(Vector2(0, 0), Vector2(0, 0)));
    // The shared point (0, 0, 1) is V2 of one piece and V0 of the other, so the match must not
    // depend on the order of the corners.
    FruitPieceData other(1, {0, 0, 1}, {2, 0, 0}, {0, 2, 0}, {}, {}, {}, 0.05f);
    FruitPieceData apart(2, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {}, {}, {}, 0.05f);
    EXPECT_TRUE(piece.IsContainsSameVertex(other));
    EXPECT_FALSE(piece.IsContainsSameVertex(apart));
}

TEST(PeelMesh, ARayAtAPieceHitsTheColliderTriangleOfThatPiece) {
    Engine::Testing::TestWorld world;
    Fruit f(Engine::Shapes::Sphere(0.5f, 16, 8));
    const auto& proto = *f.fruit->ProtoData();
    int checked = 0;
    for (std::size_t i = 0; i < proto.Triangles.size(); i += 7) {
        const FruitPieceData& piece = proto.Triangles[i];
        Vector3 normal = glm::cross(piece.V1 - piece.V0, piece.V2 - piece.V0);
        if (glm::length(normal) < 1e-6f) continue;  // a sliver at a pole
        // The sphere is centred on the origin, so the direction to a piece's centre points
        // outwards. The ray starts 2 units outside and runs back through that centre, meeting this
        // piece before the far side of the fruit.
        Vector3 out = glm::normalize(piece.PieceCenter);
        auto hit = Engine::Physics::CastRay(Engine::Ray(piece.PieceCenter + out * 2.0f, -out), 3.0f);
        ASSERT_TRUE(hit.has_value()) << i;
        EXPECT_EQ(hit->collider, f.collider);
        EXPECT_EQ(hit->triangleIndex, static_cast<int>(i));
        ++checked;
    }
    // Slivers are skipped without a failure, so this count keeps the test from passing with hardly
    // a ray cast.
    EXPECT_GT(checked, 20);
}

TEST(PeelMesh, RemovalTakesEveryPieceInRangeOnceAndUploadsOnlyTheChangedPack) {
    Engine::Testing::TestWorld world;
    Fruit f(Engine::Shapes::Sphere(0.5f, 32, 16));
    RuntimePeelMeshModifier& peel = f.Peel();
    auto& pieces = peel.Pieces();
    const int hit = static_cast<int>(pieces.size() / 2);
    const float range = 0.15f;
    const Vector3 at = pieces[static_cast<std::size_t>(hit)].Triangle->PieceCenter;
    peel.RemoveTriangle(hit, range);
    // RemovedItems holds pointers into Pieces, so a set of addresses exposes a piece listed twice
    // and serves below to look pieces up. It also keeps the list after ApplyRemoved has emptied
    // the original.
    std::set<const PeelMeshPieceModifier*> removed(peel.RemovedItems.begin(), peel.RemovedItems.end());
    EXPECT_EQ(removed.size(), peel.RemovedItems.size()) << "each once";
    EXPECT_EQ(peel.InRangeItems.size(), peel.RemovedItems.size());
    for (const auto& piece : pieces) {
        bool inRange = RuntimePeelMeshModifier::IsPeelInRange(piece, at, range * range);
        bool taken = removed.count(&piece) > 0;
        if (inRange) {
            EXPECT_TRUE(taken) << piece.Triangle->Index;
        }
        if (taken) {
            // A box taken whole may bring pieces from the corners of the query cube, never beyond it.
            float nearest = 1e9f;
            for (Vector3 p : {piece.Triangle->PieceCenter, piece.Triangle->V0, piece.Triangle->V1, piece.Triangle->V2}) {
                // The largest of the three axis distances measures against a cube, not a sphere. A
                // point offset by (0.14, 0.14, 0) is about 0.198 away, outside the range of 0.15,
                // but still within the cube and so allowed.
                Vector3 d = glm::abs(p - at);
                nearest = std::min(nearest, std::max({d.x, d.y, d.z}));
            }
            EXPECT_LE(nearest, range + 1e-5f) << piece.Triangle->Index;
            EXPECT_FALSE(piece.IsVisible);
        } else {
            EXPECT_TRUE(piece.IsVisible);
        }
    }
    ASSERT_GT(removed.size(), 3u);

    const Engine::Mesh& mesh = *f.filter->SharedMesh();
    // Read after the removal and before ApplyRemoved, so the rise checked below comes from the
    // upload alone.
    auto version = mesh.SubMeshVersion(0);
    peel.ApplyRemoved();
    EXPECT_TRUE(peel.RemovedItems.empty());
    EXPECT_TRUE(peel.InRangeItems.empty());
    EXPECT_GT(mesh.SubMeshVersion(0), version);
    const auto& indices = mesh.GetTriangles(0);
    // A removed piece keeps its 24 positions, all pointing at vertex 0. Its triangles then have no
    // area and draw nothing, and the positions of the other pieces in the pack stay valid.
    for (const PeelMeshPieceModifier* piece : removed)
        for (int slot : piece->Triangle->TrisIndexes) EXPECT_EQ(indices[static_cast<std::size_t>(slot)], 0u);
    const auto& kept = pieces[0];
    if (!removed.count(&kept)) {
        EXPECT_EQ(indices[static_cast<std::size_t>(kept.Triangle->TrisIndexes[1])],
                  static_cast<std::uint32_t>(kept.Triangle->Tris[1]));
    }

    // Again at the same piece: everything around is already gone.
    peel.RemoveTriangle(hit, range);
    // InRangeItems also counts pieces that are already gone, while RemovedItems takes only those
    // hidden by this call. The two together tell a stroke over bare flesh from a stroke that
    // misses the fruit.
    EXPECT_FALSE(peel.InRangeItems.empty());
    EXPECT_TRUE(peel.RemovedItems.empty());
    version = mesh.SubMeshVersion(0);
    peel.ApplyRemoved();
    EXPECT_EQ(mesh.SubMeshVersion(0), version) << "nothing changed, nothing uploaded";
    // A wider range reports only the pieces that the first query left.
    peel.RemoveTriangle(hit, 2 * range);
    for (const PeelMeshPieceModifier* piece : peel.RemovedItems) EXPECT_EQ(removed.count(piece), 0u);
    EXPECT_GT(peel.InRangeItems.size(), peel.RemovedItems.size());
    EXPECT_THROW(peel.RemoveTriangle(static_cast<int>(pieces.size()), range), std::out_of_range);
    EXPECT_THROW(peel.RemoveTriangle(-1, range), std::out_of_range);
}

TEST(PeelMesh, ARemovalInOnePackLeavesTheOtherPackAsItWasUploaded) {
    Engine::Testing::TestWorld world;
    Fruit f(Strip(10001));
    const Engine::Mesh& mesh = *f.filter->SharedMesh();
    ASSERT_EQ(mesh.SubMeshCount(), 2);
    auto first = mesh.SubMeshVersion(0), second = mesh.SubMeshVersion(1);
    // Piece numbers run on across the packs, so 10000 is the first of the second pack. The range
    // is a tenth of the strip's column spacing, which leaves the neighbours in the first pack
    // alone.
    f.Peel().RemoveTriangle(10000, 0.001f);  // the lone piece of the second pack
    ASSERT_EQ(f.Peel().RemovedItems.size(), 1u);
    f.Peel().ApplyRemoved();
    EXPECT_EQ(mesh.SubMeshVersion(0), first);
    EXPECT_GT(mesh.SubMeshVersion(1), second);
    EXPECT_EQ(mesh.GetTriangles(1), std::vector<std::uint32_t>(24, 0u));
}

TEST(PeelMesh, SplitterPacksHoldWholePiecesAndResetsClearOnlyTheirPack) {
    struct Case {
        int pieces;
        std::vector<std::size_t> sizes;
    };
    for (const Case& c : std::vector<Case>{{0, {}}, {1, {24}}, {10000, {240000}}, {10001, {240000, 24}}}) {
        SCOPED_TRACE(c.pieces);
        // The splitter is told the total number of indices first and then filled piece by piece.
        // As 240000 is a multiple of 24, no piece is split between two packs.
        TrisSplitter splitter(24 * c.pieces);
        std::array<int, 24> tris{};
        for (int i = 0; i < c.pieces; ++i) {
            tris.fill(i % 7 + 1);
            splitter.AddRange(tris);
        }
        ASSERT_EQ(splitter.PackCount(), static_cast<int>(c.sizes.size()));
        for (std::size_t p = 0; p < c.sizes.size(); ++p) EXPECT_EQ(splitter.Pack(static_cast<int>(p)).Tris.size(), c.sizes[p]);
    }
    TrisSplitter none(0);
    EXPECT_NO_THROW(none.AddRange(std::vector<int>{}));
    // The capacity is fixed at construction: adding nothing to an empty splitter is fine, but
    // three indices have no pack to go to.
    EXPECT_THROW(none.AddRange(std::vector<int>{1, 2, 3}), std::out_of_range);
    TrisSplitter one(48);
    one.AddRange(std::vector<int>(48, 5));
    one.Reset(std::vector<int>{});
    // A position in the whole list is cleared to 0 and its neighbour 29 keeps its 5, which also
    // shows that the empty reset before it touched nothing there. The pack counts as not yet
    // uploaded.
    one.Reset(30);
    EXPECT_EQ(one.Pack(0).Tris[30], 0u);
    EXPECT_EQ(one.Pack(0).Tris[29], 5u);
    EXPECT_FALSE(one.Pack(0).IsAppliedToMesh);
}

}  // namespace
