// The procedural shapes: closed surfaces enclose their volume with every face turned outwards, normals
// are unit length and agree with the winding, bounds and UVs are where the shape says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>

#include "engine/render/shapes.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {

constexpr float Pi = 3.14159265f;

// The enclosed volume by the divergence theorem: positive when every face is wound to face out.
float SignedVolume(const Mesh& mesh) {
    const auto& v = mesh.Vertices();
    auto t = mesh.Triangles();
    // Each term is the signed volume of the tetrahedron from the origin to one triangle. With
    // corners (1,0,0), (0,1,0) and (0,0,1) the cross product is (1,1,1), its dot with the first
    // corner is 1, and the term is 1/6. On a closed mesh the parts outside the surface cancel, so
    // the origin need not lie inside; on an open one the sum would depend on where the origin is.
    double volume = 0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        // The engine's outward face normal is cross(b - a, c - a).
        volume += glm::dot(a, glm::cross(b - a, c - a)) / 6.0;
    }
    return static_cast<float>(volume);
}

// One row of the table below, filled by position, so the order of the fields matters. The mesh
// comes from a function because the rows are built before any fixture exists; the test calls it
// once its world is up.
struct ShapeCase {
    std::string name;
    std::function<std::shared_ptr<Mesh>()> make;
    Vector3 min, max;
    // 0 for an open surface.
    float volume;
    // A fraction of the volume, not an absolute amount: 0.02 on the sphere of radius 1.5, whose
    // volume is about 14.14, allows an error of about 0.28. Flat facets cut inside a curved
    // surface, so round shapes need more room than the box.
    float volumeTolerance;
    // The point normals point away from (a point of the core for convex shapes).
    std::function<Vector3(Vector3)> core;
};

// Serves shapes whose every face looks away from the centre, so the vertex passed in does not
// matter.
Vector3 Origin(Vector3) {
    return {0, 0, 0};
}

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {
protected:
    // Built before the test body and destroyed after it, so the world outlives the mesh held by
    // the body.
    Testing::TestWorld world;
};

TEST_P(ShapeTest, NormalsBoundsUvsAndVolume) {
    const ShapeCase& c = GetParam();
    auto mesh = c.make();
    ASSERT_GT(mesh->VertexCount(), 0);
    const auto& v = mesh->Vertices();
    const auto& n = mesh->Normals();
    const auto& uv = mesh->Uv();
    // These size checks are fatal because the loop below indexes normals and UVs with the vertex
    // index.
    ASSERT_EQ(n.size(), v.size());
    ASSERT_EQ(uv.size(), v.size());
    ASSERT_EQ(mesh->Colors().size(), v.size());

    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(glm::length(n[i]), 1.0f, 1e-4f) << c.name << " vertex " << i;
        EXPECT_GE(uv[i].x, -1e-5f);
        EXPECT_LE(uv[i].x, 1 + 1e-5f);
        EXPECT_GE(uv[i].y, -1e-5f);
        EXPECT_LE(uv[i].y, 1 + 1e-5f);
        // A null core skips the direction check, as for the L and the cup, where no simple rule
        // gives a point behind each normal. The cylinder's core stops at 0.9, short of its caps at
        // 1: a cap vertex on the rim then lies 0.1 above its core point, and the cap's upward
        // normal gets a positive dot product instead of zero.
        if (c.core) {
            Vector3 away = v[i] - c.core(v[i]);
            // A vertex lying on its core point has no direction to compare, and its zero dot
            // product would fail the strict test.
            if (glm::length(away) > 1e-4f) {
                EXPECT_GT(glm::dot(n[i], away), 0) << c.name << " vertex " << i;
            }
        }
    }
    auto t = mesh->Triangles();
    ASSERT_EQ(t.size() % 3, 0u);
    int against = 0;
    for (std::size_t i = 0; i < t.size(); i += 3) {
        // The length is twice the triangle's area, so zero means that corners coincide or lie on
        // one line.
        Vector3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        EXPECT_GT(glm::length(face), 0) << c.name << ": a sliver at triangle " << i / 3;
        // The three corner normals are summed because a smoothed one may lean away from its own
        // face. Only the sign counts, so the sum needs no normalising, and a zero counts as a
        // failure too.
        if (glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]) <= 0) ++against;
    }
    EXPECT_EQ(against, 0) << c.name << ": triangles wound against their normals";

    Bounds bounds = mesh->GetBounds();
    // The tolerance is the same for round shapes, so their rings must have vertices right on the
    // axes. A ring that starts on an axis does so when its segment count is a multiple of four,
    // like the 48 and 64 used here.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(bounds.Min()[axis], c.min[axis], 1e-4f) << c.name << " axis " << axis;
        EXPECT_NEAR(bounds.Max()[axis], c.max[axis], 1e-4f) << c.name << " axis " << axis;
    }
    // The expected value is positive, so a closed shape turned inside out fails by about twice its
    // volume, even if its normals were flipped along with the winding.
    if (c.volume > 0) {
        EXPECT_NEAR(SignedVolume(*mesh), c.volume, c.volume * c.volumeTolerance) << c.name;
    }
}

