/*
 * Answers ray and overlap questions about the physics world, and gives the game its static calls
 * for gravity, layers and stepping. A ray goes through PhysicsWorld::CastRay, where Bullet's
 * broadphase only proposes objects and RayGather tests their colliders itself: closed formulas for
 * spheres, boxes and capsules, Bullet's own ray test for other shapes. An overlap runs a temporary
 * object through Bullet's contact test and keeps the colliders it touches. The facade at the end
 * turns its arguments into these two calls and shares the single world from PhysicsWorld::Get.
 * Before that world is built, queries simply come back empty.
 */
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"

namespace Engine {

namespace detail {
namespace {

btVector3 Bt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 Gv(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}

// What the closed formulas report. As they are given a unit direction, t is a distance.
struct LocalHit {
    double t = 0;
    btVector3 normal;  // in the shape's frame
};

// Rays that start inside a solid do not hit it, as for every shape Bullet tests.
bool RaySphere(const btVector3& o, const btVector3& d, double r, LocalHit& hit) {
    // Solves |o + d * t| = r for a unit d, which gives t * t + 2 * b * t + c = 0. From o = (0, 0,
    // -5) along +z with r = 1: b = -5, c = 24, disc = 1, so t = 4 and the normal is (0, 0, -1).
    double b = o.dot(d);
    double c = o.dot(o) - r * r;
    // c is the squared distance from the centre less the squared radius, so zero or less means a
    // start inside or on the surface.
    if (c <= 0) return false;
    double disc = b * b - c;
    if (disc < 0) return false;
    // The smaller root is the point of entry. It is negative when the sphere lies behind the
    // start.
    double t = -b - std::sqrt(disc);
    if (t < 0) return false;
    hit.t = t;
    hit.normal = (o + d * t) / r;
    return true;
}

// Cuts the ray with the pair of planes of each axis and keeps the stretch common to all three.
// From (-5, 0, 0) along +x against half extents of 1, x gives 4 to 6 while y and z are parallel
// and inside, so t = 4 with normal -x.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, LocalHit& hit) {
    double tNear = -1e300, tFar = 1e300;
    int axis = -1;
    double sign = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to these planes: dividing would blow up, and the ray either stays between them
        // all the way or misses the box.
        if (std::abs(d[i]) < 1e-12) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        double t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        // The entry is through the lower face, with normal -1, unless the ray runs down the axis;
        // then the two distances come out reversed and the upper face is the entry.
        double s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        // The last plane pair to be entered is where the ray meets the box, so its axis gives the
        // normal. On an exact edge the earlier axis wins.
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
            sign = s;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // A negative entry means that the start is inside the box or that the box is behind it.
    if (axis < 0 || tNear < 0) return false;
    hit.t = tNear;
    hit.normal = btVector3(0, 0, 0);
    hit.normal[axis] = static_cast<btScalar>(sign);
    return true;
}

// A capsule along `axis`, its segment from -half to +half.
bool RayCapsule(const btVector3& o, const btVector3& d, int axis, double half, double r, LocalHit& hit) {
    btVector3 a(0, 0, 0), b(0, 0, 0);
    a[axis] = static_cast<btScalar>(-half);
    b[axis] = static_cast<btScalar>(half);
    auto distToSegment = [&](const btVector3& p) {
        double y = std::clamp(static_cast<double>(p[axis]), -half, half);
        btVector3 q(0, 0, 0);
        q[axis] = static_cast<btScalar>(y);
        return (p - q).length();
    };
    // Every point of a capsule is within r of its segment, so this is the test for a start inside.
    if (distToSegment(o) <= r) return false;
    bool found = false;
    double best = 1e300;
    btVector3 bestNormal;
    // The side: the ray against the infinite cylinder, kept between the ends.
    btVector3 op = o, dp = d;
    op[axis] = 0;
    dp[axis] = 0;
    // The sphere's equation with the part along the axis removed. dp is then usually shorter than
    // 1, which is why A has to be kept in the formula.
    double A = dp.dot(dp), B = op.dot(dp), C = op.dot(op) - r * r;
    // A ray along the axis never crosses the side; only the caps below can be hit.
    if (A > 1e-12) {
        double disc = B * B - A * C;
        if (disc >= 0) {
            double t = (-B - std::sqrt(disc)) / A;
            double y = o[axis] + d[axis] * t;
            // Beyond the ends the infinite cylinder is not part of the capsule, and the caps
            // decide.
            if (t >= 0 && y >= -half && y <= half) {
                best = t;
                btVector3 p = o + d * t;
                p[axis] = 0;
                bestNormal = p / r;
                found = true;
            }
        }
    }
    // Each cap is tested as a full sphere around its end. With axis y, half = 1 and r = 0.5, a ray
    // from y = 5 straight down meets the upper sphere at t = 3.5, where y = 1.5 lies beyond the
    // end and counts.
    for (const btVector3& c : {a, b}) {
        LocalHit h;
        if (RaySphere(o - c, d, r, h) && h.t < best) {
            btVector3 p = o + d * h.t;
            // Only the cap that lies beyond its end of the segment counts.
            double y = p[axis];
            if ((c[axis] < 0 && y <= -half) || (c[axis] > 0 && y >= half)) {
                best = h.t;
                bestNormal = h.normal;
                found = true;
            }
        }
    }
    if (!found) return false;
    hit.t = best;
    hit.normal = bestNormal;
    return true;
}

// Keeps the nearest hit of one shape. The returned fraction lets Bullet skip whatever lies farther
// along the ray.
struct ClosestOnShape : btCollisionWorld::RayResultCallback {
    btTransform frame;
    btVector3 normal;
    int triangle = -1;
    bool hit = false;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        // A normal given in the shape's frame is only rotated, as a direction has no position to
        // move.
        normal = normalInWorldSpace ? r.m_hitNormalLocal : frame.getBasis() * r.m_hitNormalLocal;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        hit = true;
        return r.m_hitFraction;
    }
};

// Does its work inside the broadphase's question whether an object is of interest, and always
// answers no, so that Bullet's own narrow test never starts. The results go through the out
// pointer because that question is a const method.
struct RayGather : btCollisionWorld::RayResultCallback {
    btVector3 from, to, dir;
    double length = 0;
    std::uint32_t mask = 0;
    bool hitTriggers = true;
    std::vector<RayHit>* out = nullptr;

