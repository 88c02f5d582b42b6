/*
 * Generates meshes for common solids, plus outlines that can be extruded. Each mesh function fills
 * a Builder with vertices and triangles and ends with Finish, which moves the arrays into a new
 * Mesh. Round solids share Revolve, which turns a (radius, y) outline about the y axis: a lathe
 * takes its normals from the bends of the outline, while spheres, capsules and tori supply exact
 * ones. Extrude cuts its caps by ear clipping and wraps walls around the outline. The generators
 * leave winding to the Builder, so they must give it normals that point outwards.
 */
#include "engine/render/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace Engine::Shapes {

namespace {

constexpr float Pi = 3.14159265358979f;

// Collects vertices and triangles; each triangle is wound so that it faces the way its vertex
// normals point, and slivers of no area are left out.
struct Builder {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> triangles;

    // Positions, normals and uvs grow together here, so one index serves all three.
    std::uint32_t Add(Vector3 p, Vector3 n, Vector2 uv) {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return static_cast<std::uint32_t>(positions.size() - 1);
    }

    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        Vector3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The cross product's length is twice the triangle's area. Quads that touch the axis in
        // Revolve have two corners in one place, and this drops the half of them that collapses.
        if (glm::length(face) < 1e-10f) return;
        // The three normals are summed because they may differ on a curved surface; only the side
        // they point to on the whole matters.
        if (glm::dot(face, normals[a] + normals[b] + normals[c]) < 0) std::swap(b, c);
        triangles.insert(triangles.end(), {a, b, c});
    }

    // The corners must run around the edge in order, either way round. The quad is split along a
    // to c.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    std::shared_ptr<Mesh> Finish(const char* name, Color color) {
        auto mesh = Mesh::Create(name);
        // Vertex indices beyond 65535 don't fit in 16 bits, so larger meshes switch to 32-bit
        // indices before the triangles are set.
        if (positions.size() > 65535) mesh->SetIndexFormat(IndexFormat::UInt32);
        // The count is read before the positions are moved out, since the colours need it
        // afterwards. The Builder is spent after Finish.
        std::size_t count = positions.size();
        mesh->SetVertices(std::move(positions));
        mesh->SetNormals(std::move(normals));
        mesh->SetUv(std::move(uvs));
        mesh->SetColors(std::vector<Color>(count, color));
        mesh->SetTriangles(std::move(triangles));
        return mesh;
    }
};

Vector2 Normalized(Vector2 v) {
    float length = glm::length(v);
    // A vector with no usable length gives zero instead of a division by zero. CreasedNormals
    // recognises a repeated point by that zero normal.
    return length > 1e-12f ? v / length : Vector2(0, 0);
}

// The outward normal of a step along an outline walked with the outside on its right.
Vector2 RightNormal(Vector2 from, Vector2 to) {
    Vector2 d = to - from;
    return Normalized({d.y, -d.x});
}

// Per segment of a polyline, the normal at its start and at its end: shared with the neighbour where
// the outline bends by less than the crease angle, the segment's own where it bends more.
struct SegmentNormals {
    Vector2 start, end;
};

std::vector<SegmentNormals> CreasedNormals(const std::vector<Vector2>& points, bool closed,
                                           float creaseAngle) {
    std::size_t n = points.size();
    // A closed outline has one more segment, from its last point back to the first. An open one
    // needs at least two points, or this count is zero or wraps around; Lathe checks for that.
    std::size_t segments = closed ? n : n - 1;
    std::vector<Vector2> own(segments);
    for (std::size_t i = 0; i < segments; ++i) own[i] = RightNormal(points[i], points[(i + 1) % n]);
    // Comparing cosines avoids an acos per corner. With a crease angle of 30 the limit is about
    // 0.866, so a right-angled corner, whose normals have a dot product of 0, stays sharp, while a
    // 10 degree bend, at about 0.985, is smoothed.
    float limit = std::cos(creaseAngle * Pi / 180.0f);
    auto shared = [&](std::size_t a, std::size_t b, Vector2 fallback) {
        // A zero-length segment has no direction to blend with, so its neighbour keeps its own
        // normal.
        if (glm::length(own[a]) == 0 || glm::length(own[b]) == 0) return fallback;
        if (glm::dot(own[a], own[b]) < limit) return fallback;
        return Normalized(own[a] + own[b]);
    };
    std::vector<SegmentNormals> result(segments);
    for (std::size_t i = 0; i < segments; ++i) {
        bool hasPrevious = closed || i > 0;
        bool hasNext = closed || i + 1 < segments;
        // Adding segments before subtracting 1 keeps the unsigned index from wrapping below zero.
        // At the ends of an open outline these indices wrap to the far side, which is why
        // hasPrevious and hasNext are tested before use.
        std::size_t previous = (i + segments - 1) % segments, next = (i + 1) % segments;
        result[i].start = hasPrevious ? shared(previous, i, own[i]) : own[i];
        result[i].end = hasNext ? shared(i, next, own[i]) : own[i];
    }
    return result;
}