// An L: concave, so the cap needs more than a fan.
const std::vector<Vector2> LShape{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};

// A cup: outer wall up, rim, inner wall down, a floor, closed at the axis.
const std::vector<Vector2> Cup{{0, 0}, {0.5f, 0}, {0.6f, 1}, {0.55f, 1}, {0.45f, 0.1f}, {0, 0.1f}};

// Expected volumes are those of the ideal shapes. The cylinder's 64-sided base has an area of
// about 3.137 against Pi, 0.16 percent short and well within its 1 percent. The capsule's height
// of 3 includes both caps, which leaves a straight part of 2; the L covers 4 square units and is
// 0.5 deep.
INSTANTIATE_TEST_SUITE_P(
    AllShapes, ShapeTest,
    ::testing::Values(ShapeCase{"box",
                                [] {
                                    return Shapes::Box({2, 1, 4});
                                },
                                {-1, -0.5f, -2},
                                {1, 0.5f, 2},
                                8,
                                1e-5f,
                                Origin},
                      // A box of 2 by 2 by 2 rounded by 0.5: the core, slabs, quarter cylinders and an eighth
                      // of a sphere at each corner.
                      ShapeCase{"rounded box",
                                [] {
                                    // The core is a cube of side 1, giving 1 + 3 + 2.356 + 0.524,
                                    // about 6.88. Clamping a vertex to that cube finds the nearest
                                    // core point, from which the rounded normal points straight
                                    // out.
                                    return Shapes::RoundedBox({2, 2, 2}, 0.5f, 8);
                                },
                                {-1, -1, -1},
                                {1, 1, 1},
                                1 + 6 * 0.5f + 3 * Pi * 0.25f + 4.0f / 3.0f * Pi * 0.125f,
                                0.01f,
                                [](Vector3 p) { return glm::clamp(p, Vector3(-0.5f), Vector3(0.5f)); }},
                      ShapeCase{"radius past the half side",
                                [] {
                                    // The radius of 5 has to be cut to half the side, 0.5. Nothing
                                    // is then left of the flat faces, so the expected volume is
                                    // that of a sphere of radius 0.5.
                                    return Shapes::RoundedBox({1, 1, 1}, 5, 8);
                                },
                                {-0.5f, -0.5f, -0.5f},
                                {0.5f, 0.5f, 0.5f},
                                4.0f / 3.0f * Pi * 0.125f,
                                0.02f,
                                Origin},
                      ShapeCase{"cylinder",
                                [] { return Shapes::Cylinder(1, 2, 64); },
                                {-1, -1, -1},
                                {1, 1, 1},
                                2 * Pi,
                                0.01f,
                                [](Vector3 p) { return Vector3(0, std::clamp(p.y, -0.9f, 0.9f), 0); }},
                      ShapeCase{"cone",
                                [] { return Shapes::Cone(1, 3, 64); },
                                {-1, -1.5f, -1},
                                {1, 1.5f, 1},
                                Pi,
                                0.01f,
                                [](Vector3) { return Vector3(0, -1.2f, 0); }},
                      ShapeCase{"sphere",
                                [] { return Shapes::Sphere(1.5f, 48, 24); },
                                {-1.5f, -1.5f, -1.5f},
                                {1.5f, 1.5f, 1.5f},
                                4.0f / 3.0f * Pi * 3.375f,
                                0.02f,
                                Origin},
                      ShapeCase{"icosphere",
                                [] { return Shapes::Icosphere(1.5f, 3); },
                                {-1.5f, -1.5f, -1.5f},
                                {1.5f, 1.5f, 1.5f},
                                4.0f / 3.0f * Pi * 3.375f,
                                0.02f,
                                Origin},
                      ShapeCase{"capsule",
                                [] { return Shapes::Capsule(0.5f, 3, 48, 12); },
                                {-0.5f, -1.5f, -0.5f},
                                {0.5f, 1.5f, 0.5f},
                                Pi * 0.25f * 2 + 4.0f / 3.0f * Pi * 0.125f,
                                0.02f,
                                [](Vector3 p) { return Vector3(0, std::clamp(p.y, -1.0f, 1.0f), 0); }},
                      ShapeCase{"torus",
                                [] { return Shapes::Torus(2, 0.5f, 64, 32); },
                                {-2.5f, -0.5f, -2.5f},
                                {2.5f, 0.5f, 2.5f},
                                2 * Pi* Pi * 2 * 0.25f,
                                0.01f,
                                [](Vector3 p) {
                                    // The nearest point on the ring of radius 2 through the middle
                                    // of the tube. The tube comes no closer than 1.5 to the y
                                    // axis, so the vector being normalised is never zero.
                                    Vector3 flat{p.x, 0, p.z};
                                    return glm::normalize(flat) * 2.0f;
                                }},
                      ShapeCase{"cup lathe",
                                [] { return Shapes::Lathe(Cup, 64); },
                                {-0.6f, 0, -0.6f},
                                {0.6f, 1, 0.6f},
                                0,
                                0,
                                nullptr},
                      ShapeCase{"concave extrusion",
                                [] { return Shapes::Extrude(LShape, 0.5f); },
                                {0, 0, -0.25f},
                                {2, 3, 0.25f},
                                4 * 0.5f,
                                1e-5f,
                                nullptr},
                      ShapeCase{"clockwise disc extrusion",
                                [] {
                                    // Reversing the outline makes it clockwise, while the L above
                                    // runs counter-clockwise. Both must give a positive volume, so
                                    // the extrusion has to accept either direction.
                                    auto circle = Shapes::CircleOutline(1, 64);
                                    std::reverse(circle.begin(), circle.end());
                                    return Shapes::Extrude(circle, 0.2f);
                                },
                                {-1, -1, -0.1f},
                                {1, 1, 0.1f},
                                Pi * 0.2f,
                                0.01f,
                                [](Vector3 p) { return Vector3(0, 0, std::clamp(p.z, -0.05f, 0.05f)); }},
                      ShapeCase{"grid",
                                [] {
                                    // A flat sheet in the xz plane encloses nothing, so its row
                                    // checks normals, UVs, bounds and winding but no volume.
                                    return Shapes::Grid({4, 2}, 4, 2);
                                },
                                {-2, 0, -1},
                                {2, 0, 1},
                                0,
                                0,
                                nullptr}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) {
        // Test names may hold only letters, digits and underscores, so "rounded box" becomes
        // "rounded_box". Names must also stay unique after this, so two rows may not differ in
        // punctuation alone.
        std::string name = info.param.name;
        // The cast below is needed because isalnum is undefined for negative values, which a plain
        // char can hold.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(ShapesDetail, SphereUvsRunFromPoleToPoleAndAroundTheSeam) {
    Testing::TestWorld world;
    auto mesh = Shapes::Sphere(1, 8, 4);
    const auto& v = mesh->Vertices();
    const auto& uv = mesh->Uv();
    // With eight segments and no repeated column at the seam, the largest u would stop at 7/8.
    float maxU = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i].y < -0.999f) {
            EXPECT_FLOAT_EQ(uv[i].y, 0);
        }
        if (v[i].y > 0.999f) {
            EXPECT_FLOAT_EQ(uv[i].y, 1);
        }
        maxU = std::max(maxU, uv[i].x);
    }
    EXPECT_FLOAT_EQ(maxU, 1);  // the seam has its own column, so a texture wraps without a smear
}

