// The physics world's structure: colliders attached to bodies or standing alone, their shapes, and
// keeping Bullet in step with the transforms that moved.
#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_helpers.h"

namespace Engine::detail {

namespace {

// The weight of a collider in its body's centre of mass and mass shares. `s` is the absolute world
// scale, the same one the shape is built with.
float Volume(const ShapeDesc& d, Vector3 s) {
    switch (d.kind) {
        case ShapeKind::Box:
            return std::abs(d.size.x * s.x * d.size.y * s.y * d.size.z * s.z);
        case ShapeKind::Sphere: {
            float r = d.radius * std::max({s.x, s.y, s.z});
            return 4.0f / 3.0f * Mathf::Pi * r * r * r;
        }
        case ShapeKind::Capsule: {
            float axis = s[d.direction];
            float r = d.radius * std::max(s[(d.direction + 1) % 3], s[(d.direction + 2) % 3]);
            // The height includes both caps and cannot be less than the two radii. Height 2 and
            // radius 0.5 leave a cylinder of length 1 between the caps; height 0.5 is raised to 1,
            // which is a plain sphere.
            float h = std::max(d.height * axis, 2 * r);
            return Mathf::Pi * r * r * (h - 2 * r) + 4.0f / 3.0f * Mathf::Pi * r * r * r;
        }
        // Both mesh kinds are weighed by their scaled bounding box, not their true volume:
        // vertices spanning a unit cube at scale 2 count as 8.
        default: {
            if (!d.mesh || d.mesh->vertices.empty()) return 0;
            Vector3 mn = d.mesh->vertices[0], mx = mn;
            for (auto& v : d.mesh->vertices) {
                mn = glm::min(mn, v);
                mx = glm::max(mx, v);
            }
            Vector3 e = (mx - mn) * s;
            return std::abs(e.x * e.y * e.z);
        }
    }
}

btCollisionShape* EmptyShape() {
    // Shared by all bodies without a usable solid shape and never deleted, so a body can point at
    // it for as long as it lives.
    static btEmptyShape* empty = new btEmptyShape();
    return empty;
}

}  // namespace

// ----- Structure -----

void PhysicsWorld::Detach(ColliderRec& r) {
    // The standalone object points at r.shape, so it has to leave the world before the shape can
    // be replaced.
    if (r.object) RemoveStandalone(r);
    if (BodyRec* b = r.body) {
        auto& solids = b->solids;
        if (std::find(solids.begin(), solids.end(), &r) != solids.end()) {
            solids.erase(std::remove(solids.begin(), solids.end(), &r), solids.end());
            // The compound must not keep the shape for a moment longer.
            if (r.shape) b->compound->removeChildShape(r.shape.get());
            if (b->direct) {
                // The body stands on this collider's own shape: out of the world until it is rebuilt.
                if (b->inWorld) _world->removeRigidBody(b->body.get());
                b->inWorld = false;
                b->direct = false;
                // Otherwise the body would go on pointing at the collider's shape, which
                // BuildShape may free next.
                b->body->setCollisionShape(EmptyShape());
            }
            MarkShapeDirty(*b);
        }
        auto& triggers = b->triggers;
        triggers.erase(std::remove(triggers.begin(), triggers.end(), &r), triggers.end());
    }
    r.body = nullptr;
}

void PhysicsWorld::Attach(ColliderRec& r, BodyRec* body) {
    // The trigger flag and the body are set first because ReadColliderPose uses them to choose
    // between a pose relative to the body and a world pose.
    r.trigger = r.collider->IsTrigger();
    r.body = body;
    ReadColliderPose(r);
    Vector3 scale = glm::abs(r.collider->GetTransform()->LossyScale());
    if (r.shapeDirty || scale != r.builtScale) BuildShape(r, scale);
    // A trigger gets a collision object of its own even under a body, which merely lists it. A
    // solid under a body gets none: it becomes part of the body's shape when RebuildBody next
    // runs.
    if (r.trigger || !body) {
        AddStandalone(r);
        if (body) body->triggers.push_back(&r);
    } else {
        body->solids.push_back(&r);
        MarkShapeDirty(*body);
    }
}

// Nothing in the world may still use the old shape here, so an attached collider goes through
// Detach first. The old parts are freed from the outside in: the shape may wrap innerShape, which
// reads from meshArray.
void PhysicsWorld::BuildShape(ColliderRec& r, Vector3 s) {
    r.desc = r.collider->Describe();
    r.shapeDirty = false;
    r.builtScale = s;
    r.shape.reset();
    r.innerShape.reset();
    r.meshArray.reset();
    const ShapeDesc& d = r.desc;
    const float tiny = 1e-4f;
    switch (d.kind) {
        case ShapeKind::Box: {
            // A flat box, such as one of size (1, 0, 1), keeps a half extent of 1e-4 on its thin
            // axis.
            Vector3 half = glm::max(glm::abs(d.size * s) * 0.5f, Vector3(tiny));
            auto box = std::make_unique<btBoxShape>(Bt(half));
            // The margin shrinks with thin boxes: a smallest half extent of 0.5 gives 0.04, one of
            // 0.1 gives 0.025.
            box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
            r.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere:
            r.shape = std::make_unique<btSphereShape>(
                std::max(tiny, std::abs(d.radius) * std::max({s.x, s.y, s.z})));
            break;
        case ShapeKind::Capsule: {
            int axis = std::clamp(d.direction, 0, 2);
            float radius =
                std::max(tiny, std::abs(d.radius) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]));
            float height = std::max(std::abs(d.height) * s[axis], 2 * radius);
            // Bullet takes the length between the centres of the two caps, not the full height.
            float cylinder = height - 2 * radius;
            if (axis == 0)
                r.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            else if (axis == 1)
                r.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
            else
                r.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            break;
        }
        case ShapeKind::ConvexMesh: {
            if (!d.mesh || d.mesh->vertices.empty()) {
                r.shape = std::make_unique<btEmptyShape>();
                break;
            }
            auto hull = std::make_unique<btConvexHullShape>();
            // The scale is baked into the points. Passing false puts off the bounding box until
            // all are in, so recalcLocalAabb must follow.
            for (const Vector3& v : d.mesh->vertices) hull->addPoint(Bt(v * s), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.005f);
            r.shape = std::move(hull);
            break;
        }
        case ShapeKind::TriangleMesh: {
            if (!d.mesh || d.mesh->triangles.size() < 3) {
                r.shape = std::make_unique<btEmptyShape>();
                break;
            }
            // Bullet's vertex array keeps pointers into these two vectors instead of copying them,
            // so they live in the record and must not change while the shape exists.
            r.meshIndices.assign(d.mesh->triangles.begin(), d.mesh->triangles.end());
            r.meshVertices.clear();
            for (const Vector3& v : d.mesh->vertices) {
                r.meshVertices.push_back(v.x);
                r.meshVertices.push_back(v.y);
                r.meshVertices.push_back(v.z);
            }
            r.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(r.meshIndices.size() / 3), r.meshIndices.data(),
                3 * static_cast<int>(sizeof(int)), static_cast<int>(d.mesh->vertices.size()),
                r.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
            auto mesh = std::make_unique<btBvhTriangleMeshShape>(r.meshArray.get(), true);
            if (s == Vector3(1)) {
                r.shape = std::move(mesh);
            } else {
                // The wrapper applies the scale to an unscaled mesh and refers to it without
                // owning it; innerShape keeps that mesh alive.
                r.shape = std::make_unique<btScaledBvhTriangleMeshShape>(mesh.get(), Bt(s));
                r.innerShape = std::move(mesh);
            }
            break;
        }
    }
    r.shape->setUserPointer(&r);
    r.volume = Volume(d, s);
}

