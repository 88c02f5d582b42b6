#pragma once
// Trigger and collision messages. A component that derives from CollisionListener (as well as from
// Behaviour or Component) gets the messages of the colliders on its object, and those of every
// collider of the rigid body on its object. Messages come after the simulation of each physics step:
// begin in the first step two colliders touch, persist in every later step they still touch (none
// while both bodies sleep), end in the first step they no longer do, also when one of them was
// disabled or deactivated. A destroyed collider's pairs end without a message. Disabled behaviours get
// them too; tests may call the handlers directly to stand in for a contact.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace Engine {

class Collider;
class Rigidbody;
class GameObject;

struct ContactPoint {
    Vector3 point{0, 0, 0};
    // Points from the other collider towards this one.
    Vector3 normal{0, 0, 0};
    // Negative while the two overlap.
    float separation = 0;
    // The impulse this contact gave this side during the step.
    Vector3 impulse{0, 0, 0};
    // The collider of the receiving side that this contact touched, and the other side's.
    Ref<Collider> ownCollider;
    Ref<Collider> otherCollider;
};

// What a collision message tells one side about the other.
class Collision {
public:
    // The other side's collider (the first one touched) and body; null once destroyed.
    Collider* GetCollider() const { return _collider.Get(); }
    Rigidbody* GetRigidbody() const { return _rigidbody.Get(); }
    // The object of that collider (a compound body's child, not the body's object); null once destroyed.
    GameObject* GetGameObject() const;
    // The total impulse of the step's contacts on this side.
    Vector3 Impulse() const { return _impulse; }
    // This side's velocity relative to the other's, at the start of the contact report.
    Vector3 RelativeVelocity() const { return _relativeVelocity; }
    const std::vector<ContactPoint>& Contacts() const { return _contacts; }

    // For tests that stand in for a contact.
    Collision(Ref<Collider> other, Ref<Rigidbody> otherBody, Vector3 impulse, Vector3 relativeVelocity,
              std::vector<ContactPoint> contacts)
        : _collider(std::move(other)),
          _rigidbody(std::move(otherBody)),
          _impulse(impulse),
          _relativeVelocity(relativeVelocity),
          _contacts(std::move(contacts)) {}
    Collision() = default;

private:
    Ref<Collider> _collider;
    Ref<Rigidbody> _rigidbody;
    Vector3 _impulse{0, 0, 0};
    Vector3 _relativeVelocity{0, 0, 0};
    std::vector<ContactPoint> _contacts;
};

class CollisionListener {
public:
    virtual ~CollisionListener() = default;
    virtual void OnCollisionBegin(const Collision& collision) {}
    virtual void OnCollisionPersist(const Collision& collision) {}
    virtual void OnCollisionEnd(const Collision& collision) {}
    // `other` is the collider on the other side (this side's trigger, when the trigger is the other's).
    virtual void OnTriggerBegin(Collider* other) {}
    virtual void OnTriggerPersist(Collider* other) {}
    virtual void OnTriggerEnd(Collider* other) {}
};

}  // namespace Engine
