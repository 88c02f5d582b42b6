#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/context.h"
#include "engine/runtime/time.h"

namespace Engine::detail {

namespace {

// Contact points closer than this count as touching.
constexpr float TouchDistance = 0.001f;

btVector3 Bt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 Gv(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
btQuaternion Bt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion Gq(const btQuaternion& q) {
    return Quaternion(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                      static_cast<float>(q.z()));
}

int LayerOf(const ColliderRec* r) {
    return r->collider->GetGameObject()->Layer();
}

OwnerRec* OwnerOf(const btCollisionObject* o) {
    return o ? static_cast<OwnerRec*>(o->getUserPointer()) : nullptr;
}

std::uint64_t OwnerKey(const OwnerRec* o) {
    if (o->isBody) return (1ull << 32) | static_cast<const BodyRec*>(o)->id;
    return static_cast<const ColliderRec*>(o)->id;
}

bool ChildPairCallback(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ra = static_cast<ColliderRec*>(a->getUserPointer());
    auto* rb = static_cast<ColliderRec*>(b->getUserPointer());
    if (!ra || !rb) return true;
    return PhysicsWorld::Get().LayersCollide(LayerOf(ra), LayerOf(rb));
}

// Remembers on each new contact point which collider of each side it touched: a compound body's
// children are told apart by their shapes.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                  const btCollisionObjectWrapper* w1, int, int) {
    auto& world = PhysicsWorld::Get();
    ColliderRec* r0 = world.ColliderFromWrapper(w0);
    ColliderRec* r1 = world.ColliderFromWrapper(w1);
    cp.m_partId0 = r0 ? static_cast<int>(r0->id) : 0;
    cp.m_partId1 = r1 ? static_cast<int>(r1->id) : 0;
    return false;
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (PhysicsWorld::Get().PairAllowed(a, b)) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // Layers or kinds that no longer collide: forget what they touched.
    if (pair.m_algorithm) {
        btManifoldArray manifolds;
        pair.m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
    }
}

struct BroadphaseFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return PhysicsWorld::Get().BroadphaseAllowed(static_cast<btCollisionObject*>(p0->m_clientObject),
                                                     static_cast<btCollisionObject*>(p1->m_clientObject));
    }
};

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
            float h = std::max(d.height * axis, 2 * r);
            return Mathf::Pi * r * r * (h - 2 * r) + 4.0f / 3.0f * Mathf::Pi * r * r * r;
        }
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
    static btEmptyShape* empty = new btEmptyShape();
    return empty;
}

bool SamePose(Vector3 p0, Quaternion q0, Vector3 p1, Quaternion q1) {
    return p0 == p1 && q0 == q1;
}


}  // namespace

std::uint32_t NextPhysicsId() {
    static std::uint32_t next = 0;
    return ++next;
}

PhysicsWorld& PhysicsWorld::Get() {
    return Context::Get<PhysicsWorld>();
}

PhysicsWorld::~PhysicsWorld() {
    // Every collider and body has gone with its object by now; only Bullet's side is left.
    _pending.clear();
    _pairs.clear();
    for (auto& [id, r] : _colliders)
        if (r->object && _world) _world->removeCollisionObject(r->object.get());
    for (auto& [id, b] : _bodies)
        if (b->inWorld && _world) _world->removeRigidBody(b->body.get());
    _colliders.clear();
    _bodies.clear();
    _world.reset();
}

void StepPhysicsOfFrame() {
    auto& w = PhysicsWorld::Get();
    if (w.autoSimulation) w.Step(Time::FixedDeltaTime());
}

void DispatchPhysicsMessagesOfFrame() {
    auto& w = PhysicsWorld::Get();
    if (w.autoSimulation) w.DispatchMessages();
}

void PhysicsWorld::EnsureWorld() {
    if (_world) return;
    _config = std::make_unique<btDefaultCollisionConfiguration>();
    _dispatcher = std::make_unique<btCollisionDispatcher>(_config.get());
    _dispatcher->setNearCallback(&NearCallback);
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                       _config.get());
    _world->setGravity(Bt(gravity));
    _world->setForceUpdateAllAabbs(false);
    _filter = std::make_unique<BroadphaseFilter>();
    _world->getPairCache()->setOverlapFilterCallback(_filter.get());
    gCompoundChildShapePairCallback = &ChildPairCallback;
    gCompoundCompoundChildShapePairCallback = &ChildPairCallback;
    gContactAddedCallback = &ContactAdded;
}

