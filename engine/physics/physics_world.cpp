/*
 * Sets up the Bullet world, keeps the records that tie colliders and rigidbodies to Bullet's
 * objects, and decides which pairs may meet. The first collider or body to register builds the
 * world. Its record gets an id, which the component stores as the key for later lookups, and
 * Bullet's user pointers lead back to the records. A pair is filtered by owner in the broadphase,
 * by layer and kind in NearCallback, and by child layers inside compounds. ContactAdded then marks
 * new points with the collider ids that CollectContacts reads after the step.
 */
#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_helpers.h"
#include "engine/core/context.h"
#include "engine/runtime/time.h"

namespace Engine::detail {

namespace {

// PairAllowed lets a whole body through if any of its layers may collide; this sorts out the
// single children. Shapes without a record are not held back.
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
    // Ids start at 1, so 0 can stand for a collider that was not found. CollectContacts reads
    // these two fields back.
    cp.m_partId0 = r0 ? static_cast<int>(r0->id) : 0;
    cp.m_partId1 = r1 ? static_cast<int>(r1->id) : 0;
    return false;
}

// Asked again for each overlapping pair whenever collisions are computed, so a change of layers
// also reaches pairs that already overlap. Without the clearing below, their old points would
// still be read as touching.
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

// Bullet asks this when a pair begins to overlap and then remembers the pair. So only ownership is
// judged here, while layers, which may change at any time, are left to NearCallback.
struct BroadphaseFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return PhysicsWorld::Get().BroadphaseAllowed(static_cast<btCollisionObject*>(p0->m_clientObject),
                                                     static_cast<btCollisionObject*>(p1->m_clientObject));
    }
};

}  // namespace

// Starts at 1, so an id of 0 on a component means that it is not registered. Colliders and bodies
// draw from the same count and never share an id.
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
    // Bullet's world holds plain pointers to these objects, so they are taken out before the
    // records that own them are freed.
    for (auto& [id, r] : _colliders)
        if (r->object && _world) _world->removeCollisionObject(r->object.get());
    for (auto& [id, b] : _bodies)
        if (b->inWorld && _world) _world->removeRigidBody(b->body.get());
    _colliders.clear();
    _bodies.clear();
    // The world uses the dispatcher, broadphase and solver by pointer, so it has to go before they
    // do.
    _world.reset();
}

void StepPhysicsOfFrame() {
    auto& w = PhysicsWorld::Get();
    if (w.autoSimulation) w.Step(Time::FixedDeltaTime());
}

// Separate from the step, so messages of several steps queue up in order until this is called.
// With automatic simulation off, Physics::Simulate delivers them instead.
void DispatchPhysicsMessagesOfFrame() {
    auto& w = PhysicsWorld::Get();
    if (w.autoSimulation) w.DispatchMessages();
}

// Builds the parts in order of dependence, as the world is handed plain pointers to the others.
// Further calls do nothing.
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
    // Bullet then refreshes the bounding boxes of active objects only. An object moved while
    // inactive needs its box updated explicitly.
    _world->setForceUpdateAllAabbs(false);
    _filter = std::make_unique<BroadphaseFilter>();
    _world->getPairCache()->setOverlapFilterCallback(_filter.get());
    gCompoundChildShapePairCallback = &ChildPairCallback;
    gCompoundCompoundChildShapePairCallback = &ChildPairCallback;
    // These callbacks are globals of Bullet rather than settings of this world, so they find it
    // through PhysicsWorld::Get.
    gContactAddedCallback = &ContactAdded;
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

// A record is either a body, which is its own answer, or a collider, which names the body it
// belongs to or null when it stands alone.
BodyRec* PhysicsWorld::OwnerBody(const OwnerRec* o) const {
    if (!o) return nullptr;
    if (o->isBody) return const_cast<BodyRec*>(static_cast<const BodyRec*>(o));
    return static_cast<const ColliderRec*>(o)->body;
}

