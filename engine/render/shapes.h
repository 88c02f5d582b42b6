#pragma once
// Procedural meshes for scenes built without art: every shape is centred on the origin (lathe
// profiles and grids say where they stand), has outward normals, one UV set and one vertex colour,
// and its bounds are set. Clockwise triangles face the viewer, as everywhere in the engine.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace Engine::Shapes {

// Where the outline of a lathe or an extrusion turns by more than this (degrees), the surface gets
// a hard edge; below it the normals are shared and the surface reads as smooth.
inline constexpr float DefaultCreaseAngle = 40.0f;

// Six flat faces, each with UVs 0..1.
std::shared_ptr<Mesh> Box(Vector3 size, Color color = Color::White());
// A box whose edges and corners are rounded with `radius` (clamped to half the smallest side), each
// rounding in `segments` steps. Faces keep UVs 0..1.
std::shared_ptr<Mesh> RoundedBox(Vector3 size, float radius, int segments = 4, Color color = Color::White());
// Upright along y, capped at both ends.
std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 24, Color color = Color::White());
// Base at y = -height / 2, apex at +height / 2.
std::shared_ptr<Mesh> Cone(float radius, float height, int segments = 24, Color color = Color::White());
// `rings` bands from pole to pole; u runs around, v from the bottom pole (0) to the top (1).
std::shared_ptr<Mesh> Sphere(float radius, int segments = 24, int rings = 12, Color color = Color::White());
// A sphere of nearly equal triangles: an icosahedron whose faces are split in four `subdivisions`
// times (20 × 4^n triangles, vertices shared), each face's four children kept next to each other
// in the triangle list so that neighbouring triangles stay near in it. UVs map longitude and
// latitude as on Sphere.
std::shared_ptr<Mesh> Icosphere(float radius, int subdivisions = 3, Color color = Color::White());
// Upright along y; `height` is the whole length, caps included (at least 2 × radius).
std::shared_ptr<Mesh> Capsule(float radius, float height, int segments = 24, int rings = 6,
                              Color color = Color::White());
// Lying in the x-z plane around the y axis.
std::shared_ptr<Mesh> Torus(float majorRadius, float minorRadius, int majorSegments = 24,
                            int minorSegments = 12, Color color = Color::White());
// A 2D outline of (radius, y) points turned about the y axis. The outline is walked with the outside
// on its right (bottom to top along an outer wall); a point at radius 0 closes the surface there.
// v follows the outline's length from its first point (0) to its last (1).
std::shared_ptr<Mesh> Lathe(const std::vector<Vector2>& profile, int segments = 24,
                            Color color = Color::White(), float creaseAngle = DefaultCreaseAngle);
// A simple polygon in x-y (either winding, concave allowed) given `depth` along z, from -depth / 2 to
// +depth / 2, with both ends capped. Caps map UVs by the outline's box; sides run u along the outline.
std::shared_ptr<Mesh> Extrude(const std::vector<Vector2>& outline, float depth, Color color = Color::White(),
                              float creaseAngle = DefaultCreaseAngle);
// A flat sheet in the x-z plane facing up, `columns` by `rows` cells, vertex (i, j) at index
// j × (columns + 1) + i, UVs 0..1. Marked dynamic, for surfaces that are deformed at run time.
std::shared_ptr<Mesh> Grid(Vector2 size, int columns, int rows, Color color = Color::White());

// Helpers for outlines.
// A circle of `segments` points, counter-clockwise from +x.
std::vector<Vector2> CircleOutline(float radius, int segments);
// A rectangle with rounded corners, `segments` steps per corner.
std::vector<Vector2> RoundedRectOutline(Vector2 size, float radius, int segments);

}  // namespace Engine::Shapes