void PhysicsWorld::Reset() {
    _pending.clear();
    _pairs.clear();
    for (auto& [id, r] : _colliders) {
        if (r->object && _world) _world->removeCollisionObject(r->object.get());
        r->collider->_physicsId = 0;
        UnwatchTransform(r->collider->GetTransform());
    }
    for (auto& [id, b] : _bodies) {
        if (b->inWorld && _world) _world->removeRigidBody(b->body.get());
        b->rb->_physicsId = 0;
        UnwatchTransform(b->rb->GetTransform());
    }
    _colliders.clear();
    _bodies.clear();
    _world.reset();
    _filter.reset();
    _solver.reset();
    _broadphase.reset();
    _dispatcher.reset();
    _config.reset();
    gravity = Vector3(0, -9.81f, 0);
    autoSimulation = true;
    queriesHitTriggers = true;
    sleepDelay = 0.5f;
    std::fill(std::begin(ignoredLayers), std::end(ignoredLayers), 0u);
    _structureDirty = _attachDirty = true;
    _seenParents = ~0ull;
    _steps = 0;
}

ColliderRec* PhysicsWorld::FindCollider(std::uint32_t id) {
    auto it = _colliders.find(id);
    return it == _colliders.end() ? nullptr : it->second.get();
}

BodyRec* PhysicsWorld::FindBody(const Rigidbody* rb) {
    if (!rb || !rb->_physicsId) return nullptr;
    auto it = _bodies.find(rb->_physicsId);
    return it == _bodies.end() ? nullptr : it->second.get();
}

BodyRec* PhysicsWorld::OwnerBody(const OwnerRec* o) const {
    if (!o) return nullptr;
    if (o->isBody) return const_cast<BodyRec*>(static_cast<const BodyRec*>(o));
    return static_cast<const ColliderRec*>(o)->body;
}

ColliderRec* PhysicsWorld::ColliderFromWrapper(const btCollisionObjectWrapper* w) const {
    for (; w; w = w->m_parent)
        if (auto* r = static_cast<ColliderRec*>(w->getCollisionShape()->getUserPointer())) return r;
    return nullptr;
}

bool PhysicsWorld::BroadphaseAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
    OwnerRec* oa = OwnerOf(a);
    OwnerRec* ob = OwnerOf(b);
    if (!oa || !ob) return false;
    BodyRec* ba = OwnerBody(oa);
    BodyRec* bb = OwnerBody(ob);
    // Pairs without a body never move against each other; a body does not meet itself.
    if (!ba && !bb) return false;
    return ba != bb;
}

bool PhysicsWorld::PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
    OwnerRec* oa = OwnerOf(a);
    OwnerRec* ob = OwnerOf(b);
    if (!oa || !ob) return true;
    auto layers = [](OwnerRec* o) {
        std::uint32_t mask = 0;
        if (o->isBody) {
            for (ColliderRec* r : static_cast<BodyRec*>(o)->solids) mask |= 1u << LayerOf(r);
        } else {
            mask = 1u << LayerOf(static_cast<ColliderRec*>(o));
        }
        return mask;
    };
    std::uint32_t la = layers(oa), lb = layers(ob);
    bool any = false;
    for (int i = 0; i < 32 && !any; ++i)
        if ((la >> i) & 1u) any = (~ignoredLayers[i] & lb) != 0;
    if (!any) return false;
    bool triggerA = !oa->isBody && static_cast<ColliderRec*>(oa)->trigger;
    bool triggerB = !ob->isBody && static_cast<ColliderRec*>(ob)->trigger;
    if (triggerA || triggerB) return true;
    // Solid pairs meet only when one side is a dynamic body.
    auto dynamic = [](OwnerRec* o) { return o->isBody && !static_cast<BodyRec*>(o)->rb->IsKinematic(); };
    return dynamic(oa) || dynamic(ob);
}

// ----- Registration -----