// Turns a (radius, y) outline about y, one band of quads per outline segment.
void Revolve(Builder& b, const std::vector<Vector2>& points, const std::vector<SegmentNormals>& normals,
             int segments) {
    // Fewer than three steps around the axis would enclose no volume.
    segments = std::max(segments, 3);
    float total = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) total += glm::length(points[i + 1] - points[i]);
    // An outline with no length gives no bands, and v below would divide by zero.
    if (total <= 0) return;
    float along = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        Vector2 p0 = points[i], p1 = points[i + 1];
        float length = glm::length(p1 - p0);
        // Skipping a repeated point leaves i in step with normals, which has one entry per
        // segment, skipped or not.
        if (length <= 0) continue;
        // v is the share of the outline's length covered so far, so the texture isn't stretched
        // where segments differ in length. Segments of length 1 and 3 get v from 0 to 0.25 and
        // from 0.25 to 1.
        float v0 = along / total, v1 = (along + length) / total;
        along += length;
        std::uint32_t first = static_cast<std::uint32_t>(b.positions.size());
        // The loop includes k == segments, which repeats the first column's place with u = 1
        // instead of 0; without it the last quad would run the texture backwards to 0. Each band
        // has its own vertices, so a crease can hold two normals at one point.
        for (int k = 0; k <= segments; ++k) {
            float u = static_cast<float>(k) / static_cast<float>(segments);
            float angle = u * 2.0f * Pi;
            float c = std::cos(angle), s = std::sin(angle);
            Vector2 n0 = normals[i].start, n1 = normals[i].end;
            b.Add({p0.x * c, p0.y, p0.x * s}, {n0.x * c, n0.y, n0.x * s}, {u, v0});
            b.Add({p1.x * c, p1.y, p1.x * s}, {n1.x * c, n1.y, n1.x * s}, {u, v1});
        }
        for (int k = 0; k < segments; ++k) {
            // Each column adds two vertices, lower index on p0 and the next on p1, so column k
            // starts at first + 2k and its right-hand neighbour two further on.
            std::uint32_t a = first + static_cast<std::uint32_t>(k) * 2;
            b.Quad(a, a + 1, a + 3, a + 2);
        }
    }
}

// Exact normals given per point (spheres, capsules, tori): both ends of a segment take their point's.
std::vector<SegmentNormals> PointNormals(const std::vector<Vector2>& normals) {
    std::vector<SegmentNormals> result;
    for (std::size_t i = 0; i + 1 < normals.size(); ++i) result.push_back({normals[i], normals[i + 1]});
    return result;
}

// Shoelace formula: positive for a counter-clockwise outline, negative for a clockwise one. The
// unit square taken counter-clockwise gives 1.
float SignedArea(const std::vector<Vector2>& outline) {
    float area = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        Vector2 a = outline[i], c = outline[(i + 1) % outline.size()];
        area += a.x * c.y - c.x * a.y;
    }
    return area * 0.5f;
}

