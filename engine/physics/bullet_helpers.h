/*
 * Converts vectors and rotations between engine and Bullet types, and finds the record, layer and
 * key behind a collision object.
 */
#pragma once
// Internal: conversions and small helpers the physics world's sources share.
#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"

namespace Engine::detail {
// Contact points closer than this count as touching.
inline constexpr float TouchDistance = 0.001f;

inline btVector3 Bt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline Vector3 Gv(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion Bt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
// The engine's quaternion takes w first, Bullet's takes it last.
inline Quaternion Gq(const btQuaternion& q) {
    return Quaternion(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                      static_cast<float>(q.z()));
}

inline int LayerOf(const ColliderRec* r) {
    return r->collider->GetGameObject()->Layer();
}

// The cast is unchecked, so the user pointer must be null or have been stored as an OwnerRec
// pointer.
inline OwnerRec* OwnerOf(const btCollisionObject* o) {
    return o ? static_cast<OwnerRec*>(o->getUserPointer()) : nullptr;
}

// Bit 32 marks bodies: collider 5 gives 5, body 5 gives 4294967301.
inline std::uint64_t OwnerKey(const OwnerRec* o) {
    if (o->isBody) return (1ull << 32) | static_cast<const BodyRec*>(o)->id;
    return static_cast<const ColliderRec*>(o)->id;
}

// Exact comparison, with no tolerance.
inline bool SamePose(Vector3 p0, Quaternion q0, Vector3 p1, Quaternion q1) {
    return p0 == p1 && q0 == q1;
}



}  // namespace Engine::detail
