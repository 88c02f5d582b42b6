#include "engine/physics/collision.h"

#include "engine/physics/collider.h"

namespace Engine {

// The object of the collider touched, which under a compound body is the child, not the body's object.
GameObject* Collision::GetGameObject() const {
    Collider* collider = GetCollider();
    return collider ? collider->GetGameObject() : nullptr;
}

}  // namespace Engine
