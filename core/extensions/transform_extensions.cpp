/*
 * Writes positions, scales and rotations through a transform's own setters. Where one component
 * changes, the function reads the current vector, replaces that component and writes the whole
 * vector back in one call. Nothing is stored here, so each chained call sees the result of the one
 * before. Targets are dereferenced unchecked and must not be null.
 */
#include "core/extensions/transform_extensions.h"

namespace Vorlane {

using Engine::Transform;
using Engine::Vector3;

Transform* TransformExtensions::SetPosition(Transform* t, Vector3 position) {
    t->SetPosition(position);
    return t;
}

Transform* TransformExtensions::SetPositionX(Transform* t, float x) {
    // World coordinates: from (1, 2, 3) an x of 9 gives (9, 2, 3). Under a rotated parent this one
    // change can alter several local components.
    Vector3 p = t->Position();
    t->SetPosition({x, p.y, p.z});
    return t;
}

Transform* TransformExtensions::SetPositionY(Transform* t, float y) {
    Vector3 p = t->Position();
    t->SetPosition({p.x, y, p.z});
    return t;
}

Transform* TransformExtensions::SetPositionZ(Transform* t, float z) {
    Vector3 p = t->Position();
    t->SetPosition({p.x, p.y, z});
    return t;
}

Transform* TransformExtensions::SetPositionXY(Transform* t, float x, float y) {
    t->SetPosition({x, y, t->Position().z});
    return t;
}

Transform* TransformExtensions::SetLocalPosition(Transform* t, Vector3 position) {
    t->SetLocalPosition(position);
    return t;
}

Transform* TransformExtensions::SetLocalPosition(Transform* t, float x, float y, float z) {
    t->SetLocalPosition({x, y, z});
    return t;
}

Transform* TransformExtensions::SetLocalPositionX(Transform* t, float x) {
    // Relative to the parent: with an unrotated, unscaled parent at x 10, a local x of 2 puts the
    // object at world x 12.
    Vector3 p = t->LocalPosition();
    t->SetLocalPosition({x, p.y, p.z});
    return t;
}

Transform* TransformExtensions::SetLocalPositionY(Transform* t, float y) {
    Vector3 p = t->LocalPosition();
    t->SetLocalPosition({p.x, y, p.z});
    return t;
}

Transform* TransformExtensions::SetLocalPositionZ(Transform* t, float z) {
    Vector3 p = t->LocalPosition();
    t->SetLocalPosition({p.x, p.y, z});
    return t;
}

Transform* TransformExtensions::SetLocalPositionXY(Transform* t, float x, float y) {
    t->SetLocalPosition({x, y, t->LocalPosition().z});
    return t;
}

Transform* TransformExtensions::SetLocalScale(Transform* t, Vector3 scale) {
    t->SetLocalScale(scale);
    return t;
}

Transform* TransformExtensions::SetLocalScaleXY(Transform* t, float x, float y) {
    t->SetLocalScale({x, y, t->LocalScale().z});
    return t;
}

Transform* TransformExtensions::SetLocalRotation(Transform* t, Vector3 euler) {
    t->SetLocalEulerAngles(euler);
    return t;
}

Transform* TransformExtensions::SetLocalRotationY(Transform* t, float angle) {
    // The angle is absolute, not a turn to add: calling this twice with 90 leaves y at 90, not
    // 180. The other two angles are those the transform reports at this moment.
    Vector3 e = t->LocalEulerAngles();
    t->SetLocalEulerAngles({e.x, angle, e.z});
    return t;
}

Transform* TransformExtensions::SetLocalRotationZ(Transform* t, float angle) {
    Vector3 e = t->LocalEulerAngles();
    t->SetLocalEulerAngles({e.x, e.y, angle});
    return t;
}

Engine::GameObject* SceneObjectExtensions::SetParent(Engine::GameObject* go, Transform* parent) {
    // Keeping the world pose means the local position, rotation and scale are worked out anew. In
    // a chain, set local values after this call, or they will be replaced.
    go->GetTransform()->SetParent(parent, true);
    return go;
}

Engine::GameObject* SceneObjectExtensions::SetLocalPosition(Engine::GameObject* go, Vector3 position) {
    go->GetTransform()->SetLocalPosition(position);
    return go;
}

Engine::GameObject* SceneObjectExtensions::SetLocalScale(Engine::GameObject* go, Vector3 scale) {
    go->GetTransform()->SetLocalScale(scale);
    return go;
}

Engine::GameObject* SceneObjectExtensions::SetLocalRotation(Engine::GameObject* go, Vector3 euler) {
    // Replaces the three angles together, so a y or z set earlier in the chain does not survive.
    go->GetTransform()->SetLocalEulerAngles(euler);
    return go;
}

}  // namespace Vorlane