// Contacts may name an inner part of a shape, such as one triangle of a mesh. Walking up the
// parents finds the first shape that carries a collider record.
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
    // A trigger of a body is an object of its own but leads to the same BodyRec, so it does not
    // meet that body's solids.
    return ba != bb;
}

bool PhysicsWorld::PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
    OwnerRec* oa = OwnerOf(a);
    OwnerRec* ob = OwnerOf(b);
    if (!oa || !ob) return true;
    // All the layers an owner uses, as bits. A body without solids gives 0 and is therefore
    // refused below.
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
    // One pair of layers that may collide is enough. If layer 2 ignores only layer 3, then 2
    // against 3 gives ~8 & 8 = 0 and is refused, while 2 against layers 0 and 3 gives ~8 & 9 = 1
    // and passes.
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
    // The map owns the record through a pointer, so its address stays the same as other entries
    // come and go, and Bullet's user pointers remain valid.
    ColliderRec& r = *_colliders.emplace(rec->id, std::move(rec)).first->second;
    WatchTransform(c->GetTransform());
    ListCollider(r);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    ColliderRec* r = FindCollider(c);
    // Cleared even when no record is found. Only a record that existed is unwatched, which matches
    // the single watch in AddCollider.
    c->_physicsId = 0;
    if (!r) return;
    Detach(*r);  // its body, if any, is listed for a rebuild
    _colliders.erase(r->id);
    UnwatchTransform(c->GetTransform());
}

void PhysicsWorld::ColliderChanged(Collider* c) {
    if (ColliderRec* r = FindCollider(c)) {
        r->shapeDirty = true;
        ListCollider(*r);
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
    // Starts empty, because Bullet wants a shape for the body before its colliders have been
    // sorted out.
    rec->compound = std::make_unique<btCompoundShape>();
    rec->motion =
        std::make_unique<btDefaultMotionState>(BodyTransformFor(*rec, rec->knownPos, rec->knownRot));
    btRigidBody::btRigidBodyConstructionInfo info(rb->Mass(), rec->motion.get(), rec->compound.get());
    info.m_friction = 0.6f;
    info.m_rollingFriction = 0.0f;
    rec->body = std::make_unique<btRigidBody>(info);
    // Points at the record on the heap, which stays put when the unique_ptr is moved into the map
    // below.
    rec->body->setUserPointer(rec.get());
    // Bullet calls ContactAdded only for pairs in which an object has this flag; without it the
    // points would carry no collider ids.
    rec->body->setCollisionFlags(rec->body->getCollisionFlags() |
                                 btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    BodyRec& b = *rec;
    _bodies.emplace(rec->id, std::move(rec));
    WatchTransform(t);
    ApplyConstraints(b);
    ApplySleepThresholds(b);
    MarkShapeDirty(b);
    // Colliders already on this object or below it may now belong to this body instead of a body
    // higher up or none.
    ListCollidersUnder(t);
    // A body is in the world at once, so that velocities and forces can be given before any step.
    RebuildBody(b);
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    BodyRec* b = FindBody(rb);
    rb->_physicsId = 0;
    if (!b) return;
    // Its colliders go to the next body up, or stand alone, at the next sync.
    std::vector<ColliderRec*> owned(b->solids);
    owned.insert(owned.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderRec* r : owned) {
        Detach(*r);
        ListCollider(*r);
    }
    if (b->inWorld) _world->removeRigidBody(b->body.get());
    _bodies.erase(b->id);
    UnwatchTransform(rb->GetTransform());
}

// Walks the whole subtree, root included, with its own stack instead of recursion. It does not
// stop at other bodies further down, so their colliders are listed again as well.
void PhysicsWorld::ListCollidersUnder(Transform* root) {
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        for (auto& c : t->GetGameObject()->Components())
            if (auto* collider = dynamic_cast<Collider*>(c.get()))
                if (ColliderRec* r = FindCollider(collider)) ListCollider(*r);
        for (Transform* child : t->Children()) stack.push_back(child);
    }
}

}  // namespace Engine::detail