void PhysicsWorld::AddStandalone(ColliderRec& r) {
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(r.shape.get());
    btTransform t(Bt(r.worldRot), Bt(r.worldPos));
    obj->setWorldTransform(t);
    obj->setInterpolationWorldTransform(t);
    obj->setUserPointer(&r);
    // The callback flag has Bullet call the global contact-added callback for contacts of this
    // object.
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (r.trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // A trigger under a body moves along with it and so is kinematic; one without a body is
        // static.
        flags |= r.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        // Bullet skips pairs in which neither object is active. A trigger that never sleeps is
        // therefore still tested against bodies that do.
        obj->setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        // Static solids never wake anything by themselves: a body resting on one can fall asleep.
        obj->setActivationState(ISLAND_SLEEPING);
    }
    obj->setCollisionFlags(flags);
    obj->setFriction(0.6f);
    _world->addCollisionObject(obj.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    r.object = std::move(obj);
}

void PhysicsWorld::RemoveStandalone(ColliderRec& r) {
    if (!r.object) return;
    _world->removeCollisionObject(r.object.get());
    r.object.reset();
}

void PhysicsWorld::ReadColliderPose(ColliderRec& r) {
    Transform* t = r.collider->GetTransform();
    // While the shape is dirty, r.desc still holds the old description, so the centre is asked for
    // afresh.
    Vector3 center = r.shapeDirty ? r.collider->Describe().center : r.desc.center;
    if (r.body && !r.trigger) {
        // A body's child is placed from the local poses between it and the body, so that moving the
        // body leaves the numbers exactly as they were.
        Transform* bt = r.body->rb->GetTransform();
        Matrix4 m(1.0f);
        Quaternion q(1, 0, 0, 0);
        // Composes the local poses from the collider up to, but not including, the body. A
        // collider on the body's own object skips the loop.
        for (Transform* x = t; x && x != bt; x = x->Parent()) {
            m = x->LocalMatrix() * m;
            q = x->LocalRotation() * q;
        }
        // Bullet's body frame has no scale, so the body's scale goes into the offset: a child at
        // local (1, 0, 0) under a body of scale 2 lands at (2, 0, 0).
        r.relPos = bt->LossyScale() * Vector3(m * Vector4(center, 1.0f));
        r.relRot = glm::normalize(q);
        return;
    }
    r.worldPos = center == Vector3(0) ? t->Position() : t->TransformPoint(center);
    r.worldRot = t->Rotation();
}

// Bullet places a body by its centre of mass, the engine by its object's origin. An unrotated
// object at (0, 1, 0) with com (0, 0.5, 0) gives a Bullet origin of (0, 1.5, 0). ObjectPoseOf is
// the inverse, and both need the com the body was last built with.
btTransform PhysicsWorld::BodyTransformFor(const BodyRec& b, Vector3 pos, Quaternion rot) const {
    return btTransform(Bt(rot), Bt(pos + rot * b.com));
}

void PhysicsWorld::ObjectPoseOf(const BodyRec& b, Vector3& pos, Quaternion& rot) const {
    const btTransform& t = b.body->getWorldTransform();
    rot = glm::normalize(Gq(t.getRotation()));
    pos = Gv(t.getOrigin()) - rot * b.com;
}

// Puts the body together again from the current shapes and relative poses of its solids. It leaves
// the world first and returns with the new shape and mass, at the object pose in knownPos and
// knownRot, so callers update those two beforehand.
void PhysicsWorld::RebuildBody(BodyRec& b) {
    if (b.inWorld) {
        _world->removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    b.shapeDirty = false;
    Rigidbody* rb = b.rb;
    // Centre of mass: the designer's, else the volume-weighted centre of the colliders.
    if (rb->_customCenter) {
        b.com = rb->_centerOfMass;
    } else {
        float total = 0;
        Vector3 sum(0);
        for (ColliderRec* r : b.solids) {
            // The floor keeps the total above zero when the solids have no volume. Volumes 1 and 3
            // at x = 0 and x = 4 put the centre at x = 3.
            float v = std::max(r->volume, 1e-9f);
            sum += r->relPos * v;
            total += v;
        }
        b.com = total > 0 ? sum / total : Vector3(0);
    }
    // Built even when the body will use a single shape directly, because Detach removes the child
    // from the compound in either case.
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (ColliderRec* r : b.solids)
        b.compound->addChildShape(btTransform(Bt(r->relRot), Bt(r->relPos - b.com)), r->shape.get());
    // One collider centred on the body's frame needs no compound around it, and Bullet meets plain
    // shapes much faster.
    b.direct =
        b.solids.size() == 1 && b.solids[0]->relRot == Quaternion(1, 0, 0, 0) && b.solids[0]->relPos == b.com;
    if (b.solids.empty())
        b.body->setCollisionShape(EmptyShape());
    else if (b.direct)
        b.body->setCollisionShape(b.solids[0]->shape.get());
    else
        b.body->setCollisionShape(b.compound.get());
    ApplyMassProps(b);
    // A new centre of mass shifts Bullet's origin while the object stays where it was, so the
    // transform is worked out again.
    btTransform t = BodyTransformFor(b, b.knownPos, b.knownRot);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.motion->setWorldTransform(t);
    _world->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    ApplyKinematic(b);
    // Comes after the mass and the adding: Bullet turns the acceleration into a force using the
    // mass, and addRigidBody may set the world's gravity on the body.
    ApplyGravity(b);
}

void PhysicsWorld::ApplyMassProps(BodyRec& b) {
    Rigidbody* rb = b.rb;
    // Inertia about the centre of mass, each collider weighted by its share of the volume.
    float total = 0;
    for (ColliderRec* r : b.solids) total += std::max(r->volume, 1e-9f);
    glm::mat3 sum(0.0f);
    for (ColliderRec* r : b.solids) {
        // A body of mass 4 with volumes 1 and 3 gives its colliders masses 1 and 3.
        float m = rb->Mass() * std::max(r->volume, 1e-9f) / total;
        btVector3 local;
        r->shape->calculateLocalInertia(m, local);
        glm::mat3 rot = glm::mat3_cast(r->relRot);
        glm::mat3 ic =
            rot *
            glm::mat3(glm::vec3(local.x(), 0, 0), glm::vec3(0, local.y(), 0), glm::vec3(0, 0, local.z())) *
            glm::transpose(rot);
        Vector3 d = r->relPos - b.com;
        // Parallel axis theorem: moves the inertia from the collider's centre to the body's. Mass
        // 2 at d = (3, 0, 0) adds 18 about y and z and nothing about x.
        ic += m * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
        sum += ic;
    }
    if (b.solids.empty()) {
        float i = 0.1f * rb->Mass();  // a solid ball of radius 0.5
        b.inertia = Vector3(i);
    } else {
        // Bullet takes just three moments along the body's own axes, so the off-diagonal terms are
        // dropped.
        b.inertia = Vector3(sum[0][0], sum[1][1], sum[2][2]);
    }
    if (rb->IsKinematic()) {
        b.body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        b.body->setMassProps(rb->Mass(), Bt(b.inertia));
    }
    b.body->updateInertiaTensor();
    // Setting a mass of zero makes Bullet mark the body static. This turns that mark into the
    // kinematic one, and RebuildBody relies on it being done before the body is added.
    ApplyKinematic(b);
}

void PhysicsWorld::ApplyKinematic(BodyRec& b) {
    btRigidBody* body = b.body.get();
    int flags = body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
    if (b.rb->IsKinematic()) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setCollisionFlags(flags);
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setCollisionFlags(flags);
        // Plain setActivationState cannot leave DISABLE_DEACTIVATION, hence the forced one. The
        // test limits it to bodies that were kept awake, so a sleeping dynamic body stays asleep.
        if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
    }
}

void PhysicsWorld::ApplyGravity(BodyRec& b) {
    btRigidBody* body = b.body.get();
    if (b.rb->UseGravity()) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(Bt(gravity));
    } else {
        // With this flag Bullet does not put the world's gravity back when the body is added
        // again.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::ApplyConstraints(BodyRec& b) {
    Freeze f = b.rb->Constraints();
    // A factor of 0 blocks an axis and 1 leaves it free: freezing only PositionY gives a linear
    // factor of (1, 0, 1).
    auto on = [&](Freeze axis) { return Any(f & axis) ? 0.0f : 1.0f; };
    b.body->setLinearFactor(btVector3(on(Freeze::PositionX), on(Freeze::PositionY), on(Freeze::PositionZ)));
    b.body->setAngularFactor(btVector3(on(Freeze::RotationX), on(Freeze::RotationY), on(Freeze::RotationZ)));
}

void PhysicsWorld::ApplySleepThresholds(BodyRec& b) {
    b.body->setSleepingThresholds(b.rb->SleepLinearThreshold(), b.rb->SleepAngularThreshold());
}

void PhysicsWorld::Teleport(BodyRec& b) {
    Transform* t = b.rb->GetTransform();
    b.knownPos = t->Position();
    b.knownRot = t->Rotation();
    btTransform bt = BodyTransformFor(b, b.knownPos, b.knownRot);
    // All three copies of the pose change together, so Bullet sees no movement from the old place
    // to the new one and derives no velocity for a kinematic body.
    b.body->setWorldTransform(bt);
    b.body->setInterpolationWorldTransform(bt);
    b.motion->setWorldTransform(bt);
    // Queries made before the next step need the broadphase box at the new place.
    if (b.inWorld) _world->updateSingleAabb(b.body.get());
    if (!b.rb->IsKinematic()) b.body->activate(true);
}

// Finds the nearest known body on the collider's object or its ancestors and attaches the collider
// anew if that, its trigger state or its shape changed. True means Attach has run, so pose and
// shape are current and SyncCollider is not needed.
bool PhysicsWorld::Resolve(ColliderRec& r) {
    BodyRec* want = nullptr;
    for (Transform* t = r.collider->GetTransform(); t && !want; t = t->Parent()) {
        for (auto& c : t->GetGameObject()->Components()) {
            auto* rb = dynamic_cast<Rigidbody*>(c.get());
            if (rb && (want = FindBody(rb))) break;
        }
    }
    // A new collider without a body matches on the first tests, since both body pointers are null.
    // Having neither object nor body shows that it was never attached.
    if (want == r.body && r.trigger == r.collider->IsTrigger() && !r.shapeDirty && (r.object || r.body))
        return false;
    Detach(r);
    Attach(r, want);
    return true;
}

void PhysicsWorld::Sync(bool force) {
    // Only the watched transforms (those bearing colliders and bodies) that moved, and what the
    // components reported changed, are looked at.
    std::vector<Transform*> moved = TakeMovedTransforms();
    if (!_world) return;
    const std::uint64_t reparents = WatchedReparents();
    const bool reparented = reparents != _seenParents;
    if (!force && moved.empty() && !reparented && _pendingColliders.empty() && _pendingBodies.empty()) return;
    _seenParents = reparents;

    if (force) {
        for (auto& [id, rec] : _colliders) {
            rec->listed = false;
            if (!Resolve(*rec)) SyncCollider(*rec);
        }
        _pendingColliders.clear();
        for (auto& [id, b] : _bodies) SyncBody(*b);
    } else {
        // The list is moved out first, so colliders listed during the loop go into a fresh one. It
        // holds ids, not pointers, which lets a removed collider simply be not found.
        auto pending = std::move(_pendingColliders);
        _pendingColliders.clear();
        for (std::uint32_t id : pending) {
            ColliderRec* r = FindCollider(id);
            if (!r) continue;  // removed since
            r->listed = false;
            Resolve(*r);
        }
        std::vector<BodyRec*> bodies;
        for (Transform* t : moved) {
            for (auto& c : t->GetGameObject()->Components()) {
                if (auto* collider = dynamic_cast<Collider*>(c.get())) {
                    ColliderRec* r = FindCollider(collider);
                    // A reparented subtree is listed as moved: its colliders may have a new body.
                    if (r && !(reparented && Resolve(*r))) SyncCollider(*r);
                } else if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) {
                    if (BodyRec* b = FindBody(rb)) bodies.push_back(b);
                }
            }
        }
        // Bodies wait until all moved colliders are done, so one with several changed colliders is
        // rebuilt once, with their new relative poses.
        for (BodyRec* b : bodies) SyncBody(*b);
    }
    // Bodies whose colliders changed (listed by the steps above too).
    auto rebuild = std::move(_pendingBodies);
    _pendingBodies.clear();
    for (std::uint32_t id : rebuild) {
        auto it = _bodies.find(id);
        if (it == _bodies.end()) continue;
        it->second->listed = false;
        // A body already rebuilt above has a clean shape and a known pose, so this second call
        // changes nothing.
        SyncBody(*it->second);
    }
}