    // Tests one collider and appends at most one hit. The frame is a rotation and a shift without
    // scale, so distances found in the shape's frame hold in the world too.
    void Test(ColliderRec* r, const btTransform& frame, const btCollisionObject* object) const {
        // Bit n of the mask stands for layer n: mask 5 lets layers 0 and 2 through.
        if (!((mask >> r->collider->GetGameObject()->Layer()) & 1u)) return;
        if (r->trigger && !hitTriggers) return;
        const btCollisionShape* shape = r->shape.get();
        btTransform inv = frame.inverse();
        btVector3 o = inv * from;
        btVector3 d = inv.getBasis() * dir;
        LocalHit local;
        bool hit = false;
        int triangle = -1;
        btVector3 worldNormal(0, 0, 0);
        switch (r->desc.kind) {
            case ShapeKind::Sphere:
                hit = RaySphere(o, d, static_cast<const btSphereShape*>(shape)->getRadius(), local);
                break;
            case ShapeKind::Box:
                // The half extents with margin are the full size of the box; those without it
                // would leave the hit short of the surface.
                hit = RayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), local);
                break;
            case ShapeKind::Capsule: {
                auto* c = static_cast<const btCapsuleShape*>(shape);
                hit = RayCapsule(o, d, c->getUpAxis(), c->getHalfHeight(), c->getRadius(), local);
                break;
            }
            default: {
                if (shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return;
                ClosestOnShape cb;
                cb.frame = frame;
                btTransform f(btQuaternion::getIdentity(), from), t(btQuaternion::getIdentity(), to);
                btCollisionWorld::rayTestSingle(f, t, const_cast<btCollisionObject*>(object), shape, frame,
                                                cb);
                if (!cb.hit) return;
                hit = true;
                // Bullet reports a fraction of the way from start to end, which the length turns
                // into a distance.
                local.t = cb.m_closestHitFraction * length;
                worldNormal = cb.normal;
                triangle = r->desc.kind == ShapeKind::TriangleMesh ? cb.triangle : -1;
                break;
            }
        }
        // The closed formulas treat the ray as endless, so hits past its length are dropped here.
        if (!hit || local.t > length) return;
        // These three left the normal in the shape's frame, while the default case has already set
        // it in world space.
        if (r->desc.kind == ShapeKind::Sphere || r->desc.kind == ShapeKind::Box ||
            r->desc.kind == ShapeKind::Capsule)
            worldNormal = frame.getBasis() * local.normal;
        Vector3 n = glm::normalize(Gv(worldNormal));
        Vector3 dv = Gv(dir);
        // Makes the normal face the start of the ray, also for a triangle hit from behind.
        if (glm::dot(n, dv) > 0) n = -n;
        RayHit h;
        h.distance = static_cast<float>(local.t);
        h.point = Gv(from) + dv * h.distance;
        h.normal = n;
        h.collider = r->collider;
        h.triangleIndex = triangle;
        out->push_back(h);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* owner = static_cast<OwnerRec*>(object->getUserPointer());
        if (!owner) return false;
        if (!owner->isBody) {
            Test(static_cast<ColliderRec*>(owner), object->getWorldTransform(), object);
            return false;
        }
        auto* body = static_cast<BodyRec*>(owner);
        // Such a body has its one solid placed straight at the object's pose, with no child
        // transform to apply.
        if (body->direct && !body->solids.empty()) {
            Test(body->solids.front(), object->getWorldTransform(), object);
            return false;
        }
        const btCompoundShape* compound = body->compound.get();
        if (object->getCollisionShape() != compound) return false;
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            auto* r = static_cast<ColliderRec*>(compound->getChildShape(i)->getUserPointer());
            // A child's place in the world is the object's pose followed by the child's own
            // offset.
            if (r) Test(r, object->getWorldTransform() * compound->getChildTransform(i), object);
        }
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1; }
};

