/*
 * Carries out a rigid body component's settings, motion and forces on its Bullet body, which sits
 * in a physics world record looked up by `Rec`. Settings are kept in the component's own fields,
 * so they can change while no record exists; velocities then read as zero and forces are dropped.
 * Direct pose changes go to the object's transform first and then through `Teleport`, while
 * kinematic moves wait in the record as targets for the step.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/physics/physics_world.h"

namespace Engine {

namespace {
using detail::BodyRec;
using detail::PhysicsWorld;

btVector3 Bt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 Gv(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}

BodyRec* Rec(const Rigidbody* rb) {
    return PhysicsWorld::Get().FindBody(rb);
}

// World inertia times a vector, for the mass-independent torque kinds.
btVector3 InertiaTimes(const BodyRec& b, const btVector3& v) {
    // The inertia is diagonal only in the body's own frame, so the vector is turned into that
    // frame, scaled per axis and turned back. With the body turned 90° about z and an inertia of
    // (1, 2, 3), the world vector (1, 0, 0) becomes (0, -1, 0), then (0, -2, 0), and comes back as
    // (2, 0, 0).
    btMatrix3x3 basis = b.body->getWorldTransform().getBasis();
    btVector3 local = basis.transpose() * v;
    local *= Bt(b.inertia);
    return basis * local;
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (_physicsId) PhysicsWorld::Get().RemoveBody(this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Get().AddBody(this);
}
void Rigidbody::OnDisable() {
    PhysicsWorld::Get().RemoveBody(this);
}

void Rigidbody::SetMass(float mass) {
    // Bullet takes a mass of 0 as a static body, so zero or negative input is raised to a tiny
    // positive mass.
    _mass = std::max(mass, 1e-7f);
    if (BodyRec* b = Rec(this)) PhysicsWorld::Get().ApplyMassProps(*b);
}

void Rigidbody::SetDrag(float drag) {
    _drag = std::max(0.0f, drag);
}
void Rigidbody::SetAngularDrag(float drag) {
    _angularDrag = std::max(0.0f, drag);
}

void Rigidbody::SetUseGravity(bool use) {
    _useGravity = use;
    if (BodyRec* b = Rec(this)) {
        PhysicsWorld::Get().ApplyGravity(*b);
        b->body->activate(true);
    }
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (_kinematic == kinematic) return;
    _kinematic = kinematic;
    BodyRec* b = Rec(this);
    if (!b) return;
    auto& world = PhysicsWorld::Get();
    // Waiting move targets, velocities and gathered forces belong to the old mode; dropping them
    // lets the body start the new one at rest.
    b->movePos.reset();
    b->moveRot.reset();
    b->body->setLinearVelocity(btVector3(0, 0, 0));
    b->body->setAngularVelocity(btVector3(0, 0, 0));
    b->body->clearForces();
    world.ApplyMassProps(*b);
    world.ApplyGravity(*b);
    world.Teleport(*b);
    if (!kinematic) b->body->activate(true);
}

void Rigidbody::SetConstraints(Freeze constraints) {
    _constraints = constraints;
    if (BodyRec* b = Rec(this)) PhysicsWorld::Get().ApplyConstraints(*b);
}

Vector3 Rigidbody::Velocity() const {
    BodyRec* b = Rec(this);
    return b ? Gv(b->body->getLinearVelocity()) : Vector3(0);
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    if (BodyRec* b = Rec(this); b && !_kinematic) {
        b->body->setLinearVelocity(Bt(velocity) * b->body->getLinearFactor());
        b->body->activate(true);
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    BodyRec* b = Rec(this);
    return b ? Gv(b->body->getAngularVelocity()) : Vector3(0);
}

void Rigidbody::SetAngularVelocity(Vector3 radiansPerSecond) {
    if (BodyRec* b = Rec(this); b && !_kinematic) {
        btVector3 w = Bt(radiansPerSecond) * b->body->getAngularFactor();
        // Shortens a spin above the limit but keeps its axis: with a limit of 50, (60, 80, 0) has
        // length 100 and becomes (30, 40, 0). A zero spin never reaches the division, as the limit
        // is not negative.
        if (w.length() > _maxAngularVelocity) w *= _maxAngularVelocity / w.length();
        b->body->setAngularVelocity(w);
        b->body->activate(true);
    }
}

void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
    _maxAngularVelocity = std::max(0.0f, radiansPerSecond);
}

Vector3 Rigidbody::CenterOfMass() const {
    if (_customCenter) return _centerOfMass;
    // The default centre depends on the colliders, so pending shape changes are brought in before
    // `com` is read. A centre set by hand needs neither the sync nor a body.
    PhysicsWorld::Get().Sync();
    BodyRec* b = Rec(this);
    return b ? b->com : Vector3(0);
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
    _customCenter = true;
    _centerOfMass = local;
    // A Bullet body's origin is its centre of mass, so a new centre means rebuilding the shape
    // around it, not just setting a value.
    if (BodyRec* b = Rec(this)) PhysicsWorld::Get().MarkShapeDirty(*b);
}

void Rigidbody::ResetCenterOfMass() {
    _customCenter = false;
    if (BodyRec* b = Rec(this)) PhysicsWorld::Get().MarkShapeDirty(*b);
}

Vector3 Rigidbody::WorldCenterOfMass() const {
    return Position() + Rotation() * CenterOfMass();
}

Vector3 Rigidbody::Position() const {
    return GetTransform()->Position();
}
Quaternion Rigidbody::Rotation() const {
    return GetTransform()->Rotation();
}

void Rigidbody::SetPosition(Vector3 position) {
    // The transform must change first, because `Teleport` takes the pose from the object. A
    // waiting position target is dropped so that it cannot override this one; a rotation target
    // stays.
    GetTransform()->SetPosition(position);
    if (BodyRec* b = Rec(this)) {
        b->movePos.reset();
        PhysicsWorld::Get().Teleport(*b);
    }
}

void Rigidbody::SetRotation(Quaternion rotation) {
    GetTransform()->SetRotation(rotation);
    if (BodyRec* b = Rec(this)) {
        b->moveRot.reset();
        PhysicsWorld::Get().Teleport(*b);
    }
}

void Rigidbody::MovePosition(Vector3 position) {
    BodyRec* b = Rec(this);
    // Only a kinematic body with a record can wait for the step; a dynamic or disabled one is
    // moved at once.
    if (b && _kinematic)
        b->movePos = position;
    else
        SetPosition(position);
}

void Rigidbody::MoveRotation(Quaternion rotation) {
    BodyRec* b = Rec(this);
    if (b && _kinematic)
        b->moveRot = glm::normalize(rotation);
    else
        SetRotation(rotation);
}

void Rigidbody::AddForce(Vector3 force, ForceType type) {
    BodyRec* b = Rec(this);
    if (!b || _kinematic) return;
    btVector3 f = Bt(force);
    switch (type) {
        case ForceType::Continuous:
            b->body->applyCentralForce(f);
            break;
        case ForceType::Acceleration:
            // Bullet divides by the mass, so multiplying by it first cancels it out: for a mass of
            // 2, an acceleration of 10 is applied as a force of 20.
            b->body->applyCentralForce(f * _mass);
            break;
        case ForceType::Impulse:
            b->body->applyCentralImpulse(f);
            break;
        case ForceType::VelocityChange:
            b->body->applyCentralImpulse(f * _mass);
            break;
    }
    b->body->activate(true);
}

void Rigidbody::AddRelativeForce(Vector3 localForce, ForceType type) {
    AddForce(Rotation() * localForce, type);
}

void Rigidbody::AddTorque(Vector3 torque, ForceType type) {
    BodyRec* b = Rec(this);
    if (!b || _kinematic) return;
    btVector3 t = Bt(torque);
    switch (type) {
        case ForceType::Continuous:
            b->body->applyTorque(t);
            break;
        case ForceType::Acceleration:
            b->body->applyTorque(InertiaTimes(*b, t));
            break;
        case ForceType::Impulse:
            b->body->applyTorqueImpulse(t);
            break;
        case ForceType::VelocityChange:
            b->body->applyTorqueImpulse(InertiaTimes(*b, t));
            break;
    }
    b->body->activate(true);
}

void Rigidbody::AddRelativeTorque(Vector3 localTorque, ForceType type) {
    AddTorque(Rotation() * localTorque, type);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceType type) {
    BodyRec* b = Rec(this);
    if (!b || _kinematic) return;
    // The lever arm below is measured from the centre of mass, so moved transforms and changed
    // colliders have to reach Bullet first.
    PhysicsWorld::Get().Sync();
    btVector3 rel = Bt(worldPoint) - b->body->getCenterOfMassPosition();
    btVector3 f = Bt(force);
    switch (type) {
        case ForceType::Continuous:
            b->body->applyForce(f, rel);
            break;
        case ForceType::Acceleration:
            b->body->applyForce(f * _mass, rel);
            break;
        case ForceType::Impulse:
            b->body->applyImpulse(f, rel);
            break;
        case ForceType::VelocityChange:
            b->body->applyImpulse(f * _mass, rel);
            break;
    }
    b->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    BodyRec* b = Rec(this);
    return b && b->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    BodyRec* b = Rec(this);
    if (!b || _kinematic) return;
    // The velocities are cleared first so that the body has no old motion to resume when it wakes.
    b->body->setLinearVelocity(btVector3(0, 0, 0));
    b->body->setAngularVelocity(btVector3(0, 0, 0));
    b->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (BodyRec* b = Rec(this); b && !_kinematic) b->body->activate(true);
}

void Rigidbody::SetSleepThresholds(float linear, float angular) {
    _sleepLinear = std::max(0.0f, linear);
    _sleepAngular = std::max(0.0f, angular);
    if (BodyRec* b = Rec(this)) PhysicsWorld::Get().ApplySleepThresholds(*b);
}

}  // namespace Engine