TEST(ShapesDetail, LatheKeepsHardEdgesAtCornersAndSmoothsGentleBends) {
    Testing::TestWorld world;
    // A right angle at (1, 0) and a 10 degree bend at (1, 1).
    float bend = 10.0f * Pi / 180.0f;
    // The profile runs out along the bottom, up the side, then leans inwards by 10 degrees over a
    // last segment of length 1.
    auto mesh = Shapes::Lathe({{0, 0}, {1, 0}, {1, 1}, {1 - std::sin(bend), 1 + std::cos(bend)}}, 8);
    const auto& v = mesh->Vertices();
    const auto& n = mesh->Normals();
    bool cornerDown = false, cornerOut = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (glm::length(v[i] - Vector3(1, 0, 0)) < 1e-5f) {
            // A hard corner needs two vertices at one place, one with the normal of the bottom and
            // one with that of the side. The flags gather over the whole loop because either may
            // come first.
            cornerDown |= glm::length(n[i] - Vector3(0, -1, 0)) < 1e-5f;
            cornerOut |= glm::length(n[i] - Vector3(1, 0, 0)) < 1e-5f;
        }
        if (glm::length(v[i] - Vector3(1, 1, 0)) < 1e-5f) {  // both bands share the halfway normal
            // The upright band's normal is at 0 degrees and the leaning band's at 10, so the
            // shared one must be at 5. The vertex lies at z = 0, so x and y alone give the angle.
            EXPECT_NEAR(std::atan2(n[i].y, n[i].x), bend * 0.5f, 1e-4f);
        }
    }
    EXPECT_TRUE(cornerDown && cornerOut);
}