// Collects each collider that the query shape touches, once, however many contact points Bullet
// reports for it.
struct OverlapGather : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* query = nullptr;
    std::uint32_t mask = 0;
    bool hitTriggers = true;
    std::vector<ColliderRec*> found;

    bool Accept(const ColliderRec* r) const {
        return ((mask >> r->collider->GetGameObject()->Layer()) & 1u) && (hitTriggers || !r->trigger);
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* owner =
            static_cast<OwnerRec*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        if (!owner) return false;
        // A body may hold colliders on several layers, so it is let through whole and each
        // collider is judged in addSingleResult.
        return owner->isBody || Accept(static_cast<ColliderRec*>(owner));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet also reports points where the shapes are still apart; gaps above 0.0001 do not
        // count as touching.
        if (cp.getDistance() > 1e-4f) return 0;
        // Bullet may put the query on either side of the contact.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == query ? w1 : w0;
        ColliderRec* r = PhysicsWorld::Get().ColliderFromWrapper(other);
        if (r && Accept(r) && std::find(found.begin(), found.end(), r) == found.end()) found.push_back(r);
        return 0;
    }
};

}  // namespace

// Gathers all hits along the ray, then sorts them by distance. firstOnly merely trims the sorted
// list, so the nearest hit is the same either way.
void PhysicsWorld::CastRay(const Ray& ray, float maxDistance, std::uint32_t mask, bool hitTriggers,
                           bool firstOnly, std::vector<RayHit>& out) {
    out.clear();
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones.
    if (!_world || !(maxDistance > 0)) return;
    float len = glm::length(ray.direction);
    if (!(len > 0) || !std::isfinite(len)) return;
    Sync();
    Vector3 dir = ray.direction / len;
    // An unlimited ray ends just past the farthest corner of everything in the world, so that hit
    // distances keep their precision.
    btVector3 mn, mx;
    _broadphase->getBroadphaseAabb(mn, mx);
    // The three low bits of i choose min or max for x, y and z: i = 5 is the corner with max x,
    // min y and max z.
    double reach = 0;
    for (int i = 0; i < 8; ++i) {
        btVector3 c(i & 1 ? mx.x() : mn.x(), i & 2 ? mx.y() : mn.y(), i & 4 ? mx.z() : mn.z());
        reach = std::max(reach, static_cast<double>((c - Bt(ray.origin)).length()));
    }
    // With an unlimited distance and a farthest corner 50 units away, the ray is 51 long. The
    // check below refuses bounds that are not finite.
    double length = std::min(static_cast<double>(maxDistance), reach + 1.0);
    if (!(length > 0) || !std::isfinite(length)) return;

    RayGather cb;
    cb.from = Bt(ray.origin);
    cb.dir = Bt(dir);
    cb.to = cb.from + cb.dir * static_cast<btScalar>(length);
    cb.length = length;
    cb.mask = mask;
    cb.hitTriggers = hitTriggers;
    cb.out = &out;
    _world->rayTest(cb.from, cb.to, cb);
    std::stable_sort(out.begin(), out.end(),
                     [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    if (firstOnly && out.size() > 1) out.resize(1);
}

// The query object is never added to the world, so it needs no cleaning up. Results are sorted by
// id, which is the order of registration, so they do not depend on the order in which Bullet finds
// them.
void PhysicsWorld::Overlap(btCollisionShape& shape, const btTransform& pose, std::uint32_t mask,
                           bool hitTriggers, std::vector<Collider*>& out) {
    out.clear();
    if (!_world) return;
    Sync();
    btCollisionObject query;
    query.setCollisionShape(&shape);
    query.setWorldTransform(pose);
    OverlapGather cb;
    cb.query = &query;
    cb.mask = mask;
    cb.hitTriggers = hitTriggers;
    _world->contactTest(&query, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](ColliderRec* a, ColliderRec* b) { return a->id < b->id; });
    for (ColliderRec* r : cb.found) out.push_back(r->collider);
}

}  // namespace detail

