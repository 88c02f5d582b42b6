#pragma once
// 2D colliders of our own: boxes, circles and polygons in their transform's xy plane, found by point
// queries. Queries report the nearest first (lowest world z first, as seen by cameras looking towards
// +z), and among equal z the most recently enabled first.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace Engine {

class Collider2D : public Behaviour {
public:
    ~Collider2D() override;

    // Shifts the shape in the collider's own space.
    Vector2 Offset() const { return _offset; }
    void SetOffset(Vector2 offset) { _offset = offset; }

    // Whether the point (world x and y) lies inside or on the edge.
    bool ContainsPoint(Vector2 worldPoint) const;
    // The world-space box around the shape; its z is the transform's.
    Bounds WorldBounds() const;

    void OnEnable() override;
    void OnDisable() override;

    std::uint64_t EnableOrder() const { return _enableOrder; }

protected:
    // `local` is in the collider's own space, the offset already taken off.
    virtual bool ContainsLocal(Vector2 local) const = 0;
    // Corners (or extreme points) in the collider's own space, offset included, for the bounds.
    virtual std::vector<Vector2> Outline() const = 0;

private:
    Vector2 _offset{0, 0};
    std::uint64_t _enableOrder = 0;
};

class BoxCollider2D final : public Collider2D {
public:
    Vector2 Size() const { return _size; }
    void SetSize(Vector2 size) { _size = size; }

protected:
    bool ContainsLocal(Vector2 local) const override;
    std::vector<Vector2> Outline() const override;

private:
    Vector2 _size{1, 1};
};

// The radius grows with the larger of the transform's x and y scales.
class CircleCollider2D final : public Collider2D {
public:
    float Radius() const { return _radius; }
    void SetRadius(float radius) { _radius = radius; }

protected:
    bool ContainsLocal(Vector2 local) const override;
    std::vector<Vector2> Outline() const override;

private:
    float _radius = 0.5f;
};

// A closed outline (even-odd rule); a default polygon is the unit square.
class PolygonCollider2D final : public Collider2D {
public:
    const std::vector<Vector2>& Points() const { return _points; }
    void SetPoints(std::vector<Vector2> points) { _points = std::move(points); }

protected:
    bool ContainsLocal(Vector2 local) const override;
    std::vector<Vector2> Outline() const override;

private:
    std::vector<Vector2> _points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

class Physics2D {
public:
    // The first collider under the point, or null.
    static Collider2D* ColliderAt(Vector2 point, std::uint32_t layerMask = Layers::DefaultQueryMask);
    static std::vector<Collider2D*> CollidersAt(Vector2 point,
                                                std::uint32_t layerMask = Layers::DefaultQueryMask);
    // The first buffer.size() colliders under the point; returns how many were written.
    static int CollidersAt(Vector2 point, std::span<Collider2D*> buffer,
                           std::uint32_t layerMask = Layers::DefaultQueryMask);
    // Enabled 2D colliders on active objects, in the order they were enabled.
    static const std::vector<Collider2D*>& All();
};

}  // namespace Engine
