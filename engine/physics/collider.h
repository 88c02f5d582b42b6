#pragma once
// 3D colliders. A collider belongs to the nearest rigid body on its object or above it; without one
// it is static. Enabling, disabling or deactivating a collider takes effect at the next query.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace Engine {

class Rigidbody;

namespace detail {
class PhysicsWorld;
enum class ShapeKind { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };

struct ColliderMesh {
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> triangles;  // three indices per triangle
};

// What the physics world builds a shape from; sizes in the collider's own (unscaled) space.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};  // box
    float radius = 0.5f;    // sphere, capsule
    float height = 2.0f;    // capsule, end to end
    int direction = 1;      // capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const ColliderMesh> mesh;
};
}  // namespace detail

class Collider : public Behaviour {
public:
    ~Collider() override;

    // A trigger reports what enters it and never pushes anything.
    bool IsTrigger() const { return _trigger; }
    void SetTrigger(bool trigger);

    // The rigid body this collider moves with, or null for a static collider.
    Rigidbody* AttachedRigidbody() const;
    // The world-space box around the collider, from its transform as it is now.
    Bounds WorldBounds() const;

    virtual detail::ShapeDesc Describe() const = 0;

    void OnEnable() override;
    void OnDisable() override;

    // Internal: the physics world's record of this collider (0 while it is not in the world).
    std::uint32_t PhysicsId() const { return _physicsId; }

protected:
    // Subclasses call this when a size changes.
    void ShapeChanged();

private:
    friend class detail::PhysicsWorld;
    bool _trigger = false;
    std::uint32_t _physicsId = 0;
};

class BoxCollider final : public Collider {
public:
    Vector3 Center() const { return _center; }
    void SetCenter(Vector3 center);
    Vector3 Size() const { return _size; }
    void SetSize(Vector3 size);
    detail::ShapeDesc Describe() const override;

private:
    Vector3 _center{0, 0, 0};
    Vector3 _size{1, 1, 1};
};

class SphereCollider final : public Collider {
public:
    Vector3 Center() const { return _center; }
    void SetCenter(Vector3 center);
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    detail::ShapeDesc Describe() const override;

private:
    Vector3 _center{0, 0, 0};
    float _radius = 0.5f;
};

// A cylinder with two half-sphere ends; `Height` runs from end to end and is at least 2 × radius.
class CapsuleCollider final : public Collider {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };
    Vector3 Center() const { return _center; }
    void SetCenter(Vector3 center);
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    Axis Direction() const { return _direction; }
    void SetDirection(Axis axis);
    detail::ShapeDesc Describe() const override;

private:
    Vector3 _center{0, 0, 0};
    float _radius = 0.5f;
    float _height = 2.0f;
    Axis _direction = Axis::Y;
};

// A triangle mesh (ray hits give the triangle), or, when convex, the convex hull of its vertices,
// built when the mesh is set. Triangle meshes belong on static colliders or kinematic bodies.
class MeshCollider final : public Collider {
public:
    void SetMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> triangles);
    const std::vector<Vector3>& Vertices() const;
    const std::vector<std::uint32_t>& Triangles() const;
    bool Convex() const { return _convex; }
    void SetConvex(bool convex);
    detail::ShapeDesc Describe() const override;

private:
    std::shared_ptr<const detail::ColliderMesh> _mesh = std::make_shared<detail::ColliderMesh>();
    bool _convex = false;
};

}  // namespace Engine