void PhysicsWorld::AddCollider(Collider* c) {
    EnsureWorld();
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = c;
    rec->id = NextPhysicsId();
    c->_physicsId = rec->id;
    _colliders.emplace(rec->id, std::move(rec));
    WatchTransform(c->GetTransform());
    _attachDirty = _structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    ColliderRec* r = FindCollider(c);
    c->_physicsId = 0;
    if (!r) return;
    Detach(*r);
    _colliders.erase(r->id);
    UnwatchTransform(c->GetTransform());
    _structureDirty = true;
}

void PhysicsWorld::ColliderChanged(Collider* c) {
    if (ColliderRec* r = FindCollider(c)) {
        r->shapeDirty = true;
        _attachDirty = _structureDirty = true;
    }
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    EnsureWorld();
    auto rec = std::make_unique<BodyRec>();
    rec->isBody = true;
    rec->rb = rb;
    rec->id = NextPhysicsId();
    rb->_physicsId = rec->id;
    Transform* t = rb->GetTransform();
    rec->knownPos = t->Position();
    rec->knownRot = t->Rotation();
    rec->compound = std::make_unique<btCompoundShape>();
    rec->motion =
        std::make_unique<btDefaultMotionState>(BodyTransformFor(*rec, rec->knownPos, rec->knownRot));
    btRigidBody::btRigidBodyConstructionInfo info(rb->Mass(), rec->motion.get(), rec->compound.get());
    info.m_friction = 0.6f;
    info.m_rollingFriction = 0.0f;
    rec->body = std::make_unique<btRigidBody>(info);
    rec->body->setUserPointer(rec.get());
    rec->body->setCollisionFlags(rec->body->getCollisionFlags() |
                                 btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    BodyRec& b = *rec;
    _bodies.emplace(rec->id, std::move(rec));
    WatchTransform(t);
    ApplyConstraints(b);
    ApplySleepThresholds(b);
    MarkShapeDirty(b);
    _attachDirty = true;
    // A body is in the world at once, so that velocities and forces can be given before any step.
    RebuildBody(b);
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    BodyRec* b = FindBody(rb);
    rb->_physicsId = 0;
    if (!b) return;
    for (ColliderRec* r : std::vector<ColliderRec*>(b->solids)) Detach(*r);
    for (ColliderRec* r : std::vector<ColliderRec*>(b->triggers)) Detach(*r);
    if (b->inWorld) _world->removeRigidBody(b->body.get());
    _bodies.erase(b->id);
    UnwatchTransform(rb->GetTransform());
    _attachDirty = _structureDirty = true;
}

// ----- Structure -----

void PhysicsWorld::Detach(ColliderRec& r) {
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
    r.trigger = r.collider->IsTrigger();
    r.body = body;
    ReadColliderPose(r);
    Vector3 scale = glm::abs(r.collider->GetTransform()->LossyScale());
    if (r.shapeDirty || scale != r.builtScale) BuildShape(r, scale);
    if (r.trigger || !body) {
        AddStandalone(r);
        if (body) body->triggers.push_back(&r);
    } else {
        body->solids.push_back(&r);
        MarkShapeDirty(*body);
    }
}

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
            Vector3 half = glm::max(glm::abs(d.size * s) * 0.5f, Vector3(tiny));
            auto box = std::make_unique<btBoxShape>(Bt(half));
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
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (r.trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= r.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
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
    Vector3 center = r.shapeDirty ? r.collider->Describe().center : r.desc.center;
    if (r.body && !r.trigger) {
        // A body's child is placed from the local poses between it and the body, so that moving the
        // body leaves the numbers exactly as they were.
        Transform* bt = r.body->rb->GetTransform();
        Matrix4 m(1.0f);
        Quaternion q(1, 0, 0, 0);
        for (Transform* x = t; x && x != bt; x = x->Parent()) {
            m = x->LocalMatrix() * m;
            q = x->LocalRotation() * q;
        }
        r.relPos = bt->LossyScale() * Vector3(m * Vector4(center, 1.0f));
        r.relRot = glm::normalize(q);
        return;
    }
    r.worldPos = center == Vector3(0) ? t->Position() : t->TransformPoint(center);
    r.worldRot = t->Rotation();
}

btTransform PhysicsWorld::BodyTransformFor(const BodyRec& b, Vector3 pos, Quaternion rot) const {
    return btTransform(Bt(rot), Bt(pos + rot * b.com));
}

void PhysicsWorld::ObjectPoseOf(const BodyRec& b, Vector3& pos, Quaternion& rot) const {
    const btTransform& t = b.body->getWorldTransform();
    rot = glm::normalize(Gq(t.getRotation()));
    pos = Gv(t.getOrigin()) - rot * b.com;
}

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
            float v = std::max(r->volume, 1e-9f);
            sum += r->relPos * v;
            total += v;
        }
        b.com = total > 0 ? sum / total : Vector3(0);
    }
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
    btTransform t = BodyTransformFor(b, b.knownPos, b.knownRot);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.motion->setWorldTransform(t);
    _world->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    ApplyKinematic(b);
    ApplyGravity(b);
}

