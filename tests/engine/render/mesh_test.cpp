#include <gtest/gtest.h>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {
// A unit cube with 24 vertices (four per face), faces wound clockwise seen from outside.
std::shared_ptr<Mesh> Cube() {
    auto mesh = Mesh::Create("Cube");
    std::vector<Vector3> v;
    std::vector<std::uint32_t> t;
    auto face = [&](Vector3 n, Vector3 right, Vector3 up) {
        auto base = static_cast<std::uint32_t>(v.size());
        Vector3 c = n * 0.5f;
        v.push_back(c - right * 0.5f + up * 0.5f);  // top left
        v.push_back(c + right * 0.5f + up * 0.5f);  // top right
        v.push_back(c + right * 0.5f - up * 0.5f);  // bottom right
        v.push_back(c - right * 0.5f - up * 0.5f);  // bottom left
        t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    // Seen from outside along -n, "right" and "up" form a left-handed frame with n pointing at the viewer.
    face({0, 0, -1}, {1, 0, 0}, {0, 1, 0});
    face({0, 0, 1}, {-1, 0, 0}, {0, 1, 0});
    face({1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    face({-1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    face({0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    face({0, -1, 0}, {1, 0, 0}, {0, 0, -1});
    mesh->SetVertices(v);
    mesh->SetTriangles(t);
    return mesh;
}
}  // namespace

TEST(Mesh, BoundsFollowVerticesWhenTrianglesAreSetAndOnRecalculate) {
    Testing::TestWorld world;
    auto mesh = Mesh::Create();
    mesh->SetVertices({{-1, 0, 2}, {3, 4, 2}, {1, -2, 5}});
    // Setting vertices alone does not move the bounds; setting triangles does.
    EXPECT_EQ(mesh->GetBounds().Size(), Vector3(0, 0, 0));
    mesh->SetTriangles({0, 1, 2});
    EXPECT_EQ(mesh->GetBounds().Min(), Vector3(-1, -2, 2));
    EXPECT_EQ(mesh->GetBounds().Max(), Vector3(3, 4, 5));
    mesh->SetVertices({{0, 0, 0}, {1, 1, 1}, {10, 0, 0}});
    EXPECT_EQ(mesh->GetBounds().Max(), Vector3(3, 4, 5));
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->GetBounds().Min(), Vector3(0, 0, 0));
    EXPECT_EQ(mesh->GetBounds().Max(), Vector3(10, 1, 1));
    mesh->Clear();
    EXPECT_EQ(mesh->VertexCount(), 0);
    EXPECT_EQ(mesh->GetBounds().Size(), Vector3(0, 0, 0));
}

TEST(Mesh, RecalculatedNormalsPointOutOfEachClockwiseFace) {
    Testing::TestWorld world;
    auto mesh = Cube();
    mesh->RecalculateNormals();
    ASSERT_EQ(mesh->Normals().size(), 24u);
    const Vector3 expected[] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k) {
            Vector3 n = mesh->Normals()[f * 4 + k];
            EXPECT_NEAR(glm::length(n - expected[f]), 0.0f, 1e-6f) << "face " << f << " vertex " << k;
        }
    EXPECT_EQ(mesh->GetBounds().Size(), Vector3(1, 1, 1));
}

TEST(Mesh, SharedVerticesAverageTheirFacesByArea) {
    Testing::TestWorld world;
    // Two triangles folded along the x axis share vertices 0 and 1: one faces -z; the other,
    // twice as large faces -y, so the shared normals lean towards -y.
    auto mesh = Mesh::Create();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}});
    mesh->SetTriangles({2, 1, 0, 0, 1, 3});
    mesh->RecalculateNormals();
    const auto& n = mesh->Normals();
    EXPECT_NEAR(glm::length(n[2] - Vector3(0, 0, -1)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(n[3] - Vector3(0, -1, 0)), 0.0f, 1e-6f);
    Vector3 shared = glm::normalize(Vector3(0, -2, -1));
    EXPECT_NEAR(glm::length(n[0] - shared), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(n[1] - shared), 0.0f, 1e-6f);
}

TEST(Mesh, RefusesIndicesAndAttributesThatDoNotFit) {
    Testing::TestWorld world;
    auto mesh = Mesh::Create("Bad");
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetTriangles({0, 1, 2});
    mesh->SetTriangles({0, 1, 3});  // past the end
    EXPECT_EQ(mesh->Triangles(), (std::vector<std::uint32_t>{0, 1, 2}));
    mesh->SetTriangles({0, 1});  // not a whole triangle
    EXPECT_EQ(mesh->Triangles().size(), 3u);
    mesh->SetNormals({{0, 0, 1}});  // wrong length
    EXPECT_TRUE(mesh->Normals().empty());
    mesh->SetTriangles({0, 1, 2}, 4);  // no such sub-mesh
    EXPECT_EQ(world.Log().CountAtLeast(LogLevel::Error), 4u);

    // Fewer vertices drop what no longer fits, with an error for the indices.
    mesh->SetUv({{0, 0}, {1, 0}, {0, 1}});
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}});
    EXPECT_TRUE(mesh->Uv().empty());
    EXPECT_TRUE(mesh->GetTriangles(0).empty());
    EXPECT_EQ(world.Log().CountAtLeast(LogLevel::Error), 5u);

    // A 16-bit mesh cannot hold more vertices than its indices can name.
    auto big = Mesh::Create("Big");
    big->SetVertices(std::vector<Vector3>(70000));
    EXPECT_EQ(big->VertexCount(), 0);
    big->SetIndexFormat(IndexFormat::UInt32);
    big->SetVertices(std::vector<Vector3>(70000));
    EXPECT_EQ(big->VertexCount(), 70000);
}