void PhysicsWorld::SyncCollider(ColliderRec& r) {
    Vector3 scale = glm::abs(r.collider->GetTransform()->LossyScale());
    if (scale != r.builtScale || r.shapeDirty) {
        // Detach clears r.body, so it is kept for Attach. Marking the shape dirty makes Attach
        // build it again at the new scale.
        BodyRec* b = r.body;
        Detach(r);
        r.shapeDirty = true;
        Attach(r, b);
        return;
    }
    Vector3 oldPos = r.worldPos, oldRelPos = r.relPos;
    Quaternion oldRot = r.worldRot, oldRelRot = r.relRot;
    ReadColliderPose(r);
    if (r.object) {
        if (!SamePose(oldPos, oldRot, r.worldPos, r.worldRot)) {
            btTransform t(Bt(r.worldRot), Bt(r.worldPos));
            r.object->setWorldTransform(t);
            r.object->setInterpolationWorldTransform(t);
            _world->updateSingleAabb(r.object.get());
        }
    } else if (r.body && !SamePose(oldRelPos, oldRelRot, r.relPos, r.relRot)) {
        // A changed offset alters the centre of mass and inertia, so the whole body is rebuilt.
        // When just the body moves, the relative pose stays equal and nothing is marked.
        MarkShapeDirty(*r.body);
    }
}

void PhysicsWorld::SyncBody(BodyRec& b) {
    Transform* t = b.rb->GetTransform();
    Vector3 p = t->Position();
    Quaternion q = t->Rotation();
    // Differs from the last known pose only if the transform was moved from elsewhere. The new
    // pose is stored before either branch because RebuildBody places the body from it.
    bool jumped = !SamePose(p, q, b.knownPos, b.knownRot);
    if (jumped) {
        b.knownPos = p;
        b.knownRot = q;
    }
    if (b.shapeDirty)
        RebuildBody(b);
    else if (jumped)
        Teleport(b);
}

}  // namespace Engine::detail