// ----- The facade -----

using detail::PhysicsWorld;

namespace {
// Default follows the world's setting at the time of the call; any other value overrides it.
bool HitTriggers(TriggerHits t) {
    return t == TriggerHits::Default ? PhysicsWorld::Get().queriesHitTriggers : t == TriggerHits::Collide;
}
}  // namespace

Rigidbody* RayHit::AttachedRigidbody() const {
    return collider ? collider->AttachedRigidbody() : nullptr;
}
Transform* RayHit::GetTransform() const {
    return collider ? collider->GetTransform() : nullptr;
}

Vector3 Physics::Gravity() {
    return PhysicsWorld::Get().gravity;
}

// Each body is given the new value, since Bullet stores gravity per body. Dynamic ones are also
// woken, or a sleeping body would hang in place when gravity turns. Set before the world exists,
// the value is picked up by EnsureWorld.
void Physics::SetGravity(Vector3 gravity) {
    auto& w = PhysicsWorld::Get();
    w.gravity = gravity;
    for (auto& [id, b] : w.Bodies()) {
        w.ApplyGravity(*b);
        if (!b->rb->IsKinematic()) b->body->activate(true);
    }
}

bool Physics::AutoSimulation() {
    return PhysicsWorld::Get().autoSimulation;
}
void Physics::SetAutoSimulation(bool automatic) {
    PhysicsWorld::Get().autoSimulation = automatic;
}

// Steps and delivers the messages before returning, whether or not automatic simulation is on.
void Physics::Simulate(float seconds) {
    auto& w = PhysicsWorld::Get();
    w.Step(seconds);
    w.DispatchMessages();
}

long long Physics::StepCount() {
    return PhysicsWorld::Get().StepCount();
}
void Physics::SyncTransforms() {
    PhysicsWorld::Get().Sync(true);
}

