/*
 * Ties collider components to the physics world. Enabling and disabling add and remove the
 * collider there, and setters store their value and then report a change through ShapeChanged.
 * Describe gives the shape in unscaled local space. WorldBounds works from that description and
 * the current transform, not from the physics world's own copy.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace Engine {

// The subclass part is already destroyed here, so the removal must not call Describe.
Collider::~Collider() {
    if (_physicsId) detail::PhysicsWorld::Get().RemoveCollider(this);
}

// Setting the same value again reports no change.
void Collider::SetTrigger(bool trigger) {
    if (_trigger == trigger) return;
    _trigger = trigger;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    detail::PhysicsWorld::Get().ColliderChanged(this);
}

void Collider::OnEnable() {
    detail::PhysicsWorld::Get().AddCollider(this);
}

void Collider::OnDisable() {
    detail::PhysicsWorld::Get().RemoveCollider(this);
}

// Searches this object first, then each parent. A disabled or inactive body is passed over, so one
// higher up can be found instead.
Rigidbody* Collider::AttachedRigidbody() const {
    for (Transform* t = GetTransform(); t; t = t->Parent())
        for (auto& c : t->GetGameObject()->Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->IsActiveAndEnabled()) return rb;
    return nullptr;
}

Bounds Collider::WorldBounds() const {
    Transform* t = GetTransform();
    detail::ShapeDesc d = Describe();
    Bounds b;
    bool first = true;
    // The first point starts the box; otherwise the default box would be merged into the result.
    auto add = [&](Vector3 p) {
        if (first) {
            b = Bounds(p, Vector3(0));
            first = false;
        } else {
            b.Encapsulate(p);
        }
    };
    // A mirrored object has negative scale, but extents need its size only.
    Vector3 s = glm::abs(t->LossyScale());
    switch (d.kind) {
        case detail::ShapeKind::Box:
            for (int i = 0; i < 8; ++i) {
                // The low three bits of i pick the side on x, y and z: i = 5 gives (0.5, -0.5,
                // 0.5).
                Vector3 corner(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
                add(t->TransformPoint(d.center + corner * d.size));
            }
            break;
        case detail::ShapeKind::Sphere: {
            // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at
            // scale (1, 2, 3) becomes 1.5.
            float r = std::abs(d.radius) * std::max({s.x, s.y, s.z});
            Vector3 c = t->TransformPoint(d.center);
            add(c - Vector3(r));
            add(c + Vector3(r));
            break;
        }
        case detail::ShapeKind::Capsule: {
            int axis = std::clamp(d.direction, 0, 2);
            // The radius follows the larger scale across the axis, the height the scale along it.
            // Radius 0.5 and height 2 on y at scale (1, 3, 2) give r = 1 and h = 6, so the end
            // spheres sit 2 from the center and the capsule reaches 3 each way.
            float r = std::abs(d.radius) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            // At least two radii, so the end offset below cannot turn negative; at exactly two the
            // capsule is a sphere.
            float h = std::max(std::abs(d.height) * s[axis], 2 * r);
            Vector3 dir(0);
            dir[axis] = 1;
            Vector3 c = t->TransformPoint(d.center);
            Vector3 along = t->Rotation() * dir * (h * 0.5f - r);
            for (Vector3 end : {c + along, c - along}) {
                add(end - Vector3(r));
                add(end + Vector3(r));
            }
            break;
        }
        // Both mesh kinds use each vertex, whether or not a triangle refers to it.
        default:
            if (d.mesh)
                for (const Vector3& v : d.mesh->vertices) add(t->TransformPoint(v));
            break;
    }
    // A mesh without vertices gives an empty box at the object's position.
    if (first) add(t->Position());
    return b;
}

// The value is stored before the change is reported, so a Describe from then on returns the new
// one. The other setters keep this order.
void BoxCollider::SetCenter(Vector3 center) {
    _center = center;
    ShapeChanged();
}
void BoxCollider::SetSize(Vector3 size) {
    _size = size;
    ShapeChanged();
}
detail::ShapeDesc BoxCollider::Describe() const {
    detail::ShapeDesc d;
    d.kind = detail::ShapeKind::Box;
    d.center = _center;
    d.size = _size;
    return d;
}

void SphereCollider::SetCenter(Vector3 center) {
    _center = center;
    ShapeChanged();
}
void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}
detail::ShapeDesc SphereCollider::Describe() const {
    detail::ShapeDesc d;
    d.kind = detail::ShapeKind::Sphere;
    d.center = _center;
    d.radius = _radius;
    return d;
}

void CapsuleCollider::SetCenter(Vector3 center) {
    _center = center;
    ShapeChanged();
}
void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
    _height = height;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(Axis axis) {
    _direction = axis;
    ShapeChanged();
}
detail::ShapeDesc CapsuleCollider::Describe() const {
    detail::ShapeDesc d;
    d.kind = detail::ShapeKind::Capsule;
    d.center = _center;
    d.radius = _radius;
    d.height = _height;
    // The enum values double as vector indices, which WorldBounds relies on.
    d.direction = static_cast<int>(_direction);
    return d;
}

// Both checks come before any change, so a throw leaves the old mesh in place. With 4 vertices,
// index 3 passes and 4 throws; empty lists pass.
void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> triangles) {
    if (triangles.size() % 3 != 0)
        throw std::invalid_argument("a mesh collider needs three indices per triangle, got " +
                                    std::to_string(triangles.size()));
    for (std::uint32_t i : triangles)
        if (i >= vertices.size())
            throw std::invalid_argument("mesh collider index " + std::to_string(i) + " is past its " +
                                        std::to_string(vertices.size()) + " vertices");
    // Builds a new mesh instead of editing the old one, which descriptions already handed out may
    // still share.
    auto mesh = std::make_shared<detail::ColliderMesh>();
    mesh->vertices = std::move(vertices);
    mesh->triangles = std::move(triangles);
    _mesh = std::move(mesh);
    ShapeChanged();
}

// The reference may dangle after the next SetMesh, which lets go of the old mesh.
const std::vector<Vector3>& MeshCollider::Vertices() const {
    return _mesh->vertices;
}
const std::vector<std::uint32_t>& MeshCollider::Triangles() const {
    return _mesh->triangles;
}

void MeshCollider::SetConvex(bool convex) {
    _convex = convex;
    ShapeChanged();
}

detail::ShapeDesc MeshCollider::Describe() const {
    detail::ShapeDesc d;
    d.kind = _convex ? detail::ShapeKind::ConvexMesh : detail::ShapeKind::TriangleMesh;
    // Shares the mesh, so describing a large one copies no vertices.
    d.mesh = _mesh;
    return d;
}

}  // namespace Engine