void PhysicsWorld::ApplyMassProps(BodyRec& b) {
    Rigidbody* rb = b.rb;
    // Inertia about the centre of mass, each collider weighted by its share of the volume.
    float total = 0;
    for (ColliderRec* r : b.solids) total += std::max(r->volume, 1e-9f);
    glm::mat3 sum(0.0f);
    for (ColliderRec* r : b.solids) {
        float m = rb->Mass() * std::max(r->volume, 1e-9f) / total;
        btVector3 local;
        r->shape->calculateLocalInertia(m, local);
        glm::mat3 rot = glm::mat3_cast(r->relRot);
        glm::mat3 ic =
            rot *
            glm::mat3(glm::vec3(local.x(), 0, 0), glm::vec3(0, local.y(), 0), glm::vec3(0, 0, local.z())) *
            glm::transpose(rot);
        Vector3 d = r->relPos - b.com;
        ic += m * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
        sum += ic;
    }
    if (b.solids.empty()) {
        float i = 0.1f * rb->Mass();  // a solid ball of radius 0.5
        b.inertia = Vector3(i);
    } else {
        b.inertia = Vector3(sum[0][0], sum[1][1], sum[2][2]);
    }
    if (rb->IsKinematic()) {
        b.body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        b.body->setMassProps(rb->Mass(), Bt(b.inertia));
    }
    b.body->updateInertiaTensor();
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
        if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
    }
}

void PhysicsWorld::ApplyGravity(BodyRec& b) {
    btRigidBody* body = b.body.get();
    if (b.rb->UseGravity()) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(Bt(gravity));
    } else {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::ApplyConstraints(BodyRec& b) {
    Freeze f = b.rb->Constraints();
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
    b.body->setWorldTransform(bt);
    b.body->setInterpolationWorldTransform(bt);
    b.motion->setWorldTransform(bt);
    if (b.inWorld) _world->updateSingleAabb(b.body.get());
    if (!b.rb->IsKinematic()) b.body->activate(true);
}

void PhysicsWorld::ResolveAttachments() {
    for (auto& [id, rec] : _colliders) {
        ColliderRec& r = *rec;
        BodyRec* want = nullptr;
        for (Transform* t = r.collider->GetTransform(); t && !want; t = t->Parent()) {
            for (auto& c : t->GetGameObject()->Components()) {
                auto* rb = dynamic_cast<Rigidbody*>(c.get());
                if (rb && (want = FindBody(rb))) break;
            }
        }
        if (want != r.body || r.trigger != r.collider->IsTrigger() || r.shapeDirty ||
            (!r.object && !r.body)) {
            Detach(r);
            Attach(r, want);
        }
    }
    _attachDirty = false;
}

void PhysicsWorld::Sync(bool force) {
    // Only the watched transforms (those bearing colliders and bodies) that moved are looked at.
    std::vector<Transform*> moved = TakeMovedTransforms();
    if (!_world) return;
    const std::uint64_t reparents = WatchedReparents();
    bool reparented = reparents != _seenParents;
    if (!force && moved.empty() && !reparented && !_structureDirty && !_attachDirty) return;
    _seenParents = reparents;
    if (reparented || _attachDirty) ResolveAttachments();

    if (force || _structureDirty) {
        for (auto& [id, rec] : _colliders) SyncCollider(*rec);
        for (auto& [id, b] : _bodies) SyncBody(*b);
    } else {
        std::vector<BodyRec*> bodies;
        for (Transform* t : moved) {
            for (auto& c : t->GetGameObject()->Components()) {
                if (auto* collider = dynamic_cast<Collider*>(c.get())) {
                    if (ColliderRec* r = FindCollider(collider)) SyncCollider(*r);
                } else if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) {
                    if (BodyRec* b = FindBody(rb)) bodies.push_back(b);
                }
            }
        }
        // A child collider that moved against its body marks the body for a rebuild.
        if (_structureDirty)
            for (auto& [id, b] : _bodies) SyncBody(*b);
        else
            for (BodyRec* b : bodies) SyncBody(*b);
    }
    _structureDirty = false;
}