TEST(Mesh, SubMeshesKeepTheirOwnIndicesAndVersions) {
    Testing::TestWorld world;
    auto mesh = Mesh::Create();
    mesh->SetIndexFormat(IndexFormat::UInt32);
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles({0, 1, 2}, 0);
    mesh->SetTriangles({1, 3, 2}, 1);
    auto v0 = mesh->SubMeshVersion(0), v1 = mesh->SubMeshVersion(1);
    mesh->SetTriangles({0, 0, 0}, 1);
    EXPECT_EQ(mesh->SubMeshVersion(0), v0);
    EXPECT_GT(mesh->SubMeshVersion(1), v1);
    EXPECT_EQ(mesh->Triangles(), (std::vector<std::uint32_t>{0, 1, 2, 0, 0, 0}));

    auto copy = mesh->Clone();
    EXPECT_EQ(copy->SubMeshCount(), 2);
    EXPECT_EQ(copy->GetTriangles(1), (std::vector<std::uint32_t>{0, 0, 0}));
    EXPECT_EQ(copy->IndexFormat(), IndexFormat::UInt32);
    copy->SetTriangles({3, 2, 1}, 0);
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(Mesh, ColoursReadBackInTheFormTheyWereSet) {
    Testing::TestWorld world;
    auto mesh = Mesh::Create();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}});
    // Bytes survive a read as bytes even where byte / 255 * 255 is not exact in floats.
    std::vector<Color32> bytes;
    for (int i = 0; i < 2; ++i) bytes.push_back(Color32(127, 1, 254, static_cast<std::uint8_t>(i * 128)));
    mesh->SetColors32(bytes);
    EXPECT_EQ(mesh->Colors32(), bytes);
    EXPECT_FLOAT_EQ(mesh->Colors()[0].r, 127 / 255.0f);
    mesh->SetColors({Color(1, 0.5f, 0, 1), Color(2, -1, 0, 0)});
    EXPECT_EQ(mesh->Colors32()[0], Color32(255, 127, 0, 255));
    EXPECT_EQ(mesh->Colors32()[1], Color32(255, 0, 0, 0));
}

TEST(MeshFilter, OwnMeshIsACopyMadeOnce) {
    Testing::TestWorld world;
    auto shared = Cube();
    auto* go = GameObject::Create("Box");
    auto* filter = go->AddComponent<MeshFilter>();
    auto* renderer = go->AddComponent<MeshRenderer>();
    filter->SetSharedMesh(shared);
    EXPECT_EQ(renderer->GetLocalBounds().Size(), Vector3(1, 1, 1));
    Mesh* own = filter->GetMesh();
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(filter->GetMesh(), own);
    own->SetVertices({{0, 0, 0}});
    EXPECT_EQ(shared->VertexCount(), 24);
    EXPECT_EQ(renderer->DrawnMesh(), own);
    own->Clear();
    EXPECT_EQ(renderer->DrawCount(), 0);  // an empty mesh draws nothing
}