TEST(ShapesDetail, GridIndexesRowsAndIsDynamic) {
    Testing::TestWorld world;
    auto mesh = Shapes::Grid({3, 2}, 3, 2);
    // Three by two cells need 4 by 3 vertices, so one row is 4 long. Vertex (2, 1) is index 6, at
    // x = -1.5 + 2 = 0.5 and z = -1 + 1 = 0.
    EXPECT_EQ(mesh->VertexCount(), 12);
    EXPECT_EQ(mesh->Triangles().size(), 3u * 2u * 6u);
    EXPECT_LT(glm::length(mesh->Vertices()[1 * 4 + 2] - Vector3(0.5f, 0, 0)), 1e-6f);  // vertex (2, 1)
    EXPECT_LT(glm::length(mesh->Uv()[1 * 4 + 2] - Vector2(2.0f / 3.0f, 0.5f)), 1e-6f);
    EXPECT_TRUE(mesh->IsDynamic());
}

TEST(ShapesDetail, OutlinesAreCounterClockwiseAndExtrusionsDropAClosingPoint) {
    Testing::TestWorld world;
    auto rect = Shapes::RoundedRectOutline({2, 1}, 0.25f, 4);
    // Four steps per corner make five points, and no point is repeated to close the outline.
    EXPECT_EQ(rect.size(), 4u * 5u);
    float area = 0;
    for (std::size_t i = 0; i < rect.size(); ++i) {
        Vector2 a = rect[i], b = rect[(i + 1) % rect.size()];
        // The shoelace sum, positive only for a counter-clockwise outline. The index wraps so that
        // the last edge back to the first point counts.
        area += (a.x * b.y - b.x * a.y) * 0.5f;
    }
    EXPECT_NEAR(area, 2 - (4 - Pi) * 0.0625f, 0.01f);
    // The last point repeats the first. If it were kept, it would add a side wall of no width.
    std::vector<Vector2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    auto mesh = Shapes::Extrude(square, 1);
    EXPECT_NEAR(SignedVolume(*mesh), 1, 1e-5f);
    // Two triangles for each of the two caps and two for each of the four sides, 36 indices in
    // all; a fifth side would add six.
    EXPECT_EQ(mesh->Triangles().size(), (2u * 2u + 4u * 2u) * 3u);
}

TEST(ShapesDetail, IcosphereTrianglesAreNearlyEqualAndChildrenStayTogether) {
    Testing::TestWorld world;
    for (int n : {0, 1, 4}) {
        auto mesh = Shapes::Icosphere(0.5f, n);
        const auto& v = mesh->Vertices();
        auto t = mesh->Triangles();
        const auto faces = static_cast<std::size_t>(20 * std::pow(4, n));
        ASSERT_EQ(t.size(), faces * 3) << n;
        // Euler's formula for a closed triangle mesh: 12, 42 and 2562 vertices for the three
        // levels. The count holds only if neighbouring faces share vertices instead of each having
        // its own.
        EXPECT_EQ(v.size(), faces / 2 + 2) << n;
        float smallest = 1e9f, largest = 0;
        for (std::size_t i = 0; i < t.size(); i += 3) {
            float area = glm::length(glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]));
            smallest = std::min(smallest, area);
            largest = std::max(largest, area);
        }
        EXPECT_LT(largest / smallest, 1.6f) << n;
        // The unsplit icosahedron has no parent faces to group by four.
        if (n == 0) continue;
        // The four children of a face share its middle triangle's corners.
        for (std::size_t f = 0; f < faces; f += 4) {
            // Each run of four triangles comes from one parent, the middle one last. The other
            // three must each touch it along an edge, so they have two corner indices in common
            // with it.
            std::uint32_t centre[3] = {t[3 * (f + 3)], t[3 * (f + 3) + 1], t[3 * (f + 3) + 2]};
            for (std::size_t k = 0; k < 3; ++k) {
                int shared = 0;
                for (std::uint32_t c : centre)
                    for (std::size_t j = 0; j < 3; ++j) shared += t[3 * (f + k) + j] == c ? 1 : 0;
                EXPECT_EQ(shared, 2) << "face " << f / 4 << " child " << k;
            }
        }
    }
}

TEST(ShapesDetail, DegenerateInputGivesAnEmptyMesh) {
    Testing::TestWorld world;
    // Two points enclose no area, and the single profile point below makes no band. Both calls
    // must still return a mesh, since the result is dereferenced.
    EXPECT_EQ(Shapes::Extrude({{0, 0}, {1, 0}}, 1)->VertexCount(), 0);
    EXPECT_EQ(Shapes::Lathe({{1, 0}}, 8)->VertexCount(), 0);
}

}  // namespace