void PhysicsWorld::SyncCollider(ColliderRec& r) {
    Vector3 scale = glm::abs(r.collider->GetTransform()->LossyScale());
    if (scale != r.builtScale || r.shapeDirty) {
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
        MarkShapeDirty(*r.body);
    }
}

void PhysicsWorld::SyncBody(BodyRec& b) {
    Transform* t = b.rb->GetTransform();
    Vector3 p = t->Position();
    Quaternion q = t->Rotation();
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

// ----- Stepping -----

void PhysicsWorld::Step(float seconds) {
    ++_steps;
    if (!_world || seconds <= 0) return;
    Sync();
    gDeactivationTime = sleepDelay;
    for (auto& [id, b] : _bodies) {
        Rigidbody* rb = b->rb;
        if (rb->IsKinematic() && (b->movePos || b->moveRot)) {
            Vector3 p = b->movePos.value_or(b->knownPos);
            Quaternion q = b->moveRot.value_or(b->knownRot);
            // The motion state is where a kinematic body is going; the step gives it the velocity.
            b->motion->setWorldTransform(BodyTransformFor(*b, p, q));
        }
        auto damping = [&](float drag) {
            float perStep = 1.0f / (1.0f + std::max(0.0f, drag) * seconds);
            return 1.0f - std::pow(perStep, 1.0f / seconds);
        };
        b->body->setDamping(damping(rb->Drag()), damping(rb->AngularDrag()));
    }

    _world->stepSimulation(seconds, 0, seconds);

    for (auto& [id, b] : _bodies) {
        Rigidbody* rb = b->rb;
        btRigidBody* body = b->body.get();
        Transform* t = rb->GetTransform();
        if (rb->IsKinematic()) {
            if (!b->movePos && !b->moveRot) continue;
            if (b->movePos) t->SetPosition(*b->movePos);
            if (b->moveRot) t->SetRotation(*b->moveRot);
            b->movePos.reset();
            b->moveRot.reset();
        } else {
            if (!body->isActive()) continue;
            btVector3 w = body->getAngularVelocity();
            float max = rb->MaxAngularVelocity();
            if (w.length() > max) body->setAngularVelocity(w * (max / w.length()));
            Vector3 p;
            Quaternion q;
            ObjectPoseOf(*b, p, q);
            t->SetPosition(p);
            t->SetRotation(q);
        }
        b->knownPos = t->Position();
        b->knownRot = t->Rotation();
    }
    CollectContacts();
}

PhysicsWorld::PairSide PhysicsWorld::MakeSide(ColliderRec* first, const std::vector<ColliderRec*>& touched,
                                              OwnerRec* owner) const {
    PairSide side;
    side.collider = first ? Ref<Collider>(first->collider) : Ref<Collider>();
    BodyRec* body = OwnerBody(owner);
    if (body) {
        side.body = Ref<Rigidbody>(body->rb);
        side.recipients.push_back(Ref<GameObject>(body->rb->GetGameObject()));
    }
    for (ColliderRec* r : touched) {
        GameObject* go = r->collider->GetGameObject();
        bool known = false;
        for (auto& g : side.recipients) known = known || g.Get() == go;
        if (!known) side.recipients.push_back(Ref<GameObject>(go));
    }
    return side;
}

void PhysicsWorld::CollectContacts() {
    struct Gathered {
        std::pair<std::uint64_t, std::uint64_t> key;
        bool trigger = false;
        OwnerRec* ownerA = nullptr;
        OwnerRec* ownerB = nullptr;
        std::vector<ColliderRec*> touchedA, touchedB;
        std::vector<ContactPoint> contactsA, contactsB;
        Vector3 impulseA{0, 0, 0};
        bool active = true;
    };
    std::vector<Gathered> gathered;
    std::map<std::pair<std::uint64_t, std::uint64_t>, size_t> index;

    auto colliderFor = [&](int id, OwnerRec* owner) -> ColliderRec* {
        if (ColliderRec* r = FindCollider(static_cast<std::uint32_t>(id))) return r;
        if (!owner->isBody) return static_cast<ColliderRec*>(owner);
        auto& solids = static_cast<BodyRec*>(owner)->solids;
        return solids.empty() ? nullptr : solids.front();
    };
    auto addUnique = [](std::vector<ColliderRec*>& list, ColliderRec* r) {
        if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
    };

    int n = _dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        OwnerRec* o0 = OwnerOf(m->getBody0());
        OwnerRec* o1 = OwnerOf(m->getBody1());
        if (!o0 || !o1) continue;
        bool active = m->getBody0()->isActive() || m->getBody1()->isActive();
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (pt.getDistance() > TouchDistance) continue;
            ColliderRec* c0 = colliderFor(pt.m_partId0, o0);
            ColliderRec* c1 = colliderFor(pt.m_partId1, o1);
            if (!c0 || !c1) continue;
            bool trigger = c0->trigger || c1->trigger;
            // Keep the side with the lower key first, so that a pair has one record whatever Bullet's order.
            bool swap = trigger ? c1->id < c0->id : OwnerKey(o1) < OwnerKey(o0);
            OwnerRec* oa = swap ? o1 : o0;
            OwnerRec* ob = swap ? o0 : o1;
            ColliderRec* ca = swap ? c1 : c0;
            ColliderRec* cb = swap ? c0 : c1;
            auto key = trigger ? std::pair<std::uint64_t, std::uint64_t>(std::uint64_t(ca->id) | (1ull << 40),
                                                                         cb->id)
                               : std::pair<std::uint64_t, std::uint64_t>(OwnerKey(oa), OwnerKey(ob));
            auto [it, fresh] = index.emplace(key, gathered.size());
            if (fresh) {
                Gathered g;
                g.key = key;
                g.trigger = trigger;
                g.ownerA = oa;
                g.ownerB = ob;
                g.active = active;
                gathered.push_back(std::move(g));
            }
            Gathered& g = gathered[it->second];
            g.active = g.active || active;
            addUnique(g.touchedA, ca);
            addUnique(g.touchedB, cb);
            if (trigger) continue;
            // Bullet's normal points from body 1 towards body 0.
            Vector3 normalOn0 = Gv(pt.m_normalWorldOnB);
            Vector3 normalA = swap ? -normalOn0 : normalOn0;
            Vector3 point = (Gv(pt.m_positionWorldOnA) + Gv(pt.m_positionWorldOnB)) * 0.5f;
            float impulse = static_cast<float>(pt.getAppliedImpulse());
            ContactPoint a;
            a.point = point;
            a.normal = normalA;
            a.separation = static_cast<float>(pt.getDistance());
            a.impulse = normalA * impulse;
            a.ownCollider = Ref<Collider>(ca->collider);
            a.otherCollider = Ref<Collider>(cb->collider);
            ContactPoint b = a;
            b.normal = -normalA;
            b.impulse = -a.impulse;
            b.ownCollider = a.otherCollider;
            b.otherCollider = a.ownCollider;
            g.contactsA.push_back(a);
            g.contactsB.push_back(b);
            g.impulseA += a.impulse;
        }
    }

    for (auto& [key, state] : _pairs) state.seen = false;

    auto velocityOf = [&](OwnerRec* o) {
        BodyRec* b = OwnerBody(o);
        return b ? Gv(b->body->getLinearVelocity()) : Vector3(0);
    };

    for (Gathered& g : gathered) {
        auto found = _pairs.find(g.key);
        bool fresh = found == _pairs.end();
        PairState& state = fresh ? _pairs[g.key] : found->second;
        state.seen = true;
        state.trigger = g.trigger;
        state.a = MakeSide(g.touchedA.front(), g.touchedA, g.ownerA);
        state.b = MakeSide(g.touchedB.front(), g.touchedB, g.ownerB);
        // Two sleeping bodies keep touching without a word.
        if (!fresh && !g.active) continue;
        if (g.trigger) {
            auto kind = fresh ? PhysicsMessage::TriggerBegin : PhysicsMessage::TriggerPersist;
            for (auto& r : state.a.recipients) _pending.push_back({kind, r, state.b.collider, nullptr});
            for (auto& r : state.b.recipients) _pending.push_back({kind, r, state.a.collider, nullptr});
        } else {
            auto kind = fresh ? PhysicsMessage::CollisionBegin : PhysicsMessage::CollisionPersist;
            Vector3 relative = velocityOf(g.ownerA) - velocityOf(g.ownerB);
            auto forA = std::make_shared<Collision>(state.b.collider, state.b.body, g.impulseA, relative,
                                                    g.contactsA);
            auto forB = std::make_shared<Collision>(state.a.collider, state.a.body, -g.impulseA, -relative,
                                                    g.contactsB);
            for (auto& r : state.a.recipients) _pending.push_back({kind, r, state.b.collider, forA});
            for (auto& r : state.b.recipients) _pending.push_back({kind, r, state.a.collider, forB});
        }
    }

    for (auto it = _pairs.begin(); it != _pairs.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        QueueEnd(it->second);
        it = _pairs.erase(it);
    }
}

