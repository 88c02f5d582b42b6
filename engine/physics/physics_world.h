#pragma once
// Internal: the Bullet side of the physics world. Only the physics sources include this header.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace Engine::detail {

struct BodyRec;

// What a Bullet collision object's user pointer names: one collider, or a body with its colliders.
struct OwnerRec {
    bool isBody = false;
};

struct ColliderRec : OwnerRec {
    Collider* collider = nullptr;
    std::uint32_t id = 0;
    ShapeDesc desc;
    bool shapeDirty = true;
    bool trigger = false;
    bool listed = false;      // in the world's list of colliders to look at again
    BodyRec* body = nullptr;  // the body it moves with, null when static
    // Its Bullet shape, built for `builtScale`; the mesh parts it may point into live here too.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btCollisionShape> innerShape;
    std::vector<int> meshIndices;
    std::vector<btScalar> meshVertices;
    Vector3 builtScale{0, 0, 0};
    // Static colliders and triggers are collision objects of their own; a body's solid colliders are
    // children of its compound shape.
    std::unique_ptr<btCollisionObject> object;
    // Pose of the shape's frame: in the world (shape origin = the collider's centre), and relative
    // to the body's frame for a body's child.
    Vector3 worldPos{0, 0, 0};
    Quaternion worldRot{1, 0, 0, 0};
    Vector3 relPos{0, 0, 0};
    Quaternion relRot{1, 0, 0, 0};
    float volume = 0;
};

struct BodyRec : OwnerRec {
    Rigidbody* rb = nullptr;
    std::uint32_t id = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRec*> solids;
    std::vector<ColliderRec*> triggers;
    bool shapeDirty = true;
    bool listed = false;  // in the world's list of bodies to rebuild
    bool inWorld = false;
    bool direct = false;        // the body's shape is its one collider's own
    Vector3 com{0, 0, 0};       // centre of mass in the body's space
    Vector3 inertia{0, 0, 0};   // diagonal, about the centre of mass
    Vector3 knownPos{0, 0, 0};  // the object's pose as the world last read or wrote it
    Quaternion knownRot{1, 0, 0, 0};
    std::optional<Vector3> movePos;
    std::optional<Quaternion> moveRot;
};

struct PhysicsMessage {
    enum Kind { TriggerBegin, TriggerPersist, TriggerEnd, CollisionBegin, CollisionPersist, CollisionEnd };
    Kind kind = TriggerBegin;
    Ref<GameObject> recipient;
    Ref<Collider> other;
    std::shared_ptr<const Collision> collision;
};

class PhysicsWorld {
public:
    // The engine context's physics world.
    static PhysicsWorld& Get();
    PhysicsWorld() = default;
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    // True once something has been added; queries on an empty world return nothing.
    bool Exists() const { return _world != nullptr; }

    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void ColliderChanged(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    BodyRec* FindBody(const Rigidbody* rb);
    ColliderRec* FindCollider(std::uint32_t id);
    ColliderRec* FindCollider(const Collider* c) { return c ? FindCollider(c->PhysicsId()) : nullptr; }
    const std::map<std::uint32_t, std::unique_ptr<BodyRec>>& Bodies() const { return _bodies; }

    // Body settings the component changed.
    void ApplyMassProps(BodyRec& b);
    void ApplyKinematic(BodyRec& b);
    void ApplyGravity(BodyRec& b);
    void ApplyConstraints(BodyRec& b);
    void ApplySleepThresholds(BodyRec& b);
    void MarkShapeDirty(BodyRec& b) {
        b.shapeDirty = true;
        if (!b.listed) {
            b.listed = true;
            _pendingBodies.push_back(b.id);
        }
    }
    // Puts the body where its object is now, at once (no velocity from the jump).
    void Teleport(BodyRec& b);
    btTransform BodyTransformFor(const BodyRec& b, Vector3 pos, Quaternion rot) const;
    void ObjectPoseOf(const BodyRec& b, Vector3& pos, Quaternion& rot) const;

    // Brings Bullet up to date with the components and transforms.
    void Sync(bool force = false);
    void Step(float seconds);
    void DispatchMessages();
    long long StepCount() const { return _steps; }

    // Queries.
    void CastRay(const Ray& ray, float maxDistance, std::uint32_t mask, bool hitTriggers, bool firstOnly,
                 std::vector<RayHit>& out);
    void Overlap(btCollisionShape& shape, const btTransform& pose, std::uint32_t mask, bool hitTriggers,
                 std::vector<Collider*>& out);

    // Settings.
    Vector3 gravity{0, -9.81f, 0};
    bool autoSimulation = true;
    bool queriesHitTriggers = true;
    float sleepDelay = 0.5f;
    std::uint32_t ignoredLayers[32] = {};

    bool LayersCollide(int a, int b) const { return !((ignoredLayers[a & 31] >> (b & 31)) & 1u); }
    bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
    bool BroadphaseAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
    ColliderRec* ColliderFromWrapper(const btCollisionObjectWrapper* w) const;

private:
    struct PairSide {
        Ref<Collider> collider;
        Ref<Rigidbody> body;
        std::vector<Ref<GameObject>> recipients;
        bool dynamic = false;
    };
    struct PairState {
        bool trigger = false;
        PairSide a, b;
        bool seen = false;
    };

    void EnsureWorld();
    // Attaches the collider to the nearest body at or above it (static without one), when that, its
    // kind or its shape changed; true when it did.
    bool Resolve(ColliderRec& r);
    void ListCollider(ColliderRec& r) {
        if (r.listed) return;
        r.listed = true;
        _pendingColliders.push_back(r.id);
    }
    // The colliders at or under the transform (a body added there may take them over).
    void ListCollidersUnder(Transform* t);
    void Detach(ColliderRec& r);
    void Attach(ColliderRec& r, BodyRec* body);
    void BuildShape(ColliderRec& r, Vector3 scale);
    void AddStandalone(ColliderRec& r);
    void RemoveStandalone(ColliderRec& r);
    void RebuildBody(BodyRec& b);
    void ReadColliderPose(ColliderRec& r);
    void SyncCollider(ColliderRec& r);
    void SyncBody(BodyRec& b);
    void CollectContacts();
    void QueueEnd(PairState& state);
    PairSide MakeSide(ColliderRec* first, const std::vector<ColliderRec*>& touched, OwnerRec* owner) const;
    BodyRec* OwnerBody(const OwnerRec* o) const;

    std::unique_ptr<btDefaultCollisionConfiguration> _config;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;
    std::unique_ptr<btOverlapFilterCallback> _filter;

    std::map<std::uint32_t, std::unique_ptr<ColliderRec>> _colliders;
    std::map<std::uint32_t, std::unique_ptr<BodyRec>> _bodies;
    // What changed since the last sync other than moves (added, changed, detached colliders; bodies
    // whose shape is to be rebuilt), by id, so that one change costs one look rather than a pass
    // over the whole world.
    std::vector<std::uint32_t> _pendingColliders;
    std::vector<std::uint32_t> _pendingBodies;
    std::uint64_t _seenParents = ~0ull;

    std::map<std::pair<std::uint64_t, std::uint64_t>, PairState> _pairs;
    std::vector<PhysicsMessage> _pending;
    long long _steps = 0;
};

// Keeps the id counter of colliders and bodies across resets, so that a stale id never names a new record.
std::uint32_t NextPhysicsId();

}  // namespace Engine::detail
