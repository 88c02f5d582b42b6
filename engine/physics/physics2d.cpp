/*
 * Keeps one context-wide list of the enabled 2D colliders and answers point queries by walking it.
 * A query drops the colliders outside its layer mask, carries the world point into each remaining
 * collider's own space with the offset taken off, and lets the shape's ContainsLocal decide. The
 * matches are then sorted, and the single-result and buffer queries are cut from that sorted list.
 * WorldBounds goes the other way, from the shape's Outline out to the world. OnEnable adds a
 * collider to the list and OnDisable takes it out.
 */
#include "engine/physics/physics2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/context.h"

namespace Engine {

namespace {
struct Registry {
    std::vector<Collider2D*> enabled;
    // Never goes back, so a collider enabled again gets a higher number than all before it.
    std::uint64_t nextOrder = 0;
};
Registry& R() {
    return Context::Get<Registry>();
}

bool InMask(const Collider2D* c, std::uint32_t mask) {
    return (mask >> c->GetGameObject()->Layer()) & 1u;
}

// Depths are read once, before sorting. With depths 1, 0, 0 and enable orders 1, 2, 3 the result
// is orders 3, 2, 1.
void SortNearestFirst(std::vector<Collider2D*>& list) {
    std::vector<std::pair<float, Collider2D*>> keyed;
    keyed.reserve(list.size());
    for (Collider2D* c : list) keyed.emplace_back(c->GetTransform()->Position().z, c);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second->EnableOrder() > b.second->EnableOrder();
    });
    for (size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
}
}  // namespace

Collider2D::~Collider2D() {
    // Erases the raw pointer even if the collider dies enabled; when it is already gone, nothing
    // happens.
    OnDisable();
}

void Collider2D::OnEnable() {
    _enableOrder = ++R().nextOrder;
    R().enabled.push_back(this);
}

void Collider2D::OnDisable() {
    auto& list = R().enabled;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool Collider2D::ContainsPoint(Vector2 worldPoint) const {
    Transform* t = GetTransform();
    Vector3 local = t->InverseTransformPoint(Vector3(worldPoint, t->Position().z));
    return ContainsLocal(Vector2(local) - _offset);
}

Bounds Collider2D::WorldBounds() const {
    Transform* t = GetTransform();
    // Stands only for an empty outline. Otherwise the first corner replaces it, so the transform's
    // position does not stretch the box of an offset shape.
    Bounds b(t->Position(), Vector3(0));
    bool first = true;
    for (Vector2 p : Outline()) {
        Vector3 w = t->TransformPoint(Vector3(p, 0));
        w.z = t->Position().z;
        if (first) {
            b = Bounds(w, Vector3(0));
            first = false;
        } else {
            b.Encapsulate(w);
        }
    }
    return b;
}

bool BoxCollider2D::ContainsLocal(Vector2 local) const {
    Vector2 h = glm::abs(_size) * 0.5f;
    return std::abs(local.x) <= h.x && std::abs(local.y) <= h.y;
}

std::vector<Vector2> BoxCollider2D::Outline() const {
    Vector2 h = _size * 0.5f, o = Offset();
    return {o + Vector2(-h.x, -h.y), o + Vector2(h.x, -h.y), o + Vector2(h.x, h.y), o + Vector2(-h.x, h.y)};
}

bool CircleCollider2D::ContainsLocal(Vector2 local) const {
    // Measured in the world so that an unevenly scaled circle stays a circle of the larger scale.
    Transform* t = GetTransform();
    Vector3 s = t->LossyScale();
    float r = std::abs(_radius) * std::max(std::abs(s.x), std::abs(s.y));
    Vector2 center = Vector2(t->TransformPoint(Vector3(Offset(), 0)));
    Vector2 point = Vector2(t->TransformPoint(Vector3(local + Offset(), 0)));
    return glm::length(point - center) <= r;
}

std::vector<Vector2> CircleCollider2D::Outline() const {
    Vector3 s = GetTransform()->LossyScale();
    float scale = std::max(std::abs(s.x), std::abs(s.y));
    // Corners of the circle's world box, brought back into the collider's space.
    float r = std::abs(_radius) * scale;
    // Divides out each axis's scale, which TransformPoint puts back: radius 0.5 at scale (2, 1)
    // has r = 1, giving rx = 0.5 and ry = 1. A zero scale would divide by zero.
    float rx = std::abs(s.x) > 0 ? r / std::abs(s.x) : 0, ry = std::abs(s.y) > 0 ? r / std::abs(s.y) : 0;
    Vector2 o = Offset();
    return {o + Vector2(-rx, -ry), o + Vector2(rx, -ry), o + Vector2(rx, ry), o + Vector2(-rx, ry)};
}

bool PolygonCollider2D::ContainsLocal(Vector2 p) const {
    bool inside = false;
    size_t n = _points.size();
    // j trails i by one, so the first edge joins the last point to the first. Without points the
    // loop never runs.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        Vector2 a = _points[i], b = _points[j];
        // On an edge counts as inside.
        Vector2 ab = b - a, ap = p - a;
        float cross = ab.x * ap.y - ab.y * ap.x;
        float dot = glm::dot(ap, ab);
        if (std::abs(cross) <= 1e-6f * std::max(1.0f, glm::length(ab)) && dot >= 0 && dot <= glm::dot(ab, ab))
            return true;
        // Counts edges crossed towards +x. The two comparisons differ only when a.y and b.y do, so
        // the division is never by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

std::vector<Vector2> PolygonCollider2D::Outline() const {
    std::vector<Vector2> out;
    for (Vector2 p : _points) out.push_back(p + Offset());
    return out;
}

const std::vector<Collider2D*>& Physics2D::All() {
    return R().enabled;
}

std::vector<Collider2D*> Physics2D::CollidersAt(Vector2 point, std::uint32_t layerMask) {
    std::vector<Collider2D*> out;
    for (Collider2D* c : R().enabled)
        if (InMask(c, layerMask) && c->ContainsPoint(point)) out.push_back(c);
    SortNearestFirst(out);
    return out;
}

Collider2D* Physics2D::ColliderAt(Vector2 point, std::uint32_t layerMask) {
    auto all = CollidersAt(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

int Physics2D::CollidersAt(Vector2 point, std::span<Collider2D*> buffer, std::uint32_t layerMask) {
    // Sorted in full before the cut, so a short buffer still gets the nearest.
    auto all = CollidersAt(point, layerMask);
    size_t n = std::min(all.size(), buffer.size());
    std::copy_n(all.begin(), n, buffer.begin());
    return static_cast<int>(n);
}

}  // namespace Engine