// Twice the signed area of the triangle abc: positive when the path turns left at b, zero when the
// three points are in line.
float Cross(Vector2 a, Vector2 b, Vector2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Expects a, b, c counter-clockwise. A point on an edge counts as inside, so an outline vertex
// touching a candidate ear blocks it.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon; indices into the outline.
std::vector<std::uint32_t> Triangulate(const std::vector<Vector2>& outline) {
    std::vector<std::uint32_t> left(outline.size());
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = static_cast<std::uint32_t>(i);
    std::vector<std::uint32_t> result;
    std::size_t guard = 0;
    // Each pass cuts one ear or leaves the loop, so n points normally take n - 3 passes and the
    // last three form the final triangle: a square gives one ear and one remainder.
    while (left.size() > 3 && guard < outline.size() * outline.size()) {
        ++guard;
        bool clipped = false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            std::uint32_t ia = left[(i + left.size() - 1) % left.size()], ib = left[i],
                          ic = left[(i + 1) % left.size()];
            Vector2 a = outline[ia], b = outline[ib], c = outline[ic];
            // On a counter-clockwise outline, only a left turn can be the tip of an ear.
            if (Cross(a, b, c) <= 0) continue;  // reflex or flat
            bool empty = true;
            // Testing the vertices still left is enough: on a simple outline, anything that cuts
            // into the ear brings a vertex into it.
            for (std::uint32_t other : left) {
                if (other == ia || other == ib || other == ic) continue;
                if (InTriangle(outline[other], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            result.insert(result.end(), {ia, ib, ic});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: keep what could be cut
    }
    if (left.size() == 3) result.insert(result.end(), {left[0], left[1], left[2]});
    return result;
}

}  // namespace

std::shared_ptr<Mesh> RoundedBox(Vector3 size, float radius, int segments, Color color) {
    Vector3 half = glm::abs(size) * 0.5f;
    // The radius can't exceed half the shortest side, or roundings from opposite sides would
    // overlap. A 4 x 2 x 2 box with radius 5 is rounded with 1.
    float r = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    // A sharp box needs no rounding steps, so each face becomes a single quad.
    if (r <= 0) segments = 0;
    segments = std::max(segments, 0);
    // The inner box is what remains after taking the radius off each side; the rounded surface
    // lies at distance r from it.
    Vector3 inner = half - Vector3(r);
    // Coordinates across a face: the rounding's steps at each end, the flat part between.
    auto steps = [&](float h, float in) {
        std::vector<float> values;
        for (int i = 0; i <= segments; ++i) {
            float t = segments ? static_cast<float>(i) / static_cast<float>(segments) : 0.0f;
            // With r = 1, in = 2 and two segments, the two loops give -3, -2.707, -2 and then 2,
            // 2.707, 3.
            values.push_back(-in - r * std::cos(t * Pi * 0.5f));
        }
        for (int i = 0; i <= segments; ++i) {
            float t = segments ? static_cast<float>(i) / static_cast<float>(segments) : 1.0f;
            values.push_back(in + r * std::sin(t * Pi * 0.5f));
        }
        if (segments == 0) values = {-h, h};
        return values;
    };
    Builder b;
    struct Face {
        Vector3 normal, right, up;
    };
    // In each row, right cross up points against the normal, so the quads below are wound inwards
    // as listed and Triangle turns them round. Keeping that relation in all six rows also keeps
    // the texture the same way round on each face.
    const Face faces[] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                          {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                          {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
    // Picks the size along an axis whatever the axis's sign: (1, 2, 3) along (-1, 0, 0) gives 1.
    auto component = [](Vector3 v, Vector3 axis) { return glm::dot(glm::abs(v), glm::abs(axis)); };
    for (const Face& f : faces) {
        float hu = component(half, f.right), hv = component(half, f.up), hn = component(half, f.normal);
        std::vector<float> us = steps(hu, component(inner, f.right));
        std::vector<float> vs = steps(hv, component(inner, f.up));
        std::uint32_t first = static_cast<std::uint32_t>(b.positions.size());
        for (float v : vs) {
            for (float u : us) {
                Vector3 p = f.right * u + f.up * v + f.normal * hn;
                // The nearest point of the inner box. On the flat part the offset from it runs
                // straight along the face normal and p stays where it is; near an edge or corner
                // it slants, and p is pulled in to distance r. Neighbouring faces compute the same
                // points along their common edge, so no gap opens.
                Vector3 core = glm::clamp(p, -inner, inner);
                Vector3 out = p - core;
                Vector3 normal = f.normal, position = p;
                if (r > 0 && glm::length(out) > 1e-12f) {
                    normal = glm::normalize(out);
                    position = core + normal * r;
                }
                // The uv comes from the flat grid position, before rounding, so it runs from 0 to
                // 1 across the whole face.
                b.Add(position, normal, {(u + hu) / (2 * hu), (v + hv) / (2 * hv)});
            }
        }
        auto columns = static_cast<std::uint32_t>(us.size());
        for (std::uint32_t j = 0; j + 1 < vs.size(); ++j)
            for (std::uint32_t i = 0; i + 1 < columns; ++i) {
                std::uint32_t a = first + j * columns + i;
                b.Quad(a, a + 1, a + 1 + columns, a + columns);
            }
    }
    return b.Finish(r > 0 ? "RoundedBox" : "Box", color);
}

std::shared_ptr<Mesh> Box(Vector3 size, Color color) {
    return RoundedBox(size, 0, 0, color);
}

std::shared_ptr<Mesh> Lathe(const std::vector<Vector2>& profile, int segments, Color color,
                            float creaseAngle) {
    Builder b;
    // The profile should run with the outside on its right, such as upwards along the outer wall,
    // or the normals point inwards. A profile of fewer than two points gives an empty mesh.
    if (profile.size() >= 2) Revolve(b, profile, CreasedNormals(profile, false, creaseAngle), segments);
    return b.Finish("Lathe", color);
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments, Color color) {
    float h = height * 0.5f;
    // Runs from the bottom centre out, up the side and back to the axis, so the caps come from the
    // same outline as the wall.
    auto mesh = Lathe({{0, -h}, {radius, -h}, {radius, h}, {0, h}}, segments, color);
    mesh->SetName("Cylinder");
    return mesh;
}

std::shared_ptr<Mesh> Cone(float radius, float height, int segments, Color color) {
    float h = height * 0.5f;
    // The side's normal leans upwards with the slope: for radius 1 and height 2 it is about
    // (0.894, 0.447).
    auto mesh = Lathe({{0, -h}, {radius, -h}, {0, h}}, segments, color);
    mesh->SetName("Cone");
    return mesh;
}

std::shared_ptr<Mesh> Sphere(float radius, int segments, int rings, Color color) {
    // With a single ring both outline points would lie on the axis and enclose nothing; two rings
    // add the equator.
    rings = std::max(rings, 2);
    std::vector<Vector2> points, normals;
    for (int i = 0; i <= rings; ++i) {
        float theta = -Pi * 0.5f + Pi * static_cast<float>(i) / static_cast<float>(rings);
        Vector2 n{std::cos(theta), std::sin(theta)};
        // The cosine of a rounded quarter turn isn't exactly zero. Setting it puts the poles right
        // on the axis, so the collapsed halves of their quads have no area and Triangle drops
        // them.
        if (i == 0 || i == rings) n.x = 0;
        normals.push_back(n);
        points.push_back(n * radius);
    }
    Builder b;
    Revolve(b, points, PointNormals(normals), segments);
    return b.Finish("Sphere", color);
}

std::shared_ptr<Mesh> Icosphere(float radius, int subdivisions, Color color) {
    // Each level multiplies the 20 faces by four, so level 7 already has 327680 of them and 163842
    // vertices.
    subdivisions = std::clamp(subdivisions, 0, 7);
    // The golden ratio: the twelve corners of an icosahedron are the permutations of (0, 1, t)
    // used below, with all signs.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector3> points{{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (Vector3& p : points) p = glm::normalize(p);
    std::vector<std::array<std::uint32_t, 3>> faces{
        {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (int level = 0; level < subdivisions; ++level) {
        std::unordered_map<std::uint64_t, std::uint32_t> middles;
        auto middle = [&](std::uint32_t a, std::uint32_t b) {
            // The smaller index goes in the high half, so an edge gives the same key from either
            // side. Both triangles on it then share one midpoint, and the surface stays joined.
            std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
            auto found = middles.find(key);
            if (found != middles.end()) return found->second;
            // Normalising pushes the midpoint out to the unit sphere; without it the subdivided
            // faces would stay flat.
            points.push_back(glm::normalize(points[a] + points[b]));
            auto index = static_cast<std::uint32_t>(points.size() - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<std::array<std::uint32_t, 3>> next;
        next.reserve(faces.size() * 4);
        for (const auto& f : faces) {
            std::uint32_t ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            // Three corner triangles and the middle one, in the same turning direction as the
            // parent.
            next.push_back({f[0], ab, ca});
            next.push_back({ab, f[1], bc});
            next.push_back({ca, bc, f[2]});
            next.push_back({ab, bc, ca});
        }
        faces = std::move(next);
    }
    Builder b;
    // On a unit sphere a point is its own normal. The clamp keeps rounding slightly past 1 from
    // making asin return NaN.
    for (Vector3 n : points)
        b.Add(n * radius, n,
              {0.5f + std::atan2(n.z, n.x) / (2 * Pi), 0.5f + std::asin(std::clamp(n.y, -1.0f, 1.0f)) / Pi});
    for (const auto& f : faces) b.Triangle(f[0], f[1], f[2]);
    return b.Finish("Icosphere", color);
}

std::shared_ptr<Mesh> Capsule(float radius, float height, int segments, int rings, Color color) {
    rings = std::max(rings, 1);
    // Half the length of the straight part. Radius 0.5 and height 2 give 0.5, so the ends reach y
    // = -1 and 1. A height below twice the radius gives 0 and the shape becomes a sphere.
    float c = std::max(height * 0.5f - radius, 0.0f);
    std::vector<Vector2> points, normals;
    // The lower half ends at (radius, -c) and the upper starts at (radius, c), so the segment
    // between them is the straight wall, with level normals at both ends. When c is 0 the two
    // points coincide and Revolve skips that segment.
    for (int half = 0; half < 2; ++half) {
        float centre = half == 0 ? -c : c;
        for (int i = 0; i <= rings; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(rings);
            float theta = half == 0 ? -Pi * 0.5f * (1 - t) : Pi * 0.5f * t;
            Vector2 n{std::cos(theta), std::sin(theta)};
            if ((half == 0 && i == 0) || (half == 1 && i == rings)) n.x = 0;
            normals.push_back(n);
            points.push_back({n.x * radius, centre + n.y * radius});
        }
    }
    Builder b;
    Revolve(b, points, PointNormals(normals), segments);
    return b.Finish("Capsule", color);
}

std::shared_ptr<Mesh> Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments,
                            Color color) {
    minorSegments = std::max(minorSegments, 3);
    std::vector<Vector2> points, normals;
    for (int i = 0; i <= minorSegments; ++i) {
        // The modulo makes the last point use the same angle as the first, so the tube closes
        // exactly instead of missing by rounding.
        float phi = 2 * Pi * static_cast<float>(i % minorSegments) / static_cast<float>(minorSegments);
        Vector2 n{std::cos(phi), std::sin(phi)};
        normals.push_back(n);
        points.push_back(Vector2(majorRadius, 0) + n * minorRadius);
    }
    Builder b;
    Revolve(b, points, PointNormals(normals), majorSegments);
    return b.Finish("Torus", color);
}

std::shared_ptr<Mesh> Extrude(const std::vector<Vector2>& input, float depth, Color color,
                              float creaseAngle) {
    Builder b;
    std::vector<Vector2> outline = input;
    // A closing point equal to the first adds nothing.
    if (outline.size() > 1 && glm::length(outline.front() - outline.back()) < 1e-7f) outline.pop_back();
    // Fewer than three distinct points enclose no area, so the result is an empty mesh.
    if (outline.size() < 3) return b.Finish("Extrusion", color);
    // Triangulate needs a counter-clockwise outline, and the wall normals point outwards only when
    // the outside is on the right, so clockwise input is reversed.
    if (SignedArea(outline) < 0) std::reverse(outline.begin(), outline.end());
    float h = std::abs(depth) * 0.5f;
    Vector2 min = outline[0], max = outline[0];
    for (Vector2 p : outline) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    // The lower bound keeps the cap uvs from dividing by zero when the outline has no width or
    // height.
    Vector2 extent = glm::max(max - min, Vector2(1e-6f));
    std::vector<std::uint32_t> cap = Triangulate(outline);
    // Both caps use the same cut; Triangle turns the winding for the side that faces the other
    // way.
    for (float side : {-1.0f, 1.0f}) {
        std::uint32_t first = static_cast<std::uint32_t>(b.positions.size());
        for (Vector2 p : outline) b.Add({p.x, p.y, side * h}, {0, 0, side}, (p - min) / extent);
        for (std::size_t i = 0; i + 2 < cap.size(); i += 3)
            b.Triangle(first + cap[i], first + cap[i + 1], first + cap[i + 2]);
    }
    std::vector<SegmentNormals> normals = CreasedNormals(outline, true, creaseAngle);
    float total = 0;
    for (std::size_t i = 0; i < outline.size(); ++i)
        total += glm::length(outline[(i + 1) % outline.size()] - outline[i]);
    float along = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        Vector2 p0 = outline[i], p1 = outline[(i + 1) % outline.size()];
        float u0 = along / total;
        along += glm::length(p1 - p0);
        float u1 = along / total;
        Vector3 n0{normals[i].start, 0}, n1{normals[i].end, 0};
        // The walls have their own vertices, apart from the caps, because their normals point
        // sideways. u follows the share of the perimeter: on a square the first wall runs from 0
        // to 0.25.
        std::uint32_t a = b.Add({p0.x, p0.y, -h}, n0, {u0, 0});
        std::uint32_t c = b.Add({p1.x, p1.y, -h}, n1, {u1, 0});
        std::uint32_t d = b.Add({p1.x, p1.y, h}, n1, {u1, 1});
        std::uint32_t e = b.Add({p0.x, p0.y, h}, n0, {u0, 1});
        b.Quad(a, c, d, e);
    }
    return b.Finish("Extrusion", color);
}

std::shared_ptr<Mesh> Grid(Vector2 size, int columns, int rows, Color color) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    Builder b;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            Vector2 uv{static_cast<float>(i) / static_cast<float>(columns),
                       static_cast<float>(j) / static_cast<float>(rows)};
            // The grid lies in the xz plane, centred on the origin and facing up; a 10 wide grid
            // runs from x = -5 to 5.
            b.Add({(uv.x - 0.5f) * size.x, 0, (uv.y - 0.5f) * size.y}, {0, 1, 0}, uv);
        }
    // A row has one more vertex than it has cells. With 2 columns the stride is 3, and the second
    // cell of the first row uses vertices 1, 2, 5 and 4.
    auto stride = static_cast<std::uint32_t>(columns + 1);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            std::uint32_t a = static_cast<std::uint32_t>(j) * stride + static_cast<std::uint32_t>(i);
            b.Quad(a, a + 1, a + 1 + stride, a + stride);
        }
    auto mesh = b.Finish("Grid", color);
    mesh->MarkDynamic();
    return mesh;
}

// Counter-clockwise from (radius, 0). The first point isn't repeated at the end, since Extrude
// joins the last point to the first itself.
std::vector<Vector2> CircleOutline(float radius, int segments) {
    segments = std::max(segments, 3);
    std::vector<Vector2> points;
    for (int i = 0; i < segments; ++i) {
        float a = 2 * Pi * static_cast<float>(i) / static_cast<float>(segments);
        points.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return points;
}

std::vector<Vector2> RoundedRectOutline(Vector2 size, float radius, int segments) {
    Vector2 half = glm::abs(size) * 0.5f;
    float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    segments = std::max(segments, 1);
    std::vector<Vector2> points;
    // Corner centres counter-clockwise from the top right, matching the arcs below, where corner
    // number n starts at n times 90 degrees.
    const Vector2 centres[] = {{half.x - r, half.y - r},
                               {-half.x + r, half.y - r},
                               {-half.x + r, -half.y + r},
                               {half.x - r, -half.y + r}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= segments; ++i) {
            float a = Pi * 0.5f *
                      (static_cast<float>(corner) + static_cast<float>(i) / static_cast<float>(segments));
            Vector2 p = centres[corner] + Vector2(std::cos(a), std::sin(a)) * r;
            // With radius 0 all points of an arc coincide and a single one per corner remains.
            // Where the radius is half a side, neighbouring arcs meet and their common point is
            // kept once.
            if (!points.empty() && glm::length(points.back() - p) < 1e-7f) continue;
            points.push_back(p);
        }
    }
    // The last arc can end on the first point. A 4 x 2 rectangle with radius 1 and one segment
    // makes 8 points: the loop drops one at (-2, 0), this drops the second (2, 0), and 6 remain.
    if (points.size() > 1 && glm::length(points.front() - points.back()) < 1e-7f) points.pop_back();
    return points;
}

}  // namespace Engine::Shapes