void PhysicsWorld::QueueEnd(PairState& state) {
    // A destroyed collider's pairs end without a word: there is nothing left to tell about it.
    if (!state.a.collider || !state.b.collider) return;
    if (state.trigger) {
        for (auto& r : state.a.recipients)
            _pending.push_back({PhysicsMessage::TriggerEnd, r, state.b.collider, nullptr});
        for (auto& r : state.b.recipients)
            _pending.push_back({PhysicsMessage::TriggerEnd, r, state.a.collider, nullptr});
    } else {
        auto forA = std::make_shared<Collision>(state.b.collider, state.b.body, Vector3(0), Vector3(0),
                                                std::vector<ContactPoint>{});
        auto forB = std::make_shared<Collision>(state.a.collider, state.a.body, Vector3(0), Vector3(0),
                                                std::vector<ContactPoint>{});
        for (auto& r : state.a.recipients)
            _pending.push_back({PhysicsMessage::CollisionEnd, r, state.b.collider, forA});
        for (auto& r : state.b.recipients)
            _pending.push_back({PhysicsMessage::CollisionEnd, r, state.a.collider, forB});
    }
}

void PhysicsWorld::DispatchMessages() {
    std::vector<PhysicsMessage> messages;
    messages.swap(_pending);
    for (auto& m : messages) {
        GameObject* go = m.recipient.Get();
        if (!go) continue;
        std::vector<Ref<Component>> listeners;
        for (auto& c : go->Components())
            if (dynamic_cast<CollisionListener*>(c.get())) listeners.emplace_back(c.get());
        for (auto& ref : listeners) {
            Component* c = ref.Get();
            if (!c) continue;
            auto* l = dynamic_cast<CollisionListener*>(c);
            try {
                switch (m.kind) {
                    case PhysicsMessage::TriggerBegin:
                        l->OnTriggerBegin(m.other.Get());
                        break;
                    case PhysicsMessage::TriggerPersist:
                        l->OnTriggerPersist(m.other.Get());
                        break;
                    case PhysicsMessage::TriggerEnd:
                        l->OnTriggerEnd(m.other.Get());
                        break;
                    case PhysicsMessage::CollisionBegin:
                        l->OnCollisionBegin(*m.collision);
                        break;
                    case PhysicsMessage::CollisionPersist:
                        l->OnCollisionPersist(*m.collision);
                        break;
                    case PhysicsMessage::CollisionEnd:
                        l->OnCollisionEnd(*m.collision);
                        break;
                }
            } catch (...) {
                Log::Exception(std::current_exception(), c, "physics message");
            }
        }
    }
}

}  // namespace Engine::detail