bool Physics::QueriesHitTriggers() {
    return PhysicsWorld::Get().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool hit) {
    PhysicsWorld::Get().queriesHitTriggers = hit;
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    auto& w = PhysicsWorld::Get();
    // Clamped so that the index and the shift stay valid: layer 40 is treated as 31. Both
    // directions are written to keep the table symmetric, so ignoring 3 and 5 sets bit 5 of entry
    // 3 and bit 3 of entry 5.
    int a = std::clamp(layerA, 0, 31), b = std::clamp(layerB, 0, 31);
    if (ignore) {
        w.ignoredLayers[a] |= 1u << b;
        w.ignoredLayers[b] |= 1u << a;
    } else {
        w.ignoredLayers[a] &= ~(1u << b);
        w.ignoredLayers[b] &= ~(1u << a);
    }
}

bool Physics::LayerCollisionIgnored(int layerA, int layerB) {
    return !PhysicsWorld::Get().LayersCollide(std::clamp(layerA, 0, 31), std::clamp(layerB, 0, 31));
}

float Physics::SleepDelay() {
    return PhysicsWorld::Get().sleepDelay;
}
void Physics::SetSleepDelay(float seconds) {
    PhysicsWorld::Get().sleepDelay = std::max(0.0f, seconds);
}

std::optional<RayHit> Physics::CastRay(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                                       TriggerHits triggers) {
    std::vector<RayHit> hits;
    PhysicsWorld::Get().CastRay(ray, maxDistance, layerMask, HitTriggers(triggers), true, hits);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RayHit> Physics::CastRayAll(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                                        TriggerHits triggers) {
    std::vector<RayHit> hits;
    PhysicsWorld::Get().CastRay(ray, maxDistance, layerMask, HitTriggers(triggers), false, hits);
    return hits;
}

// The hits come sorted, so a buffer that is too small keeps the nearest. The return value is the
// number written, not found: five hits and room for three give 3.
int Physics::CastRayAll(const Ray& ray, std::span<RayHit> buffer, float maxDistance, std::uint32_t layerMask,
                        TriggerHits triggers) {
    std::vector<RayHit> hits = CastRayAll(ray, maxDistance, layerMask, triggers);
    size_t n = std::min(hits.size(), buffer.size());
    std::copy_n(hits.begin(), n, buffer.begin());
    return static_cast<int>(n);
}

// The length of the line becomes the longest distance, so nothing past its end is hit. Two equal
// points have no direction and give no hit.
std::optional<RayHit> Physics::CastLine(Vector3 from, Vector3 to, std::uint32_t layerMask,
                                        TriggerHits triggers) {
    Vector3 d = to - from;
    float len = glm::length(d);
    if (!(len > 0)) return std::nullopt;
    return CastRay(Ray{from, d / len}, len, layerMask, triggers);
}

std::vector<Collider*> Physics::CollidersInSphere(Vector3 center, float radius, std::uint32_t layerMask,
                                                  TriggerHits triggers) {
    std::vector<Collider*> out;
    // A zero or negative radius becomes a tiny sphere, in effect a test of the point itself.
    btSphereShape shape(std::max(radius, 1e-5f));
    PhysicsWorld::Get().Overlap(shape, btTransform(btQuaternion::getIdentity(), detail::Bt(center)),
                                layerMask, HitTriggers(triggers), out);
    return out;
}

std::vector<Collider*> Physics::CollidersInBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                               std::uint32_t layerMask, TriggerHits triggers) {
    std::vector<Collider*> out;
    Vector3 h = glm::max(glm::abs(halfExtents), Vector3(1e-5f));
    btBoxShape shape(detail::Bt(h));
    // Bullet takes a box's margin from inside its extents, so it must stay below the thinnest half
    // extent. With a smallest value of 0.1 the margin is 0.025; from 0.16 upwards it is 0.04.
    shape.setMargin(std::min(0.04f, 0.25f * std::min({h.x, h.y, h.z})));
    btQuaternion q(orientation.x, orientation.y, orientation.z, orientation.w);
    PhysicsWorld::Get().Overlap(shape, btTransform(q, detail::Bt(center)), layerMask, HitTriggers(triggers),
                                out);
    return out;
}

}  // namespace Engine
